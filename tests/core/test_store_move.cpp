// Moving a shop's SQLite store to an empty database on a PostgreSQL server: every row
// with its id, the same money, new rows numbered after the old, all or nothing, and
// never into a database that holds anything.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/books.h"
#include "core/books/full_tax_invoices.h"
#include "core/data/till_config.h"
#include "core/sale/cart.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/held_carts.h"
#include "core/store/refund_book.h"
#include "core/store/return_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "core/store/store_move.h"
#include "core/store/user_book.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Tests moving a shop's SQLite file into an empty PostgreSQL database, both through
// StoreMove::to_postgres directly and through the packaged program's --move-to-postgres option.
// stock_a_shop fills a test shop with sales, shifts, refunds, returns, invoices, a held cart and
// an owner. The tests then compare each table as text, read through every_row and audit_text on
// both engines. TABLES holds the names the move must report, in the same order as every_row's
// queries, so index i pairs a table name with that table's text. The other tests check refusals: a
// database already holding tables, a copy that fails partway, a wrong PIN, and actors without the
// move's permissions; in each case the server must be left with zero tables.
const QStringList TABLES = {"products",       "transactions", "transaction_items", "stock_logs",        "settings",
                            "expenses",       "refunds",      "refund_items",      "schema_version",    "users",
                            "recovery_codes", "audit_log",    "document_numbers",  "full_tax_invoices", "shifts",
                            "cash_movements", "held_carts",   "held_cart_lines",   "payment_slips",     "sale_tenders",
                            "refund_tenders", "returns",      "return_items"};

// One text per table of every row in id order (settings by key), read the same on both engines.
QStringList every_row(Store& store)
{
    // Each query names its columns so both engines return them in one order, and the list must
    // keep the order of TABLES because the first test pairs them by index. Rows sort by id, or by
    // key, version or series where a table is keyed that way, so the text does not depend on the
    // order an engine happens to return rows in.
    const QStringList queries = {
        "SELECT id, barcode, name, price, cost, stock, min_stock, category, active, created_at FROM products ORDER BY id",
        "SELECT id, date, subtotal, discount, tax, total, payment_type, received, change_given, note, tax_rate, cost, till,"
        " shift_id FROM transactions ORDER BY id",
        "SELECT id, transaction_id, product_id, quantity, unit_price, subtotal, unit_cost FROM transaction_items ORDER BY id",
        "SELECT id, product_id, change, reason, note, date FROM stock_logs ORDER BY id",
        "SELECT key, value FROM settings ORDER BY key",
        "SELECT id, date, category, amount, note FROM expenses ORDER BY id",
        "SELECT id, transaction_id, date, kind, subtotal, discount, tax, total, method, reason, units_left, note, till"
        " FROM refunds ORDER BY id",
        "SELECT id, refund_id, transaction_item_id, product_id, quantity, unit_price, subtotal, amount, unit_cost"
        " FROM refund_items ORDER BY id",
        "SELECT version FROM schema_version ORDER BY version",
        "SELECT id, name, role, pin_hash, failed_count, active FROM users ORDER BY id",
        "SELECT id, code_hash, used_at FROM recovery_codes ORDER BY id",
        "SELECT id, at, user_id, user_name, action, detail FROM audit_log ORDER BY id",
        "SELECT series, last_number FROM document_numbers ORDER BY series",
        "SELECT id, invoice_no, transaction_id, buyer_name, buyer_address, buyer_tax_id, buyer_branch, issued_at"
        " FROM full_tax_invoices ORDER BY id",
        "SELECT id, till, opened_at, opening_float, closed_at, z_number, sales_count, sales_total, cash_out, expected_cash,"
        " counted_cash, count_detail FROM shifts ORDER BY id",
        "SELECT id, shift_id, at, direction, amount, reason FROM cash_movements ORDER BY id",
        "SELECT id, till, held_at, note, discount, user_name FROM held_carts ORDER BY id",
        "SELECT id, held_cart_id, position, product_id, barcode, name, price, quantity FROM held_cart_lines ORDER BY id",
        "SELECT id, reference, bank_code, transaction_id, till, scanned_at FROM payment_slips ORDER BY id",
        "SELECT id, transaction_id, position, method, amount, received FROM sale_tenders ORDER BY id",
        "SELECT id, refund_id, method, amount FROM refund_tenders ORDER BY id",
        "SELECT id, number, date, user_id, till, shift_id, method, subtotal, tax, total, tax_rate, reason, note"
        " FROM returns ORDER BY id",
        "SELECT id, return_id, product_id, quantity, unit_price, subtotal, unit_cost FROM return_items ORDER BY id",
    };
    QStringList tables;
    // Each query runs inside its own store.read call, and the lambda's result becomes one entry,
    // so the list ends up with exactly one text per query, empty for an empty table.
    for (const QString& sql : queries) {
        tables << store.read([&](SqlDatabase& db) {
            auto q = db.query(sql);
            QStringList rows;
            while (q->next()) {
                QStringList row;
                // Every column goes through the same rule, whatever its type, so a column that is
                // a number on one engine and text on the other still reads alike.
                for (int i = 0; i < q->columns(); ++i) {
                    // Numbers as numbers: the file writes 20.0 where the server writes 20.
                    bool number = false;
                    // Any text that parses as a double is rewritten with 17 significant digits in
                    // 'g' form, so 20.0 and 20 both become 20. A barcode such as 885001 is
                    // normalised the same way on both sides, while a name that fails to parse is
                    // kept as it is.
                    const double value = q->text(i).toDouble(&number);
                    // The null check comes before the number check, so a NULL column reads as NULL
                    // rather than as whatever text the driver gives for it.
                    row << (q->is_null(i) ? QStringLiteral("NULL")
                                : number  ? QString::number(value, 'g', 17)
                                          : q->text(i));
                }
                // Columns join with '|' and rows with newlines. The audit_log comparison later
                // relies on the newline to drop the server's last row.
                rows << row.join(QLatin1Char('|'));
            }
            return rows.join(QLatin1Char('\n'));
        });
    }
    return tables;
}

