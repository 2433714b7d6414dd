// Opening the shop's store, its failures, and the settings it keeps.

#include "core/books/books.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/schema.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "support/other_programs.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Runs `sql` inside a read on `store` and returns the first column of the first row as text. It
// returns an empty string when there is no row or the value is NULL, so a group_concat over an
// empty table compares equal to "".
QString scalar(Store& store, const QString& sql)
{
    return store.read([&](SqlDatabase& db) {
        auto rows = db.query(sql);
        return rows->next() && !rows->is_null(0) ? rows->text(0) : QString();
    });
}

// "1,2,…": every version of the schema, as a store brought up to date lists them.
QString every_version()
{
    // The versions are joined in the order schema_versions() gives them, so the result matches a
    // group_concat over schema_version only when that table holds each version once, in the same
    // order.
    QStringList versions;
    for (int version : schema_versions())
        versions << QString::number(version);
    return versions.join(QLatin1Char(','));
}

// Table names in alphabetical order, matching the ORDER BY in table_names. SQLite's own tables,
// such as the sequence table that AUTOINCREMENT creates, are filtered out there and so are not
// listed here.
const QString ALL_TABLES
    = QStringLiteral("audit_log,cash_movements,credit_notes,document_numbers,expenses,full_tax_invoices,"
                     "held_cart_lines,held_carts,payment_slips,product_packs,products,"
                     "recovery_codes,refund_items,refund_tenders,refunds,return_items,returns,sale_tenders,"
                     "schema_version,settings,shifts,stock_logs,transaction_items,transactions,users");

// The tables of a shop as the program wrote them before costs, rates and refunds were
// kept, with its indexes and versions 1 and 2 when `versioned`.
void write_old_store(const QString& file, bool versioned)
{
    // The file is written with SQLiteCpp directly, not through Store, so nothing the store adds on
    // opening (versions, settings rows, new columns) is present yet.
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT UNIQUE, name TEXT NOT NULL,"
            " price REAL NOT NULL DEFAULT 0, cost REAL DEFAULT 0, stock INTEGER DEFAULT 0, min_stock INTEGER DEFAULT 5,"
            " category TEXT DEFAULT 'General', image_path TEXT, active INTEGER DEFAULT 1,"
            " created_at TEXT DEFAULT (datetime('now','localtime')))");
    // Money columns are REAL. SQLite's text form of a REAL keeps a ".0" on whole numbers, which
    // the concatenated rows read back by old_rows depend on.
    db.exec(
        "CREATE TABLE transactions (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " date TEXT DEFAULT (datetime('now','localtime')), subtotal REAL NOT NULL DEFAULT 0, discount REAL DEFAULT 0,"
        " tax REAL DEFAULT 0, total REAL NOT NULL DEFAULT 0, payment_type TEXT NOT NULL DEFAULT 'cash',"
        " received REAL DEFAULT 0, change_given REAL DEFAULT 0, note TEXT)");
    db.exec("CREATE TABLE transaction_items (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " transaction_id INTEGER NOT NULL REFERENCES transactions(id),"
            " product_id INTEGER NOT NULL REFERENCES products(id), quantity INTEGER NOT NULL DEFAULT 1,"
            " unit_price REAL NOT NULL, subtotal REAL NOT NULL)");
    db.exec("CREATE TABLE stock_logs (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " product_id INTEGER NOT NULL REFERENCES products(id), change INTEGER NOT NULL, reason TEXT, note TEXT,"
            " date TEXT DEFAULT (datetime('now','localtime')))");
    db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)");
    db.exec(
        "CREATE TABLE expenses (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT DEFAULT (datetime('now','localtime')),"
        " category TEXT NOT NULL, amount REAL NOT NULL, note TEXT)");
    // The unversioned variant has no indexes and no schema_version table, so Store must create
    // both from scratch. The versioned variant already marks 1 and 2 as applied.
    if (versioned) {
        db.exec("CREATE INDEX transactions_by_date ON transactions (date)");
        db.exec("CREATE INDEX expenses_by_date ON expenses (date)");
        db.exec("CREATE INDEX lines_by_sale ON transaction_items (transaction_id)");
        db.exec(
            "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at TEXT DEFAULT (datetime('now','localtime')))");
        db.exec("INSERT INTO schema_version (version) VALUES (1), (2)");
    }
    // tax_enabled '1' and tax_rate '7' are what later make an old sale's receipt print a "VAT 7%:"
    // line.
    db.exec("INSERT INTO settings VALUES ('store_name', 'Old Shop'), ('tax_enabled', '1'), ('tax_rate', '7')");
    // Tea costs 12 and Rice costs 150. The old cost of goods below comes from these: 2×12 + 1×150
    // + 2×12 + 1×150 = 348.
    db.exec("INSERT INTO products (barcode, name, price, cost, stock) VALUES ('111', 'Tea', 20, 12, 50),"
            " (NULL, 'Rice', 185, 150, 8)");
    // Two sales of May with VAT, one without, as the program stored them.
    db.exec(
        "INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type, received, change_given, note)"
        " VALUES ('2024-05-01 09:00:00', 225, 0, 15.75, 240.75, 'cash', 300, 59.25, ''),"
        " ('2024-05-02 10:00:00', 40, 5, 2.45, 37.45, 'promptpay', 37.45, 0, ''),"
        " ('2024-05-03 11:00:00', 185, 0, 0, 185, 'cash', 200, 15, NULL)");
    // Item 3 is sale 2's two teas. The refund later in the test takes one of them back.
    db.exec("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price, subtotal) VALUES"
            " (1, 1, 2, 20, 40), (1, 2, 1, 185, 185), (2, 1, 2, 20, 40), (3, 2, 1, 185, 185)");
    // Stock logs mirror each sale line with a negative change, plus one manual delivery of 10
    // rice, which gives five rows in all.
    db.exec(
        "INSERT INTO stock_logs (product_id, change, reason, note, date) VALUES (1, -2, 'sale', '', '2024-05-01 09:00:00'),"
        " (2, -1, 'sale', '', '2024-05-01 09:00:00'), (1, -2, 'sale', '', '2024-05-02 10:00:00'),"
        " (2, -1, 'sale', '', '2024-05-03 11:00:00'), (2, 10, 'manual', 'delivery', '2024-05-04 08:00:00')");
    db.exec("INSERT INTO expenses (date, category, amount, note) VALUES ('2024-05-02 12:00:00', 'Rent', 500, 'May')");
}

