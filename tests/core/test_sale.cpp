// The rules of a sale without a screen: the cart, the amounts, and completing the sale.

#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

ProductRow product(std::int64_t id, const QString& name, double price, std::int64_t stock = 10)
{
    ProductRow row;
    row.id = id;
    row.name = name;
    row.price = price;
    row.stock = stock;
    return row;
}

QStringList lines_of(const Cart& cart)
{
    QStringList lines;
    for (const CartLine& line : cart.lines())
        lines << QStringLiteral("%1 x%2").arg(line.name).arg(line.quantity);
    return lines;
}

ShopSettings vat(bool enabled, const QString& rate)
{
    ShopSettings settings = ShopSettings::defaults();
    settings.tax_enabled = enabled;
    settings.tax_rate_text = rate;
    return settings;
}

} // namespace

class TestSale : public QObject {
    Q_OBJECT
private slots:
    // The cart.
    void adding_makes_one_line_per_product();
    void product_out_of_stock_is_refused();
    void line_stops_at_the_limit();
    void set_quantity_keeps_to_its_bounds_data();
    void set_quantity_keeps_to_its_bounds();
    void remove_and_clear();
    void payable_never_falls_below_zero();
    // The amounts.
    void amounts_data();
    void amounts();
    void change_is_for_cash_only();
    void unreadable_vat_rate_is_refused_data();
    void unreadable_vat_rate_is_refused();
    // Completing the sale.
    void completed_sale_is_stored_with_its_receipt_data();
    void completed_sale_is_stored_with_its_receipt();
    void receipt_that_cannot_be_written_leaves_the_sale_stored();
    void sale_the_store_refuses_leaves_nothing();
};

void TestSale::adding_makes_one_line_per_product()
{
    Cart cart;
    QVERIFY(cart.empty());
    QCOMPARE(cart.add(product(1, QStringLiteral("Tea"), 15)), Cart::AddResult::Added);
    QCOMPARE(cart.add(product(2, QStringLiteral("Rice"), 40)), Cart::AddResult::Added);
    // The same product again: its line counts one more, in its place.
    QCOMPARE(cart.add(product(1, QStringLiteral("Tea renamed"), 99)), Cart::AddResult::Increased);
    QCOMPARE(lines_of(cart), QStringList({"Tea x2", "Rice x1"}));
    QCOMPARE(cart.line(0).price, 15.0); // name and price as first added
    QCOMPARE(cart.subtotal(), 70.0);
    // Stock is only compared with zero: the shelf may hold more than the books say.
    const ProductRow last_one = product(3, QStringLiteral("Soap"), 20, 1);
    cart.add(last_one);
    QCOMPARE(cart.add(last_one), Cart::AddResult::Increased);
    QCOMPARE(cart.line(2).quantity, 2);
}

void TestSale::product_out_of_stock_is_refused()
{
    Cart cart;
    cart.add(product(1, QStringLiteral("Tea"), 15));
    QCOMPARE(cart.add(product(2, QStringLiteral("Gone"), 10, 0)), Cart::AddResult::OutOfStock);
    QCOMPARE(cart.add(product(3, QStringLiteral("Owed"), 10, -4)), Cart::AddResult::OutOfStock);
    // A product already in the cart whose stock has since run out is refused as well.
    QCOMPARE(cart.add(product(1, QStringLiteral("Tea"), 15, 0)), Cart::AddResult::OutOfStock);
    QCOMPARE(lines_of(cart), QStringList({"Tea x1"}));
}

void TestSale::line_stops_at_the_limit()
{
    Cart cart;
    const ProductRow tea = product(1, QStringLiteral("Tea"), 15, 5000);
    cart.add(tea);
    QVERIFY(cart.set_quantity(0, Cart::MAX_QUANTITY - 1));
    QCOMPARE(cart.add(tea), Cart::AddResult::Increased);
    QCOMPARE(cart.line(0).quantity, 999);
    QCOMPARE(cart.add(tea), Cart::AddResult::AtLimit);
    QCOMPARE(cart.line(0).quantity, 999);
    QCOMPARE(cart.size(), 1);
    // Another product still gets its line.
    QCOMPARE(cart.add(product(2, QStringLiteral("Rice"), 40)), Cart::AddResult::Added);
}

void TestSale::set_quantity_keeps_to_its_bounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one") << 1 << qint64(1) << true;
    QTest::newRow("the limit") << 1 << qint64(999) << true;
    QTest::newRow("zero") << 1 << qint64(0) << false;
    QTest::newRow("negative") << 1 << qint64(-3) << false;
    QTest::newRow("past the limit") << 1 << qint64(1000) << false;
    QTest::newRow("no such line") << 2 << qint64(5) << false;
    QTest::newRow("negative line") << -1 << qint64(5) << false;
}