// Gives the product names in the order given, so a whole catalogue can be checked with one
// QCOMPARE against a QStringList.
QStringList names_of(const std::vector<ProductRow>& rows)
{
    QStringList names;
    for (const ProductRow& row : rows)
        names << row.name;
    return names;
}

// One PIN serves four uses: creating the owner, signing in on the server after the move, approving
// a cashier's move, and being typed on standard input in the terminal test.
const QString OWNER_PIN = QStringLiteral("4821");

// Every audit row, oldest first, read alike on both engines.
QString audit_text(Store& store)
{
    // The row is built in SQL with || because the syntax works on both engines. Each nullable
    // column is wrapped in COALESCE because concatenating a NULL yields NULL in standard SQL,
    // which would blank out the whole row. Unlike every_row, this text includes approved_by_name
    // and till.
    return store.read([](SqlDatabase& db) {
        auto q = db.query(QStringLiteral("SELECT id || '|' || COALESCE(user_name, '') || '|' || action || '|'"
                                         " || COALESCE(detail, '') || '|' || COALESCE(approved_by_name, '') || '|'"
                                         " || COALESCE(till, '') FROM audit_log ORDER BY id"));
        QStringList rows;
        while (q->next())
            rows << q->text(0);
        return rows.join(QLatin1Char('\n'));
    });
}

