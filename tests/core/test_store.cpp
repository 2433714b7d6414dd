// Opening the shop's store, its failures, and the settings it keeps.

#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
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

#include <SQLiteCpp/SQLiteCpp.h>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

QString scalar(Store& store, const QString& sql)
{
    return store.read([&](SqlDatabase& db) {
        auto rows = db.query(sql);
        return rows->next() && !rows->is_null(0) ? rows->text(0) : QString();
    });
}

QString table_names(Store& store)
{
    return scalar(store, QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master"
                                        " WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name)"));
}

QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProductData product(const QString& name)
{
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
    try {
        operation();
    } catch (const StoreError& e) {
        if (e.kind() != kind)
            throw std::runtime_error(std::string("a StoreError of another kind: ") + e.what());
        return QString::fromUtf8(e.what());
    }
    throw std::runtime_error("the operation did not fail");
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    // Opening.
    void fresh_start_makes_the_folder_file_tables_and_settings();
    void missing_parent_folder_is_refused_and_not_made();
    void reopening_keeps_stored_values_and_adds_missing_keys();
    void versions_are_applied_once();
    void store_from_before_versions_keeps_its_tables_and_rows();
    void file_that_is_no_database_is_refused_and_left_alone();
    // Rules of the store.
    void foreign_keys_refuse_orphans();
    void ids_are_never_reused();
    void texts_come_back_whole();
    // Failures while open.
    void lock_held_elsewhere_is_busy_then_the_write_goes_through_once();
    void moved_file_is_unavailable_and_works_again_once_back();
    // Settings.
    void settings_rows_round_trip();
    void shop_settings_fall_back_to_the_defaults();
    void stored_texts_are_read_data();
    void stored_texts_are_read();
    void settings_page_round_trip_leaves_the_language();
    void saving_settings_is_all_or_nothing();
};

void TestStore::fresh_start_makes_the_folder_file_tables_and_settings()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(!QFileInfo::exists(data));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[DB\\] Initialized at .*pos\\.db$")));
    const auto store = Store::open_sqlite(data + QStringLiteral("/pos.db"));
    QVERIFY(QFileInfo(data).isDir());
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/pos.db")));
    QCOMPARE(table_names(*store),
             QStringLiteral("expenses,products,schema_version,settings,stock_logs,transaction_items,transactions"));
    // The shop's ten first settings, seeded in their order, then the ones added since.
    QCOMPARE(scalar(*store, QStringLiteral("SELECT group_concat(key || '=' || value, '|') FROM"
                                           " (SELECT key, value FROM settings ORDER BY rowid LIMIT 10)")),
             QStringList({"store_name=My Store", "store_address=", "store_phone=", "tax_rate=7", "tax_enabled=0",
                          "promptpay_id=", "receipt_footer=Thank you!", "low_stock_alert=5", "currency=THB",
                          "language=th"})
                 .join(QLatin1Char('|')));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT COUNT(*) FROM settings")), QString::number(setting_keys().size()));
    QCOMPARE(scalar(*store, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    QCOMPARE(scalar(*store, QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    QCOMPARE(scalar(*store, QStringLiteral("PRAGMA busy_timeout")), QStringLiteral("5000"));
}

void TestStore::missing_parent_folder_is_refused_and_not_made()
{
    QTemporaryDir dir;
    const QString message = failure_of([&] { Store::open_sqlite(dir.filePath(QStringLiteral("not/there/data/pos.db"))); },
                                       StoreError::Kind::Unavailable);
    QVERIFY2(message.contains(QLatin1String("parent folder does not exist")), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("not/there/data")))),
             qPrintable(message));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("not"))));
}

void TestStore::reopening_keeps_stored_values_and_adds_missing_keys()
{
    TestShop shop;
    shop.set(QStringLiteral("store_name"), QStringLiteral("Somchai Mini Mart"));
    shop.set(QStringLiteral("tax_rate"), QStringLiteral("not a number"));
    shop.exec(QStringLiteral("DELETE FROM settings WHERE key = 'receipt_footer'"));
    shop.exec(QStringLiteral("INSERT INTO settings (key, value) VALUES ('printer', 'EPSON')"));
    shop.restart();
    const SettingsMap settings = shop.store().settings().get_all_settings();
    QCOMPARE(int(settings.size()), int(setting_keys().size()) + 1);
    QCOMPARE(settings.at(QStringLiteral("store_name")), QStringLiteral("Somchai Mini Mart"));
    QCOMPARE(settings.at(QStringLiteral("tax_rate")), QStringLiteral("not a number"));   // stored as given
    QCOMPARE(settings.at(QStringLiteral("receipt_footer")), QStringLiteral("Thank you!"));
    QCOMPARE(settings.at(QStringLiteral("printer")), QStringLiteral("EPSON"));
}