void TestSale::set_quantity_keeps_to_its_bounds()
{
    QFETCH(int, index);
    QFETCH(qint64, quantity);
    QFETCH(bool, accepted);
    Cart cart;
    cart.add(product(1, QStringLiteral("Tea"), 15));
    cart.add(product(2, QStringLiteral("Rice"), 40));
    QCOMPARE(cart.set_quantity(index, quantity), accepted);
    QCOMPARE(lines_of(cart),
             QStringList({"Tea x1", accepted ? QStringLiteral("Rice x%1").arg(quantity) : QStringLiteral("Rice x1")}));
}

void TestSale::remove_and_clear()
{
    Cart cart;
    cart.add(product(1, QStringLiteral("Tea"), 15));
    cart.add(product(2, QStringLiteral("Rice"), 40));
    cart.add(product(3, QStringLiteral("Soap"), 20));
    QVERIFY(!cart.remove(3));
    QVERIFY(!cart.remove(-1));
    QVERIFY(cart.remove(1));
    QCOMPARE(lines_of(cart), QStringList({"Tea x1", "Soap x1"}));
    cart.set_discount(10);
    cart.clear();
    QVERIFY(cart.empty());
    QCOMPARE(cart.discount(), 0.0);
    QCOMPARE(cart.payable(), 0.0);
    // A product removed can come back as a new line.
    QCOMPARE(cart.add(product(1, QStringLiteral("Tea"), 15)), Cart::AddResult::Added);
}

void TestSale::payable_never_falls_below_zero()
{
    Cart cart;
    cart.add(product(1, QStringLiteral("Tea"), 100));
    cart.add(product(2, QStringLiteral("Rice"), 50));
    cart.set_discount(120);
    QCOMPARE(cart.payable(), 30.0);
    cart.remove(0);
    // The discount goes down with the line taken away: never more than what is left.
    QCOMPARE(cart.discount(), 50.0);
    QCOMPARE(cart.subtotal(), 50.0);
    QCOMPARE(cart.payable(), 0.0);
    // Lines added back do not bring the rest of it back.
    cart.add(product(1, QStringLiteral("Tea"), 100));
    QCOMPARE(cart.discount(), 50.0);
    QCOMPARE(cart.payable(), 100.0);
    cart.remove(1);
    const SaleAmounts amounts = SaleAmounts::of(cart, vat(true, QStringLiteral("7")));
    QCOMPARE(amounts.tax, 0.0);
    QCOMPARE(amounts.total, 0.0);
}

void TestSale::amounts_data()
{
    QTest::addColumn<bool>("vat_on");
    QTest::addColumn<bool>("within");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    QTest::newRow("VAT off") << false << false << "7" << 100.0 << 1 << 0.0 << 0.0 << 100.0;
    QTest::newRow("VAT off ignores the rate") << false << false << "10" << 25.0 << 4 << 0.0 << 0.0 << 100.0;
    QTest::newRow("VAT 7 on 100") << true << false << "7" << 50.0 << 2 << 0.0 << 7.0 << 107.0;
    QTest::newRow("VAT on what is left after the discount") << true << false << "7" << 50.0 << 2 << 20.0 << 5.6 << 85.6;
    QTest::newRow("rate with a fraction") << true << false << "7.5" << 200.0 << 1 << 0.0 << 15.0 << 215.0;
    QTest::newRow("rate 0") << true << false << "0" << 80.0 << 1 << 0.0 << 0.0 << 80.0;
    // Halves of a satang go to the even satang, judged on the exact binary value.
    QTest::newRow("12.50 at 7 is exactly 0.875, to even 0.88")
        << true << false << "7" << 12.5 << 1 << 0.0 << 0.88 << 13.38;
    QTest::newRow("1.25 at 10 is exactly 0.125, to even 0.12")
        << true << false << "10" << 1.25 << 1 << 0.0 << 0.12 << 1.37;
    QTest::newRow("1.50 at 7 lies just below 0.105, to 0.10") << true << false << "7" << 0.75 << 2 << 0.0 << 0.1 << 1.6;
    QTest::newRow("107.50 at 7 lies just above 7.525, to 7.53")
        << true << false << "7" << 107.5 << 1 << 0.0 << 7.53 << 115.03;
    // Prices that include VAT: the total is what the shelf says, VAT is the part of it that
    // is tax, total × rate ÷ (100 + rate), rounded the same way.
    QTest::newRow("within: 107 at 7 holds 7") << true << true << "7" << 53.5 << 2 << 0.0 << 7.0 << 107.0;
    QTest::newRow("within: 100 at 7 holds 6.54") << true << true << "7" << 100.0 << 1 << 0.0 << 6.54 << 100.0;
    QTest::newRow("within: what is left after the discount")
        << true << true << "7" << 50.0 << 2 << 20.0 << 5.23 << 80.0;
    QTest::newRow("within: rate with a fraction") << true << true << "7.5" << 999.99 << 1 << 0.0 << 69.77 << 999.99;
    QTest::newRow("within: 0.25 at 100 is exactly 0.125, to even 0.12")
        << true << true << "100" << 0.25 << 1 << 0.0 << 0.12 << 0.25;
    QTest::newRow("within: 0.75 at 100 is exactly 0.375, to even 0.38")
        << true << true << "100" << 0.75 << 1 << 0.0 << 0.38 << 0.75;
    QTest::newRow("within, VAT off: nothing") << false << true << "7" << 100.0 << 1 << 0.0 << 0.0 << 100.0;
    QTest::newRow("within, rate 0: nothing") << true << true << "0" << 100.0 << 1 << 0.0 << 0.0 << 100.0;
}

