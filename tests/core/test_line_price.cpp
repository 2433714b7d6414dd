// A cart line sold at a price other than the catalogue's: the sale stores the line at the
// price sold, with its figures worked from it; the catalogue keeps its own price. A cut of
// more than the owner's limit (baht off the line, its quantity counted) is let through by
// the store only with the owner's approval of that line, and is on the record, one row a
// line, in the sale's own unit.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// Tea at 50 and rice at 30 in the catalogue, VAT 7 % added on top, and a cashier's limit of
// 20 baht off a line.
struct Counter {
    TestShop shop;
    std::int64_t tea = 0;
    std::int64_t rice = 0;
    TestShop::Staff staff;

    explicit Counter(Engine engine)
        : shop(engine)
    {
        tea = shop.add(QStringLiteral("Tea"), 50.0, 10);
        rice = shop.add(QStringLiteral("Rice"), 30.0, 10);
        shop.set(QStringLiteral("tax_enabled"), QStringLiteral("1"));
        shop.set(QStringLiteral("line_price_limit"), QStringLiteral("20"));
    }

    void set_up_pins() { staff = shop.add_staff(OWNER_PIN, CASHIER_PIN); }

    // Two tea at `tea_price` and one rice at its own price.
    Cart cart(double tea_price, std::optional<Approval> approval = std::nullopt)
    {
        Cart cart;
        cart.add(*shop.store().catalogue().get_product_by_id(tea));
        cart.set_quantity(0, 2);
        cart.add(*shop.store().catalogue().get_product_by_id(rice));
        cart.set_price(0, tea_price, std::move(approval));
        return cart;
    }

    CompletedSale pay(const Cart& cart, const Actor& actor)
    {
        const ShopSettings settings = shop.store().settings().load();
        const SaleAmounts amounts = SaleAmounts::of(cart, settings);
        return shop.checkout().complete(cart, amounts, PaymentType::Cash, amounts.total, settings, actor);
    }

    // What a refused sale must leave as it was.
    QString state()
    {
        return shop.rows(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM transactions), (SELECT COUNT(*) FROM"
                           " transaction_items), (SELECT COUNT(*) FROM audit_log), (SELECT stock FROM"
                           " products WHERE name = 'Tea'), (SELECT price FROM products WHERE name = 'Tea')"));
    }
};

} // namespace

class TestLinePrice : public QObject {
    Q_OBJECT
private slots:
    void cart_line_keeps_the_catalogue_price_beside_its_own();
    void price_is_decided_and_recorded_by_the_store_data();
    void price_is_decided_and_recorded_by_the_store();
    void approval_is_for_one_line_of_one_sale_data();
    void approval_is_for_one_line_of_one_sale();
};

void TestLinePrice::cart_line_keeps_the_catalogue_price_beside_its_own()
{
    Cart cart;
    ProductRow tea;
    tea.id = 1;
    tea.name = QStringLiteral("Tea");
    tea.price = 50.0;
    tea.stock = 10;
    cart.add(tea);
    cart.set_quantity(0, 3);
    QVERIFY(cart.set_price(0, 45.5));
    QCOMPARE(cart.line(0).price, 45.5);
    QCOMPARE(cart.line(0).list_price.value_or(-1), 50.0);
    QCOMPARE(cart.line(0).price_cut(), 13.5);
    QCOMPARE(cart.subtotal(), 136.5);
    // Changed twice, the catalogue's price is still the one it was rung up at.
    QVERIFY(cart.set_price(0, 60.0));
    QCOMPARE(cart.line(0).list_price.value_or(-1), 50.0);
    QCOMPARE(cart.line(0).price_cut(), -30.0);
    // Back at that price, the line is as it was rung up.
    QVERIFY(cart.set_price(0, 50.0));
    QVERIFY(!cart.line(0).list_price);
    // No amount, a price below 0 or above the most, or no such line: nothing changes.
    for (double bad : {-0.01, MAX_AMOUNT + 1, std::nan("")})
        QVERIFY(!cart.set_price(0, bad));
    QVERIFY(!cart.set_price(1, 10.0));
    QCOMPARE(cart.line(0).price, 50.0);
    // A price of 0 gives the line away, which is a price too.
    QVERIFY(cart.set_price(0, 0.0));
    QCOMPARE(cart.subtotal(), 0.0);
}

