// Refunds and voids: a document of their own that points at the sale, stored whole with
// the stock they bring back, never more than was sold, with money that adds up to the
// sale's exactly, and a receipt of their own.

#include "core/books/books.h"
#include "core/books/refund_amounts.h"
#include "core/books/refunds.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QtTest>

#include <map>
#include <random>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Returns n blank characters, so the padding inside the expected receipt lines can be counted
// rather than typed out.
QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Returns a 42-character rule. Each expected receipt line below, padding included, also adds up to
// 42 characters, for example "Refund #2" (9) + 17 spaces + a 16-character date.
QString rule(char c)
{
    return QString(42, QLatin1Char(c));
}

// The worked sale: 2 water at 7.00 and 3 wafers at 12.50, 1.50 off, VAT 7% on: subtotal
// 51.50, payable 50.00, VAT 3.50, total 53.50.
struct WorkedSale {
    // Product id of the water; the sale, line and wafer ids below come from the store as well, so
    // no test assumes them.
    std::int64_t water = 0;
    std::int64_t wafer = 0;
    std::int64_t sale = 0;
    // Ids of the sale's two item lines, which are what refund requests point at, not the product
    // ids.
    std::int64_t water_line = 0;
    std::int64_t wafer_line = 0;
};

// Sets up the worked sale on a fresh shop with VAT switched on, so every money figure the tests
// expect can be derived from 7.00, 12.50, the 1.50 discount and 7%.
WorkedSale worked_sale(TestShop& shop)
{
    shop.set("store_name", "My Store");
    shop.set("tax_enabled", "1");
    WorkedSale worked;
    // Both products start at 50 units with known costs (4 and 8), so stock and cost checks after a
    // refund can be worked out by hand, e.g. 50 - 3 sold + 1 back = 48 wafers.
    worked.water = shop.add({.name = "Drinking water 600ml",
                             .price = 7,
                             .stock = 50,
                             .barcode = "",
                             .category = "Drinks",
                             .cost = 4,
                             .min_stock = 5});
    worked.wafer = shop.add({.name = "Chocolate wafer biscuits family pack",
                             .price = 12.5,
                             .stock = 50,
                             .barcode = "",
                             .category = "Snacks",
                             .cost = 8,
                             .min_stock = 5});
    // The second argument is the 1.50 discount on the whole sale.
    worked.sale = shop.sell({{worked.water, 2}, {worked.wafer, 3}}, 1.5).id;
    const std::vector<TransactionItemRow> lines = shop.store().sales().get_transaction_items(worked.sale);
    worked.water_line = lines.at(0).id;
    worked.wafer_line = lines.at(1).id;
    return worked;
}

// Builds a refund request with a reason and a cash method by default. Tests override only the
// field their case is about, so a refusal is caused by that field alone.
NewRefund refund_of(std::int64_t sale, std::vector<RefundLineRequest> lines, const QString& reason = "Wrong item",
                    PaymentType method = PaymentType::Cash)
{
    NewRefund refund;
    refund.transaction_id = sale;
    refund.lines = std::move(lines);
    refund.reason = reason;
    refund.method = method;
    return refund;
}

// Everything that a refund may change, and the sale that it must not, as text.
QString books_state(TestShop& shop)
{
    // Joins the products' stock, the counts of refunds, refund items and ledger rows, and every
    // column of the sales and their lines into one string. Comparing this string before and after
    // a refused or failed refund shows that nothing at all was written or changed.
    return QStringList(
               {shop.rows("SELECT id, stock FROM products ORDER BY id"),
                shop.rows("SELECT (SELECT COUNT(*) FROM refunds), (SELECT COUNT(*) FROM refund_items),"
                          " (SELECT COUNT(*) FROM stock_logs)"),
                shop.rows("SELECT id, date, subtotal, discount, tax, total, payment_type, received, change_given"
                          " FROM transactions ORDER BY id"),
                shop.rows("SELECT id, quantity, unit_price, subtotal, unit_cost FROM transaction_items ORDER BY id")})
        .join(QStringLiteral(" / "));
}

// Returns the refusal that save_refund throws. If it saves instead, the runtime_error fails the
// test, so callers can assert on the refusal's fields directly.
RefundRefused refusal_of(TestShop& shop, const NewRefund& refund)
{
    try {
        shop.store().refunds().save_refund(refund, shop.access().actor());
    } catch (const RefundRefused& refused) {
        return refused;
    }
    throw std::runtime_error("the refund was not refused");
}

} // namespace