// Every row of the tables the old program wrote, in the columns it wrote, one table after
// another, read through `scalar`.
QStringList old_rows(const std::function<QString(const QString&)>& scalar)
{
    // Each query folds a whole table into one string by concatenating every old column with no
    // separator and joining rows with ';'. Any change to an old value, or to how a REAL is
    // rendered, changes the string. COALESCE keeps a NULL note from making the whole row NULL.
    const QString tables[] = {
        "SELECT group_concat(id || barcode || name || price || cost || stock || min_stock || category || active, ';')"
        " FROM products",
        "SELECT group_concat(id || date || subtotal || discount || tax || total || payment_type || received"
        " || change_given || COALESCE(note, 'NULL'), ';') FROM transactions",
        "SELECT group_concat(id || transaction_id || product_id || quantity || unit_price || subtotal, ';')"
        " FROM transaction_items",
        "SELECT group_concat(id || product_id || change || reason || note || date, ';') FROM stock_logs",
        "SELECT group_concat(id || date || category || amount || note, ';') FROM expenses",
        "SELECT group_concat(key || '=' || value, ';') FROM settings WHERE key IN ('store_name', 'tax_rate')",
    };
    QStringList rows;
    // Only tables and columns that existed in the old shape are read, so the same queries run on
    // the raw file before opening and through the store after columns have been added.
    for (const QString& sql : tables)
        rows << scalar(sql);
    return rows;
}

QString table_names(Store& store)
{
    // This reads sqlite_master, so it only works on SQLite stores; the tests that call it always
    // open files with open_sqlite.
    return scalar(store,
                  QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master"
                                 " WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name)"));
}

QByteArray read_all(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which would not equal the non-empty junk
    // content the caller compares against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProductData product(const QString& name)
{
    // A minimal product for add_product: price 10 and stock 5, with no barcode set.
    ProductData data;
    data.name = name;
    data.price = 10.0;
    data.stock = 5;
    return data;
}

QStringList names(const std::vector<ProductRow>& rows)
{
    QStringList list;
    for (const ProductRow& row : rows)
        list << row.name;
    return list;
}

// Runs `operation`, which must fail with a StoreError of `kind`; returns its message.
template <typename Operation>
QString failure_of(Operation&& operation, StoreError::Kind kind)
{
    // The operation's return value is discarded, so this works for calls that return something as
    // well as for void calls.
    try {
        operation();
    } catch (const StoreError& e) {
        // A StoreError of the wrong kind is turned into a std::runtime_error that carries the
        // original message, so the test cannot pass on the wrong category of failure.
        if (e.kind() != kind)
            throw std::runtime_error(std::string("a StoreError of another kind: ") + e.what());
        return QString::fromUtf8(e.what());
    }
    // Reached only when the operation returned normally. Any other exception type passes through
    // untouched.
    throw std::runtime_error("the operation did not fail");
}

} // namespace

// Each `_data` slot fills the rows its test reads. The ones that call add_engine_column supply the
// Engine that the paired test fetches, so those tests run once per engine. Tests without a `_data`
// slot use a file store only.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    // Opening.
    void fresh_start_makes_the_folder_file_tables_and_settings();
    void missing_parent_folder_is_refused_and_not_made();
    void reopening_keeps_stored_values_and_adds_missing_keys_data() { add_engine_column(); }
    void reopening_keeps_stored_values_and_adds_missing_keys();
    void versions_are_applied_once_data() { add_engine_column(); }
    void versions_are_applied_once();
    void store_from_before_versions_keeps_its_tables_and_rows();
    void store_of_an_older_program_keeps_every_row_and_its_books_data();
    void store_of_an_older_program_keeps_every_row_and_its_books();
    void file_that_is_no_database_is_refused_and_left_alone();
    // Rules of the store.
    void foreign_keys_refuse_orphans_data() { add_engine_column(); }
    void foreign_keys_refuse_orphans();
    void ids_are_never_reused_data() { add_engine_column(); }
    void ids_are_never_reused();
    void texts_come_back_whole_data() { add_engine_column(); }
    void texts_come_back_whole();
    void search_ignores_case_and_takes_wildcards_as_typed_data() { add_engine_column(); }
    void search_ignores_case_and_takes_wildcards_as_typed();
    // Failures while open.
    void lock_held_elsewhere_is_busy_then_the_write_goes_through_once();
    void moved_file_is_unavailable_and_works_again_once_back();
    void server_that_cannot_be_reached_is_unavailable_and_named();
    // Settings.
    void settings_rows_round_trip_data() { add_engine_column(); }
    void settings_rows_round_trip();
    void shop_settings_fall_back_to_the_defaults();
    void stored_texts_are_read_data();
    void stored_texts_are_read();
    void settings_page_round_trip_leaves_the_language_data() { add_engine_column(); }
    void settings_page_round_trip_leaves_the_language();
    void saving_settings_is_all_or_nothing_data() { add_engine_column(); }
    void saving_settings_is_all_or_nothing();
};