void TestStore::versions_are_applied_once()
{
    TestShop shop;
    const QString versions = QStringLiteral("SELECT COUNT(*) || ' ' || COUNT(DISTINCT version) || ' ' || MAX(version)"
                                            " || ' ' || group_concat(applied_at) FROM schema_version");
    const QString first = shop.scalar(versions);
    const QString n = QString::number(schema_version());
    QVERIFY2(first.startsWith(n + QLatin1Char(' ') + n + QLatin1Char(' ') + n + QLatin1Char(' ')), qPrintable(first));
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
        db.exec("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT)");
        db.exec("INSERT INTO products (name) VALUES ('Kept')");
    }
    const auto store = Store::open_sqlite(file);
    QCOMPARE(table_names(*store),
             QStringLiteral("expenses,products,schema_version,settings,stock_logs,transaction_items,transactions"));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('products')")),
             QStringLiteral("id,name"));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT name FROM products")), QStringLiteral("Kept"));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT MAX(version) FROM schema_version")), QString::number(schema_version()));
    QCOMPARE(scalar(*store, QStringLiteral("SELECT COUNT(*) FROM settings")), QString::number(setting_keys().size()));
}

void TestStore::file_that_is_no_database_is_refused_and_left_alone()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString file = dir.filePath(QStringLiteral("data/pos.db"));
    QByteArray content;
    for (int i = 0; i < 4096; ++i)
        content += char(i * 37 % 251);   // not a store, and not all one byte
    {
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        QCOMPARE(junk.write(content), qint64(content.size()));
    }
    const QString message = failure_of([&] { Store::open_sqlite(file); }, StoreError::Kind::Damaged);
    QVERIFY2(message.contains(QLatin1String("not a database")), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    QCOMPARE(read_all(file), content);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList({"pos.db"}));
}

void TestStore::foreign_keys_refuse_orphans()
{
    TestShop shop;
    failure_of([&] { shop.exec(QStringLiteral("INSERT INTO stock_logs (product_id, change) VALUES (999, 1)")); },
               StoreError::Kind::Refused);
    failure_of([&] { shop.store().catalogue().adjust_stock(999, 1, QStringLiteral("manual"), QStringLiteral("x")); },
               StoreError::Kind::Refused);
    failure_of([&] {
        shop.exec(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, unit_price, subtotal)"
                                 " VALUES (999, 999, 1, 1)"));
    },
               StoreError::Kind::Refused);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 0);
}

void TestStore::ids_are_never_reused()
{
    TestShop shop;
    shop.expense_at(QStringLiteral("2024-05-01 10:00:00"), 100);
    shop.expense_at(QStringLiteral("2024-05-02 10:00:00"), 200);
    const std::int64_t newest = shop.scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong();
    shop.store().expenses().delete_expense(newest);
    shop.store().expenses().delete_expense(12345);   // no row: no failure
    shop.restart();
    shop.expense_at(QStringLiteral("2024-05-03 10:00:00"), 300);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong(), newest + 1);
    QCOMPARE(shop.count(QStringLiteral("expenses")), 2);
}

void TestStore::texts_come_back_whole()
{
    TestShop shop;
    const QString odd = QStringLiteral("ก่อน") + QChar(0) + QStringLiteral("หลัง 🧾 '; --");
    shop.store().settings().set_setting(QStringLiteral("store_name"), odd);
    QCOMPARE(shop.store().settings().get_setting(QStringLiteral("store_name")), odd);
    shop.store().expenses().add_expense(QStringLiteral("Others"), 1.0, odd);
    QCOMPARE(shop.store().expenses().get_expenses().front().note.value_or(QString()), odd);
}

void TestStore::lock_held_elsewhere_is_busy_then_the_write_goes_through_once()
{
    TestShop shop;
    shop.add(QStringLiteral("Kept"), 10.0);
    Catalogue& catalogue = shop.store().catalogue();

    HeldLock other_program(shop.db_file());
    // Reading is not held up by another program's write, and does not see it.
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept"}));
    QCOMPARE(shop.count(QStringLiteral("expenses")), 0);

    QElapsedTimer clock;
    clock.start();
    const QString message = failure_of([&] { catalogue.add_product(product(QStringLiteral("Tea"))); },
                                       StoreError::Kind::Busy);
    QVERIFY2(message.contains(QLatin1String("database is locked")), qPrintable(message));
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));   // it waited first
    QCOMPARE(shop.count(QStringLiteral("products")), 1);

    other_program.release();
    catalogue.add_product(product(QStringLiteral("Tea")));
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept", "Tea"}));
    QCOMPARE(shop.count(QStringLiteral("expenses")), 0);
}