// Each slot whose _data function only adds the engine column runs once per storage engine.
// KESTROVA_SKIP_WITHOUT_SERVER is called first in those slots, for engines that need a server.
class TestRefunds : public QObject {
    Q_OBJECT
private slots:
    void refund_is_stored_whole_beside_the_sale_data() { add_engine_column(); }
    void refund_is_stored_whole_beside_the_sale();
    void refund_receipt_line_by_line_data() { add_engine_column(); }
    void refund_receipt_line_by_line();
    void refunds_share_discount_and_vat_data();
    void refunds_share_discount_and_vat();
    void vat_within_the_prices_stays_within_data();
    void vat_within_the_prices_stays_within();
    void refusals_leave_everything_as_it_was_data();
    void refusals_leave_everything_as_it_was();
    void two_partial_refunds_are_capped_at_what_was_sold_data() { add_engine_column(); }
    void two_partial_refunds_are_capped_at_what_was_sold();
    void void_takes_the_whole_sale_once_data() { add_engine_column(); }
    void void_takes_the_whole_sale_once();
    void failing_refund_leaves_nothing_behind_data() { add_engine_column(); }
    void failing_refund_leaves_nothing_behind();
    void stock_equals_start_plus_ledger_after_any_mix_data() { add_engine_column(); }
    void stock_equals_start_plus_ledger_after_any_mix();
};