// The data folder's parent (the temporary folder) exists, so Store creates the missing "data"
// folder itself. Compare with the next test, where two levels are missing.
void TestStore::fresh_start_makes_the_folder_file_tables_and_settings()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(!QFileInfo::exists(data));
    // The info message logged on first open must match exactly once, or QtTest fails the test for
    // an expected message that never came.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[DB\\] Initialized at .*pos\\.db$")));
    const auto store = Store::open_sqlite(data + QStringLiteral("/pos.db"));
    QVERIFY(QFileInfo(data).isDir());
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/pos.db")));
    // Reading back by rowid with LIMIT 10 checks the order in which the first ten defaults were
    // inserted, not just their presence. Rows added by later versions follow after them.
    QCOMPARE(table_names(*store), ALL_TABLES);
    // The shop's ten first settings, seeded in their order, then the ones added since.
    QCOMPARE(
        scalar(*store,
               QStringLiteral("SELECT group_concat(key || '=' || value, '|') FROM"
                              " (SELECT key, value FROM settings ORDER BY rowid LIMIT 10)")),
        QStringList({"store_name=My Store", "store_address=", "store_phone=", "tax_rate=7", "tax_enabled=0",
                     "promptpay_id=", "receipt_footer=Thank you!", "low_stock_alert=5", "currency=THB", "language=th"})
            .join(QLatin1Char('|')));
    // The total number of rows must equal setting_rows(), so no key is seeded twice and none is
    // left out.
    QCOMPARE(scalar(*store, QStringLiteral("SELECT COUNT(*) FROM settings")), QString::number(setting_rows().size()));
    // The store is expected to leave the file in WAL journal mode, with foreign keys on and a 5000
    // ms busy timeout. The lock test below relies on that timeout.
    QCOMPARE(scalar(*store, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    QCOMPARE(scalar(*store, QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    QCOMPARE(scalar(*store, QStringLiteral("PRAGMA busy_timeout")), QStringLiteral("5000"));
}

void TestStore::missing_parent_folder_is_refused_and_not_made()
{
    // Two levels, "not/there", are missing. Store must refuse rather than create the whole path,
    // and the message must name the nearest missing parent in native separators.
    QTemporaryDir dir;
    const QString message
        = failure_of([&] { Store::open_sqlite(dir.filePath(QStringLiteral("not/there/data/pos.db"))); },
                     StoreError::Kind::Unavailable);
    QVERIFY2(message.contains(QLatin1String("parent folder does not exist")), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("not/there/data")))),
             qPrintable(message));
    // Checking the top missing folder shows that no part of the path was created.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("not"))));
}

void TestStore::reopening_keeps_stored_values_and_adds_missing_keys()
{
    // TestShop opens a fresh store on the fetched engine. KESTROVA_SKIP_WITHOUT_SERVER is called
    // first for every engine row.
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    shop.set(QStringLiteral("store_name"), QStringLiteral("Somchai Mini Mart"));
    // An invalid value is stored as given. Seeding on reopen only adds missing keys; it never
    // checks or replaces values that are already there.
    shop.set(QStringLiteral("tax_rate"), QStringLiteral("not a number"));
    // Deleting a seeded key and adding an unknown one sets up the two cases a restart must handle:
    // the removed default comes back, and the foreign key stays.
    shop.exec(QStringLiteral("DELETE FROM settings WHERE key = 'receipt_footer'"));
    shop.exec(QStringLiteral("INSERT INTO settings (key, value) VALUES ('printer', 'EPSON')"));
    shop.restart();
    const SettingsMap settings = shop.store().settings().get_all_settings();
    // Expected size is every seeded key plus the one extra "printer" row, so the re-added
    // receipt_footer is counted once.
    QCOMPARE(int(settings.size()), int(setting_rows().size()) + 1);
    QCOMPARE(settings.at(QStringLiteral("store_name")), QStringLiteral("Somchai Mini Mart"));
    QCOMPARE(settings.at(QStringLiteral("tax_rate")), QStringLiteral("not a number")); // stored as given
    QCOMPARE(settings.at(QStringLiteral("receipt_footer")), QStringLiteral("Thank you!"));
    QCOMPARE(settings.at(QStringLiteral("printer")), QStringLiteral("EPSON"));
}

void TestStore::versions_are_applied_once()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // Counting all rows and distinct versions together shows whether any version was recorded
    // twice. Including MIN and MAX applied_at means any rewrite of an existing row would also
    // change the string.
    const QString versions = QStringLiteral("SELECT COUNT(*) || ' ' || COUNT(DISTINCT version) || ' ' || MAX(version)"
                                            " || ' ' || MIN(applied_at) || ' ' || MAX(applied_at) FROM schema_version");
    const QString first = shop.scalar(versions);
    const QString n = QString::number(schema_versions().size());
    const QString last = QString::number(schema_version());
    // Example: with versions 1..5 known, the prefix must be "5 5 5 ". The applied_at part is not
    // compared, because it depends on when the store was made.
    QVERIFY2(first.startsWith(n + QLatin1Char(' ') + n + QLatin1Char(' ') + last + QLatin1Char(' ')),
             qPrintable(first));
    // A product row added before the restarts is then counted after them, showing that reapplying
    // nothing also deleted nothing.
    shop.add(QStringLiteral("Tea"), 10.0);
    shop.restart();
    shop.restart();
    QCOMPARE(shop.scalar(versions), first);
    QCOMPARE(shop.count(QStringLiteral("products")), 1);
}

