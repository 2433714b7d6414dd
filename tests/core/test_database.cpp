/*
 * Tests the store's free functions against a temporary SQLite file: schema creation by init_db,
 * the settings table, products with soft delete, the stock ledger, sales, expenses, date filters,
 * reports and error messages. Each test builds its own TempStore; passing false leaves the store
 * uninitialised so init_db can be watched creating it, while the default yields a ready store. The
 * fixture's exec and scalar run raw SQL beside the code under test, to plant rows with exact
 * dates, break things on purpose and read back what was written. The helpers build product data
 * and sales so each test spells out only what it checks.
 */
#include "core/database.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace kestrova;
using kestrova::testing::TempStore;

namespace {

// Price and cost are fixed at 10 and 6, so callers vary only name, barcode, stock, minimum stock
// and category.
ProductData product(const QString& name, const std::optional<QString>& barcode = std::nullopt,
                    std::int64_t stock = 10, std::int64_t min_stock = 5, const QString& category = "General")
{
    ProductData data;
    data.name = name;
    data.barcode = barcode;
    data.price = 10.0;
    data.cost = 6.0;
    data.stock = stock;
    data.min_stock = min_stock;
    data.category = category;
    return data;
}

// Names keep the returned row order, so comparisons check ordering as well as which rows came
// back.
QStringList names(const std::vector<ProductRow>& rows)
{
    QStringList list;
    for (const ProductRow& row : rows)
        list << row.name;
    return list;
}

// The table name is pasted into the query text, so callers pass the fixed table names used in this
// file.
int count(const TempStore& store, const QString& table)
{
    return store.scalar("SELECT COUNT(*) FROM " + table).toInt();
}

// Inserts a sale row directly with a chosen date, skipping save_transaction, so date tests control
// exact timestamps; subtotal and total both take total, e.g. 37.5 gives subtotal 37.5 and total
// 37.5, and MAX(id) returns the row just inserted.
std::int64_t sale_at(const TempStore& store, const QString& date, double total, const QString& payment = "cash")
{
    store.exec(QStringLiteral("INSERT INTO transactions (date, subtotal, total, payment_type) VALUES ('%1', %2, %2, '%3')")
                   .arg(date).arg(total).arg(payment));
    return store.scalar("SELECT MAX(id) FROM transactions").toLongLong();
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void fresh_start_creates_everything();
    void init_keeps_stored_values_and_adds_missing_keys();
    void init_leaves_an_existing_table_alone();
    void settings_store_round_trip();
    void foreign_keys_refuse_orphans();
    void ids_are_never_reused();
    void barcodes_are_unique_across_deleted_products();
    void soft_deleted_product_leaves_the_listings();
    void search_data();
    void search();
    void search_returns_the_first_50_by_name();
    void low_stock_and_categories();
    void stock_adjustments_write_the_ledger();
    void sale_is_stored_whole();
    void failing_line_leaves_nothing_behind();
    void date_bounds_data();
    void date_bounds();
    void cogs_uses_the_current_cost();
    void daily_summary_matches_a_prefix();
    void expenses_round_trip();
    void texts_come_back_whole();
    void missing_parent_folder_is_a_clear_error();
    void file_that_is_no_database_is_a_clear_error();
    void lock_held_elsewhere_fails_and_leaves_nothing();
};

void TestDatabase::fresh_start_creates_everything()
{
    // An uninitialised store has no data folder yet, so init_db must create both the folder and
    // the file.
    TempStore store(false);
    QVERIFY(!QDir(store.root() + "/data").exists());
    // The expected log is declared before init_db runs; if init_db never logs it, the test fails.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^\\[DB\\] Initialized at .*pos\\.db$"));
    init_db();
    QVERIFY(QFile::exists(store.db_file()));
    // group_concat over an ordered subquery yields one comparable string; names starting with
    // sqlite_ are excluded so SQLite's internal tables do not count.
    QCOMPARE(store.scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table'"
                          " AND name NOT LIKE 'sqlite_%' ORDER BY name)"),
             QStringLiteral("expenses,products,settings,stock_logs,transaction_items,transactions"));
    const SettingsMap settings = get_all_settings();
    QCOMPARE(int(settings.size()), 10);
    QCOMPARE(settings.at("store_name"), QStringLiteral("My Store"));
    QCOMPARE(settings.at("tax_rate"), QStringLiteral("7"));
    QCOMPARE(settings.at("receipt_footer"), QStringLiteral("Thank you!"));
    QCOMPARE(settings.at("language"), QStringLiteral("th"));
    QCOMPARE(settings.at("currency"), QStringLiteral("THB"));
    QCOMPARE(settings.at("store_phone"), QString());
    QCOMPARE(store.scalar("PRAGMA journal_mode"), QStringLiteral("wal"));
}