void TestRefunds::refund_is_stored_whole_beside_the_sale()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const WorkedSale worked = worked_sale(shop);
    // Snapshots of the sale and its lines before the refund, to prove that the refund leaves them
    // untouched.
    const QString sale_before = shop.rows("SELECT id, date, total, tax FROM transactions ORDER BY id");
    const QString lines_before
        = shop.rows("SELECT id, quantity, unit_price, subtotal FROM transaction_items ORDER BY id");
    // Refunds is the layer that also writes the receipt file under the shop's root folder, unlike
    // the bare RefundBook::save_refund used elsewhere.
    Refunds refunds(shop.store(), QDir(shop.root()));

    const CompletedRefund done
        = refunds.refund(refund_of(worked.sale, {{worked.wafer_line, 1}}, "Damaged box", PaymentType::PromptPay),
                         shop.store().settings().load(), shop.access().actor());

    // Refunding one wafer of three: units_left is 4 (2 water + 2 wafers still refundable), and
    // cost is the wafer's cost of 8.00 when sold.
    QCOMPARE(done.refund.id, std::int64_t(1));
    QCOMPARE(done.refund.transaction_id, worked.sale);
    QVERIFY(!done.refund.is_void);
    QCOMPARE(done.refund.method, QStringLiteral("promptpay"));
    QCOMPARE(done.refund.reason, QStringLiteral("Damaged box"));
    QCOMPARE(done.refund.units_left, std::int64_t(4));
    QCOMPARE(done.refund.cost, 8.0); // the wafer's cost when sold
    // Its line points at the sale's line, at the sale's price and the cost when sold.
    const std::vector<RefundItemRow> lines = shop.store().refunds().get_refund_items(done.refund.id);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0].transaction_item_id, worked.wafer_line);
    QCOMPARE(lines[0].product_id, worked.wafer);
    QCOMPARE(lines[0].quantity, std::int64_t(1));
    QCOMPARE(lines[0].unit_price, 12.5);
    // 12.14 is the wafer's share of the 50.00 payable: 12.50 x 50 / 51.50 = 12.136, rounded. The
    // line keeps the sale's unit price and cost, not the current catalogue ones.
    QCOMPARE(lines[0].amount, 12.14);
    QCOMPARE(lines[0].unit_cost.value_or(-1), 8.0);
    // The stock comes back through the ledger, under its own reason.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT change || ' ' || reason || ' ' || note FROM stock_logs"
                                        " WHERE reason = 'refund'")),
             QStringLiteral("1 refund Refund #1 of sale #%1").arg(worked.sale));
    // Wafers are 50 - 3 sold + 1 back = 48. Water stays at 50 - 2 = 48, since none of it was
    // refunded.
    QCOMPARE(shop.store().catalogue().get_product_by_id(worked.wafer)->stock, 48);
    QCOMPARE(shop.store().catalogue().get_product_by_id(worked.water)->stock, 48);
    // The sale is as it was; it reads as refunded in part.
    QCOMPARE(shop.rows("SELECT id, date, total, tax FROM transactions ORDER BY id"), sale_before);
    QCOMPARE(shop.rows("SELECT id, quantity, unit_price, subtotal FROM transaction_items ORDER BY id"), lines_before);
    const TransactionRow sale = *shop.store().sales().get_transaction(worked.sale);
    QCOMPARE(sale.refund_state, RefundState::Part);
    QCOMPARE(sale.refunded, 12.99);
    QCOMPARE(shop.store().sales().get_transaction_items(worked.sale).at(1).refunded, std::int64_t(1));
    // Its receipt file.
    QCOMPARE(done.receipt_path, QDir::toNativeSeparators(QStringLiteral("receipts/refund_1.txt")));
    QFile file(QDir(shop.root()).filePath(QStringLiteral("receipts/refund_1.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(file.readAll()), done.receipt_text);
    QVERIFY(!done.receipt_error);
}

void TestRefunds::refund_receipt_line_by_line()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const WorkedSale worked = worked_sale(shop);
    // A first refund of one wafer goes in before the one under test, so the second receipt must
    // subtract what the first already gave back.
    shop.store().refunds().save_refund(refund_of(worked.sale, {{worked.wafer_line, 1}}), shop.access().actor());
    // Later settings change the VAT rate and switch VAT off: the refund keeps the sale's.
    shop.set("tax_enabled", "0");
    shop.set("tax_rate", "10");
    Refunds refunds(shop.store(), QDir(shop.root()));
    const CompletedRefund done = refunds.refund(
        refund_of(worked.sale, {{worked.water_line, 2}, {worked.wafer_line, 1}}, "Customer changed mind"),
        shop.store().settings().load(), shop.access().actor());

    // Both dates are parsed from the stored text form, so the expected header lines carry exactly
    // the minutes that were stored.
    const QDateTime refunded = QDateTime::fromString(done.refund.date, "yyyy-MM-dd HH:mm:ss");
    const QDateTime sold
        = QDateTime::fromString(shop.store().sales().get_transaction(worked.sale)->date, "yyyy-MM-dd HH:mm:ss");
    QVERIFY(refunded.isValid() && sold.isValid());
    // Worked by hand: the two refunds take back 2 water and 2 wafers, 39.00 at the sale's
    // prices; of the payable 50.00 that is 37.86 (39 x 50 / 51.5), of the VAT 2.65
    // (39 x 3.5 / 51.5); the first refund gave back 12.14 and 0.85.
    const QStringList expected = {
        rule('='),
        spaces(17) + "My Store" + spaces(17),
        rule('='),
        "Refund #2" + spaces(17) + refunded.toString("dd/MM/yyyy HH:mm"),
        QStringLiteral("For receipt #%1").arg(worked.sale).leftJustified(26) + sold.toString("dd/MM/yyyy HH:mm"),
        "Paid back by:" + spaces(25) + "CASH",
        rule('-'),
        "Drinking water 600ml",
        "  2 x 7.00" + spaces(27) + "14.00",
        "Chocolate wafer biscui",
        "  1 x 12.50" + spaces(26) + "12.50",
        rule('-'),
        "Subtotal:" + spaces(28) + "26.50",
        "Discount:" + spaces(28) + "-0.78",
        "VAT 7%:" + spaces(31) + "1.80",
        rule('-'),
        "REFUNDED:" + spaces(24) + "27.52 THB",
        "Reason:" + spaces(14) + "Customer changed mind",
        rule('='),
        spaces(16) + "Thank you!" + spaces(16),
        rule('='),
        "",
        "",
        "",
        "",
    };
    const QStringList actual = done.receipt_text.split(QLatin1Char('\n'));
    // Compares line by line up to the shorter length before comparing sizes, so a mismatch is
    // reported at the first differing line rather than as one long string.
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(done.refund.total, 27.52);
    QCOMPARE(done.refund.tax, 1.80);
}

// Every row has the refunds of one sale add up to exactly 53.50, because each refund's share is
// worked on the running total refunded and then the earlier refunds are subtracted.
void TestRefunds::refunds_share_discount_and_vat_data()
{
    // Each refund of the worked sale, in order: units of water and of wafers taken back,
    // then what it hands back, worked by hand (see the column names).
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QList<QList<int>>>("refunds");
    QTest::addColumn<QList<QList<double>>>("money"); // subtotal, discount, VAT, total per refund
    for (Engine engine : ENGINES) {
        engine_row(engine, QStringLiteral("the whole sale at once: its own figures"))
            << QList<QList<int>>{{2, 3}} << QList<QList<double>>{{51.5, 1.5, 3.5, 53.5}};
        // 12.50 of 51.50: 12.14 of the payable 50.00, 0.85 of the VAT 3.50. Then 26.50 of it
        // refunded: 25.73 and 1.80 in all, less what the first gave. The last takes the rest.
        engine_row(engine, QStringLiteral("a wafer, the water, the rest"))
            << QList<QList<int>>{{0, 1}, {2, 0}, {0, 2}}
            << QList<QList<double>>{{12.5, 0.36, 0.85, 12.99}, {14, 0.41, 0.95, 14.54}, {25, 0.73, 1.70, 25.97}};
        // Single water units show the rounding carried forward: 7/51.50 gives 6.80 + 0.48 = 7.28,
        // but the second unit gets only 13.59 - 6.80 = 6.79 and 0.95 - 0.48 = 0.47, i.e. 7.26.
        engine_row(engine, QStringLiteral("one unit at a time adds up to the total"))
            << QList<QList<int>>{{1, 0}, {1, 0}, {0, 1}, {0, 1}, {0, 1}}
            << QList<QList<double>>{{7, 0.2, 0.48, 7.28},
                                    {7, 0.21, 0.47, 7.26},
                                    {12.5, 0.36, 0.85, 12.99},
                                    {12.5, 0.37, 0.85, 12.98},
                                    {12.5, 0.36, 0.85, 12.99}};
    }
}

void TestRefunds::refunds_share_discount_and_vat()
{
    QFETCH(QList<QList<int>>, refunds);
    QFETCH(QList<QList<double>>, money);
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const WorkedSale worked = worked_sale(shop);
    double total = 0.0;
    for (int i = 0; i < refunds.size(); ++i) {
        std::vector<RefundLineRequest> lines;
        if (refunds[i][0] > 0)
            lines.push_back({worked.water_line, refunds[i][0]});
        if (refunds[i][1] > 0)
            lines.push_back({worked.wafer_line, refunds[i][1]});
        // What the dialog shows beforehand is what is stored.
        const RefundAmounts shown = RefundAmounts::of(shop.store().refunds().get_refundable(worked.sale), lines);
        const RefundRow stored
            = shop.store().refunds().save_refund(refund_of(worked.sale, lines), shop.access().actor());
        const QList<double> got{stored.subtotal, stored.discount, stored.tax, stored.total};
        QCOMPARE(got, money[i]);
        QCOMPARE(shown.total, stored.total);
        QCOMPARE(shown.tax, stored.tax);
        total += stored.total;
    }
    // The sum is compared in whole cents, because adding doubles such as 7.28 + 7.26 + ... need
    // not hit 53.5 exactly.
    QCOMPARE(qRound64(total * 100), qRound64(53.5 * 100));
    // A single refund of everything is a void. The same units taken back over several refunds
    // leave the sale refunded whole but not voided.
    QCOMPARE(shop.store().sales().get_transaction(worked.sale)->refund_state,
             refunds.size() == 1 ? RefundState::Void : RefundState::Whole);
}

// Runs on the default engine only, and compares a sale whose prices include VAT with one where VAT
// is added on top.
void TestRefunds::vat_within_the_prices_stays_within_data()
{
    QTest::addColumn<QString>("within");
    QTest::addColumn<QString>("vat_line");
    QTest::addColumn<QList<double>>("sale"); // tax, total
    QTest::addColumn<QList<double>>("refund"); // subtotal, discount, VAT, total of one wafer
    // Within: VAT is 50.00 x 7 / 107 = 3.27 of the 50.00 paid; a wafer's 12.50 of the 51.50
    // is worth 11.34 of the 46.73 before VAT and 0.79 of the VAT: 12.13 back, and its
    // discount share is what of its 12.50 is not paid back, 0.37.
    QTest::newRow("prices include VAT") << "1" << ("VAT 7% included:" + spaces(22) + "3.27") << QList<double>{3.27, 50}
                                        << QList<double>{12.5, 0.37, 0.79, 12.13};
    QTest::newRow("VAT added on top") << "0" << ("VAT 7%:" + spaces(31) + "3.50") << QList<double>{3.5, 53.5}
                                      << QList<double>{12.5, 0.36, 0.85, 12.99};
}

void TestRefunds::vat_within_the_prices_stays_within()
{
    QFETCH(QString, within);
    QFETCH(QString, vat_line);
    QFETCH(QList<double>, sale);
    QFETCH(QList<double>, refund);
    TestShop shop;
    // The setting is applied before worked_sale, so the sale itself is priced under it.
    shop.set("prices_include_vat", within);
    const WorkedSale worked = worked_sale(shop);
    const TransactionRow stored = *shop.store().sales().get_transaction(worked.sale);
    QCOMPARE((QList<double>{stored.tax, stored.total}), sale);
    const QStringList receipt
        = receipt_text(stored_receipt_lines(shop.store().settings().load(), stored,
                                            shop.store().sales().get_transaction_items(worked.sale)))
              .split(QLatin1Char('\n'));
    QVERIFY2(receipt.contains(vat_line), qPrintable(receipt.join(QLatin1Char('\n'))));
    // The TOTAL line is right-aligned to 42 characters: 6 for "TOTAL:" plus padding plus the
    // amount with " THB".
    const QString total = QString::number(sale[1], 'f', 2) + " THB";
    QVERIFY(receipt.contains("TOTAL:" + spaces(42 - 6 - int(total.size())) + total));

    Refunds refunds(shop.store(), QDir(shop.root()));
    const CompletedRefund done = refunds.refund(refund_of(worked.sale, {{worked.wafer_line, 1}}),
                                                shop.store().settings().load(), shop.access().actor());
    QCOMPARE((QList<double>{done.refund.subtotal, done.refund.discount, done.refund.tax, done.refund.total}), refund);
    // The refund's receipt says of its VAT what the sale's said.
    QVERIFY2(done.receipt_text.contains(vat_line.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')),
             qPrintable(done.receipt_text));

    // The books count what the customer paid less the VAT within it; the rest taken back
    // hands back exactly what was paid.
    const BooksReport books = BooksReport::read(shop.store(), QDate::currentDate(), QDate::currentDate());
    // The books net the refund off the sale: VAT 3.27 - 0.79 = 2.48 within, and revenue is what
    // was paid less its VAT, minus the refund's total less its VAT.
    QCOMPARE(books.totals.vat, sale[0] - refund[2]);
    QCOMPARE(books.totals.revenue, (sale[1] - sale[0]) - (refund[3] - refund[2]));
    // Refunding the remaining 2 water and 2 wafers must bring the totals and VAT back to exactly
    // the sale's, checked in cents.
    const RefundRow rest = shop.store().refunds().save_refund(
        refund_of(worked.sale, {{worked.water_line, 2}, {worked.wafer_line, 2}}), shop.access().actor());
    QCOMPARE(qRound64((done.refund.total + rest.total) * 100), qRound64(sale[1] * 100));
    QCOMPARE(qRound64((done.refund.tax + rest.tax) * 100), qRound64(sale[0] * 100));
}

void TestRefunds::refusals_leave_everything_as_it_was_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("case_name");
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("message");
    for (Engine engine : ENGINES) {
        // Asking 2 water and 4 wafers refuses on the wafer alone, since the 2 water are within
        // what was sold.
        engine_row(engine, QStringLiteral("more than sold"))
            << "more than sold" << int(RefundRefused::Why::MoreThanLeft)
            << "Only 3 of \"Chocolate wafer biscuits family pack\" can still be refunded on sale #1"
               " (3 sold, 0 refunded before); 4 were asked for";
        engine_row(engine, QStringLiteral("more than left after a refund"))
            << "more than left" << int(RefundRefused::Why::MoreThanLeft)
            << "Only 1 of \"Chocolate wafer biscuits family pack\" can still be refunded on sale #1 (3 sold, 2 refunded"
               " before); 2 were asked for";
        engine_row(engine, QStringLiteral("no reason"))
            << "no reason" << int(RefundRefused::Why::NoReason) << "A refund needs a reason";
        engine_row(engine, QStringLiteral("nothing"))
            << "nothing" << int(RefundRefused::Why::NothingToRefund) << "The refund of sale #1 takes back nothing";
        // The valid water line in the same request shows that one bad line refuses the whole
        // refund.
        engine_row(engine, QStringLiteral("negative units"))
            << "negative" << int(RefundRefused::Why::BadQuantity) << "A refund cannot take back -1 units";
        engine_row(engine, QStringLiteral("line of another sale"))
            << "other sale" << int(RefundRefused::Why::NotOfThisSale) << "Line 3 is not a line of sale #1";
        engine_row(engine, QStringLiteral("one line twice"))
            << "twice" << int(RefundRefused::Why::LineTwice) << "Line 2 of sale #1 is asked for twice";
        engine_row(engine, QStringLiteral("no such sale"))
            << "no sale" << int(RefundRefused::Why::NoSuchSale) << "Sale #99 is not in the store";
    }
}

void TestRefunds::refusals_leave_everything_as_it_was()
{
    QFETCH(QString, case_name);
    QFETCH(int, why);
    QFETCH(QString, message);
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const WorkedSale worked = worked_sale(shop);
    const std::int64_t other = shop.sell({{worked.water, 1}}).id;
    const std::int64_t other_line = shop.store().sales().get_transaction_items(other).at(0).id;
    QCOMPARE(other_line, 3);
    if (case_name == "more than left")
        shop.store().refunds().save_refund(refund_of(worked.sale, {{worked.wafer_line, 2}}), shop.access().actor());
    const QString before = books_state(shop);

    NewRefund refund = refund_of(worked.sale, {{worked.wafer_line, 1}});
    if (case_name == "more than sold")
        refund.lines = {{worked.water_line, 2}, {worked.wafer_line, 4}};
    else if (case_name == "more than left")
        refund.lines = {{worked.wafer_line, 2}};
    else if (case_name == "no reason")
        refund.reason = "   ";
    else if (case_name == "nothing")
        refund.lines = {{worked.water_line, 0}};
    else if (case_name == "negative")
        refund.lines = {{worked.water_line, 2}, {worked.wafer_line, -1}};
    else if (case_name == "other sale")
        refund.lines = {{other_line, 1}};
    else if (case_name == "twice")
        refund.lines = {{worked.wafer_line, 1}, {worked.wafer_line, 1}};
    else if (case_name == "no sale")
        refund.transaction_id = 99;

    const RefundRefused refused = refusal_of(shop, refund);
    QCOMPARE(int(refused.why), why);
    // Each refusal is a StoreError of kind Refused, so callers that catch StoreError can tell a
    // refusal from a storage failure.
    QCOMPARE(refused.kind(), StoreError::Kind::Refused);
    QCOMPARE(QString::fromUtf8(refused.what()), message);
    // Comparing the whole books state shows that a refusal writes no refund, no ledger row and no
    // stock change.
    QCOMPARE(books_state(shop), before);
}

void TestRefunds::two_partial_refunds_are_capped_at_what_was_sold()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // A plain sale with no discount, and no VAT setting switched on by this test: 5 x 185 = 925.
    const std::int64_t rice = shop.add({.name = "Rice 5 kg",
                                        .price = 185,
                                        .stock = 20,
                                        .barcode = "",
                                        .category = "Food",
                                        .cost = 150,
                                        .min_stock = 5});
    const std::int64_t sale = shop.sell({{rice, 5}}).id;
    const std::int64_t line = shop.store().sales().get_transaction_items(sale).at(0).id;
    RefundBook& book = shop.store().refunds();

    // Refunding 3 of 5 leaves 2. A second request for 3 is refused, reporting 2 left and 3 asked.
    QCOMPARE(book.save_refund(refund_of(sale, {{line, 3}}), shop.access().actor()).units_left, std::int64_t(2));
    const RefundRefused refused = refusal_of(shop, refund_of(sale, {{line, 3}}));
    QCOMPARE(refused.left(), std::int64_t(2));
    QCOMPARE(refused.asked, std::int64_t(3));
    const RefundRow last = book.save_refund(refund_of(sale, {{line, 2}}), shop.access().actor());
    QCOMPARE(last.units_left, std::int64_t(0));
    QVERIFY(!last.is_void); // the rest of a sale refunded before is no void
    // Once all 5 are back, even one more unit is refused, with 0 left.
    QCOMPARE(refusal_of(shop, refund_of(sale, {{line, 1}})).left(), std::int64_t(0));

    QCOMPARE(shop.scalar("SELECT SUM(quantity) FROM refund_items"), QStringLiteral("5"));
    // 925 in all, and stock back at the starting 20 (20 - 5 + 5).
    QCOMPARE(shop.rows("SELECT SUM(total) FROM refunds"), QStringLiteral("925"));
    QCOMPARE(shop.store().catalogue().get_product_by_id(rice)->stock, 20);
    const TransactionRow row = *shop.store().sales().get_transaction(sale);
    QCOMPARE(row.refund_state, RefundState::Whole);
    QCOMPARE(row.refunded, 925.0);
}