void TestStore::store_from_before_versions_keeps_its_tables_and_rows()
{
    // A store made before versions were kept: a products table of its own shape, with a row.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString file = dir.filePath(QStringLiteral("data/pos.db"));
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The products table has only id and name, far fewer columns than the current schema.
        // CREATE TABLE IF NOT EXISTS-style creation must leave it as it is.
        db.exec("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT)");
        db.exec("INSERT INTO products (name) VALUES ('Kept')");
    }
    const auto store = Store::open_sqlite(file);
    QCOMPARE(table_names(*store), ALL_TABLES);
    // Its own columns stay; only the count of the product's writes, its unit and its scale
    // code are added.
    QCOMPARE(scalar(*store, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('products')")),
             QStringLiteral("id,name,version,unit,scale_code"));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT name FROM products")), QStringLiteral("Kept"));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT MAX(version) FROM schema_version")),
             QString::number(schema_version()));
    // The settings table did not exist in this file, so it is created and fully seeded.
    QCOMPARE(scalar(*store, QStringLiteral("SELECT COUNT(*) FROM settings")), QString::number(setting_rows().size()));
}

void TestStore::store_of_an_older_program_keeps_every_row_and_its_books_data()
{
    // Two shapes of old store: one already at versions 1 and 2 with indexes, and one with no
    // version table at all.
    QTest::addColumn<bool>("versioned");
    QTest::newRow("versions 1 and 2") << true;
    QTest::newRow("made before versions were kept") << false;
}

void TestStore::store_of_an_older_program_keeps_every_row_and_its_books()
{
    QFETCH(bool, versioned);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString file = dir.filePath(QStringLiteral("data/pos.db"));
    write_old_store(file, versioned);
    QStringList before;
    double cogs_before = 0.0;
    {
        // What the old program held, and its cost of goods: each line at its product's cost.
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        before = old_rows([&](const QString& sql) {
            SQLite::Statement query(db, sql.toStdString());
            // Returns the first column of the first row as text, or empty when there is no row,
            // the same as scalar() does for the store.
            return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
        });
        // The old program's cost of goods: every line at its product's cost, 348 for the rows
        // written above.
        SQLite::Statement cogs(db,
                               "SELECT SUM(ti.quantity * p.cost) FROM transaction_items ti"
                               " JOIN products p ON p.id = ti.product_id");
        QVERIFY(cogs.executeStep());
        cogs_before = cogs.getColumn(0).getDouble();
    }
    // Sale 2 concatenated: "2" (id), then date, 40.0, 5.0, 2.45, 37.45, "promptpay", 37.45, 0.0
    // and an empty note. This pins the REAL-to-text rendering that the after-open comparison
    // depends on.
    QVERIFY(before.at(1).contains(QStringLiteral("2024-05-02 10:00:0040.05.02.4537.45promptpay37.450.0")));

    auto store = Store::open_sqlite(file);
    const auto through_store = [&](const QString& sql) { return scalar(*store, sql); };
    // Every old column of every old row must read the same after the store has migrated the file.
    QCOMPARE(old_rows(through_store), before);
    QCOMPARE(table_names(*store), ALL_TABLES);
    // For the versioned file, 1 and 2 are not added again. For the other file, every version is
    // written once.
    QCOMPARE(scalar(*store, QStringLiteral("SELECT group_concat(version) FROM schema_version")), every_version());
    // Nothing is made up for what was not kept.
    QCOMPARE(scalar(*store, QStringLiteral("SELECT COUNT(*) FROM transaction_items WHERE unit_cost IS NULL")),
             QStringLiteral("4"));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT COUNT(*) FROM transactions WHERE tax_rate IS NULL")),
             QStringLiteral("3"));

    // The old lines count at today's cost, as they did, and the books say how many did.
    const QDate first(2024, 5, 1);
    const QDate last(2024, 5, 31);
    // May 2024 covers all three old sales and the one expense.
    BooksReport books = BooksReport::read(*store, first, last);
    // With no stored unit cost, each line counts at its product's current cost, so the books match
    // the 348 computed from the raw file. All four lines are reported as counted that way.
    QCOMPARE(books.totals.cogs, cogs_before);
    QCOMPARE(books.totals.lines_at_today_cost, std::int64_t(4));
    // Revenue per sale is 225, 35 and 185. For sale 2 that is subtotal 40 less discount 5, which
    // also equals total 37.45 less tax 2.45.
    QCOMPARE(books.totals.revenue, 225.0 + 35 + 185);
    QCOMPARE(books.totals.vat, 15.75 + 2.45);
    // Cash counts the full totals of sales 1 and 3. The PromptPay sale counts only under
    // promptpay.
    QCOMPARE(books.totals.cash, 240.75 + 185);
    QCOMPARE(books.totals.promptpay, 37.45);
    QCOMPARE(books.totals.expenses, 500.0);
    ProductEdit dearer = ProductEdit::of(*store->catalogue().get_product_by_id(1));
    // Raising tea's cost by 1 adds 1 for each tea sold at today's cost: quantities 2 + 2 give 348
    // + 4.
    dearer.cost = 13;
    store->catalogue().update_product(1, dearer, Access(*store).actor());
    QCOMPARE(BooksReport::read(*store, first, last).totals.cogs, cogs_before + 4);
    // An old sale's receipt: its VAT line follows today's setting, as it always did.
    const TransactionRow old_sale = *store->sales().get_transaction(1);
    const std::vector<TransactionItemRow> old_lines = store->sales().get_transaction_items(1);
    ShopSettings settings = store->settings().load();
    // The old sale has no stored tax rate, so its receipt takes VAT from the current settings:
    // enabled with rate 7 from the old file.
    QVERIFY(receipt_text(stored_receipt_lines(settings, old_sale, old_lines)).contains(QStringLiteral("\nVAT 7%:")));
    // Only the in-memory settings change here. The receipt is rebuilt from the same old sale and
    // drops its VAT line.
    settings.tax_enabled = false;
    QVERIFY(!receipt_text(stored_receipt_lines(settings, old_sale, old_lines)).contains(QStringLiteral("VAT")));

    // Opened again, nothing more is applied. A refund of an old line takes it back at
    // today's cost and is counted so; the old sale and its lines stay as they were.
    store.reset();
    store = Store::open_sqlite(file);
    // The row count of schema_version is still the number of known versions after a second open.
    QCOMPARE(scalar(*store, QStringLiteral("SELECT COUNT(*) FROM schema_version")),
             QString::number(schema_versions().size()));
    NewRefund refund;
    refund.transaction_id = 2;
    // One of item 3, from sale 2's two teas. No unit cost is stored for it, so it is taken back at
    // today's cost of 13 and counted as a line at today's cost.
    refund.lines = {{3, 1}};
    refund.reason = QStringLiteral("Spilt");
    const RefundRow made = store->refunds().save_refund(refund, Access(*store).actor());
    QCOMPARE(made.cost, 13.0);
    QCOMPARE(made.lines_at_today_cost, std::int64_t(1));
    // The date range now runs to today so the refund is included: the four old lines plus the
    // refunded one give 5.
    QCOMPARE(BooksReport::read(*store, first, QDate::currentDate()).totals.lines_at_today_cost, std::int64_t(5));
    const QStringList after = old_rows(through_store);
    // Only the transactions and transaction_items entries are compared. Products, stock logs and
    // the others are allowed to differ now, and products at least does, since tea's cost was
    // raised.
    QCOMPARE(after.mid(1, 2), before.mid(1, 2));
}

