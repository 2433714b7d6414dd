// Goods sold by weight: a weighed line counts grams through the cart, the stored sale, the
// stock and its ledger, the books, a refund of part of the weight and a return, and prints
// its weight on the receipt; a store from before weights keeps every figure.

#include "core/access/access.h"
#include "core/books/return_amounts.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/sale/receipt.h"
#include "core/sale/sale_amounts.h"
#include "core/store/catalogue.h"
#include "core/store/held_carts.h"
#include "core/store/packs.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/return_book.h"
#include "core/store/sales_book.h"
#include "core/store/schema.h"
#include "core/store/settings_store.h"
#include "core/store/sqlite_database.h"
#include "core/translation.h"
#include "core/unit_text.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QSysInfo>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The shop's pork (see TestShop::add_pork); tea by the piece at 10, with its pack of 12 at 99.
struct WeighShop {
    // The shop the tests work on, built on the row's engine; the three ids below stay 0 until the
    // constructor adds their products.
    TestShop shop;
    std::int64_t pork = 0;
    std::int64_t tea = 0;
    std::int64_t pack = 0;

    // Adds the pork, then the tea and its pack, so each test starts from the same stock: 10,000 g
    // of pork, as the stock checks count from, and 30 teas.
    explicit WeighShop(Engine engine)
        : shop(engine)
    {
        pork = shop.add_pork();
        // The tea's last figure, 4.0, is the cost the sale's cost check counts for each piece (13
        // × 4.0).
        tea = shop.add(NewProduct{QStringLiteral("Tea"), 10.0, 30, QStringLiteral("8850001"), {}, 4.0});
        // Selling this pack takes 12 from the tea's stock, which is why a pack and a piece leave
        // 30 − 13.
        pack = Packs(shop.store()).add(tea, {QStringLiteral("7700001"), 12, 99.0, {}}, actor());
    }

    // Every stored action below is made as this actor, the one the shop's access has signed in.
    Actor actor() { return shop.access().actor(); }
    // Read fresh from the catalogue on each call, so a stock check after a sale or refund sees the
    // stored figure; the id must exist, as the optional is taken without a check.
    ProductRow product(std::int64_t id) { return *shop.store().catalogue().get_product_by_id(id); }
    // Pays the cart in cash for exactly its total, with the amounts worked out from the settings
    // as they are stored at the moment of paying.
    CompletedSale pay(const Cart& cart)
    {
        const ShopSettings settings = shop.store().settings().load();
        const SaleAmounts amounts = SaleAmounts::of(cart, settings);
        return shop.checkout().complete(cart, amounts, PaymentType::Cash, amounts.total, settings, actor());
    }
    // The product's stock, and every ledger row of it added up (its opening stock is one).
    std::pair<QString, QString> stock_and_ledger(std::int64_t product)
    {
        // Both figures come back as text, so the comparison holds only when the stock and the
        // ledger's sum print the same.
        return {shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(product)),
                shop.scalar(QStringLiteral("SELECT SUM(change) FROM stock_logs WHERE product_id = %1").arg(product))};
    }
};

// One thousandth of a kilogram is a gram, so grams(1235) is 1.235 kg; the optional is taken
// without a check, so only counts that Quantity accepts may be passed.
Quantity grams(std::int64_t thousandths)
{
    return *Quantity::of_thousandths(thousandths);
}

} // namespace

// The slots whose data only adds the engine column run once for each engine; the cart and
// typed-quantity tests have their own data and touch no store.
class TestWeighed : public QObject {
    Q_OBJECT
private slots:
    void weighed_packed_and_counted_lines_sell_in_one_sale_data() { add_engine_column(); }
    void weighed_packed_and_counted_lines_sell_in_one_sale();
    void cart_lines_of_weight_data();
    void cart_lines_of_weight();
    void part_of_a_weight_comes_back_data() { add_engine_column(); }
    void part_of_a_weight_comes_back();
    void a_weight_comes_back_without_a_receipt_data() { add_engine_column(); }
    void a_weight_comes_back_without_a_receipt();
    void a_held_weighed_line_comes_back_as_held_data() { add_engine_column(); }
    void a_held_weighed_line_comes_back_as_held();
    void a_product_changes_its_unit_only_without_stock_data() { add_engine_column(); }
    void a_product_changes_its_unit_only_without_stock();
    void quantities_typed_in_the_products_unit_data();
    void quantities_typed_in_the_products_unit();
    void a_store_from_before_weights_keeps_every_figure_data() { add_engine_column(); }
    void a_store_from_before_weights_keeps_every_figure();
};