// Stocks the shop as it is when it grows to a second till, PINs on; returns its owner as
// the one who moves it.
Actor stock_a_shop(TestShop& shop)
{
    // A store name outside ASCII is used so the move must carry the text through unchanged; the
    // first test reads it back from the server.
    shop.set(QStringLiteral("store_name"), QStringLiteral("ร้านสมชาย"));
    const std::int64_t tea = shop.add(
        NewProduct{QStringLiteral("Tea"), 20.0, 50, QStringLiteral("885001"), QStringLiteral("Drinks"), 12.0});
    const std::int64_t rice = shop.add(QStringLiteral("ข้าวสาร 5 กก."), 185.5, 8);
    // The fixed 2024 date puts this sale inside the BooksReport window that starts on 2024-01-01,
    // so its money counts in the before-and-after totals.
    shop.sale_at(QStringLiteral("2024-05-01 09:00:00"), {{tea, 2}, {rice, 1}}, PaymentType::Cash, 5.0, 14.63);
    // A closed shift with its Z report and cash taken out, and one still open.
    shop.store().shifts().open(1000, shop.access().actor());
    const std::int64_t sold = shop.sell({{tea, 3}}).id;
    shop.store().shifts().move_cash(CashDirection::Out, 45.25, QStringLiteral("Ice"), shop.access().actor());
    CashCount count;
    count.set_quantity(0, 1);
    shop.store().shifts().close(count, shop.access().actor());
    shop.store().shifts().open(500, shop.access().actor());
    const std::int64_t paid = shop.sell({{rice, 1}}, 0.0, PaymentType::PromptPay).id;
    // The transfer slip it was paid with: its reference stays taken on the server.
    shop.exec(QStringLiteral("INSERT INTO payment_slips (reference, bank_code, transaction_id, till, scanned_at)"
                             " VALUES ('015349103812ATF07742', '004', %1, 'Till 1', '2024-05-02 10:00:00')")
                  .arg(paid));
    NewRefund refund;
    refund.transaction_id = sold;
    // The sale's line id is looked up in SQL because sell returns only the transaction id; the
    // query yields one value because that sale has a single line.
    refund.lines = {{shop.scalar(QStringLiteral("SELECT id FROM transaction_items WHERE transaction_id = %1").arg(sold))
                         .toLongLong(),
                     1}};
    refund.reason = QStringLiteral("Spilt");
    shop.store().refunds().save_refund(refund, shop.access().actor());
    // A sale paid in parts, and a refund of it handed back by its parts.
    Cart split;
    split.add(*shop.store().catalogue().get_product_by_id(rice));
    const ShopSettings settings = shop.store().settings().load();
    const SaleAmounts amounts = SaleAmounts::of(split, settings);
    // The two parts add up to amounts.total, with the PromptPay part taking whatever the cash part
    // leaves. This gives sale_tenders rows for the split sale, and the refund below gives
    // refund_tenders rows.
    const std::int64_t in_parts
        = shop.checkout()
              .complete_in_parts(split, amounts,
                                 {{PaymentType::Cash, 100.0, 500.0}, {PaymentType::PromptPay, amounts.total - 100.0}},
                                 settings, shop.access().actor())
              .id;
    NewRefund back;
    back.transaction_id = in_parts;
    back.lines
        = {{shop.scalar(QStringLiteral("SELECT id FROM transaction_items WHERE transaction_id = %1").arg(in_parts))
                .toLongLong(),
            1}};
    back.reason = QStringLiteral("Torn bag");
    shop.store().refunds().save_refund(back, shop.access().actor());
    // Goods taken back without a receipt: its own number goes on from where it stood.
    ReturnBook(shop.store())
        .save_return(NewReturn{{{tea, 1, 18.5}}, PaymentType::Cash, QStringLiteral("Sealed"), QString()},
                     shop.access().actor());
    shop.expense_at(QStringLiteral("2024-05-02 12:00:00"), 500.25, QStringLiteral("Rent"), QStringLiteral("May"));
    // A row deleted: the ids have a gap, and the next one must still come after the highest.
    shop.expense_at(QStringLiteral("2024-05-03 12:00:00"), 10.0);
    shop.store().expenses().delete_expense(shop.scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong(),
                                           shop.access().actor());
    // Its numbered documents and who may do what: the numbers go on from where they stood.
    shop.set(QStringLiteral("store_address"), QStringLiteral("1 Road"));
    shop.set(QStringLiteral("tax_enabled"), QStringLiteral("1"));
    shop.set(QStringLiteral("tax_invoice_mode"), QStringLiteral("1"));
    shop.set(QStringLiteral("seller_tax_id"), QStringLiteral("0105551234567"));
    shop.set(QStringLiteral("pos_registration"), QStringLiteral("E051234567890"));
    const std::int64_t invoiced = shop.sell({{tea, 1}}).id;
    FullTaxInvoices(shop.store(), QDir(shop.root()))
        .issue(invoiced, Buyer{QStringLiteral("Buyer"), QStringLiteral("2 Road"), QString(), QString()},
               shop.store().settings().load(), shop.access().actor());
    // A cart put aside and not yet sold moves with the shop.
    Cart held;
    held.add(*shop.store().catalogue().get_product_by_id(tea));
    held.add(*shop.store().catalogue().get_product_by_id(rice));
    HeldCarts(shop.store()).hold(held, QStringLiteral("back soon"), shop.access().actor());
    // The owner is created last, so every row above is written with PINs off. The actor is taken
    // while the owner is signed in, then the shop signs out; the returned value is what the tests
    // pass to the move.
    shop.access().create_first_owner(QStringLiteral("Somchai"), OWNER_PIN);
    const Actor owner = shop.access().actor();
    shop.access().sign_out();
    return owner;
}

} // namespace

