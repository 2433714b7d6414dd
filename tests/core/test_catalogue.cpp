// The product catalogue and the stock ledger.

#include "core/store/catalogue.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

NewProduct product(const QString& name, const QString& barcode = QString(), std::int64_t stock = 10,
                   std::int64_t min_stock = 5, const QString& category = QStringLiteral("General"))
{
    NewProduct data;
    data.name = name;
    data.barcode = barcode;
    data.price = 10.0;
    data.cost = 6.0;
    data.stock = stock;
    data.min_stock = min_stock;
    data.category = category;
    return data;
}

ProductData edit_of(const ProductRow& row)
{
    ProductData data;
    data.barcode = row.barcode;
    data.name = row.name;
    data.price = row.price;
    data.cost = row.cost;
    data.stock = row.stock;
    data.min_stock = row.min_stock.value_or(5);
    data.category = row.category;
    data.image_path = row.image_path;
    return data;
}

QStringList names(const std::vector<ProductRow>& rows)
{
    QStringList list;
    for (const ProductRow& row : rows)
        list << row.name;
    return list;
}

// "change reason note" of each ledger row, as listed.
QStringList entries(const std::vector<StockLogRow>& rows)
{
    QStringList list;
    for (const StockLogRow& row : rows)
        list << QStringLiteral("%1 %2 %3").arg(row.change).arg(row.reason.value_or("-"), row.note.value_or("-"));
    return list;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void search_returns_the_first_50_by_name();
    void soft_deleted_product_leaves_every_listing();
    void barcodes_are_unique_across_deleted_products();
    void edit_writes_every_field_and_no_ledger_row();
    void low_stock_most_urgent_first();
    void categories_of_active_products_in_byte_order();
    void stock_changes_write_the_ledger();
    void stock_change_and_ledger_row_are_one_unit_data();
    void stock_change_and_ledger_row_are_one_unit();
    void stock_logs_newest_first();
};

void TestCatalogue::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"Coke Zero", "Lay's 50%", "Pen_1", "Éclair", "น้ำดื่ม"};
    QTest::newRow("lower case finds Latin upper case") << "coke" << QStringList({"Coke Zero"});
    QTest::newRow("upper case finds Latin lower case") << "ZERO" << QStringList({"Coke Zero"});
    QTest::newRow("case is ignored for A to Z only") << "éCLAIR" << QStringList();
    QTest::newRow("accented letter matches exactly") << "Écl" << QStringList({"Éclair"});
    QTest::newRow("by barcode") << "885" << QStringList({"Coke Zero", "น้ำดื่ม"});
    QTest::newRow("by category") << "snack" << QStringList({"Lay's 50%"});
    QTest::newRow("no barcode, found by name") << "pen" << QStringList({"Pen_1"});
    QTest::newRow("Thai matches exactly") << "น้ำ" << QStringList({"น้ำดื่ม"});
    QTest::newRow("Thai without its tone mark") << "นำ" << QStringList();
    QTest::newRow("percent matches all") << "%" << all;
    QTest::newRow("percent inside the query is a wildcard") << "c%r" << QStringList({"Coke Zero", "Éclair"});
    QTest::newRow("underscore is one character") << "n_1" << QStringList({"Pen_1"});
    QTest::newRow("underscore is not zero characters") << "Pe_1" << QStringList();
    QTest::newRow("empty query lists all") << "" << all;
    QTest::newRow("blanks are not trimmed") << " coke" << QStringList();
    QTest::newRow("quotes and dashes are plain text") << "'; --" << QStringList();
    QTest::newRow("quote in a name") << "Lay'" << QStringList({"Lay's 50%"});
}

void TestCatalogue::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    TestShop shop;
    shop.add(product(QStringLiteral("Coke Zero"), QStringLiteral("8850999"), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("น้ำดื่ม"), QStringLiteral("8851111"), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("Lay's 50%"), QString(), 10, 5, QStringLiteral("Snacks")));
    shop.add(product(QStringLiteral("Pen_1"), QString(), 10, 5, QStringLiteral("Office")));
    shop.add(product(QStringLiteral("Éclair"), QStringLiteral("ABC-1"), 10, 5, QStringLiteral("Bakery")));
    QCOMPARE(names(shop.store().catalogue().search_products(query)), expected);
}