void TestWeighed::weighed_packed_and_counted_lines_sell_in_one_sale()
{
    QFETCH(Engine, engine);
    // A row whose engine needs a database server is skipped when none is there.
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    WeighShop s(engine);
    Cart cart;
    // 1.235 kg at 120.00 is 148.20; a label that printed 25.00 at 120.00/kg is 0.208 kg and
    // charges 25.00, not the 24.96 its grams come to.
    QCOMPARE(cart.add_weighed(s.product(s.pork), grams(1235)), Cart::AddResult::Added);
    // weight_from_price turns the label's 25.00 at 120.00/kg into 0.208 kg; the third argument is
    // the label's price, which the line charges instead of its grams.
    QCOMPARE(cart.add_weighed(s.product(s.pork), *weight_from_price(25.0, 120.0), 25.0), Cart::AddResult::Added);
    // The pack is found by its barcode, as a scan would find it, and goes in as one line.
    QCOMPARE(cart.add(s.product(s.tea), *Packs(s.shop.store()).find_barcode(QStringLiteral("7700001"))->pack),
             Cart::AddResult::Added);
    QCOMPARE(cart.add(s.product(s.tea)), Cart::AddResult::Added);
    // Two weighings of the same pork stay two lines, and the pack and the piece of tea stay apart
    // too: 148.20 + 25.00 + 99.00 + 10.00 = 282.20.
    QCOMPARE(cart.size(), 4);
    QCOMPARE(format_2f(cart.subtotal()), QStringLiteral("282.20"));

    const CompletedSale sale = s.pay(cart);
    QStringList stored;
    // Each stored line as quantity, weighed flag and subtotal: weighed lines hold grams, a pack
    // and a piece each hold 1.
    for (const TransactionItemRow& line : s.shop.store().sales().get_transaction_items(sale.id))
        stored << QStringLiteral("%1 %2 %3").arg(line.quantity).arg(int(line.weighed)).arg(format_2f(line.subtotal));
    QCOMPARE(stored.join(QLatin1Char(',')), QStringLiteral("1235 1 148.20,208 1 25.00,1 0 99.00,1 0 10.00"));
    // Stock moves in grams and in pieces; each product's ledger adds up to its stock.
    QCOMPARE(s.product(s.pork).stock, std::int64_t(10'000 - 1235 - 208));
    QCOMPARE(s.product(s.tea).stock, std::int64_t(30 - 13));
    // Only the pork's ledger is summed here; the tea's moves are already checked through its
    // stock.
    const auto [pork_stock, pork_ledger] = s.stock_and_ledger(s.pork);
    QCOMPARE(pork_stock, pork_ledger);
    // The cost of 1.443 kg at 85.50/kg, in the sale's own figure.
    QCOMPARE(format_2f(s.shop.scalar(QStringLiteral("SELECT cost FROM transactions")).toDouble()),
             format_2f(1.443 * 85.5 + 13 * 4.0));
    // Weights print in kilograms with three decimals, times the price per kilogram, and the label
    // line prints its own weight at the same price.
    QVERIFY2(sale.receipt_text.contains(QStringLiteral("1.235 kg x 120.00")), qPrintable(sale.receipt_text));
    QVERIFY2(sale.receipt_text.contains(QStringLiteral("0.208 kg x 120.00")), qPrintable(sale.receipt_text));
    // The four lines fall under two products, pork and tea, and the report gives two rows.
    QCOMPARE(s.shop.store().sales().get_product_sales({}).size(), std::size_t(2));
}

void TestWeighed::cart_lines_of_weight_data()
{
    // No engine column: these rows work on a cart alone.
    QTest::addColumn<std::int64_t>("grams");
    QTest::addColumn<double>("price");
    // A changed_to of -1 stands for setting the weight to 0, since 0 here already means leave it.
    QTest::addColumn<std::int64_t>("changed_to"); // 0: unchanged
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("subtotal");
    QTest::newRow("0.335 kg at 19.99: 6.69665 to 6.70") << std::int64_t(335) << 19.99 << std::int64_t(0) << true
                                                        << QStringLiteral("6.70");
    QTest::newRow("0.125 kg at 0.20: 0.025 half to even 0.02")
        << std::int64_t(125) << 0.2 << std::int64_t(0) << true << QStringLiteral("0.02");
    QTest::newRow("0.375 kg at 0.20: 0.075 half to even 0.08")
        << std::int64_t(375) << 0.2 << std::int64_t(0) << true << QStringLiteral("0.08");
    QTest::newRow("changed to 2 kg") << std::int64_t(335) << 19.99 << std::int64_t(2000) << true
                                     << QStringLiteral("39.98");
    // The largest weight a line holds is taken and priced; one thousandth more, in the next row,
    // is refused and the line keeps its 6.70.
    QTest::newRow("changed to the most a line holds")
        << std::int64_t(335) << 19.99 << Quantity::MAX_THOUSANDTHS << true << QStringLiteral("19,970.01");
    QTest::newRow("changed beyond it: refused") << std::int64_t(335) << 19.99 << Quantity::MAX_THOUSANDTHS + 1
                                                << false << QStringLiteral("6.70");
    QTest::newRow("changed to 0: refused") << std::int64_t(335) << 19.99 << std::int64_t(-1) << false
                                           << QStringLiteral("6.70");
}

void TestWeighed::cart_lines_of_weight()
{
    QFETCH(std::int64_t, grams);
    QFETCH(double, price);
    QFETCH(std::int64_t, changed_to);
    QFETCH(bool, taken);
    QFETCH(QString, subtotal);
    // The pork is built by hand, with no store; its stock of 1 does not stop a 335 g line being
    // added.
    ProductRow pork;
    pork.id = 1;
    pork.name = QStringLiteral("Pork");
    pork.price = price;
    pork.stock = 1;
    pork.unit = SaleUnit::Kilogram;
    Cart cart;
    QCOMPARE(cart.add_weighed(pork, *Quantity::of_thousandths(grams)), Cart::AddResult::Added);
    // A second weighing is a line of its own.
    QCOMPARE(cart.add_weighed(pork, *Quantity::of_thousandths(grams)), Cart::AddResult::Added);
    QCOMPARE(cart.size(), 2);
    // Rows with a change call set_quantity on the first line only, so its subtotal shows either
    // the new weight or, when refused, the old 6.70.
    if (changed_to != 0)
        QCOMPARE(cart.set_quantity(0, changed_to < 0 ? 0 : changed_to), taken);
    QCOMPARE(format_money(cart.line(0).subtotal()), subtotal);
}

void TestWeighed::part_of_a_weight_comes_back()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    WeighShop s(engine);
    Cart cart;
    // One line of 1,235 g of pork (148.20) and one tea (10.00).
    cart.add_weighed(s.product(s.pork), grams(1235));
    cart.add(s.product(s.tea));
    const CompletedSale sale = s.pay(cart);
    const std::vector<TransactionItemRow> lines = s.shop.store().sales().get_transaction_items(sale.id);
    NewRefund refund;
    refund.transaction_id = sale.id;
    refund.reason = QStringLiteral("Too fat");
    // 500 g of 1,235 g: 500/1235 of 148.20 is 60.00.
    refund.lines = {{lines.at(0).id, 500}};
    const RefundRow first = s.shop.store().refunds().save_refund(refund, s.actor());
    QCOMPARE(format_2f(first.subtotal), QStringLiteral("60.00"));
    // The 500 g go back to stock: 10,000 − 1235 + 500 = 9,265.
    QCOMPARE(s.product(s.pork).stock, std::int64_t(10'000 - 1235 + 500));
    // More than the 735 g left is refused with the weights in kilograms, nothing stored.
    refund.lines = {{lines.at(0).id, 736}};
    // Reaching the QFAIL means the refund was stored; the refusal must come as a RefundRefused.
    try {
        s.shop.store().refunds().save_refund(refund, s.actor());
        QFAIL("a refund of more than is left was stored");
    } catch (const RefundRefused& refused) {
        QVERIFY2(QString::fromStdString(refused.what()).contains(QStringLiteral("Only 0.735 kg of \"Pork\"")),
                 refused.what());
    }
    // The rest of it, and the tea: the refunds add up to the sale's total exactly.
    refund.lines = {{lines.at(0).id, 735}, {lines.at(1).id, 1}};
    const RefundRow rest = s.shop.store().refunds().save_refund(refund, s.actor());
    QCOMPARE(format_2f(first.total + rest.total), format_2f(sale.total));
    QCOMPARE(format_2f(rest.subtotal), QStringLiteral("98.20"));
    // All 1,235 g are back, so the pork's stock is where it started.
    QCOMPARE(s.product(s.pork).stock, std::int64_t(10'000));
    const auto [stock, ledger] = s.stock_and_ledger(s.pork);
    QCOMPARE(stock, ledger);
    // Its refund receipt prints the weight that came back.
    const std::vector<RefundItemRow> back = s.shop.store().refunds().get_refund_items(rest.id);
    QCOMPARE(back.at(0).weighed, true);
    QCOMPARE(back.at(0).quantity, std::int64_t(735));
}

void TestWeighed::a_weight_comes_back_without_a_receipt()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    WeighShop s(engine);
    NewReturn request;
    request.reason = QStringLiteral("Spoilt");
    // 0.335 kg at 19.99 gives back 6.70, not 6.69665 rounded some other way.
    request.lines = {ReturnLineRequest{s.pork, 335, 19.99, true}};
    const ReturnRow row = ReturnBook(s.shop.store()).save_return(request, s.actor());
    QCOMPARE(format_2f(row.subtotal), QStringLiteral("6.70"));
    // The 335 g go into stock: 10,000 + 335.
    QCOMPARE(s.product(s.pork).stock, std::int64_t(10'335));
    // The return's cost is kept for each gram, so a thousand of them give back the pork's 85.50 a
    // kilogram.
    QCOMPARE(format_2f(s.shop.scalar(QStringLiteral("SELECT unit_cost * 1000 FROM return_items")).toDouble()),
             QStringLiteral("85.50"));
    // Grams of a product counted in pieces, or pieces of a weighed one, are refused whole.
    request.lines = {ReturnLineRequest{s.tea, 335, 10.0, true}};
    // The whole request is refused, and nothing of it is stored.
    QVERIFY_THROWS_EXCEPTION(ReturnRefused, ReturnBook(s.shop.store()).save_return(request, s.actor()));
    request.lines = {ReturnLineRequest{s.pork, 2, 120.0, false}};
    QVERIFY_THROWS_EXCEPTION(ReturnRefused, ReturnBook(s.shop.store()).save_return(request, s.actor()));
    // Only the first return is stored, and the tea's stock is untouched by the refused one.
    QCOMPARE(s.shop.scalar(QStringLiteral("SELECT COUNT(*) FROM returns")), QStringLiteral("1"));
    QCOMPARE(s.product(s.tea).stock, std::int64_t(30));
}

void TestWeighed::a_held_weighed_line_comes_back_as_held()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    WeighShop s(engine);
    Cart cart;
    // The same two pork lines as the sale test: a weighing and a label priced at 25.00.
    cart.add_weighed(s.product(s.pork), grams(1235));
    cart.add_weighed(s.product(s.pork), *weight_from_price(25.0, 120.0), 25.0);
    HeldCarts(s.shop.store()).hold(cart, QString(), s.actor());
    const std::vector<HeldCart> held = HeldCarts(s.shop.store()).list();
    QCOMPARE(held.size(), std::size_t(1));
    QCOMPARE(held.front().lines.size(), std::size_t(2));
    // The held lines come back in the order they were added, the first still weighed and still in
    // grams.
    const CartLine& weighed = held.front().lines.at(0);
    QCOMPARE(weighed.weighed, true);
    QCOMPARE(weighed.quantity, std::int64_t(1235));
    QCOMPARE(format_2f(weighed.subtotal()), QStringLiteral("148.20"));
    // The label's price is kept with the held line, so it still charges 25.00 and not its grams'
    // price.
    QCOMPARE(held.front().lines.at(1).label_price, std::optional<double>(25.0));
    // Each weighed line counts as one unit, so two lines are 2, not 1,443.
    QCOMPARE(held.front().units(), std::int64_t(2));
    // 148.20 + 25.00 = 173.20.
    QCOMPARE(format_2f(held.front().payable()), QStringLiteral("173.20"));
}

void TestWeighed::a_product_changes_its_unit_only_without_stock()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    WeighShop s(engine);
    // The tea holds 30 pieces here, so turning it into kilograms is refused and its unit stays a
    // piece.
    ProductEdit edit = ProductEdit::of(s.product(s.tea));
    edit.unit = SaleUnit::Kilogram;
    // 30 pieces would read as 30 grams.
    QVERIFY_THROWS_EXCEPTION(StoreError, s.shop.store().catalogue().update_product(s.tea, edit, s.actor()));
    QCOMPARE(s.product(s.tea).unit, SaleUnit::Piece);
    // Stock is taken to zero first; only then may the unit change.
    s.shop.store().catalogue().adjust_stock(s.tea, -30, QStringLiteral("adjust"), QString(), s.actor());
    edit = ProductEdit::of(s.product(s.tea));
    edit.unit = SaleUnit::Kilogram;
    edit.scale_code = QStringLiteral("7");
    // The same edit sets a scale code, by which the product can then be found.
    s.shop.store().catalogue().update_product(s.tea, edit, s.actor());
    QCOMPARE(s.product(s.tea).unit, SaleUnit::Kilogram);
    QCOMPARE(s.shop.store().catalogue().get_product_by_scale_code(QStringLiteral("7"))->id, s.tea);
    // The audit's newest row records both changes, old value to new; on failure the whole detail
    // is printed.
    QVERIFY2(s.shop.scalar(QStringLiteral("SELECT detail FROM audit_log ORDER BY id DESC LIMIT 1"))
                 .contains(QStringLiteral("unit piece → kg; scale code none → \"7\"")),
             qPrintable(s.shop.scalar(QStringLiteral("SELECT detail FROM audit_log ORDER BY id DESC LIMIT 1"))));
    // A scale code names one product; it is digits only.
    edit = ProductEdit::of(s.product(s.tea));
    edit.scale_code = QStringLiteral("00042");
    // Both codes are refused, and the product keeps its "7".
    QVERIFY_THROWS_EXCEPTION(StoreError, s.shop.store().catalogue().update_product(s.tea, edit, s.actor()));
    edit.scale_code = QStringLiteral("4a");
    QVERIFY_THROWS_EXCEPTION(StoreError, s.shop.store().catalogue().update_product(s.tea, edit, s.actor()));
    QCOMPARE(s.product(s.tea).scale_code, std::optional<QString>(QStringLiteral("7")));
}

void TestWeighed::quantities_typed_in_the_products_unit_data()
{
    // No engine column: reading and showing typed text needs no store.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kg");
    QTest::addColumn<bool>("in_grams"); // the screens show weights in grams
    QTest::addColumn<bool>("signed_ok");
    // Counted is in thousandths for kilograms and in pieces otherwise.
    QTest::addColumn<qint64>("counted"); // -1: refused
    QTest::addColumn<QString>("shown"); // as the screens show what was read
    QTest::newRow("kilograms to the gram") << "1.235" << true << false << false << qint64(1235) << "1.235 kg";
    QTest::newRow("whole kilograms") << "12" << true << false << false << qint64(12000) << "12.000 kg";
    QTest::newRow("a tonne and more, for stock") << "1500.5" << true << false << false << qint64(1500500)
                                                 << "1500.500 kg";
    QTest::newRow("a taken-out weight") << "-0.250" << true << false << true << qint64(-250) << "-0.250 kg";
    QTest::newRow("a sign where none may be") << "-0.250" << true << false << false << qint64(-1) << "";
    // A weight finer than a gram is refused rather than rounded.
    QTest::newRow("below the gram") << "0.0005" << true << false << false << qint64(-1) << "";
    QTest::newRow("a comma") << "1,5" << true << false << false << qint64(-1) << "";
    // With weights shown in grams, a whole number typed for a weighed product is grams, and it is
    // shown grouped with commas.
    QTest::newRow("grams") << "1235" << true << true << false << qint64(1235) << "1,235 g";
    QTest::newRow("a tonne and more in grams") << "1500500" << true << true << false << qint64(1500500)
                                               << "1,500,500 g";
    QTest::newRow("grams taken out") << "-250" << true << true << true << qint64(-250) << "-250 g";
    QTest::newRow("a point where grams are typed") << "1.235" << true << true << false << qint64(-1) << "";
    QTest::newRow("a grouped gram count") << "1,235" << true << true << false << qint64(-1) << "";
    // Pieces read the same whichever way weights are shown.
    QTest::newRow("pieces") << "7" << false << false << false << qint64(7) << "7";
    QTest::newRow("pieces where weights are grams") << "7" << false << true << false << qint64(7) << "7";
    // A whole number written with zero decimals is taken for pieces, but half a piece is refused.
    QTest::newRow("pieces written with zero decimals") << "7.0" << false << false << false << qint64(7) << "7";
    QTest::newRow("half a piece") << "0.5" << false << false << false << qint64(-1) << "";
    QTest::newRow("nothing") << " " << false << false << false << qint64(-1) << "";
    QTest::newRow("Thai digits") << "๑๒" << false << false << false << qint64(-1) << "";
}

void TestWeighed::quantities_typed_in_the_products_unit()
{
    QFETCH(QString, text);
    QFETCH(bool, kg);
    const SaleUnit unit = kg ? SaleUnit::Kilogram : SaleUnit::Piece;
    QFETCH(bool, in_grams);
    QFETCH(bool, signed_ok);
    QFETCH(qint64, counted);
    QFETCH(QString, shown);
    // English is set so the shown text's separators match the rows.
    set_lang(QStringLiteral("en"));
    // The weight setting is shared; it is put back to kilograms before any QCOMPARE, because a
    // failing compare leaves the test at once and would leave grams set for what follows.
    set_weight_shown(in_grams ? WeightShown::Grams : WeightShown::Kilograms);
    const std::optional<std::int64_t> read = read_typed(text, unit, signed_ok);
    const QString shown_read = read ? shown_quantity(*read, unit) : QString();
    // What was read, written back in its typed form and read again, gives the same count; a
    // refusal stays empty.
    const std::optional<std::int64_t> read_back = read ? read_typed(typed_form(*read, unit), unit, signed_ok) : read;
    set_weight_shown(WeightShown::Kilograms);
    QCOMPARE(read ? qint64(*read) : qint64(-1), counted);
    QCOMPARE(shown_read, shown);
    QCOMPARE(read_back, read);
}

void TestWeighed::a_store_from_before_weights_keeps_every_figure()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    // The temporary folder holds the SQLite file; for the server engine, open_empty_store fills in
    // server, which is used again to open the store.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pos.db"));
    std::unique_ptr<TestDatabase> server;
    // Reads the listed columns of five tables in id order, each value as text, joined with '|';
    // each count must match its SELECT's columns.
    const auto figures = [](SqlDatabase& db) {
        const std::pair<const char*, int> tables[] = {
            {"SELECT quantity, unit_price, subtotal, unit_cost, pack_pieces FROM transaction_items ORDER BY id", 5},
            {"SELECT change, reason FROM stock_logs ORDER BY id", 2},
            {"SELECT stock, min_stock, price, cost FROM products ORDER BY id", 4},
            {"SELECT quantity, unit_price, subtotal FROM return_items ORDER BY id", 3},
            {"SELECT quantity, name, price FROM held_cart_lines ORDER BY id", 3},
        };
        QStringList all;
        for (const auto& [sql, columns] : tables) {
            auto q = db.query(QString::fromUtf8(sql));
            while (q->next()) {
                for (int column = 0; column < columns; ++column)
                    all << q->text(column);
            }
        }
        return all.join(QLatin1Char('|'));
    };
    QString before;
    {
        // The database is closed at the end of this block, before the store opens the same data.
        std::unique_ptr<SqlDatabase> db = open_empty_store(engine, file, server);
        // The version before weights: a sale of three pieces and of a pack, a return, a held line.
        migrate(*db, 22);
        db->execute(QStringLiteral("INSERT INTO products (name, price, cost, stock, min_stock)"
                                   " VALUES ('Tea', 15, 5, 7, 3)"));
        // 3 × 15 + 90 = 135 for the sale, and a cost of 3 × 5 + 60 = 75.
        db->execute(QStringLiteral("INSERT INTO transactions (date, subtotal, total, payment_type, received, cost)"
                                   " VALUES ('2026-03-02 10:00:00', 135, 135, 'cash', 135, 75)"));
        db->execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                   " subtotal, unit_cost) VALUES (1, 1, 3, 15, 45, 5)"));
        // The pack line is 12 pieces, so the sale's ledger row takes 3 + 12 = 15.
        db->execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                   " subtotal, unit_cost, pack_pieces, pack_label) VALUES (1, 1, 1, 90, 90, 60, 12, '')"));
        db->execute(QStringLiteral("INSERT INTO stock_logs (product_id, change, reason) VALUES (1, -15, 'sale')"));
        db->execute(QStringLiteral("INSERT INTO returns (number, method, subtotal, total, reason)"
                                   " VALUES (1, 'cash', 30, 30, 'Broken')"));
        db->execute(QStringLiteral("INSERT INTO return_items (return_id, product_id, quantity, unit_price, subtotal,"
                                   " unit_cost) VALUES (1, 1, 2, 15, 30, 5)"));
        db->execute(QStringLiteral("INSERT INTO held_carts (till) VALUES (?)"), {QSysInfo::machineHostName()});
        db->execute(QStringLiteral("INSERT INTO held_cart_lines (held_cart_id, position, product_id, name, price,"
                                   " quantity) VALUES (1, 1, 1, 'Tea', 15, 2)"));
        before = figures(*db);
    }
    // A check that the hand-written rows read as meant: the first item's 3 at 15, and the ledger's
    // −15 followed by the product's stock 7, minimum 3 and price 15.
    QVERIFY2(before.startsWith(QStringLiteral("3|15")) && before.contains(QStringLiteral("|-15|sale|7|3|15")),
             qPrintable(before));
    auto store = engine == Engine::SQLite ? Store::open_sqlite(file) : Store::open_postgres(server->config());
    // Opened as a store, every figure of the old rows reads exactly as it did.
    QCOMPARE(store->read(figures), before);
    const std::optional<ProductRow> tea = store->catalogue().get_product_by_id(1);
    // A product from before weights is sold by the piece and has no scale code, and its old sale
    // and held lines are not weighed.
    QCOMPARE(tea->unit, SaleUnit::Piece);
    QCOMPARE(tea->scale_code, std::optional<QString>());
    const std::vector<TransactionItemRow> lines = store->sales().get_transaction_items(1);
    QCOMPARE(lines.at(0).weighed, false);
    QCOMPARE(HeldCarts(*store).list().front().lines.front().weighed, false);
    // The old sale's pieces come back by the piece, at their price.
    NewRefund refund;
    refund.transaction_id = 1;
    refund.lines = {{lines.at(0).id, 1}};
    refund.reason = QStringLiteral("Spilt");
    // One piece of the old sale at 15.00 comes back; stock goes from 7 to 8.
    QCOMPARE(format_2f(store->refunds().save_refund(refund, Access(*store).actor()).subtotal), QStringLiteral("15.00"));
    QCOMPARE(store->catalogue().get_product_by_id(1)->stock, std::int64_t(8));
}

KESTROVA_TEST_MAIN(TestWeighed)
#include "test_weighed.moc"