class TestStoreMove : public QObject {
    Q_OBJECT
private slots:
    void every_row_moves_with_its_id_and_money();
    // Two kinds of non-empty database: one that already holds a moved shop, and one holding a
    // single unrelated table.
    void database_that_holds_anything_is_refused_data();
    void database_that_holds_anything_is_refused();
    void failed_copy_leaves_the_database_empty();
    void program_moves_its_shop_and_switches_the_till();
    // Each row gives who acts, the expected outcome, and the user|approver pair expected in the
    // store_moved record, which is empty where the move is refused.
    void moving_is_the_owners_and_recorded_in_both_stores_data();
    void moving_is_the_owners_and_recorded_in_both_stores();
    void program_asks_for_the_owners_pin_at_the_terminal();
};

void TestStoreMove::every_row_moves_with_its_id_and_money()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop;
    const Actor owner = stock_a_shop(shop);
    // The snapshot and the books are read before closing, while the shop is still open on its
    // file.
    const QStringList before = every_row(shop.store());
    const BooksReport books_before = BooksReport::read(shop.store(), QDate(2024, 1, 1), QDate::currentDate());
    // The move opens the SQLite file by its path, so the test shop closes it first.
    shop.close();

    TestDatabase server;
    // The move runs as the owner returned by stock_a_shop, although the shop itself was left
    // signed out.
    const std::vector<MovedTable> moved = StoreMove::to_postgres(shop.db_file(), server.config(), owner);
    // One MovedTable per entry in TABLES, and each name must be one of them. Transactions holds 5
    // rows: the dated sale, the sale refunded, the PromptPay sale, the split sale, and the
    // invoiced sale.
    QCOMPARE(int(moved.size()), TABLES.size());
    for (const MovedTable& table : moved) {
        QVERIFY2(TABLES.contains(table.name), qPrintable(table.name));
        if (table.name == QLatin1String("transactions")) {
            QCOMPARE(table.rows, std::int64_t(5));
            QVERIFY(table.money > 0.0);
        }
    }

    auto store = Store::open_postgres(server.config());
    const QStringList after = every_row(*store);
    for (int i = 0; i < TABLES.size(); ++i) {
        // The server's record has the move at its end.
        if (TABLES.at(i) == QLatin1String("audit_log"))
            QCOMPARE(after.at(i).section(QLatin1Char('\n'), 0, -2), before.at(i));
        else
            QCOMPARE(after.at(i), before.at(i));
    }
    // The same date range as before is used, so equal revenue, cost of goods, expenses and takings
    // by method show the money moved unchanged.
    const BooksReport books_after = BooksReport::read(*store, QDate(2024, 1, 1), QDate::currentDate());
    QCOMPARE(books_after.totals.revenue, books_before.totals.revenue);
    QCOMPARE(books_after.totals.cogs, books_before.totals.cogs);
    QCOMPARE(books_after.totals.expenses, books_before.totals.expenses);
    QCOMPARE(books_after.totals.cash, books_before.totals.cash);
    QCOMPARE(books_after.totals.promptpay, books_before.totals.promptpay);
    QCOMPARE(store->settings().load().store_name, QStringLiteral("ร้านสมชาย"));

    // New rows are numbered after the moved ones, past the gap a deleted row left.
    const std::int64_t highest_expense = store->read(
        [](SqlDatabase& db) { return db.scalar_int(QStringLiteral("SELECT MAX(id) FROM expenses")).value_or(0); });
    // The shop's owner goes with it: PINs stay on, and what follows is the owner's.
    Access access(*store);
    QVERIFY(access.enabled());
    // The helper creates only one user, so the first user in the list is the owner.
    access.sign_in(store->users().get_users().front().id, OWNER_PIN);
    store->expenses().add_expense(QStringLiteral("Others"), 1.0, QString(), QString(), access.actor());
    // The +2 steps over the deleted id rather than reusing it. For example, with expenses 1 and 2
    // written and 2 deleted, MAX is 1, so the new row must be 3.
    QCOMPARE(
        store->read([](SqlDatabase& db) { return *db.scalar_int(QStringLiteral("SELECT MAX(id) FROM expenses")); }),
        highest_expense + 2);
    ProductData coffee;
    coffee.name = QStringLiteral("Coffee");
    coffee.price = 30.0;
    // Tea and rice took ids 1 and 2, so the first product added on the server must get 3.
    QCOMPARE(store->catalogue().add_product(coffee, access.actor()), std::int64_t(3));
    NewTransaction sale;
    sale.subtotal = sale.total = sale.received = 30.0;
    sale.tax_invoice = true;
    // The next abbreviated invoice follows the one the file gave last.
    const StoredSale stored = store->sales().save_transaction(sale, {{3, 1, 30.0, 30.0}}, access.actor());
    QCOMPARE(stored.id, std::int64_t(6));
    QCOMPARE(stored.invoice_no, std::optional<std::int64_t>(2));
}