void TestRefunds::void_takes_the_whole_sale_once()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const WorkedSale worked = worked_sale(shop);
    Refunds refunds(shop.store(), QDir(shop.root()));
    const ShopSettings settings = shop.store().settings().load();

    // refund_all takes every remaining unit and records it as a void, with the sale's own total,
    // VAT, discount and cost (2 x 4 + 3 x 8 = 32).
    const CompletedRefund voided
        = refunds.refund_all(worked.sale, PaymentType::Cash, "Rung up twice", settings, shop.access().actor());
    QVERIFY(voided.refund.is_void);
    QCOMPARE(voided.refund.total, 53.5);
    QCOMPARE(voided.refund.tax, 3.5);
    QCOMPARE(voided.refund.discount, 1.5);
    QCOMPARE(voided.refund.cost, 2 * 4.0 + 3 * 8.0);
    QVERIFY(voided.receipt_text.contains(QStringLiteral("Voids receipt #%1 ").arg(worked.sale)));
    QCOMPARE(shop.store().sales().get_transaction(worked.sale)->refund_state, RefundState::Void);
    QCOMPARE(shop.scalar("SELECT kind FROM refunds"), QStringLiteral("void"));

    // A second void finds nothing left to take back and is refused. Only one refund row exists
    // afterwards, and stock stays back at 50 for both products.
    try {
        refunds.refund_all(worked.sale, PaymentType::Cash, "Again", settings, shop.access().actor());
        QFAIL("a voided sale was refunded again");
    } catch (const RefundRefused& refused) {
        QCOMPARE(refused.why, RefundRefused::Why::NothingToRefund);
    }
    QCOMPARE(shop.count("refunds"), 1);
    QCOMPARE(shop.store().catalogue().get_product_by_id(worked.water)->stock, 50);
    QCOMPARE(shop.store().catalogue().get_product_by_id(worked.wafer)->stock, 50);
}

