// Carts held at a busy counter: put aside, recalled and sold, two at once, across a
// restart and a kill, and still held when the shift closes. A held cart takes no stock,
// each hold, recall and discard is someone's and on the record, and an owner's approval
// of a discount does not come back with a recalled cart.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/money.h"
#include "core/books/shift_report.h"
#include "core/sale/checkout.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/held_carts.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/sql_database.h"
#include "core/store/store.h"
#include "core/store/store_error.h"
#include "support/other_programs.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <map>
#include <random>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// A shop of tea at 20.00 and water at 7.00, ten of each, with a shift open.
struct Counter {
    TestShop shop;
    std::map<QString, std::int64_t> products;
    Cart in_hand;

    explicit Counter(Engine engine)
        : shop(engine, QStringLiteral("en"))
    {
        products[QStringLiteral("tea")] = shop.add("Tea", 20.0, 10);
        products[QStringLiteral("water")] = shop.add("Water", 7.0, 10);
        shop.store().shifts().open(0, shop.access().actor());
    }

    HeldCarts held() { return HeldCarts(shop.store()); }

    std::int64_t id_of(const QString& note)
    {
        for (const HeldCart& cart : held().list()) {
            if (cart.note == note)
                return cart.id;
        }
        return 0;
    }

    // "hold A tea 2 water 1", "recall A", "discard A", "sell", "restart"; a step that
    // ends in "!" must be refused.
    void run(const QString& step)
    {
        QStringList words = step.split(QLatin1Char(' '));
        const bool refused = words.last().endsWith(QLatin1Char('!'));
        if (refused)
            words.last().chop(1);
        try {
            run_words(words);
        } catch (const StoreError& e) {
            if (!refused)
                throw;
            QCOMPARE(e.kind(), StoreError::Kind::Refused);
            return;
        }
        QVERIFY2(!refused, qPrintable(step + QStringLiteral(" was not refused")));
    }

    void run_words(const QStringList& words)
    {
        const QString& verb = words.at(0);
        if (verb == QLatin1String("hold")) {
            Cart cart;
            for (qsizetype i = 2; i + 1 < words.size(); i += 2) {
                const ProductRow product = *shop.store().catalogue().get_product_by_id(products.at(words[i]));
                for (int n = 0; n < words[i + 1].toInt(); ++n)
                    cart.add(product);
            }
            held().hold(cart, words.at(1), shop.access().actor());
        } else if (verb == QLatin1String("recall")) {
            HeldCart cart = held().recall(id_of(words.at(1)), shop.access().actor());
            in_hand.restore(std::move(cart.lines), cart.discount);
        } else if (verb == QLatin1String("discard")) {
            held().discard(id_of(words.at(1)), shop.access().actor());
        } else if (verb == QLatin1String("sell")) {
            std::vector<std::pair<std::int64_t, std::int64_t>> lines;
            for (const CartLine& line : in_hand.lines())
                lines.emplace_back(line.product_id, line.quantity);
            shop.sell(lines, in_hand.discount());
            in_hand.clear();
        } else if (verb == QLatin1String("restart")) {
            shop.restart();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + verb));
        }
    }

    // "note: lines/units total" per held cart, the oldest first.
    QStringList held_now()
    {
        QStringList carts;
        for (const HeldCart& cart : held().list())
            carts << QStringLiteral("%1: %2/%3 %4")
                         .arg(cart.note)
                         .arg(cart.lines.size())
                         .arg(cart.units())
                         .arg(cart.payable(), 0, 'f', 2);
        return carts;
    }

    QString stock()
    {
        return shop.rows(QStringLiteral("SELECT stock FROM products ORDER BY id"))
            .replace(QLatin1Char(','), QLatin1Char('|'));
    }
};

// The audit rows of held carts, "action|detail", in order.
QStringList held_record(TestShop& shop)
{
    return shop.store().read([](SqlDatabase& db) {
        auto q
            = db.query(QStringLiteral("SELECT action, detail FROM audit_log WHERE action LIKE 'cart_%' ORDER BY id"));
        QStringList rows;
        while (q->next())
            rows << q->text(0) + QLatin1Char('|') + q->text(1);
        return rows;
    });
}

// The lines of the X report from its list of held carts on, as printed: "left|right".
QStringList held_in_x_report(TestShop& shop)
{
    const std::optional<XReport> x = shop.store().shifts().x_report(shop.access().actor());
    if (!x)
        return {QStringLiteral("no open shift")};
    QStringList lines;
    bool listed = false;
    for (const ReceiptLine& line : x_report_lines(shop.store().settings().load(), *x, QDateTime::currentDateTime())) {
        listed = listed || line.left.startsWith(QLatin1String("Carts still held"));
        if (listed && line.kind != ReceiptLine::Kind::Rule)
            lines << (line.right.isEmpty()
                          ? line.left
                          : line.left.section(QLatin1Char(','), 1).trimmed() + QLatin1Char('|') + line.right);
    }
    return lines;
}