void TestStoreMove::database_that_holds_anything_is_refused_data()
{
    // "shop" means the database first receives a real move; any other value is SQL run on it as
    // given.
    QTest::addColumn<QString>("held");
    QTest::newRow("a shop moved there before") << "shop";
    QTest::newRow("a table of something else") << "CREATE TABLE customers (id BIGINT PRIMARY KEY, name TEXT)";
}

void TestStoreMove::database_that_holds_anything_is_refused()
{
    QFETCH(QString, held);
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop;
    const Actor owner = stock_a_shop(shop);
    shop.close();
    TestDatabase server;
    auto other = PostgresDatabase::open(server.config());
    if (held == QLatin1String("shop"))
        StoreMove::to_postgres(shop.db_file(), server.config(), owner);
    else
        other->execute(held, {});
    // Counts the tables in the connection's current schema, which is where the move creates its
    // tables.
    const auto tables_now = [&] {
        return *other->scalar_int(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                                                 " WHERE table_schema = current_schema()"));
    };
    const std::int64_t tables_before = tables_now();
    // Only a moved shop has a transactions table to count; the other case uses 0 and does not read
    // it later.
    const std::int64_t sales_before
        = held == QLatin1String("shop") ? *other->scalar_int(QStringLiteral("SELECT COUNT(*) FROM transactions")) : 0;
    try {
        // The refusal must be a Refused StoreError whose message says "not empty" and names the
        // database.
        StoreMove::to_postgres(shop.db_file(), server.config(), owner);
        QFAIL("a shop was moved into a database that was not empty");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("not empty")), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(server.name()), e.what());
    }
    // An unchanged table count and sale count show the refused move neither created nor appended
    // anything.
    QCOMPARE(tables_now(), tables_before);
    if (held == QLatin1String("shop"))
        QCOMPARE(*other->scalar_int(QStringLiteral("SELECT COUNT(*) FROM transactions")), sales_before);
}