void TestLinePrice::price_is_decided_and_recorded_by_the_store_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("who"); // "off", "cashier", "cashier+owner", "owner", "nobody"
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("outcome"); // "stored", "needs owner", "not signed in"
    QTest::addColumn<QString>("sale"); // subtotal tax total, worked by hand
    QTest::addColumn<QString>("audit"); // the line's audit row: user, approver, detail
    for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* e = engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
        // 2 x 40 + 30 = 110, VAT 7.70.
        QTest::addRow("%s: a cut of 20, the limit, by the cashier alone", e) << engine << "cashier" << 40.0 << "stored"
                                                                             << "110 7.7 117.7"
                                                                             << "";
        QTest::addRow("%s: a cut of 20.02 by the cashier alone", e) << engine << "cashier" << 39.99 << "needs owner"
                                                                    << ""
                                                                    << "";
        // 2 x 39 + 30 = 108, VAT 7.56.
        QTest::addRow("%s: a cut of 22 with the owner's approval", e)
            << engine << "cashier+owner" << 39.0 << "stored"
            << "108 7.56 115.56"
            << "Nok|Malee|sale #1: Tea (#1) 50.00 -> 39.00 x 2";
        QTest::addRow("%s: a cut of 22 by the owner", e) << engine << "owner" << 39.0 << "stored"
                                                         << "108 7.56 115.56"
                                                         << "Malee||sale #1: Tea (#1) 50.00 -> 39.00 x 2";
        // 2 x 80 + 30 = 190, VAT 13.30: a raise costs the shop nothing.
        QTest::addRow("%s: a raise by the cashier alone", e) << engine << "cashier" << 80.0 << "stored"
                                                             << "190 13.3 203.3"
                                                             << "";
        // PINs off: let through, and still on the record, naming the till.
        QTest::addRow("%s: given away with PINs off", e) << engine << "off" << 0.0 << "stored"
                                                         << "30 2.1 32.1"
                                                         << "||sale #1: Tea (#1) 50.00 -> 0.00 x 2";
        QTest::addRow("%s: a cut within the limit at a locked till", e) << engine << "nobody" << 45.0 << "not signed in"
                                                                        << ""
                                                                        << "";
    }
}