void TestDatabase::init_keeps_stored_values_and_adds_missing_keys()
{
    TempStore store;
    // Ten defaults, minus the deleted store_phone, plus the unknown printer key, make ten rows;
    // init_db restores store_phone, giving the eleven checked below.
    set_setting("store_name", "Somchai Mini Mart");
    store.exec("DELETE FROM settings WHERE key = 'store_phone'");
    store.exec("INSERT INTO settings (key, value) VALUES ('printer', 'EPSON')");
    init_db();
    const SettingsMap settings = get_all_settings();
    QCOMPARE(settings.at("store_name"), QStringLiteral("Somchai Mini Mart"));
    QCOMPARE(settings.at("store_phone"), QString());
    QCOMPARE(settings.at("printer"), QStringLiteral("EPSON"));   // keys no code reads come back too
    QCOMPARE(int(settings.size()), 11);
}

void TestDatabase::init_leaves_an_existing_table_alone()
{
    // A products table made beforehand has only two columns; after init_db it still has two, so an
    // existing table is not altered.
    TempStore store(false);
    QDir().mkpath(store.root() + "/data");
    {
        SQLite::Database db(store.db_file().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT)");
    }
    init_db();
    QCOMPARE(store.scalar("SELECT COUNT(*) FROM pragma_table_info('products')").toInt(), 2);
}

void TestDatabase::settings_store_round_trip()
{
    TempStore store;
    // A missing key gives an empty string or the fallback passed in, and key matching is
    // case-sensitive.
    QCOMPARE(get_setting("no_such_key"), QString());
    QCOMPARE(get_setting("no_such_key", "fallback"), QStringLiteral("fallback"));
    QCOMPARE(get_setting("Store_Name", "x"), QStringLiteral("x"));   // keys match exactly
    set_setting("new_key", "one");
    QCOMPARE(get_setting("new_key"), QStringLiteral("one"));
    set_setting("new_key", "two");
    QCOMPARE(get_setting("new_key"), QStringLiteral("two"));
    // Setting a key twice leaves one row holding the newer value.
    QCOMPARE(store.scalar("SELECT COUNT(*) FROM settings WHERE key = 'new_key'").toInt(), 1);
}

void TestDatabase::foreign_keys_refuse_orphans()
{
    TempStore store;
    // Orphan rows are refused both through the fixture's raw SQL and through adjust_stock, and
    // nothing reaches the ledger.
    QVERIFY_THROWS_EXCEPTION(std::exception, store.exec("INSERT INTO stock_logs (product_id, change) VALUES (999, 1)"));
    QVERIFY_THROWS_EXCEPTION(std::exception, adjust_stock(999, 1, "manual", "Manual adjustment"));
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             store.exec("INSERT INTO transaction_items (transaction_id, product_id, unit_price, subtotal)"
                                        " VALUES (1, 999, 1, 1)"));
    QCOMPARE(count(store, "stock_logs"), 0);
}

void TestDatabase::ids_are_never_reused()
{
    TempStore store;
    add_expense("Rent", 100, "");
    add_expense("Rent", 200, "");
    // front() is taken as the newest expense; after deleting it, a new expense still gets a larger
    // id, so ids are not handed out again.
    const std::int64_t newest = get_expenses().front().id;
    delete_expense(newest);
    delete_expense(12345);   // no row: no failure
    add_expense("Rent", 300, "");
    QVERIFY(get_expenses().front().id > newest);
}