void TestCatalogue::search_returns_the_first_50_by_name()
{
    TestShop shop;
    for (int i = 60; i > 0; --i)
        shop.add(product(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'))));
    for (const QString& query : {QStringLiteral("Item"), QString()}) {
        const auto rows = shop.store().catalogue().search_products(query);
        QCOMPARE(int(rows.size()), 50);
        QCOMPARE(rows.front().name, QStringLiteral("Item 01"));
        QCOMPARE(rows.back().name, QStringLiteral("Item 50"));
    }
    QCOMPARE(int(shop.store().catalogue().get_all_products().size()), 60);
}

void TestCatalogue::soft_deleted_product_leaves_every_listing()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t gone = shop.add(product(QStringLiteral("Gone"), QStringLiteral("111"), 0, 5, QStringLiteral("Snacks")));
    shop.add(product(QStringLiteral("Kept"), QStringLiteral("222"), 50, 5, QStringLiteral("Drinks")));
    catalogue.delete_product(gone, shop.access().actor());
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept"}));
    QCOMPARE(names(catalogue.get_all_products(false)), QStringList({"Gone", "Kept"}));
    QCOMPARE(names(catalogue.get_first_products(10)), QStringList({"Kept"}));
    QCOMPARE(names(catalogue.search_products(QStringLiteral("Gone"))), QStringList());
    QCOMPARE(names(catalogue.search_products(QStringLiteral("111"))), QStringList());
    QCOMPARE(names(catalogue.get_low_stock_products()), QStringList());
    QCOMPARE(catalogue.get_categories(), std::vector<QString>({"Drinks"}));
    QVERIFY(!catalogue.get_product_by_barcode(QStringLiteral("111")));
    // Still there for its sales and its barcode.
    const auto row = catalogue.get_product_by_id(gone);
    QVERIFY(row);
    QCOMPARE(row->active, 0);
    QCOMPARE(row->barcode.value_or(QString()), QStringLiteral("111"));
    QCOMPARE(catalogue.get_product_by_barcode_any(QStringLiteral("111"))->id, gone);
}

void TestCatalogue::barcodes_are_unique_across_deleted_products()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t cola = shop.add(product(QStringLiteral("Cola"), QStringLiteral("8850001")));
    const std::int64_t tea = shop.add(product(QStringLiteral("Tea"), QStringLiteral("8850002")));
    shop.add(product(QStringLiteral("No code A")));
    shop.add(product(QStringLiteral("No code B")));   // any number of products may have no barcode
    catalogue.delete_product(cola, shop.access().actor());

    ProductData clash = edit_of(*catalogue.get_product_by_id(tea));
    clash.name = QStringLiteral("Cola 2");
    clash.barcode = QStringLiteral("8850001");
    try {
        catalogue.add_product(clash, shop.access().actor());
        QFAIL("a second product took a deleted product's barcode");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
    }
    QCOMPARE(shop.count(QStringLiteral("products")), 4);
    // Changing a barcode to one that is taken is refused as well, and changes nothing.
    clash.name = QStringLiteral("Tea renamed");
    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue.update_product(tea, clash, shop.access().actor()));
    QCOMPARE(catalogue.get_product_by_id(tea)->name, QStringLiteral("Tea"));
    QCOMPARE(catalogue.get_product_by_id(tea)->barcode.value_or(QString()), QStringLiteral("8850002"));
    // The lookup is exact: the caller trims.
    QCOMPARE(catalogue.get_product_by_barcode(QStringLiteral("8850002"))->id, tea);
    QVERIFY(!catalogue.get_product_by_barcode(QStringLiteral("8850002 ")));
}