void on_both_engines()
{
    QTest::addColumn<Engine>("engine");
    for (Engine engine : ENGINES)
        engine_row(engine, QStringLiteral("store"));
}

} // namespace

class TestHeldCarts : public QObject {
    Q_OBJECT
private slots:
    void held_carts_take_no_stock_until_sold_data();
    void held_carts_take_no_stock_until_sold();
    void closing_the_shift_leaves_held_carts_for_the_next_data() { on_both_engines(); }
    void closing_the_shift_leaves_held_carts_for_the_next();
    void an_unattended_till_holds_and_recalls_nothing_data();
    void an_unattended_till_holds_and_recalls_nothing();
    void recalled_discount_needs_the_owner_again_data() { on_both_engines(); }
    void recalled_discount_needs_the_owner_again();
    void recalled_line_shows_the_catalogue_price_beside_its_own_data() { on_both_engines(); }
    void recalled_line_shows_the_catalogue_price_beside_its_own();
    void each_till_sees_its_own_held_carts_data() { on_both_engines(); }
    void each_till_sees_its_own_held_carts();
    void killed_while_holding_leaves_whole_carts();
};

void TestHeldCarts::held_carts_take_no_stock_until_sold_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("held"); // "note: lines/units total"
    QTest::addColumn<QString>("stock"); // tea|water
    QTest::addColumn<QStringList>("record"); // the audit rows of held carts, in order
    QTest::addColumn<QStringList>("x_report"); // its list of held carts
    for (Engine engine : ENGINES) {
        engine_row(engine, "hold") << QStringList{"hold Somchai tea 2 water 1"} << QStringList{"Somchai: 2/3 47.00"}
                                   << "10|10" << QStringList{"cart_held|#1: 2 lines, 3 units, 47.00 (Somchai)"}
                                   << QStringList{"Carts still held (1)", "2 lines Somchai|47.00"};
        engine_row(engine, "hold, recall, sell")
            << QStringList{"hold A tea 2", "recall A", "sell"} << QStringList{} << "8|10"
            << QStringList{"cart_held|#1: 1 lines, 2 units, 40.00 (A)", "cart_recalled|#1: 1 lines, 2 units, 40.00 (A)"}
            << QStringList{};
        engine_row(engine, "hold two, recall the second, sell it")
            << QStringList{"hold A tea 1", "hold B water 3", "recall B", "sell"} << QStringList{"A: 1/1 20.00"}
            << "10|7"
            << QStringList{"cart_held|#1: 1 lines, 1 units, 20.00 (A)", "cart_held|#2: 1 lines, 3 units, 21.00 (B)",
                           "cart_recalled|#2: 1 lines, 3 units, 21.00 (B)"}
            << QStringList{"Carts still held (1)", "1 line A|20.00"};
        engine_row(engine, "held across a restart, then sold")
            << QStringList{"hold A tea 3 water 2", "hold B water 1", "restart", "recall A", "sell"}
            << QStringList{"B: 1/1 7.00"} << "7|8"
            << QStringList{"cart_held|#1: 2 lines, 5 units, 74.00 (A)", "cart_held|#2: 1 lines, 1 units, 7.00 (B)",
                           "cart_recalled|#1: 2 lines, 5 units, 74.00 (A)"}
            << QStringList{"Carts still held (1)", "1 line B|7.00"};
        engine_row(engine, "discarded") << QStringList{"hold A tea 1", "discard A"} << QStringList{} << "10|10"
                                        << QStringList{"cart_held|#1: 1 lines, 1 units, 20.00 (A)",
                                                       "cart_discarded|#1: 1 lines, 1 units, 20.00 (A)"}
                                        << QStringList{};
        engine_row(engine, "recalled once only")
            << QStringList{"hold A tea 1", "recall A", "recall A!", "discard A!", "sell"} << QStringList{} << "9|10"
            << QStringList{"cart_held|#1: 1 lines, 1 units, 20.00 (A)", "cart_recalled|#1: 1 lines, 1 units, 20.00 (A)"}
            << QStringList{};
        engine_row(engine, "an empty cart is not held")
            << QStringList{"hold A!"} << QStringList{} << "10|10" << QStringList{} << QStringList{};
    }
}

void TestHeldCarts::held_carts_take_no_stock_until_sold()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, held);
    QFETCH(QString, stock);
    QFETCH(QStringList, record);
    QFETCH(QStringList, x_report);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter counter(engine);
    for (const QString& step : steps) {
        counter.run(step);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(counter.held_now(), held);
    QCOMPARE(counter.stock(), stock);
    QCOMPARE(held_record(counter.shop), record);
    QCOMPARE(held_in_x_report(counter.shop), x_report);
}