void TestDatabase::barcodes_are_unique_across_deleted_products()
{
    TempStore store;
    // The deleted Cola keeps its barcode, so reusing it throws; the count of 3 shows the delete
    // was soft and the failed insert added nothing.
    const std::int64_t cola = add_product(product("Cola", QString("8850001")));
    add_product(product("No code A"));
    add_product(product("No code B"));   // any number of products may have no barcode
    delete_product(cola);
    QVERIFY_THROWS_EXCEPTION(std::exception, add_product(product("Cola 2", QString("8850001"))));
    QCOMPARE(count(store, "products"), 3);
}

void TestDatabase::soft_deleted_product_leaves_the_listings()
{
    TempStore store;
    // Gone has stock 0 against a minimum of 5, so it would be low stock if active; its absence
    // shows the listings skip inactive rows.
    const std::int64_t id = add_product(product("Gone", QString("111"), 0, 5, "Snacks"));
    add_product(product("Kept", QString("222"), 50, 5, "Drinks"));
    delete_product(id);
    QCOMPARE(names(get_all_products()), QStringList({"Kept"}));
    QCOMPARE(names(search_products("Gone")), QStringList());
    QCOMPARE(names(get_low_stock_products()), QStringList());
    QCOMPARE(get_categories(), std::vector<QString>({"Drinks"}));
    // Lookup by barcode hides the inactive product, but lookup by id still returns it, with active
    // set to 0 and its barcode kept.
    QVERIFY(!get_product_by_barcode("111"));
    const auto row = get_product_by_id(id);
    QVERIFY(row);
    QCOMPARE(row->active, 0);
    QCOMPARE(row->barcode.value_or(""), QStringLiteral("111"));
}

void TestDatabase::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // Lowercase coke finds Coke Zero, while the Thai row only needs an exact substring; 885
    // matches both barcodes and snack matches a category.
    QTest::newRow("lower case finds Latin upper case") << "coke" << QStringList({"Coke Zero"});
    QTest::newRow("by barcode") << "885" << QStringList({"Coke Zero", "น้ำดื่ม"});
    QTest::newRow("by category") << "snack" << QStringList({"Lay's 50%"});
    QTest::newRow("Thai matches exactly") << "น้ำ" << QStringList({"น้ำดื่ม"});
    // The percent and underscore signs act as wildcards, and an empty query returns every active
    // product.
    QTest::newRow("percent matches all") << "%" << QStringList({"Coke Zero", "Lay's 50%", "Pen_1", "น้ำดื่ม"});
    QTest::newRow("underscore is one character") << "n_1" << QStringList({"Pen_1"});
    QTest::newRow("empty query lists all") << "" << QStringList({"Coke Zero", "Lay's 50%", "Pen_1", "น้ำดื่ม"});
    // Quotes and comment dashes are taken as plain text, so they just match nothing or match the
    // name that holds them.
    QTest::newRow("quotes and dashes are plain text") << "'; --" << QStringList();
    QTest::newRow("quote in a name") << "Lay'" << QStringList({"Lay's 50%"});
}

void TestDatabase::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    TempStore store;
    add_product(product("Coke Zero", QString("8850999"), 10, 5, "Drinks"));
    add_product(product("น้ำดื่ม", QString("8851111"), 10, 5, "Drinks"));
    add_product(product("Lay's 50%", std::nullopt, 10, 5, "Snacks"));
    add_product(product("Pen_1", std::nullopt, 10, 5, "Office"));
    QCOMPARE(names(search_products(query)), expected);
}