void TestLinePrice::price_is_decided_and_recorded_by_the_store()
{
    QFETCH(Engine, engine);
    QFETCH(QString, who);
    QFETCH(double, price);
    QFETCH(QString, outcome);
    QFETCH(QString, sale);
    QFETCH(QString, audit);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter c(engine);
    Access& access = c.shop.access();
    if (who != QLatin1String("off"))
        c.set_up_pins();
    if (who == QLatin1String("owner"))
        access.sign_in(c.staff.owner, OWNER_PIN);
    else if (who.startsWith(QLatin1String("cashier")))
        access.sign_in(c.staff.cashier, CASHIER_PIN);
    std::optional<Approval> approval;
    if (who == QLatin1String("cashier+owner"))
        approval = access.approve(OWNER_PIN, {Permission::LinePriceAboveLimit});
    const Cart cart = c.cart(price, approval);
    const QString before = c.state();

    try {
        c.pay(cart, access.actor());
        QCOMPARE(QStringLiteral("stored"), outcome);
    } catch (const PermissionRefused& refusal) {
        QCOMPARE(refusal.why == PermissionRefused::Why::NeedsOwner ? QStringLiteral("needs owner")
                                                                   : QStringLiteral("not signed in"),
                 outcome);
        if (refusal.why == PermissionRefused::Why::NeedsOwner)
            QCOMPARE(permission_codes(refusal.permissions), QStringLiteral("line_price_above_limit"));
        QCOMPARE(c.state(), before);
        return;
    }

    QCOMPARE(c.shop.rows(QStringLiteral("SELECT subtotal, tax, total FROM transactions")).replace('|', ' '), sale);
    QCOMPARE(c.shop.rows(QStringLiteral("SELECT product_id, quantity, unit_price, subtotal FROM transaction_items"
                                        " ORDER BY id")),
             QStringLiteral("%1|2|%2|%3,%4|1|30|30").arg(c.tea).arg(price).arg(price * 2).arg(c.rice));
    // The catalogue keeps its price; the stock goes down as for any sale.
    QCOMPARE(c.shop.rows(QStringLiteral("SELECT price, stock FROM products WHERE name = 'Tea'")),
             QStringLiteral("50|8"));
    const std::vector<AuditRow> rows = c.shop.store().audit().get_entries(10);
    std::vector<AuditRow> lines;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(lines),
                 [](const AuditRow& row) { return row.action == QLatin1String("line_price_changed"); });
    if (audit.isEmpty()) {
        QCOMPARE(lines.size(), std::size_t(0));
    } else {
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines.front().user_name + '|' + lines.front().approved_by_name + '|' + lines.front().detail, audit);
        QCOMPARE(lines.front().till.value_or(QString()), c.shop.store().till_name());
    }
    // The receipt prints the price sold.
    const QString receipt = c.shop.receipt_text(1);
    QVERIFY2(receipt.contains(QStringLiteral("  2 x ") + format_money(price)), qPrintable(receipt));
}

void TestLinePrice::approval_is_for_one_line_of_one_sale_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("SQLite") << Engine::SQLite;
    QTest::newRow("PostgreSQL") << Engine::PostgreSQL;
}

void TestLinePrice::approval_is_for_one_line_of_one_sale()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter c(engine);
    c.set_up_pins();
    Access& access = c.shop.access();
    access.sign_in(c.staff.cashier, CASHIER_PIN);

    // Approved for the tea: the rice, cut too, is not, and the sale is refused whole,
    // leaving the tea's approval unused for when the owner approves the rice.
    const Approval tea_approval = access.approve(OWNER_PIN, {Permission::LinePriceAboveLimit});
    Cart cart = c.cart(20.0, tea_approval);
    QVERIFY(cart.set_price(1, 5.0));
    const QString before = c.state();
    QVERIFY_THROWS_EXCEPTION(PermissionRefused, c.pay(cart, access.actor()));
    QCOMPARE(c.state(), before);
    QVERIFY(!tea_approval.used());
    QVERIFY(cart.set_price(1, 5.0, access.approve(OWNER_PIN, {Permission::LinePriceAboveLimit})));
    c.pay(cart, access.actor());
    QCOMPARE(c.shop.rows(QStringLiteral("SELECT user_name, approved_by_name, detail FROM audit_log"
                                        " WHERE action = 'line_price_changed' ORDER BY id")),
             QStringLiteral("Nok|Malee|sale #1: Tea (#1) 50.00 -> 20.00 x 2,"
                            "Nok|Malee|sale #1: Rice (#2) 30.00 -> 5.00 x 1"));

    // The same approval, kept, does not let the same cut through in the next sale.
    const QString after_first = c.state();
    QVERIFY_THROWS_EXCEPTION(PermissionRefused, c.pay(c.cart(20.0, tea_approval), access.actor()));
    QCOMPARE(c.state(), after_first);

    // Nor does an approval given for the line at one quantity cover more of it.
    Cart more = c.cart(20.0, access.approve(OWNER_PIN, {Permission::LinePriceAboveLimit}));
    QVERIFY(more.set_quantity(0, 3));
    QVERIFY(!more.line(0).price_approval);
    const QString before_more = c.state();
    QVERIFY_THROWS_EXCEPTION(PermissionRefused, c.pay(more, access.actor()));
    QCOMPARE(c.state(), before_more);
}

KESTROVA_TEST_MAIN(TestLinePrice)
#include "test_line_price.moc"