void TestCatalogue::edit_writes_every_field_and_no_ledger_row()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t id = shop.add(product(QStringLiteral("Soap"), QStringLiteral("1234"), 10));
    const ProductRow before = *catalogue.get_product_by_id(id);
    ProductData edit;
    edit.name = QStringLiteral("สบู่");
    edit.price = 25.5;
    edit.cost = 12.25;
    edit.stock = 12;
    edit.min_stock = 0;
    edit.category = QStringLiteral("Bath");
    edit.image_path = QStringLiteral("soap.png");   // barcode left out: none
    catalogue.update_product(id, edit, shop.access().actor());
    // No such row: refused, and nothing changes.
    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue.update_product(999, edit, shop.access().actor()));
    const ProductRow after = *catalogue.get_product_by_id(id);
    QCOMPARE(after.name, QStringLiteral("สบู่"));
    QVERIFY(!after.barcode);
    QCOMPARE(after.price, 25.5);
    QCOMPARE(after.cost, 12.25);
    QCOMPARE(after.stock, 12);
    QCOMPARE(after.min_stock.value_or(-1), 0);
    QCOMPARE(after.category, QStringLiteral("Bath"));
    QCOMPARE(after.image_path.value_or(QString()), QStringLiteral("soap.png"));
    QCOMPARE(after.active, 1);
    QCOMPARE(after.created_at, before.created_at);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.count(QStringLiteral("products")), 1);
}

void TestCatalogue::low_stock_most_urgent_first()
{
    TestShop shop;
    shop.set(QStringLiteral("low_stock_alert"), QStringLiteral("100"));   // plays no part
    shop.add(product(QStringLiteral("At minimum"), QString(), 5, 5));
    shop.add(product(QStringLiteral("One above"), QString(), 6, 5));
    shop.add(product(QStringLiteral("Negative"), QString(), -2, 5));
    shop.add(product(QStringLiteral("Zero of zero"), QString(), 0, 0));
    QCOMPARE(names(shop.store().catalogue().get_low_stock_products()),
             QStringList({"Negative", "Zero of zero", "At minimum"}));
}

void TestCatalogue::categories_of_active_products_in_byte_order()
{
    TestShop shop;
    shop.add(product(QStringLiteral("A"), QString(), 10, 5, QStringLiteral("Snacks")));
    shop.add(product(QStringLiteral("B"), QString(), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("C"), QString(), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("D"), QString(), 10, 5, QStringLiteral("drinks")));
    shop.add(product(QStringLiteral("E"), QString(), 10, 5, QStringLiteral("ขนม")));
    const std::int64_t gone = shop.add(product(QStringLiteral("F"), QString(), 10, 5, QStringLiteral("Bakery")));
    shop.store().catalogue().delete_product(gone, shop.access().actor());
    QCOMPARE(shop.store().catalogue().get_categories(), std::vector<QString>({"Drinks", "Snacks", "drinks", "ขนม"}));
}

void TestCatalogue::stock_changes_write_the_ledger()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t soap = shop.add(product(QStringLiteral("Soap"), QString(), 1));
    const std::int64_t rice = shop.add(product(QStringLiteral("Rice"), QString(), 20));
    catalogue.adjust_stock(soap, -3, QStringLiteral("manual"), QStringLiteral("Manual adjustment"), shop.access().actor());
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, -2);   // no lower bound
    catalogue.adjust_stock(soap, 10, QStringLiteral("manual"), QStringLiteral("Manual adjustment"), shop.access().actor());
    catalogue.adjust_stock(soap, -4, QStringLiteral("manual"), QStringLiteral("Manual adjustment"), shop.access().actor());
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, 4);
    // Inside a unit of work of the caller, committed with it.
    shop.store().write([&](SqlDatabase& db) {
        Catalogue::record_stock_change(db, rice, -5, QStringLiteral("sale"), QString());
        Catalogue::record_stock_change(db, soap, 1, QStringLiteral("sale"), QString());
    });
    QCOMPARE(catalogue.get_product_by_id(rice)->stock, 15);
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, 5);
    const QStringList soap_entries = entries(catalogue.get_stock_logs(soap));
    QCOMPARE(soap_entries.size(), 4);
    for (const QString& entry : {QStringLiteral("-3 manual Manual adjustment"), QStringLiteral("10 manual Manual adjustment"),
                                 QStringLiteral("-4 manual Manual adjustment"), QStringLiteral("1 sale ")})
        QVERIFY2(soap_entries.contains(entry), qPrintable(soap_entries.join(QLatin1String(" | "))));
    QCOMPARE(entries(catalogue.get_stock_logs(rice)), QStringList({"-5 sale "}));
}