void TestSale::amounts()
{
    QFETCH(bool, vat_on);
    QFETCH(bool, within);
    QFETCH(QString, rate);
    QFETCH(double, price);
    QFETCH(int, quantity);
    QFETCH(double, discount);
    QFETCH(double, tax);
    QFETCH(double, total);
    Cart cart;
    cart.add(product(1, QStringLiteral("Tea"), price, 100));
    cart.set_quantity(0, quantity);
    cart.set_discount(discount);
    ShopSettings settings = vat(vat_on, rate);
    settings.prices_include_vat = within;
    const SaleAmounts amounts = SaleAmounts::of(cart, settings);
    QCOMPARE(amounts.subtotal, price * quantity);
    QCOMPARE(amounts.discount, discount);
    QCOMPARE(amounts.payable, price * quantity - discount);
    QCOMPARE(amounts.tax, tax);
    QCOMPARE(amounts.total, total);
}

void TestSale::change_is_for_cash_only()
{
    Cart cart;
    cart.add(product(1, QStringLiteral("Tea"), 100));
    const SaleAmounts amounts = SaleAmounts::of(cart, vat(true, QStringLiteral("7")));
    QCOMPARE(amounts.change_for(PaymentType::Cash, 500), 393.0);
    QCOMPARE(amounts.change_for(PaymentType::Cash, 107), 0.0);
    QCOMPARE(amounts.change_for(PaymentType::Cash, 100), 0.0); // short: no change, never below 0
    QCOMPARE(amounts.change_for(PaymentType::PromptPay, 500), 0.0);
}

void TestSale::unreadable_vat_rate_is_refused_data()
{
    QTest::addColumn<bool>("vat_on");
    QTest::addColumn<QString>("rate");
    QTest::newRow("a word") << true << "seven";
    QTest::newRow("empty") << true << "";
    QTest::newRow("a comma for the point") << true << "7,5";
    QTest::newRow("also while VAT is off") << false << "abc";
}

void TestSale::unreadable_vat_rate_is_refused()
{
    QFETCH(bool, vat_on);
    QFETCH(QString, rate);
    Cart cart;
    cart.add(product(1, QStringLiteral("Tea"), 100));
    try {
        SaleAmounts::of(cart, vat(vat_on, rate));
        QFAIL("an unreadable rate was used");
    } catch (const UnreadableVatRate& e) {
        QCOMPARE(e.stored, rate);
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1Char('"') + rate + QLatin1Char('"')), e.what());
    }
}

void TestSale::completed_sale_is_stored_with_its_receipt_data()
{
    QTest::addColumn<PaymentType>("payment");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("change");
    QTest::addColumn<QString>("stored"); // subtotal discount tax total payment received change
    QTest::newRow("cash") << PaymentType::Cash << 200.0 << 25.59 << "175.0 12.0 11.41 174.41 cash 200.0 25.59";
    QTest::newRow("PromptPay") << PaymentType::PromptPay << 174.41 << 0.0
                               << "175.0 12.0 11.41 174.41 promptpay 174.41 0.0";
}