void TestHeldCarts::closing_the_shift_leaves_held_carts_for_the_next()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter counter(engine);
    counter.run("hold A tea 2");
    // The X report at close lists it; the shift closes; the cart waits for the next one.
    QCOMPARE(held_in_x_report(counter.shop), (QStringList{"Carts still held (1)", "1 line A|40.00"}));
    counter.shop.store().shifts().close(CashCount{}, counter.shop.access().actor());
    QCOMPARE(counter.held_now(), QStringList{"A: 1/2 40.00"});
    counter.shop.store().shifts().open(0, counter.shop.access().actor());
    counter.run("recall A");
    counter.run("sell");
    QCOMPARE(counter.stock(), QStringLiteral("8|10"));
    QCOMPARE(counter.shop.scalar("SELECT shift_id FROM transactions"), QStringLiteral("2"));
}

void TestHeldCarts::an_unattended_till_holds_and_recalls_nothing_data()
{
    on_both_engines();
}

void TestHeldCarts::an_unattended_till_holds_and_recalls_nothing()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter counter(engine);
    Access& access = counter.shop.access();
    access.create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
    const std::int64_t cashier
        = access.add_user(QStringLiteral("Noi"), Role::Cashier, QStringLiteral("1357"), access.actor());
    access.sign_in(cashier, QStringLiteral("1357"));
    // A cashier holds and recalls alone: no money moves.
    counter.run("hold A tea 1");
    counter.run("hold B water 1");
    counter.run("recall A");
    QCOMPARE(counter.shop.rows(
                 QStringLiteral("SELECT user_name, till FROM audit_log WHERE action LIKE 'cart_%' ORDER BY id")),
             QStringLiteral("Noi|%1,Noi|%1,Noi|%1").arg(counter.shop.store().till_name()));

    // Nobody at the till: nothing is held, recalled or discarded.
    access.sign_out();
    const std::int64_t b = counter.id_of(QStringLiteral("B"));
    Cart cart;
    cart.add(*counter.shop.store().catalogue().get_product_by_id(counter.products.at("tea")));
    const auto refused = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const PermissionRefused& refusal) {
            return refusal.why == PermissionRefused::Why::NotSignedIn;
        }
        return false;
    };
    QVERIFY(refused([&] { counter.held().hold(cart, QStringLiteral("C"), access.actor()); }));
    QVERIFY(refused([&] { counter.held().recall(b, access.actor()); }));
    QVERIFY(refused([&] { counter.held().discard(b, access.actor()); }));
    QCOMPARE(counter.held_now(), QStringList{"B: 1/1 7.00"});
    QCOMPARE(counter.shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'cart_%'"), QStringLiteral("3"));
}

void TestHeldCarts::recalled_discount_needs_the_owner_again()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter counter(engine);
    counter.shop.set("discount_limit", "5");
    Access& access = counter.shop.access();
    access.create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
    const std::int64_t cashier
        = access.add_user(QStringLiteral("Noi"), Role::Cashier, QStringLiteral("1357"), access.actor());
    access.sign_in(cashier, QStringLiteral("1357"));
    Cart cart;
    const ProductRow tea = *counter.shop.store().catalogue().get_product_by_id(counter.products.at("tea"));
    cart.add(tea);
    cart.add(tea);
    cart.set_discount(10.0, access.approve(QStringLiteral("4821"), {Permission::DiscountAboveLimit}));
    counter.held().hold(cart, QStringLiteral("A"), access.actor());

    counter.run("recall A");
    QCOMPARE(counter.in_hand.discount(), 10.0);
    QVERIFY(!counter.in_hand.discount_approval());
    const ShopSettings settings = counter.shop.store().settings().load();
    const SaleAmounts amounts = SaleAmounts::of(counter.in_hand, settings);
    try {
        counter.shop.context().checkout.complete(counter.in_hand, amounts, PaymentType::Cash, amounts.total, settings,
                                                 access.actor());
        QFAIL("a recalled discount above the limit was sold without the owner");
    } catch (const PermissionRefused& refusal) {
        QCOMPARE(refusal.why, PermissionRefused::Why::NeedsOwner);
        QVERIFY(refusal.permissions == Permissions{Permission::DiscountAboveLimit});
    }
    QCOMPARE(counter.shop.count("transactions"), 0);
    // Approved again, for the cart as recalled, it sells.
    counter.in_hand.set_discount(10.0, access.approve(QStringLiteral("4821"), {Permission::DiscountAboveLimit}));
    counter.shop.context().checkout.complete(counter.in_hand, amounts, PaymentType::Cash, amounts.total, settings,
                                             access.actor());
    QCOMPARE(counter.shop.scalar("SELECT total FROM transactions").toDouble(), 30.0);
}