void TestDatabase::search_returns_the_first_50_by_name()
{
    TempStore store;
    // Products are added from 60 down to 1, so the first 50 must come from sorting by name; zero
    // padding makes text order match number order, from Item 01 to Item 50.
    for (int i = 60; i > 0; --i)
        add_product(product(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'))));
    const auto rows = search_products("Item");
    QCOMPARE(int(rows.size()), 50);
    QCOMPARE(rows.front().name, QStringLiteral("Item 01"));
    QCOMPARE(rows.back().name, QStringLiteral("Item 50"));
}

void TestDatabase::low_stock_and_categories()
{
    TempStore store;
    // Low stock means stock at or below the minimum: 5 of 5, -2 of 5 and 0 of 0 qualify, 6 of 5
    // does not; results come by ascending stock (-2, 0, 5).
    add_product(product("At minimum", std::nullopt, 5, 5, "Snacks"));
    add_product(product("One above", std::nullopt, 6, 5, "Drinks"));
    add_product(product("Negative", std::nullopt, -2, 5, "Drinks"));
    add_product(product("Zero of zero", std::nullopt, 0, 0, "drinks"));
    QCOMPARE(names(get_low_stock_products()), QStringList({"Negative", "Zero of zero", "At minimum"}));
    // Categories are distinct and case-sensitive, and Drinks and drinks both appear, uppercase
    // first.
    QCOMPARE(get_categories(), std::vector<QString>({"Drinks", "Snacks", "drinks"}));
}

void TestDatabase::stock_adjustments_write_the_ledger()
{
    TempStore store;
    const std::int64_t id = add_product(product("Soap", std::nullopt, 1));
    // Adjustments add signed changes with no floor: 1 - 3 = -2, then -2 + 10 - 4 = 4.
    adjust_stock(id, -3, "manual", "Manual adjustment");
    QCOMPARE(get_product_by_id(id)->stock, -2);
    adjust_stock(id, 10, "manual", "Manual adjustment");
    adjust_stock(id, -4, "manual", "Manual adjustment");
    QCOMPARE(get_product_by_id(id)->stock, 4);
    ProductData edit = product("Soap", std::nullopt, 12);
    update_product(id, edit);   // an edit overwrites stock without a ledger row
    QCOMPARE(get_product_by_id(id)->stock, 12);
    // Three ledger rows remain, one per adjustment; the product edit added none, and with no
    // product id and a limit of 2 the ledger spans all products and carries each product's name.
    const auto logs = get_stock_logs(id);
    QCOMPARE(int(logs.size()), 3);
    for (const StockLogRow& log : logs) {
        QCOMPARE(log.reason.value_or(""), QStringLiteral("manual"));
        QCOMPARE(log.note.value_or(""), QStringLiteral("Manual adjustment"));
    }
    const auto all = get_stock_logs(std::nullopt, 2);
    QCOMPARE(int(all.size()), 2);
    QCOMPARE(all.front().name.value_or(""), QStringLiteral("Soap"));
}

void TestDatabase::sale_is_stored_whole()
{
    TempStore store;
    const std::int64_t a = add_product(product("A", std::nullopt, 10));
    const std::int64_t b = add_product(product("B", std::nullopt, 1));
    NewTransaction tx;
    tx.subtotal = 40;
    tx.total = 40;
    tx.received = 50;
    tx.change_given = 10;
    // Both lines sell 3, so A goes from 10 to 7, B from 1 to -2, and each line writes a -3 ledger
    // row with reason sale and an empty note.
    const std::int64_t id = save_transaction(tx, {{a, 3, 10, 30}, {b, 3, 10, 30}});
    QCOMPARE(store.scalar("SELECT MAX(id) FROM transactions").toLongLong(), id);
    QCOMPARE(count(store, "transaction_items"), 2);
    QCOMPARE(store.scalar("SELECT group_concat(change, ',') FROM (SELECT change FROM stock_logs"
                          " WHERE reason = 'sale' AND note = '' ORDER BY id)"),
             QStringLiteral("-3,-3"));
    QCOMPARE(get_product_by_id(a)->stock, 7);
    QCOMPARE(get_product_by_id(b)->stock, -2);   // stock may go below zero
    const auto items = get_transaction_items(id);
    QCOMPARE(int(items.size()), 2);
    QCOMPARE(items[0].name, QStringLiteral("A"));
    delete_product(b);
    // Sale lines still show the names of products deleted after the sale.
    QCOMPARE(get_transaction_items(id)[1].name, QStringLiteral("B"));   // deleted products still join
}

void TestDatabase::failing_line_leaves_nothing_behind()
{
    TempStore store;
    const std::int64_t a = add_product(product("A", std::nullopt, 10));
    NewTransaction tx;
    // The second line names a product that does not exist, so the whole sale is undone: no sale
    // row, no lines, no ledger rows, and A's stock stays 10 even though its line came first.
    QVERIFY_THROWS_EXCEPTION(std::exception, save_transaction(tx, {{a, 3, 10, 30}, {9999, 1, 5, 5}}));
    QCOMPARE(count(store, "transactions"), 0);
    QCOMPARE(count(store, "transaction_items"), 0);
    QCOMPARE(count(store, "stock_logs"), 0);
    QCOMPARE(get_product_by_id(a)->stock, 10);
}

void TestDatabase::date_bounds_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");
    // Both bounds are inclusive and results come newest first; sales and expenses must give the
    // same dates.
    QTest::newRow("no bounds, newest first") << "" << "" << QStringList({"2024-05-02 00:00:00", "2024-05-01 23:59:59", "2024-05-01 00:00:00"});
    QTest::newRow("whole day, both ends included") << "2024-05-01 00:00:00" << "2024-05-01 23:59:59"
                                                   << QStringList({"2024-05-01 23:59:59", "2024-05-01 00:00:00"});
    // Dates compare as text, and 2024-05-01 sorts before 2024-05-01 00:00:00, so a bare date as
    // the upper bound excludes that whole day.
    QTest::newRow("bare-date upper bound excludes the day") << "" << "2024-05-01" << QStringList();
    QTest::newRow("from after to") << "2024-05-02 00:00:00" << "2024-05-01 23:59:59" << QStringList();
}

void TestDatabase::date_bounds()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);
    TempStore store;
    sale_at(store, "2024-05-01 00:00:00", 1);
    sale_at(store, "2024-05-01 23:59:59", 2);
    sale_at(store, "2024-05-02 00:00:00", 3);
    store.exec("INSERT INTO expenses (date, category, amount) VALUES ('2024-05-01 00:00:00', 'Rent', 1),"
               " ('2024-05-01 23:59:59', 'Rent', 2), ('2024-05-02 00:00:00', 'Rent', 3)");
    QStringList sales, expenses;
    for (const TransactionRow& row : get_transactions(from, to))
        sales << row.date;
    for (const ExpenseRow& row : get_expenses(from, to))
        expenses << row.date;
    QCOMPARE(sales, expected);
    QCOMPARE(expenses, expected);
}