void TestStoreMove::failed_copy_leaves_the_database_empty()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop;
    const Actor owner = stock_a_shop(shop);
    // A text the server cannot hold, in the last table but one to be copied.
    shop.exec(QStringLiteral("UPDATE refunds SET note = 'a' || char(0) || 'b'"));
    shop.close();
    TestDatabase server;
    try {
        StoreMove::to_postgres(shop.db_file(), server.config(), owner);
        QFAIL("a text with a NUL reached the server");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
    }
    auto other = PostgresDatabase::open(server.config());
    // Zero tables afterwards means that even the tables copied before the failing one were undone.
    QCOMPARE(*other->scalar_int(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                                               " WHERE table_schema = current_schema()")),
             std::int64_t(0));
    // Once the text is put right, the same database takes the shop.
    shop.restart();
    shop.exec(QStringLiteral("UPDATE refunds SET note = 'ab'"));
    shop.close();
    StoreMove::to_postgres(shop.db_file(), server.config(), owner);
    // Both refunds made in stock_a_shop carry the corrected note, hence 2.
    QCOMPARE(*other->scalar_int(QStringLiteral("SELECT COUNT(*) FROM refunds WHERE note = 'ab'")), std::int64_t(2));
}

void TestStoreMove::program_moves_its_shop_and_switches_the_till()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    // The program unpacked into a folder of its own, with its shop in data/pos.db beside it.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("kestrova"));
    // The built program sits one folder above the test binary and is copied beside a data folder,
    // so it finds its shop where it expects it.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../kestrova"), program));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("data")));
    {
        auto store = Store::open_sqlite(folder.filePath(QStringLiteral("data/pos.db")));
        store->settings().set_setting(QStringLiteral("store_name"), QStringLiteral("Moved Shop"));
        ProductData tea;
        tea.name = QStringLiteral("Tea");
        tea.price = 20.0;
        // No owner is ever created, so PINs are off and the program moves the shop without asking
        // for one.
        store->catalogue().add_product(tea, Access(*store).actor());
    }
    TestDatabase server;
    const PostgresConfig admin = TestServer::admin_config();
    QProcess move;
    // The connection is given as key=value arguments carrying no password.
    move.start(program,
               {QStringLiteral("--move-to-postgres"), QStringLiteral("host=") + admin.host,
                QStringLiteral("port=%1").arg(admin.port), QStringLiteral("dbname=") + server.name(),
                QStringLiteral("user=") + admin.user, QStringLiteral("sslmode=disable")});
    QVERIFY(move.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(move.readAllStandardOutput());
    // On failure, the message shows both streams so the program's own error is visible.
    QVERIFY2(move.exitCode() == 0, qPrintable(out + QString::fromLocal8Bit(move.readAllStandardError())));
    QVERIFY2(out.contains(QLatin1String("Done: this till now uses")), qPrintable(out));

    // The till's configuration now names the server, and nothing in it is a password.
    const TillConfig config = TillConfig::read(folder.filePath(QStringLiteral("data")));
    QCOMPARE(config.engine, TillConfig::Engine::PostgreSQL);
    QCOMPARE(config.database, server.name());
    QFile file(TillConfig::file_in(folder.filePath(QStringLiteral("data"))));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is checked only when a password is set in the environment; with none, there is
    // nothing to search for.
    const QByteArray password = qgetenv("PGPASSWORD");
    if (!password.isEmpty())
        QVERIFY(!file.readAll().contains(password));
    auto moved = Store::open_postgres(server.config());
    QCOMPARE(moved->settings().load().store_name, QStringLiteral("Moved Shop"));
    QCOMPARE(names_of(moved->catalogue().get_all_products()), QStringList({"Tea"}));

    // A second move finds the database taken and changes nothing.
    QProcess again;
    // Reusing move.arguments() points the second run at the very database the first one filled.
    again.start(program, move.arguments());
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 1);
    QVERIFY(QString::fromLocal8Bit(again.readAllStandardError()).contains(QLatin1String("not empty")));
}