void TestStore::file_that_is_no_database_is_refused_and_left_alone()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString file = dir.filePath(QStringLiteral("data/pos.db"));
    QByteArray content;
    // 4096 generated bytes that do not all have the same value. The content only needs to be
    // something SQLite cannot read as a database.
    for (int i = 0; i < 4096; ++i)
        content += char(i * 37 % 251); // not a store, and not all one byte
    {
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        QCOMPARE(junk.write(content), qint64(content.size()));
    }
    // Opening must report Damaged, with SQLite's "not a database" message and the file's native
    // path.
    const QString message = failure_of([&] { Store::open_sqlite(file); }, StoreError::Kind::Damaged);
    QVERIFY2(message.contains(QLatin1String("not a database")), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    // The bytes are unchanged and no other file appears in the folder, so opening neither rewrites
    // the file nor leaves side files next to it.
    QCOMPARE(read_all(file), content);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList({"pos.db"}));
}

void TestStore::foreign_keys_refuse_orphans()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // Three orphan writes are tried: a raw stock log, adjust_stock on a missing product, and a
    // sale line whose sale and product are both missing. Each must be reported as Refused.
    failure_of([&] { shop.exec(QStringLiteral("INSERT INTO stock_logs (product_id, change) VALUES (999, 1)")); },
               StoreError::Kind::Refused);
    failure_of(
        [&] {
            shop.store().catalogue().adjust_stock(999, 1, QStringLiteral("manual"), QStringLiteral("x"),
                                                  shop.access().actor());
        },
        StoreError::Kind::Refused);
    failure_of(
        [&] {
            shop.exec(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, unit_price, subtotal)"
                                     " VALUES (999, 999, 1, 1)"));
        },
        StoreError::Kind::Refused);
    // Nothing from the refused writes remains, so adjust_stock did not leave a partial log row
    // behind.
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 0);
}

void TestStore::ids_are_never_reused()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // Two expenses get ids 1 and 2. The newer one is then deleted, so a store that reused ids
    // would hand out that id again.
    shop.expense_at(QStringLiteral("2024-05-01 10:00:00"), 100);
    shop.expense_at(QStringLiteral("2024-05-02 10:00:00"), 200);
    const std::int64_t newest = shop.scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong();
    shop.store().expenses().delete_expense(newest, shop.access().actor());
    // No such row: refused, and nothing changes.
    QVERIFY_THROWS_EXCEPTION(StoreError, shop.store().expenses().delete_expense(12345, shop.access().actor()));
    // The restart shows the id counter survives reopening, not just a single connection.
    shop.restart();
    shop.expense_at(QStringLiteral("2024-05-03 10:00:00"), 300);
    // With newest at 2 deleted, the next expense must get 3, not 2. Only two rows remain: ids 1
    // and 3.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong(), newest + 1);
    QCOMPARE(shop.count(QStringLiteral("expenses")), 2);
}