void TestDatabase::cogs_uses_the_current_cost()
{
    TempStore store;
    ProductData data = product("Wafer");
    data.cost = 10;
    const std::int64_t id = add_product(data);
    // The line sells 3 while the cost is 10; raising the cost to 12.5 afterwards gives 3 × 12.5 =
    // 37.5 rather than 30, so the current cost is used.
    const std::int64_t sale = sale_at(store, "2024-05-01 10:00:00", 37.5);
    store.exec(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price, subtotal)"
                              " VALUES (%1, %2, 3, 12.5, 37.5)").arg(sale).arg(id));
    data.cost = 12.5;
    update_product(id, data);
    delete_product(id);   // lines of deleted products still count
    QCOMPARE(get_cogs("2024-05-01 00:00:00", "2024-05-01 23:59:59"), 37.5);
    QCOMPARE(get_cogs("2024-06-01 00:00:00", "2024-06-30 23:59:59"), 0.0);
}

void TestDatabase::daily_summary_matches_a_prefix()
{
    TempStore store;
    sale_at(store, "2024-05-01 09:00:00", 100, "cash");
    sale_at(store, "2024-05-01 18:00:00", 50, "promptpay");
    sale_at(store, "2024-05-20 12:00:00", 7, "cash");
    // Matching is by date prefix: 2024-05-01 catches two sales, 150 in total, split 100 cash and
    // 50 PromptPay, while 2024-05 catches all three.
    const DailySummary day = get_daily_summary("2024-05-01");
    QCOMPARE(day.tx_count, 2);
    QCOMPARE(day.total_sales, 150.0);
    QCOMPARE(day.cash_total, 100.0);
    QCOMPARE(day.promptpay_total, 50.0);
    QCOMPARE(get_daily_summary("2024-05").tx_count, 3);
    const DailySummary empty = get_daily_summary("2023-01-01");
    QCOMPARE(empty.tx_count, 0);
    QCOMPARE(empty.total_sales + empty.cash_total + empty.promptpay_total, 0.0);
    // With no date given, the day comes from the database's clock; all planted sales are in 2024,
    // so none match.
    QCOMPARE(get_daily_summary().tx_count, 0);   // today, from the database's own clock
}