// A line sold at another price is held at that price; back in the cart it says what the
// catalogue asks, as it did before it was held, and a line at the catalogue's price says nothing.
void TestHeldCarts::recalled_line_shows_the_catalogue_price_beside_its_own()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter counter(engine);
    Cart cart;
    cart.add(*counter.shop.store().catalogue().get_product_by_id(counter.products.at("tea")));
    cart.add(*counter.shop.store().catalogue().get_product_by_id(counter.products.at("water")));
    QVERIFY(cart.set_price(0, 18.5));
    counter.held().hold(cart, QStringLiteral("A"), counter.shop.access().actor());

    counter.run("recall A");
    QCOMPARE(counter.in_hand.size(), 2);
    QCOMPARE(format_2f(counter.in_hand.line(0).price), QStringLiteral("18.50"));
    QVERIFY(counter.in_hand.line(0).list_price);
    QCOMPARE(format_2f(*counter.in_hand.line(0).list_price), QStringLiteral("20.00"));
    QVERIFY(!counter.in_hand.line(1).list_price);
}

void TestHeldCarts::each_till_sees_its_own_held_carts()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    Counter counter(engine);
    counter.run("hold A tea 1");
    const std::int64_t a = counter.id_of(QStringLiteral("A"));
    const QString first = counter.shop.store().till_name();
    counter.shop.store().set_till_name(QStringLiteral("Till 2"));
    QCOMPARE(counter.held_now(), QStringList{});
    counter.run("hold B water 1");
    try {
        counter.held().recall(a, counter.shop.access().actor());
        QFAIL("another till's held cart was recalled");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
    }
    counter.shop.store().set_till_name(first);
    QCOMPARE(counter.held_now(), QStringList{"A: 1/1 20.00"});
}

void TestHeldCarts::killed_while_holding_leaves_whole_carts()
{
    TestShop shop;
    for (int i = 0; i < 6; ++i)
        shop.add(QStringLiteral("Product %1").arg(i), 10.0 + i, 1000);
    const QString writer = tool_path(QStringLiteral("sale_writer"));
    QVERIFY2(QFileInfo(writer).isExecutable(), qPrintable(writer + " is missing"));
    std::mt19937 rng(std::random_device{}());
    int kills_with_held = 0;
    for (int kill = 1; kill <= 15; ++kill) {
        QProcess process;
        process.start(writer,
                      {shop.db_file(), QString::number(rng()), QStringLiteral("--holds"), QStringLiteral("--ready")});
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        // Timed from the open store, so a slow start-up never eats the delay: long enough to
        // store now and then, short enough to kill it mid-way.
        while (!process.canReadLine() && process.state() == QProcess::Running)
            process.waitForReadyRead(100);
        QCOMPARE(process.readLine().trimmed(), QByteArray("ready"));
        QThread::msleep(std::uniform_int_distribution<int>(50, 500)(rng));
        QVERIFY2(process.state() == QProcess::Running,
                 qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        process.kill();
        QVERIFY(process.waitForFinished(10000));

        shop.restart();
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // Each held cart has the lines its note says, and each is on the record exactly as
        // often as it was held and not yet taken back.
        QCOMPARE(shop.scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM held_carts c"
                     " LEFT JOIN (SELECT held_cart_id, COUNT(*) AS n FROM held_cart_lines GROUP BY held_cart_id) l"
                     " ON l.held_cart_id = c.id"
                     " WHERE COALESCE(l.n, 0) != CAST(substr(c.note, instr(c.note, ':') + 1) AS INTEGER)")),
                 QStringLiteral("0"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM held_cart_lines"
                                            " WHERE held_cart_id NOT IN (SELECT id FROM held_carts)")),
                 QStringLiteral("0"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM audit_log WHERE action = 'cart_held')"
                                            " - (SELECT COUNT(*) FROM audit_log WHERE action = 'cart_recalled')"
                                            " - (SELECT COUNT(*) FROM held_carts)")),
                 QStringLiteral("0"));
        // A held cart takes no stock: only sales moved it.
        QCOMPARE(shop.scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM products p WHERE p.stock != 1000"
                     " - (SELECT COALESCE(SUM(quantity), 0) FROM transaction_items i WHERE i.product_id = p.id)")),
                 QStringLiteral("0"));
        kills_with_held += shop.scalar(QStringLiteral("SELECT COUNT(*) FROM held_carts")).toInt() > 0;
    }
    QVERIFY2(kills_with_held > 0, "the writer never held a cart");
}

KESTROVA_TEST_MAIN(TestHeldCarts)
#include "test_held_carts.moc"