void TestStoreMove::moving_is_the_owners_and_recorded_in_both_stores_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("recorded"); // user|approved by
    // With PINs off the move succeeds, and the record has an empty user and approver, hence the
    // bare "|".
    QTest::newRow("PINs off") << "PINs off"
                              << "done"
                              << "|";
    QTest::newRow("owner") << "owner"
                           << "done"
                           << "Somchai|";
    QTest::newRow("cashier alone") << "cashier"
                                   << "needs owner: backups, settings"
                                   << "";
    // An approval that covers only part of what the move needs still refuses with the full list of
    // missing permissions.
    QTest::newRow("cashier, owner approves the settings only") << "cashier + settings"
                                                               << "needs owner: backups, settings"
                                                               << "";
    QTest::newRow("cashier, owner approves the move") << "cashier + move"
                                                      << "done"
                                                      << "Nok|Somchai";
    QTest::newRow("nobody signed in") << "nobody"
                                      << "not signed in"
                                      << "";
}

void TestStoreMove::moving_is_the_owners_and_recorded_in_both_stores()
{
    QFETCH(QString, who);
    QFETCH(QString, outcome);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop;
    shop.add(QStringLiteral("Tea"), 20.0);
    Access& access = shop.access();
    std::optional<Approval> approval;
    // With PINs off no users exist, and the actor is the anonymous one.
    if (who != QLatin1String("PINs off")) {
        access.create_first_owner(QStringLiteral("Somchai"), OWNER_PIN);
        // The cashier is added by the owner, who is still signed in at that point.
        const std::int64_t cashier
            = access.add_user(QStringLiteral("Nok"), Role::Cashier, QStringLiteral("1357"), access.actor());
        if (who.startsWith(QLatin1String("cashier")))
            access.sign_in(cashier, QStringLiteral("1357"));
        else if (who == QLatin1String("nobody"))
            access.sign_out();
        if (who == QLatin1String("cashier + settings"))
            approval = access.approve(OWNER_PIN, {Permission::Settings});
        else if (who == QLatin1String("cashier + move"))
            approval = access.approve(OWNER_PIN, StoreMove::needs());
    }
    // approval stays empty except in the two approving rows, so the actor otherwise carries no
    // approver.
    const Actor actor = access.actor(approval);
    // User and approver are coalesced so that PINs off and unapproved moves give empty fields
    // instead of a NULL row.
    const QString record
        = QStringLiteral("SELECT COALESCE(user_name, '') || '|' || COALESCE(approved_by_name, '') || '|'"
                         " || till || '|' || detail FROM audit_log WHERE action = 'store_moved'");
    TestDatabase server;
    const QString detail = QStringLiteral("to %1 (user %2, sslmode %3)")
                               .arg(server.config().describe(), server.config().user, server.config().sslmode);

    QString done;
    try {
        StoreMove::to_postgres(shop.db_file(), server.config(), actor);
        done = QStringLiteral("done");
    } catch (const PermissionRefused& e) {
        done = e.why == PermissionRefused::Why::NotSignedIn
            ? QStringLiteral("not signed in")
            : QStringLiteral("needs owner: ") + permission_codes(e.permissions);
    }
    QCOMPARE(done, outcome);
    auto other = PostgresDatabase::open(server.config());
    if (outcome != QLatin1String("done")) {
        // Nothing reached the server, and nothing is recorded here.
        QCOMPARE(*other->scalar_int(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                                                   " WHERE table_schema = current_schema()")),
                 std::int64_t(0));
        // shop.rows yields an empty text when no row matches, which shows no store_moved record
        // was written locally.
        QCOMPARE(shop.rows(record), QString());
        return;
    }
    // Recorded once in each store, alike, the record of the server whole.
    const QString expected = recorded + QLatin1Char('|') + shop.store().till_name() + QLatin1Char('|') + detail;
    QCOMPARE(shop.rows(record), expected);
    auto moved = Store::open_postgres(server.config());
    // Equal texts mean the store_moved row sits in both logs with the same id, user, approver and
    // till, and every earlier row matches too.
    QCOMPARE(audit_text(*moved), audit_text(shop.store()));
}