void TestDatabase::expenses_round_trip()
{
    TempStore store;
    // An explicit date is stored exactly as given; the expense without one gets today's date and
    // comes first as the newer row.
    add_expense("Rent", 150.0, "", "2024-06-30 14:05:09");
    add_expense("Utilities", 99.5, "Electricity");
    const auto rows = get_expenses();
    QCOMPARE(int(rows.size()), 2);
    QCOMPARE(rows.back().date, QStringLiteral("2024-06-30 14:05:09"));
    QCOMPARE(rows.back().category, QStringLiteral("Rent"));
    QCOMPARE(rows.back().amount, 150.0);
    QVERIFY(rows.front().date.startsWith(QDate::currentDate().toString("yyyy-MM-dd")));
}

void TestDatabase::texts_come_back_whole()
{
    TempStore store;
    // The text holds an embedded NUL, Thai, an emoji and SQL punctuation, and it must come back
    // whole from both settings and expense notes.
    const QString odd = QStringLiteral("ก่อน") + QChar(0) + QStringLiteral("หลัง 🧾 '; --");
    set_setting("store_name", odd);
    QCOMPARE(get_setting("store_name"), odd);
    add_expense("Others", 1.0, odd);
    QCOMPARE(get_expenses().front().note.value_or(""), odd);
}

void TestDatabase::missing_parent_folder_is_a_clear_error()
{
    TempStore store(false);
    // The path points into folders that do not exist; init_db must throw a StoreError naming the
    // missing parent folder and must not create any of those folders.
    set_db_path(store.root() + "/not/there/data/pos.db");
    try {
        init_db();
        QFAIL("init_db succeeded without a parent folder");
    } catch (const StoreError& e) {
        QVERIFY2(QString(e.what()).contains("parent folder does not exist"), e.what());
    }
    QVERIFY(!QDir(store.root() + "/not").exists());
}

void TestDatabase::file_that_is_no_database_is_a_clear_error()
{
    TempStore store(false);
    QDir().mkpath(store.root() + "/data");
    QFile junk(store.db_file());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of x cannot be read as SQLite, so init_db must fail naming the file, and the file
    // keeps its size.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    try {
        init_db();
        QFAIL("init_db accepted a file that is no database");
    } catch (const StoreError& e) {
        QVERIFY2(QString(e.what()).contains("not a database"), e.what());
        QVERIFY2(QString(e.what()).contains("pos.db"), e.what());
    }
    QCOMPARE(junk.size(), 4096);   // the file is left as it was
}

void TestDatabase::lock_held_elsewhere_fails_and_leaves_nothing()
{
    TempStore store;
    const std::int64_t id = add_product(product("A", std::nullopt, 10));
    // A second connection takes the write lock with BEGIN IMMEDIATE; save_transaction waits at
    // least 4.5 seconds, then fails with a locked error.
    SQLite::Database other(store.db_file().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    QElapsedTimer clock;
    clock.start();
    try {
        save_transaction(NewTransaction{}, {{id, 1, 10, 10}});
        QFAIL("the sale went through a held lock");
    } catch (const std::exception& e) {
        QVERIFY2(QString(e.what()).contains("locked"), e.what());
    }
    QVERIFY(clock.elapsed() >= 4500);   // it waited for the lock first
    // Once the lock is released, nothing from the failed sale remains and stock is unchanged, and
    // the same sale then goes through.
    other.exec("ROLLBACK");
    QCOMPARE(count(store, "transactions"), 0);
    QCOMPARE(get_product_by_id(id)->stock, 10);
    save_transaction(NewTransaction{}, {{id, 1, 10, 10}});
    QCOMPARE(count(store, "transactions"), 1);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