void TestRefunds::failing_refund_leaves_nothing_behind()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const WorkedSale worked = worked_sale(shop);
    // The ledger refuses the second line's stock row: the first line was written already.
    if (engine == Engine::SQLite) {
        shop.exec(QStringLiteral("CREATE TRIGGER refuse_wafer BEFORE INSERT ON stock_logs"
                                 " WHEN NEW.reason = 'refund' AND NEW.product_id = %1"
                                 " BEGIN SELECT RAISE(ABORT, 'ledger refused'); END")
                      .arg(worked.wafer));
    } else {
        // On the server engine the trigger needs a function in plpgsql. SQLite raises the error
        // inline.
        shop.exec(QStringLiteral("CREATE FUNCTION refuse_wafer() RETURNS trigger LANGUAGE plpgsql AS"
                                 " $$ BEGIN RAISE EXCEPTION 'ledger refused'; END $$"));
        shop.exec(
            QStringLiteral("CREATE TRIGGER refuse_wafer BEFORE INSERT ON stock_logs FOR EACH ROW"
                           " WHEN (NEW.reason = 'refund' AND NEW.product_id = %1) EXECUTE FUNCTION refuse_wafer()")
                .arg(worked.wafer));
    }
    const QString before = books_state(shop);
    Refunds refunds(shop.store(), QDir(shop.root()));
    // The failure surfaces as a StoreError rather than a refusal, and no receipt file is written
    // for it.
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             refunds.refund(refund_of(worked.sale, {{worked.water_line, 1}, {worked.wafer_line, 1}}),
                                            shop.store().settings().load(), shop.access().actor()));
    QCOMPARE(books_state(shop), before);
    QVERIFY(!QFileInfo::exists(QDir(shop.root()).filePath(QStringLiteral("receipts/refund_1.txt"))));
    // The next refund takes the next number in the file, as if the failed one had never
    // been tried; on the server the failed one's number stays unused (see the sales book).
    shop.exec(engine == Engine::SQLite ? QStringLiteral("DROP TRIGGER refuse_wafer")
                                       : QStringLiteral("DROP TRIGGER refuse_wafer ON stock_logs"));
    // The expected id is 1 on SQLite and 2 on the server, because there the failed attempt's id is
    // not reused.
    QCOMPARE(
        shop.store().refunds().save_refund(refund_of(worked.sale, {{worked.wafer_line, 1}}), shop.access().actor()).id,
        std::int64_t(engine == Engine::SQLite ? 1 : 2));
    QCOMPARE(shop.count(QStringLiteral("refunds")), 1);
}