void TestStore::moved_file_is_unavailable_and_works_again_once_back()
{
    TestShop shop;
    shop.add(QStringLiteral("Kept"), 10.0);
    Catalogue& catalogue = shop.store().catalogue();
    const QString away = QDir(shop.root()).filePath(QStringLiteral("pos-moved.db"));
    QVERIFY(QFile::rename(shop.db_file(), away));

    const QString named = QDir::toNativeSeparators(shop.db_file());
    QString message = failure_of([&] { catalogue.get_all_products(); }, StoreError::Kind::Unavailable);
    QVERIFY2(message.contains(named), qPrintable(message));
    message = failure_of([&] { catalogue.add_product(product(QStringLiteral("Lost"))); }, StoreError::Kind::Unavailable);
    QVERIFY2(message.contains(named), qPrintable(message));
    // No new empty store took its place.
    QVERIFY(!QFileInfo::exists(shop.db_file()));

    QVERIFY(QFile::rename(away, shop.db_file()));
    catalogue.add_product(product(QStringLiteral("Tea")));
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept", "Tea"}));
    QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TestStore::settings_rows_round_trip()
{
    TestShop shop;
    SettingsStore& settings = shop.store().settings();
    QCOMPARE(settings.get_setting(QStringLiteral("no_such_key")), QString());
    QCOMPARE(settings.get_setting(QStringLiteral("no_such_key"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    QCOMPARE(settings.get_setting(QStringLiteral("Store_Name"), QStringLiteral("x")), QStringLiteral("x"));   // exact keys
    QCOMPARE(settings.get_setting(QStringLiteral("store_name"), QStringLiteral("x")), QStringLiteral("My Store"));
    settings.set_setting(QStringLiteral("printer"), QStringLiteral("one"));
    settings.set_setting(QStringLiteral("printer"), QStringLiteral("two"));
    QCOMPARE(settings.get_setting(QStringLiteral("printer")), QStringLiteral("two"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = 'printer'")), QStringLiteral("1"));
    // Every row comes back, keys that no code reads included.
    const SettingsMap all = settings.get_all_settings();
    QCOMPARE(int(all.size()), int(setting_keys().size()) + 1);
    QCOMPARE(all.at(QStringLiteral("printer")), QStringLiteral("two"));
    QCOMPARE(all.at(QStringLiteral("language")), QStringLiteral("th"));
}

void TestStore::shop_settings_fall_back_to_the_defaults()
{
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
    QTest::newRow("VAT on") << "tax_enabled" << "1" << "on";
    QTest::newRow("only 1 turns VAT on") << "tax_enabled" << "true" << "off";
    QTest::newRow("1 with a blank is not 1") << "tax_enabled" << " 1" << "off";
    QTest::newRow("rate with a fraction") << "tax_rate" << "7.5" << "7.5";
    QTest::newRow("rate with blanks") << "tax_rate" << " 10 " << "10";
    QTest::newRow("rate that is no number") << "tax_rate" << "seven" << "none";
    QTest::newRow("empty rate") << "tax_rate" << "" << "none";
    QTest::newRow("alert") << "low_stock_alert" << "12" << "12";
    QTest::newRow("alert that is no whole number") << "low_stock_alert" << "1.5" << "none";
}

void TestStore::stored_texts_are_read()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, reading);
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
    TestShop shop;
    SettingsStore& store = shop.store().settings();
    ShopSettings edited = store.load();
    edited.store_name = QStringLiteral("ร้านสมชาย");
    edited.store_phone = QStringLiteral("02-123-4567");
    edited.tax_enabled = true;
    edited.set_tax_rate(7.0);
    edited.set_low_stock_alert(3);
    edited.language = QStringLiteral("en");   // not a key of the page
    store.save(edited.stored_form(settings_page_keys()));
    shop.restart();
    const ShopSettings loaded = shop.store().settings().load();
    QCOMPARE(loaded.store_name, QStringLiteral("ร้านสมชาย"));
    QCOMPARE(loaded.store_phone, QStringLiteral("02-123-4567"));
    QCOMPARE(loaded.tax_enabled, true);
    QCOMPARE(loaded.tax_rate_text, QStringLiteral("7.0"));
    QCOMPARE(loaded.low_stock_alert().value_or(-1), 3LL);
    QCOMPARE(loaded.language, QStringLiteral("th"));
    QCOMPARE(shop.count(QStringLiteral("settings")), int(setting_keys().size()));
}

void TestStore::saving_settings_is_all_or_nothing()
{
    TestShop shop;
    SettingsStore& settings = shop.store().settings();
    // The store refuses one key's value; the keys before it in the save are written first.
    shop.exec(QStringLiteral("CREATE TRIGGER refuse_phone BEFORE UPDATE ON settings WHEN NEW.key = 'store_phone'"
                             " BEGIN SELECT RAISE(ABORT, 'phone refused'); END"));
    const SettingsMap before = settings.get_all_settings();
    const SettingsMap page = {{QStringLiteral("receipt_footer"), QStringLiteral("Come again")},
                              {QStringLiteral("store_name"), QStringLiteral("New name")},
                              {QStringLiteral("store_phone"), QStringLiteral("02-000-0000")},
                              {QStringLiteral("tax_enabled"), QStringLiteral("1")}};
    const QString message = failure_of([&] { settings.save(page); }, StoreError::Kind::Refused);
    QVERIFY2(message.contains(QLatin1String("phone refused")), qPrintable(message));
    QVERIFY(settings.get_all_settings() == before);

    shop.exec(QStringLiteral("DROP TRIGGER refuse_phone"));
    settings.save(page);
    const SettingsMap after = settings.get_all_settings();
    for (const auto& [key, value] : page)
        QCOMPARE(after.at(key), value);
    QCOMPARE(int(after.size()), int(setting_keys().size()));
}

KESTROVA_TEST_MAIN(TestStore)
#include "test_store.moc"