void TestSale::completed_sale_is_stored_with_its_receipt()
{
    QFETCH(PaymentType, payment);
    QFETCH(double, received);
    QFETCH(double, change);
    QFETCH(QString, stored);
    TestShop shop;
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 15.0, 10);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 40.0, 10);
    shop.set(QStringLiteral("tax_enabled"), QStringLiteral("1"));
    const ShopSettings settings = shop.store().settings().load();
    Catalogue& catalogue = shop.store().catalogue();

    Cart cart;
    cart.add(*catalogue.get_product_by_id(tea));
    cart.add(*catalogue.get_product_by_id(rice));
    cart.set_quantity(1, 4);
    cart.set_discount(12);
    const SaleAmounts amounts = SaleAmounts::of(cart, settings); // 175 - 12 = 163, VAT 11.41
    shop.checkout().set_clock([] { return QDateTime(QDate(2025, 3, 5), QTime(14, 7)); });
    const CompletedSale sale
        = shop.checkout().complete(cart, amounts, payment, received, settings, shop.access().actor());

    QCOMPARE(sale.id, 1);
    QCOMPARE(sale.total, 174.41);
    QCOMPARE(sale.change, change);
    QCOMPARE(
        shop.scalar(QStringLiteral("SELECT subtotal || ' ' || discount || ' ' || tax || ' ' || total || ' '"
                                   " || payment_type || ' ' || received || ' ' || change_given FROM transactions")),
        stored);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(product_id || ' ' || quantity || ' ' || unit_price || ' '"
                                        " || subtotal) FROM (SELECT * FROM transaction_items ORDER BY id)")),
             QStringLiteral("%1 1 15.0 15.0,%2 4 40.0 160.0").arg(tea).arg(rice));
    QCOMPARE(catalogue.get_product_by_id(tea)->stock, 9);
    QCOMPARE(catalogue.get_product_by_id(rice)->stock, 6);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(change || ' ' || reason) FROM stock_logs")),
             QStringLiteral("-1 sale,-4 sale"));

    // The receipt, written under the checkout's folder.
    QCOMPARE(sale.receipt_path, QDir::toNativeSeparators(QStringLiteral("receipts/receipt_1.txt")));
    QVERIFY(!sale.receipt_error);
    QCOMPARE(shop.receipt_text(1), sale.receipt_text);
    QVERIFY2(sale.receipt_text.contains(QStringLiteral("05/03/2025 14:07")), qPrintable(sale.receipt_text));
    QVERIFY2(sale.receipt_text.contains(QStringLiteral("Receipt #1 ")), qPrintable(sale.receipt_text));
    QVERIFY2(sale.receipt_text.contains(QStringLiteral("174.41 THB")), qPrintable(sale.receipt_text));
}

void TestSale::receipt_that_cannot_be_written_leaves_the_sale_stored()
{
    TestShop shop;
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 15.0, 10);
    // Where the receipts folder belongs there is a file.
    QTemporaryDir base;
    QFile blocker(base.filePath(QStringLiteral("receipts")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Checkout checkout(shop.store(), QDir(base.path()));

    Cart cart;
    cart.add(*shop.store().catalogue().get_product_by_id(tea));
    const ShopSettings settings = shop.store().settings().load();
    const CompletedSale sale = checkout.complete(cart, SaleAmounts::of(cart, settings), PaymentType::Cash, 20, settings,
                                                 shop.access().actor());
    QCOMPARE(sale.id, 1);
    QCOMPARE(sale.change, 5.0);
    QVERIFY(sale.receipt_error);
    QVERIFY2(sale.receipt_error->contains(QDir::toNativeSeparators(base.filePath(QStringLiteral("receipts")))),
             qPrintable(*sale.receipt_error));
    QVERIFY(sale.receipt_path.isEmpty());
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 1);
    QCOMPARE(shop.store().catalogue().get_product_by_id(tea)->stock, 9);
    QVERIFY(QFileInfo(base.filePath(QStringLiteral("receipts"))).isFile());
}

void TestSale::sale_the_store_refuses_leaves_nothing()
{
    TestShop shop;
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 15.0, 10);
    Cart cart;
    cart.add(*shop.store().catalogue().get_product_by_id(tea));
    cart.add(product(9999, QStringLiteral("Not in the store"), 5));
    const ShopSettings settings = shop.store().settings().load();
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             shop.checkout().complete(cart, SaleAmounts::of(cart, settings), PaymentType::Cash, 50,
                                                      settings, shop.access().actor()));
    QCOMPARE(shop.count(QStringLiteral("transactions")), 0);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 0);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.store().catalogue().get_product_by_id(tea)->stock, 10);
    QVERIFY(!QFileInfo::exists(shop.receipts_dir()));
}

KESTROVA_TEST_MAIN(TestSale)
#include "test_sale.moc"