void TestRefunds::stock_equals_start_plus_ledger_after_any_mix()
{
    // The seed is logged, so a failing run can be repeated with the same sequence of sales and
    // refunds.
    const unsigned seed = std::random_device()();
    qInfo("seed %u", seed);
    std::mt19937 random(seed);
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    std::map<std::int64_t, std::int64_t> start;
    for (int i = 0; i < 6; ++i) {
        const std::int64_t stock = 1000 + i;
        // Six products with distinct stock (1000 to 1005). The map keeps each id's starting stock
        // for the final check.
        start[shop.add({.name = QStringLiteral("Product %1").arg(i),
                        .price = 3.0 + i,
                        .stock = stock,
                        .barcode = "",
                        .category = "General",
                        .cost = 1.5 * i,
                        .min_stock = 5})]
            = stock;
    }
    std::vector<std::int64_t> ids;
    for (const auto& entry : start)
        ids.push_back(entry.first);
    std::vector<std::int64_t> sales;
    int refused = 0;
    for (int step = 0; step < 120; ++step) {
        // The first step is always a sale; after that, roughly one step in three is a sale and the
        // rest are refunds.
        if (sales.empty() || random() % 3 == 0) {
            std::vector<std::pair<std::int64_t, std::int64_t>> lines;
            // Shuffling and taking the first 1 to 3 ids gives distinct products per sale, each
            // with 1 to 4 units and a 0 to 2 discount.
            std::shuffle(ids.begin(), ids.end(), random);
            for (int n = 0; n < 1 + int(random() % 3); ++n)
                lines.push_back({ids[std::size_t(n)], 1 + std::int64_t(random() % 4)});
            sales.push_back(shop.sell(lines, double(random() % 3)).id);
            continue;
        }
        const std::int64_t sale = sales[random() % sales.size()];
        std::vector<RefundLineRequest> lines;
        for (const TransactionItemRow& line : shop.store().sales().get_transaction_items(sale)) {
            // At times more than is left, to be refused whole.
            const std::int64_t asked = std::int64_t(random() % std::uint64_t(line.quantity + 1));
            if (asked > 0)
                lines.push_back({line.id, asked});
        }
        try {
            shop.store().refunds().save_refund(refund_of(sale, lines), shop.access().actor());
        } catch (const RefundRefused&) {
            ++refused;
        }
    }
    // The run must have hit at least one refusal and saved at least one refund, or the mix did not
    // test both paths.
    QVERIFY(refused > 0);
    QVERIFY(shop.count("refunds") > 0);
    for (const auto& [id, stock] : start) {
        const std::int64_t ledger = shop.scalar(QStringLiteral("SELECT COALESCE(SUM(change), 0) FROM stock_logs"
                                                               " WHERE product_id = %1")
                                                    .arg(id))
                                        .toLongLong();
        const std::int64_t sold = shop.scalar(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM transaction_items"
                                                             " WHERE product_id = %1")
                                                  .arg(id))
                                      .toLongLong();
        const std::int64_t back = shop.scalar(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM refund_items"
                                                             " WHERE product_id = %1")
                                                  .arg(id))
                                      .toLongLong();
        // Stock must equal the start plus the ledger's changes. The ledger must equal units
        // refunded minus units sold, so every sale and refund left exactly one matching ledger
        // change.
        QCOMPARE(shop.store().catalogue().get_product_by_id(id)->stock, stock + ledger);
        QCOMPARE(ledger, back - sold);
    }
    // No line has had more taken back than was sold, and no sale more money than it took.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM transaction_items ti WHERE ti.quantity <"
                         " (SELECT COALESCE(SUM(quantity), 0) FROM refund_items WHERE transaction_item_id = ti.id)"),
             QStringLiteral("0"));
    // The 0.001 margin absorbs floating-point sums of refund totals that equal the sale's total to
    // the cent.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM transactions t WHERE t.total + 0.001 <"
                         " (SELECT COALESCE(SUM(total), 0) FROM refunds WHERE transaction_id = t.id)"),
             QStringLiteral("0"));
}

KESTROVA_TEST_MAIN(TestRefunds)
#include "test_refunds.moc"