void TestStore::texts_come_back_whole()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // The text mixes Thai, an emoji, a quote followed by an SQL comment, the parameter markers of
    // both engines (?1 and $1), a backslash and double quotes. It must come back unchanged through
    // both a setting and an expense note.
    const QString odd = QStringLiteral("ก่อน หลัง 🧾 '; -- ?1 $1 \\ \"x\"");
    shop.store().settings().set_setting(QStringLiteral("store_name"), odd);
    QCOMPARE(shop.store().settings().get_setting(QStringLiteral("store_name")), odd);
    shop.store().expenses().add_expense(QStringLiteral("Others"), 1.0, odd, QString(), shop.access().actor());
    // get_expenses with an empty filter returns the one expense added here, and its note must
    // match exactly.
    QCOMPARE(shop.store().expenses().get_expenses({}, shop.access().actor()).front().note.value_or(QString()), odd);

    // A NUL inside a text: the file keeps it; the server's texts cannot hold one, and the
    // text is refused whole rather than cut short at it.
    const QString with_nul = QStringLiteral("ก่อน") + QChar(0) + QStringLiteral("หลัง");
    // SQLite stores the NUL and returns the full text, with the part after it included.
    if (engine == Engine::SQLite) {
        shop.store().settings().set_setting(QStringLiteral("store_phone"), with_nul);
        QCOMPARE(shop.store().settings().get_setting(QStringLiteral("store_phone")), with_nul);
    } else {
        // On the server the whole write is refused with a message naming NUL, rather than stored
        // cut short at the NUL.
        const QString message
            = failure_of([&] { shop.store().settings().set_setting(QStringLiteral("store_phone"), with_nul); },
                         StoreError::Kind::Refused);
        QVERIFY2(message.contains(QLatin1String("NUL")), qPrintable(message));
        // The seeded store_phone row is still there with its empty value, so the fallback "x" is
        // not used. That shows the refused write changed nothing.
        QCOMPARE(shop.store().settings().get_setting(QStringLiteral("store_phone"), QStringLiteral("x")), QString());
    }
}

void TestStore::search_ignores_case_and_takes_wildcards_as_typed()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // The barcode 885001 lets the "5001" search below show that search matches barcodes by
    // substring as well as names.
    shop.add(QStringLiteral("Green Tea"), 20.0, 5, QStringLiteral("885001"));
    shop.add(QStringLiteral("TEA 50% off"), 15.0);
    shop.add(QStringLiteral("ชาเขียว"), 25.0);
    shop.add(QStringLiteral("coffee"), 30.0);
    // "tea" finds both "Green Tea" and "TEA 50% off", so matching ignores ASCII case. "coffee" and
    // the Thai name are not matched.
    QCOMPARE(names(shop.store().catalogue().search_products(QStringLiteral("tea"))),
             QStringList({"Green Tea", "TEA 50% off"}));
    QCOMPARE(names(shop.store().catalogue().search_products(QStringLiteral("ชา"))), QStringList({"ชาเขียว"}));
    QCOMPARE(names(shop.store().catalogue().search_products(QStringLiteral("5001"))), QStringList({"Green Tea"}));
    // Names sort byte-wise on both engines: capitals before small letters, Thai last.
    QCOMPARE(names(shop.store().catalogue().get_all_products()),
             QStringList({"Green Tea", "TEA 50% off", "coffee", "ชาเขียว"}));
}

void TestStore::lock_held_elsewhere_is_busy_then_the_write_goes_through_once()
{
    // Only the file engine is used, since the lock is taken on the database file.
    TestShop shop;
    shop.add(QStringLiteral("Kept"), 10.0);
    Catalogue& catalogue = shop.store().catalogue();

    // While the other program holds its lock, reads still succeed, and the expense count stays 0
    // both while the lock is held and after it is released.
    HeldLock other_program(shop.db_file());
    // Reading is not held up by another program's write, and does not see it.
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept"}));
    QCOMPARE(shop.count(QStringLiteral("expenses")), 0);

    QElapsedTimer clock;
    clock.start();
    const QString message = failure_of(
        [&] { catalogue.add_product(product(QStringLiteral("Tea")), shop.access().actor()); }, StoreError::Kind::Busy);
    QVERIFY2(message.contains(QLatin1String("database is locked")), qPrintable(message));
    // The write only fails after waiting. 4500 ms leaves some slack under the 5000 ms busy timeout
    // checked in the fresh-start test.
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed()))); // it waited first
    // The refused add left no row behind.
    QCOMPARE(shop.count(QStringLiteral("products")), 1);

    other_program.release();
    // The same Catalogue object is reused after the busy failure, so the connection must still
    // work without reopening.
    catalogue.add_product(product(QStringLiteral("Tea")), shop.access().actor());
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept", "Tea"}));
    QCOMPARE(shop.count(QStringLiteral("expenses")), 0);
}