void TestStoreMove::program_asks_for_the_owners_pin_at_the_terminal()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("kestrova"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../kestrova"), program));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("data")));
    {
        auto store = Store::open_sqlite(folder.filePath(QStringLiteral("data/pos.db")));
        Access access(*store);
        // An owner exists, so PINs are on and the program must ask for the owner's PIN before
        // moving.
        access.create_first_owner(QStringLiteral("Somchai"), OWNER_PIN);
    }
    TestDatabase server;
    const PostgresConfig admin = TestServer::admin_config();
    const QStringList arguments = {QStringLiteral("--move-to-postgres"),      QStringLiteral("host=") + admin.host,
                                   QStringLiteral("port=%1").arg(admin.port), QStringLiteral("dbname=") + server.name(),
                                   QStringLiteral("user=") + admin.user,      QStringLiteral("sslmode=disable")};
    // The PIN typed at the terminal (here, given on its input); never shown back.
    const auto run = [&](const QByteArray& typed, QString* output) {
        QProcess move;
        move.start(program, arguments);
        move.write(typed);
        move.closeWriteChannel();
        if (!move.waitForFinished(60000))
            return -1;
        *output = QString::fromLocal8Bit(move.readAllStandardOutput() + move.readAllStandardError());
        return move.exitCode();
    };
    QString output;
    // A wrong PIN must end with exit code 1 and "not moved". The PIN must not be echoed, the
    // server must be left empty, and the till must stay on SQLite.
    QCOMPARE(run("0000\n", &output), 1);
    QVERIFY2(output.contains(QLatin1String("not moved")), qPrintable(output));
    QVERIFY(!output.contains(QLatin1String("0000")));
    auto other = PostgresDatabase::open(server.config());
    QCOMPARE(*other->scalar_int(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                                               " WHERE table_schema = current_schema()")),
             std::int64_t(0));
    QCOMPARE(TillConfig::read(folder.filePath(QStringLiteral("data"))).engine, TillConfig::Engine::SQLite);

    // With the right PIN, the move and the switch of the till's configuration both happen, and the
    // PIN still does not appear in the output.
    QCOMPARE(run(OWNER_PIN.toLatin1() + "\n", &output), 0);
    QVERIFY(!output.contains(OWNER_PIN));
    QCOMPARE(TillConfig::read(folder.filePath(QStringLiteral("data"))).engine, TillConfig::Engine::PostgreSQL);
    auto moved = Store::open_postgres(server.config());
    QCOMPARE(moved->read([](SqlDatabase& db) {
        auto q = db.query(QStringLiteral("SELECT user_name FROM audit_log WHERE action = 'store_moved'"));
        return q->next() ? q->text(0) : QStringLiteral("<none>");
    }),
             QStringLiteral("Somchai"));
}

// Expands to the test program's entry point, which runs the TestStoreMove slots.
KESTROVA_TEST_MAIN(TestStoreMove)
#include "test_store_move.moc"
