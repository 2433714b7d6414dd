// A sale is stored once under its cart's key. When the connection is lost while the sale
// commits, the till cannot tell whether it was stored; paying the same cart again then
// returns the sale that is there (same number, same tax invoice number, same receipt)
// or stores it now, never a second time: one row, stock taken once, one invoice number.

#include "core/sale/cart.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/cutting_proxy.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QtTest>

Q_DECLARE_METATYPE(kestrova::testing::CuttingProxy::Cut)

using namespace kestrova;
using namespace kestrova::testing;

namespace {

void issue_tax_invoices(TestShop& shop)
{
    shop.set("tax_enabled", "1");
    shop.set("tax_invoice_mode", "1");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
    shop.set("pos_registration", "E051234567890");
}

// A cart of 2 tea and 1 rice, as the counter rings them up.
Cart cart_of(Store& store, std::int64_t tea, std::int64_t rice)
{
    Cart cart;
    cart.add(*store.catalogue().get_product_by_id(tea));
    cart.add(*store.catalogue().get_product_by_id(tea));
    cart.add(*store.catalogue().get_product_by_id(rice));
    return cart;
}

// The receipt without its line of sale number and time.
QString without_time(const QString& receipt)
{
    QStringList lines = receipt.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Receipt #")); });
    return lines.join(QLatin1Char('\n'));
}

CompletedSale pay(Store& store, Checkout& checkout, const Cart& cart)
{
    const ShopSettings settings = store.settings().load();
    const SaleAmounts amounts = SaleAmounts::of(cart, settings);
    return checkout.complete(cart, amounts, PaymentType::Cash, 100.0, settings, Access(store).actor());
}

} // namespace

class TestSaleKey : public QObject {
    Q_OBJECT
private slots:
    void paying_the_same_cart_again_stores_it_once_data() { add_engine_column(); }
    void paying_the_same_cart_again_stores_it_once();
    void connection_cut_at_commit_stores_the_sale_once_data();
    void connection_cut_at_commit_stores_the_sale_once();
};

void TestSaleKey::paying_the_same_cart_again_stores_it_once()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    issue_tax_invoices(shop);
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 10.0, 10);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 30.0, 10);

    Cart cart = cart_of(shop.store(), tea, rice);
    const CompletedSale first = pay(shop.store(), shop.checkout(), cart);
    QVERIFY(!first.stored_before);
    // Changed since, as a cashier may after a failure: the sale stored is still the sale.
    cart.set_quantity(0, 5);
    const CompletedSale again = pay(shop.store(), shop.checkout(), cart);
    QVERIFY(again.stored_before);
    QCOMPARE(again.id, first.id);
    QCOMPARE(again.total, first.total);
    QCOMPARE(again.change, first.change);
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 2);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(tea)), QStringLiteral("8"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(rice)), QStringLiteral("9"));
    QCOMPARE(shop.invoice_numbering_fault(), QString());
    QCOMPARE(shop.scalar(QStringLiteral("SELECT last_number FROM document_numbers WHERE series = 'tax_invoice'")),
             QStringLiteral("1"));
    // The receipt is the stored sale's, line for line but the time stamped: 2 tea, not the
    // 5 the cart holds now, and the same tax invoice number.
    QCOMPARE(without_time(again.receipt_text), without_time(first.receipt_text));
    QVERIFY2(again.receipt_text.contains(QStringLiteral("  2 x 10.00")), qPrintable(again.receipt_text));
    QVERIFY2(again.receipt_text.contains(QStringLiteral("000001")), qPrintable(again.receipt_text));
    QCOMPARE(shop.receipt_text(first.id), again.receipt_text);

    // A cleared cart is a new sale with a new key.
    cart.clear();
    cart.add(*shop.store().catalogue().get_product_by_id(rice));
    const CompletedSale second = pay(shop.store(), shop.checkout(), cart);
    QVERIFY(!second.stored_before);
    QVERIFY(second.id != first.id);
    QCOMPARE(shop.count(QStringLiteral("transactions")), 2);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(rice)), QStringLiteral("8"));
    QCOMPARE(shop.invoice_numbering_fault(), QString());
}

void TestSaleKey::connection_cut_at_commit_stores_the_sale_once_data()
{
    QTest::addColumn<CuttingProxy::Cut>("where");
    QTest::addColumn<bool>("stored_by_first_try");
    QTest::addColumn<bool>("server_down_meanwhile");
    QTest::newRow("cut before the COMMIT reaches the server") << CuttingProxy::Cut::BeforeCommit << false << false;
    QTest::newRow("cut after the server committed") << CuttingProxy::Cut::AfterCommit << true << false;
    QTest::newRow("cut after the server committed, then down a while")
        << CuttingProxy::Cut::AfterCommit << true << true;
}

void TestSaleKey::connection_cut_at_commit_stores_the_sale_once()
{
    QFETCH(CuttingProxy::Cut, where);
    QFETCH(bool, stored_by_first_try);
    QFETCH(bool, server_down_meanwhile);
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL);
    issue_tax_invoices(shop);
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 10.0, 10);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 30.0, 10);

    // The till reaches the server through the proxy; the test reads the server directly.
    CuttingProxy proxy;
    auto till = Store::open_postgres(proxy.through(shop.server_database().config(QStringLiteral("cut till"))));
    Checkout checkout(*till, QDir(shop.root()));
    const Cart cart = cart_of(*till, tea, rice);

    proxy.cut_at_next_commit(where);
    try {
        pay(*till, checkout, cart);
        QFAIL("the sale was confirmed though the connection was cut at its commit");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Unavailable);
    }
    QCOMPARE(proxy.commits_cut(), 1);
    QCOMPARE(shop.count(QStringLiteral("transactions")), stored_by_first_try ? 1 : 0);

    if (server_down_meanwhile) {
        proxy.set_down(true);
        try {
            pay(*till, checkout, cart);
            QFAIL("the sale was confirmed while the server could not be reached");
        } catch (const StoreError& e) {
            QCOMPARE(e.kind(), StoreError::Kind::Unavailable);
        }
        proxy.set_down(false);
    }

    // The same cart paid again, through the proxy as before: the one sale.
    const CompletedSale sale = pay(*till, checkout, cart);
    QCOMPARE(sale.stored_before, stored_by_first_try);
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT id FROM transactions")), QString::number(sale.id));
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 2);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(tea)), QStringLiteral("8"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(rice)), QStringLiteral("9"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_logs WHERE reason = 'sale'")), QStringLiteral("2"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT invoice_no FROM transactions")), QStringLiteral("1"));
    QCOMPARE(shop.invoice_numbering_fault(), QString());
    QVERIFY2(shop.receipt_text(sale.id).contains(QStringLiteral("Receipt #%1").arg(sale.id)),
             qPrintable(shop.receipt_text(sale.id)));
    QCOMPARE(proxy.commits_cut(), 1);
}

KESTROVA_TEST_MAIN(TestSaleKey)
#include "test_sale_key.moc"