void TestStore::moved_file_is_unavailable_and_works_again_once_back()
{
    TestShop shop;
    shop.add(QStringLiteral("Kept"), 10.0);
    Catalogue& catalogue = shop.store().catalogue();
    const QString away = QDir(shop.root()).filePath(QStringLiteral("pos-moved.db"));
    // The file is renamed away while the store stays open, and the store is expected to notice on
    // its next call.
    QVERIFY(QFile::rename(shop.db_file(), away));

    const QString named = QDir::toNativeSeparators(shop.db_file());
    // Both a read and a write must fail as Unavailable and name the expected path with native
    // separators.
    QString message = failure_of([&] { catalogue.get_all_products(); }, StoreError::Kind::Unavailable);
    QVERIFY2(message.contains(named), qPrintable(message));
    message = failure_of([&] { catalogue.add_product(product(QStringLiteral("Lost")), shop.access().actor()); },
                         StoreError::Kind::Unavailable);
    QVERIFY2(message.contains(named), qPrintable(message));
    // No new empty store took its place.
    QVERIFY(!QFileInfo::exists(shop.db_file()));

    QVERIFY(QFile::rename(away, shop.db_file()));
    // Once the file is back, the same open store writes to it again. integrity_check confirms the
    // file was not damaged in between.
    catalogue.add_product(product(QStringLiteral("Tea")), shop.access().actor());
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept", "Tea"}));
    QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TestStore::server_that_cannot_be_reached_is_unavailable_and_named()
{
    // A port nothing listens on; the message names the server and never a password.
    PostgresConfig config;
    // Port 9 on localhost is assumed to have no listener, so the connection fails quickly instead
    // of timing out.
    config.host = QStringLiteral("127.0.0.1");
    config.port = 9;
    config.database = QStringLiteral("shop");
    config.user = QStringLiteral("till");
    // The caller's PGPASSWORD is saved and put back before the checks. qgetenv returns a null
    // array only when the variable is unset, which separates unset from set to empty.
    const QByteArray password = qgetenv("PGPASSWORD");
    qputenv("PGPASSWORD", "secret-word");
    const QString message = failure_of([&] { Store::open_postgres(config); }, StoreError::Kind::Unavailable);
    if (password.isNull())
        qunsetenv("PGPASSWORD");
    else
        qputenv("PGPASSWORD", password);
    // The message names the target as host:port/database and must not contain the password taken
    // from the environment.
    QVERIFY2(message.contains(QLatin1String("127.0.0.1:9/shop")), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("secret-word")), qPrintable(message));
}

void TestStore::settings_rows_round_trip()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    SettingsStore& settings = shop.store().settings();
    // A missing key gives an empty string, or the fallback when one is passed.
    QCOMPARE(settings.get_setting(QStringLiteral("no_such_key")), QString());
    QCOMPARE(settings.get_setting(QStringLiteral("no_such_key"), QStringLiteral("fallback")),
             QStringLiteral("fallback"));
    // Keys match exactly: "Store_Name" does not find the seeded "store_name" row.
    QCOMPARE(settings.get_setting(QStringLiteral("Store_Name"), QStringLiteral("x")),
             QStringLiteral("x")); // exact keys
    QCOMPARE(settings.get_setting(QStringLiteral("store_name"), QStringLiteral("x")), QStringLiteral("My Store"));
    settings.set_setting(QStringLiteral("printer"), QStringLiteral("one"));
    // Setting a key twice keeps one row with the latest value, so set_setting updates an existing
    // row instead of inserting a second.
    settings.set_setting(QStringLiteral("printer"), QStringLiteral("two"));
    QCOMPARE(settings.get_setting(QStringLiteral("printer")), QStringLiteral("two"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = 'printer'")), QStringLiteral("1"));
    // Every row comes back, keys that no code reads included.
    const SettingsMap all = settings.get_all_settings();
    QCOMPARE(int(all.size()), int(setting_rows().size()) + 1);
    QCOMPARE(all.at(QStringLiteral("printer")), QStringLiteral("two"));
    QCOMPARE(all.at(QStringLiteral("language")), QStringLiteral("th"));
}

void TestStore::shop_settings_fall_back_to_the_defaults()
{
    // With no stored rows, every field takes its default. tax_rate() and low_stock_alert() are
    // optional, so value_or(-1) would show a missing default.
    const ShopSettings none = ShopSettings::from({});
    QCOMPARE(none.store_name, QStringLiteral("My Store"));
    QCOMPARE(none.store_phone, QString());
    QCOMPARE(none.receipt_footer, QStringLiteral("Thank you!"));
    QCOMPARE(none.tax_rate().value_or(-1), 7.0);
    QCOMPARE(none.tax_enabled, false);
    QCOMPARE(none.low_stock_alert().value_or(-1), 5LL);
    QCOMPARE(none.currency, QStringLiteral("THB"));
    QCOMPARE(none.language, QStringLiteral("th"));
    // A stored empty text is a value, not an absence.
    const ShopSettings blank = ShopSettings::from({{QStringLiteral("store_name"), QString()},
                                                   {QStringLiteral("receipt_footer"), QString()},
                                                   {QStringLiteral("language"), QStringLiteral("en")}});
    QCOMPARE(blank.store_name, QString());
    QCOMPARE(blank.receipt_footer, QString());
    QCOMPARE(blank.language, QStringLiteral("en"));
    QCOMPARE(blank.tax_rate().value_or(-1), 7.0);
}

void TestStore::stored_texts_are_read_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reading");
    // Each row stores one text under one key and gives the expected reading: "on"/"off" for
    // tax_enabled, or the number or "none" for the others.
    QTest::newRow("VAT on") << "tax_enabled"
                            << "1"
                            << "on";
    // Only the exact text "1" enables VAT. "true" and " 1" with a leading blank both read as off.
    QTest::newRow("only 1 turns VAT on") << "tax_enabled"
                                         << "true"
                                         << "off";
    QTest::newRow("1 with a blank is not 1") << "tax_enabled"
                                             << " 1"
                                             << "off";
    QTest::newRow("rate with a fraction") << "tax_rate"
                                          << "7.5"
                                          << "7.5";
    // Blanks around a rate are ignored (" 10 " reads as 10). A rate that is not a number, or is
    // empty, gives no rate instead of 0.
    QTest::newRow("rate with blanks") << "tax_rate"
                                      << " 10 "
                                      << "10";
    QTest::newRow("rate that is no number") << "tax_rate"
                                            << "seven"
                                            << "none";
    QTest::newRow("empty rate") << "tax_rate"
                                << ""
                                << "none";
    QTest::newRow("alert") << "low_stock_alert"
                           << "12"
                           << "12";
    // The alert needs a whole number: "1.5" reads as none, not 1.
    QTest::newRow("alert that is no whole number") << "low_stock_alert"
                                                   << "1.5"
                                                   << "none";
}