void TestCatalogue::stock_change_and_ledger_row_are_one_unit_data()
{
    QTest::addColumn<bool>("own_unit");
    QTest::newRow("adjust_stock, its own unit") << true;
    QTest::newRow("record_stock_change, the caller's unit") << false;
}

void TestCatalogue::stock_change_and_ledger_row_are_one_unit()
{
    QFETCH(bool, own_unit);
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t soap = shop.add(product(QStringLiteral("Soap"), QString(), 10));
    const std::int64_t rice = shop.add(product(QStringLiteral("Rice"), QString(), 10));
    // The stock is changed first; then the ledger refuses the row.
    shop.exec(QStringLiteral("CREATE TRIGGER refuse_entry BEFORE INSERT ON stock_logs WHEN NEW.note = 'refuse'"
                             " BEGIN SELECT RAISE(ABORT, 'ledger refused'); END"));
    try {
        if (own_unit) {
            catalogue.adjust_stock(soap, 5, QStringLiteral("manual"), QStringLiteral("refuse"), shop.access().actor());
        } else {
            shop.store().write([&](SqlDatabase& db) {
                Catalogue::record_stock_change(db, rice, -2, QStringLiteral("sale"), QString());
                Catalogue::record_stock_change(db, soap, 5, QStringLiteral("manual"), QStringLiteral("refuse"));
            });
        }
        QFAIL("the ledger row was not refused");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("ledger refused")), e.what());
    }
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, 10);
    QCOMPARE(catalogue.get_product_by_id(rice)->stock, 10);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
}

void TestCatalogue::stock_logs_newest_first()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t soap = shop.add(product(QStringLiteral("Soap")));
    const std::int64_t rice = shop.add(product(QStringLiteral("Rice")));
    shop.exec(QStringLiteral("INSERT INTO stock_logs (product_id, change, reason, note, date) VALUES"
                             " (%1, -1, 'sale', '', '2024-05-01 09:00:00'),"
                             " (%2, -2, 'sale', '', '2024-05-03 09:00:00'),"
                             " (%1, 7, 'manual', 'Manual adjustment', '2024-05-04 09:00:00'),"
                             " (%1, -3, 'sale', NULL, '2024-05-02 09:00:00')")
                  .arg(soap)
                  .arg(rice));
    const auto newest_two = catalogue.get_stock_logs(std::nullopt, 2);
    QCOMPARE(entries(newest_two), QStringList({"7 manual Manual adjustment", "-2 sale "}));
    QCOMPARE(newest_two[0].name.value_or(QString()), QStringLiteral("Soap"));
    QCOMPARE(newest_two[1].name.value_or(QString()), QStringLiteral("Rice"));
    QCOMPARE(newest_two[1].date, QStringLiteral("2024-05-03 09:00:00"));
    // One product's rows, without the name; a null note stays null.
    const auto soap_rows = catalogue.get_stock_logs(soap);
    QCOMPARE(entries(soap_rows), QStringList({"7 manual Manual adjustment", "-3 sale -", "-1 sale "}));
    QVERIFY(!soap_rows[0].name);
    QCOMPARE(entries(catalogue.get_stock_logs(soap, 1)), QStringList({"7 manual Manual adjustment"}));
    // Product id 0 is no product: every product's rows.
    QCOMPARE(int(catalogue.get_stock_logs(0).size()), 4);
}

KESTROVA_TEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