void TestStore::stored_texts_are_read()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, reading);
    // Only the one key is stored, so the other fields keep their defaults and do not affect the
    // reading.
    const ShopSettings settings = ShopSettings::from({{key, stored}});
    QString read;
    if (key == QLatin1String("tax_enabled"))
        read = settings.tax_enabled ? QStringLiteral("on") : QStringLiteral("off");
    else if (key == QLatin1String("tax_rate"))
        read = settings.tax_rate() ? QString::number(*settings.tax_rate()) : QStringLiteral("none");
    else
        read = settings.low_stock_alert() ? QString::number(*settings.low_stock_alert()) : QStringLiteral("none");
    QCOMPARE(read, reading);
}

void TestStore::settings_page_round_trip_leaves_the_language()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    SettingsStore& store = shop.store().settings();
    // The page starts from the stored settings, and every field is edited, language included.
    ShopSettings edited = store.load();
    edited.store_name = QStringLiteral("ร้านสมชาย");
    edited.store_phone = QStringLiteral("02-123-4567");
    edited.tax_enabled = true;
    edited.set_tax_rate(7.0);
    edited.set_low_stock_alert(3);
    edited.language = QStringLiteral("en"); // not a key of the page
    // stored_form keeps only settings_page_keys(), and language is not one of them. So the edited
    // "en" is never written, and the stored "th" must survive the restart.
    store.save(edited.stored_form(settings_page_keys()), shop.access().actor());
    shop.restart();
    const ShopSettings loaded = shop.store().settings().load();
    QCOMPARE(loaded.store_name, QStringLiteral("ร้านสมชาย"));
    QCOMPARE(loaded.store_phone, QStringLiteral("02-123-4567"));
    QCOMPARE(loaded.tax_enabled, true);
    // set_tax_rate(7.0) is stored as the text "7.0", as tax_rate_text shows after reloading.
    QCOMPARE(loaded.tax_rate_text, QStringLiteral("7.0"));
    QCOMPARE(loaded.low_stock_alert().value_or(-1), 3LL);
    QCOMPARE(loaded.language, QStringLiteral("th"));
    // Saving the page adds no rows. Every key it writes already existed among the seeded settings.
    QCOMPARE(shop.count(QStringLiteral("settings")), int(setting_rows().size()));
}

void TestStore::saving_settings_is_all_or_nothing()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    SettingsStore& settings = shop.store().settings();
    // The store refuses one key's value; the keys before it in the save are written first.
    if (engine == Engine::SQLite) {
        // The trigger fires only on updating the store_phone row, and its message "phone refused"
        // must come through in the StoreError.
        shop.exec(QStringLiteral("CREATE TRIGGER refuse_phone BEFORE UPDATE ON settings WHEN NEW.key = 'store_phone'"
                                 " BEGIN SELECT RAISE(ABORT, 'phone refused'); END"));
    } else {
        // The server trigger raises with the check_violation code, and the test expects that to
        // surface as Refused, the same kind the SQLite trigger's abort produces.
        shop.exec(
            QStringLiteral("CREATE FUNCTION refuse_phone() RETURNS trigger LANGUAGE plpgsql AS"
                           " $$ BEGIN RAISE EXCEPTION 'phone refused' USING ERRCODE = 'check_violation'; END $$"));
        shop.exec(QStringLiteral("CREATE TRIGGER refuse_phone BEFORE UPDATE ON settings FOR EACH ROW"
                                 " WHEN (NEW.key = 'store_phone') EXECUTE FUNCTION refuse_phone()"));
    }
    const SettingsMap before = settings.get_all_settings();
    // receipt_footer and store_name are listed before store_phone in the page, so if they are
    // written first they change before the refusal comes.
    const SettingsMap page = {{QStringLiteral("receipt_footer"), QStringLiteral("Come again")},
                              {QStringLiteral("store_name"), QStringLiteral("New name")},
                              {QStringLiteral("store_phone"), QStringLiteral("02-000-0000")},
                              {QStringLiteral("tax_enabled"), QStringLiteral("1")}};
    const QString message = failure_of([&] { settings.save(page, shop.access().actor()); }, StoreError::Kind::Refused);
    QVERIFY2(message.contains(QLatin1String("phone refused")), qPrintable(message));
    // After the refusal every setting equals its earlier value, so the writes before store_phone
    // were undone along with it.
    QVERIFY(settings.get_all_settings() == before);

    // Dropping the trigger needs different syntax per engine: the server names the table it
    // belongs to.
    shop.exec(engine == Engine::SQLite ? QStringLiteral("DROP TRIGGER refuse_phone")
                                       : QStringLiteral("DROP TRIGGER refuse_phone ON settings"));
    settings.save(page, shop.access().actor());
    const SettingsMap after = settings.get_all_settings();
    for (const auto& [key, value] : page)
        QCOMPARE(after.at(key), value);
    // The row count stays at the seeded count, so save updates the existing rows and adds none.
    QCOMPARE(int(after.size()), int(setting_rows().size()));
}

// KESTROVA_TEST_MAIN expands to the test program's main for TestStore. The .moc include supplies
// the Qt meta-object code that Q_OBJECT in this file requires.
KESTROVA_TEST_MAIN(TestStore)
#include "test_store.moc"
