// The range's sales taken apart by category, cashier, hour, way of payment and till: every
// row against figures worked by hand, and every way adding up to the books to the satang.

#include "core/books/books.h"
#include "core/books/sales_breakdown.h"
#include "core/money.h"
#include "core/store/refund_book.h"
#include "core/store/store_error.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QDate FIRST(2026, 3, 2);
const QDate LAST(2026, 3, 4);

// Three days of a shop at 7% VAT added on top: water 10.00 (cost 6) and tea 25.00 (cost 10)
// are Drinks, chips 20.00 (cost 12) are Snacks. Malee is the owner, Nok the cashier.
//
//   S0 03-01 11:00 Malee back   PromptPay  tea                     26.75  (before the range)
//   S1 03-02 09:15 Nok   front  cash       2 water, chips          42.80  VAT 2.80
//   S2 03-02 14:40 Malee back   PromptPay  tea                     26.75  VAT 1.75
//   S3 03-03 09:05 Nok   front  split      3 chips, tea            90.95  VAT 5.95
//                                          (cash 50.00, PromptPay 40.95)
//   S4 03-04 18:30 nobody, no till, cash   water, chips, 2.00 off  29.96  VAT 1.96
//   R0 03-03 15:10 S0 taken back whole, by PromptPay               26.75  VAT 1.75
//   R1 03-04 10:20 one chips of S3, back in cash                   21.40  VAT 1.40
//   X  03-04 16:45 one chips back without a receipt, taken by Nok at the front till, cash 21.40
//   S5 03-05 08:00 Nok   front  cash       water                   (after the range)
//
// S3's cash part is 50.00 of 90.95: 85.00 × 5000 / 9095 = 46.729… → 46.73 of its revenue,
// 5.95 × 5000 / 9095 = 3.271… → 3.27 of its VAT; the PromptPay part has the rest.
// S4's 28.00 before VAT is shared 10 : 20 by its lines: water 9.33, chips 18.67; its VAT
// 1.96 likewise: 0.65 and 1.31.
struct ThreeDays {
    explicit ThreeDays(TestShop& shop)
        : shop(shop)
    {
        shop.set("tax_enabled", "1");
        shop.set("prices_include_vat", "0");
        shop.set("tax_rate", "7");
        staff = shop.add_staff(QStringLiteral("1234"), QStringLiteral("5678"));
        water = shop.add(
            {.name = "Water", .price = 10.0, .stock = 100, .barcode = "", .category = "Drinks", .cost = 6.0});
        tea = shop.add({.name = "Tea", .price = 25.0, .stock = 100, .barcode = "", .category = "Drinks", .cost = 10.0});
        chips = shop.add(
            {.name = "Chips", .price = 20.0, .stock = 100, .barcode = "", .category = "Snacks", .cost = 12.0});

        const std::int64_t s0
            = sale("2026-03-01 11:00:00", {{tea, 1}}, PaymentType::PromptPay, 0, 1.75, staff.owner, "back");
        sale("2026-03-02 09:15:00", {{water, 2}, {chips, 1}}, PaymentType::Cash, 0, 2.80, staff.cashier, "front");
        sale("2026-03-02 14:40:00", {{tea, 1}}, PaymentType::PromptPay, 0, 1.75, staff.owner, "back");
        const std::int64_t s3
            = sale("2026-03-03 09:05:00", {{chips, 3}, {tea, 1}}, PaymentType::Cash, 0, 5.95, staff.cashier, "front");
        shop.exec(
            QStringLiteral("UPDATE transactions SET payment_type = 'split', received = 50 WHERE id = %1").arg(s3));
        shop.exec(QStringLiteral("INSERT INTO sale_tenders (transaction_id, position, method, amount, received)"
                                 " VALUES (%1, 1, 'cash', 50.00, 50.00), (%1, 2, 'promptpay', 40.95, NULL)")
                      .arg(s3));
        sale("2026-03-04 18:30:00", {{water, 1}, {chips, 1}}, PaymentType::Cash, 2.00, 1.96, std::nullopt, QString());
        sale("2026-03-05 08:00:00", {{water, 1}}, PaymentType::Cash, 0, 0.70, staff.cashier, "front");

        shop.access().sign_in(staff.owner, QStringLiteral("1234"));
        refund(s0, tea, 1, PaymentType::PromptPay, "2026-03-03 15:10:00");
        refund(s3, chips, 1, PaymentType::Cash, "2026-03-04 10:20:00");
        shop.store().set_till_name(QStringLiteral("front"));
        shop.return_at("2026-03-04 16:45:00", {{chips, 1, 20.0}}, PaymentType::Cash, QStringLiteral("Came back"),
                       staff.cashier);
    }

    std::int64_t sale(const QString& date, const std::vector<std::pair<std::int64_t, std::int64_t>>& lines,
                      PaymentType way, double discount, double tax, std::optional<std::int64_t> user,
                      const QString& till)
    {
        const std::int64_t id = shop.sale_at(date, lines, way, discount, tax);
        shop.exec(QStringLiteral("UPDATE transactions SET user_id = %1, till = %2 WHERE id = %3")
                      .arg(user ? QString::number(*user) : QStringLiteral("NULL"),
                           till.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(till))
                      .arg(id));
        return id;
    }

    // Units of the sale's line of `product` back by `way`, at the given date.
    void refund(std::int64_t sale, std::int64_t product, std::int64_t units, PaymentType way, const QString& date)
    {
        NewRefund refund;
        refund.transaction_id = sale;
        refund.lines = {{shop.scalar(QStringLiteral("SELECT id FROM transaction_items WHERE transaction_id = %1"
                                                    " AND product_id = %2")
                                         .arg(sale)
                                         .arg(product))
                             .toLongLong(),
                         units}};
        refund.method = way;
        refund.as_paid = false;
        refund.reason = QStringLiteral("Wrong item");
        const RefundRow row = shop.store().refunds().save_refund(refund, shop.access().actor());
        shop.exec(QStringLiteral("UPDATE refunds SET date = '%1' WHERE id = %2").arg(date).arg(row.id));
    }

    TestShop& shop;
    TestShop::Staff staff;
    std::int64_t water = 0;
    std::int64_t tea = 0;
    std::int64_t chips = 0;
};

// A way's rows as "group sales revenue vat gross", hours without a sale or a refund left out.
QStringList rows_text(const SalesBreakdown& breakdown, BreakdownBy by)
{
    QStringList out;
    for (const BreakdownRow& row : breakdown.rows(by)) {
        if (by == BreakdownBy::Hour && row.sales == 0 && row.revenue == 0.0 && row.cost == 0.0)
            continue;
        QString text = QStringLiteral("%1 %2 %3 %4")
                           .arg(SalesBreakdown::label(by, row))
                           .arg(row.sales)
                           .arg(format_2f(row.revenue), format_2f(row.vat));
        if (SalesBreakdown::has_gross(by))
            text += QLatin1Char(' ') + format_2f(row.gross());
        out << text;
    }
    return out;
}

struct Totals {
    double revenue = 0.0;
    double vat = 0.0;
    double gross = 0.0;
};

Totals totals_of(const std::vector<BreakdownRow>& rows)
{
    Totals sum;
    for (const BreakdownRow& row : rows) {
        sum.revenue += row.revenue;
        sum.vat += row.vat;
        sum.gross += row.gross();
    }
    return sum;
}

} // namespace

class TestSalesBreakdown : public QObject {
    Q_OBJECT
private slots:
    void rows_against_hand_worked_figures_data();
    void rows_against_hand_worked_figures();
    void every_way_adds_up_to_the_books_data();
    void every_way_adds_up_to_the_books();
    void split_sale_taken_back_as_paid_data() { add_engine_column(); }
    void split_sale_taken_back_as_paid();
    void failing_store_gives_nothing_data() { add_engine_column(); }
    void failing_store_gives_nothing();
};

void TestSalesBreakdown::rows_against_hand_worked_figures_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("by");
    QTest::addColumn<QStringList>("rows");
    for (Engine engine : ENGINES) {
        // Drinks: S1's water 20.00, S2's tea, S3's tea 25.00 (of its 85.00, by subtotal), S4's
        // water 9.33, less R0's tea. Snacks: S1's chips, S3's 60.00, S4's 18.67, less R1 and X.
        engine_row(engine, "category") << int(BreakdownBy::Category)
                                       << QStringList{"Drinks 4 54.33 3.80 26.33", "Snacks 3 58.67 4.11 22.67"};
        // A refund lowers whoever made its sale: R0 hands back Malee's S0, as much as her S2
        // brought; R1 and X lower Nok.
        engine_row(engine, "cashier") << int(BreakdownBy::Cashier)
                                      << QStringList{"Malee 1 0.00 0.00 0.00", "Nok 2 85.00 5.95 39.00",
                                                     "No one signed in 1 28.00 1.96 10.00"};
        // Money handed back lowers the hour it was handed back in.
        engine_row(engine, "hour") << int(
            BreakdownBy::Hour) << QStringList{"09:00–09:59 2 125.00 8.75 55.00",  "10:00–10:59 0 -20.00 -1.40 -8.00",
                                              "14:00–14:59 1 25.00 1.75 15.00",   "15:00–15:59 0 -25.00 -1.75 -15.00",
                                              "16:00–16:59 0 -20.00 -1.40 -8.00", "18:00–18:59 1 28.00 1.96 10.00"};
        // Cash: S1, S3's cash part 46.73 and 3.27, S4, less R1 and X. PromptPay: S2, S3's
        // other part 38.27 and 2.68, less R0.
        engine_row(engine, "payment") << int(BreakdownBy::Payment)
                                      << QStringList{"Cash 3 74.73 5.23", "PromptPay 2 38.27 2.68"};
        engine_row(engine, "till") << int(BreakdownBy::Till)
                                   << QStringList{"back 1 0.00 0.00 0.00", "front 2 85.00 5.95 39.00",
                                                  "Till not named 1 28.00 1.96 10.00"};
    }
}

void TestSalesBreakdown::rows_against_hand_worked_figures()
{
    QFETCH(Engine, engine);
    QFETCH(int, by);
    QFETCH(QStringList, rows);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    ThreeDays days(shop);

    const SalesBreakdown breakdown = SalesBreakdown::read(shop.store(), FIRST, LAST);
    QCOMPARE(rows_text(breakdown, BreakdownBy(by)), rows);
    QCOMPARE(breakdown.by_hour.size(), std::size_t(24));
    for (int hour = 0; hour < 24; ++hour)
        QCOMPARE(breakdown.by_hour[std::size_t(hour)].hour, hour);
}

void TestSalesBreakdown::every_way_adds_up_to_the_books_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    for (Engine engine : ENGINES) {
        engine_row(engine, "three days") << FIRST << LAST;
        engine_row(engine, "every day, the sale before the range and its refund in")
            << FIRST.addDays(-1) << LAST.addDays(1);
        engine_row(engine, "the last day: a sale, a refund and a return") << LAST << LAST;
        engine_row(engine, "a day without sales") << QDate(2026, 2, 1) << QDate(2026, 2, 1);
    }
}

void TestSalesBreakdown::every_way_adds_up_to_the_books()
{
    QFETCH(Engine, engine);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    ThreeDays days(shop);

    const BooksTotals books = BooksReport::read(shop.store(), from, to).totals;
    const SalesBreakdown breakdown = SalesBreakdown::read(shop.store(), from, to);
    for (BreakdownBy by :
         {BreakdownBy::Category, BreakdownBy::Cashier, BreakdownBy::Hour, BreakdownBy::Payment, BreakdownBy::Till}) {
        const Totals sum = totals_of(breakdown.rows(by));
        QCOMPARE(format_2f(sum.revenue), format_2f(books.revenue));
        QCOMPARE(format_2f(sum.vat), format_2f(books.vat));
        if (SalesBreakdown::has_gross(by))
            QCOMPARE(format_2f(sum.gross), format_2f(books.gross()));
    }
    // Each way's money is what the drawer and the bank took, VAT included.
    const BreakdownRow& cash = breakdown.by_payment.at(0);
    const BreakdownRow& promptpay = breakdown.by_payment.at(1);
    QCOMPARE(format_2f(cash.revenue + cash.vat), format_2f(books.cash));
    QCOMPARE(format_2f(promptpay.revenue + promptpay.vat), format_2f(books.promptpay));
    QCOMPARE(breakdown.by_hour.size(), std::size_t(24));
    std::int64_t sales = 0;
    for (const BreakdownRow& row : breakdown.by_till)
        sales += row.sales;
    QCOMPARE(sales, books.sales);
}

void TestSalesBreakdown::split_sale_taken_back_as_paid()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 25.0, 10);
    // 3 tea, 75.00 and 5.25 VAT: 30.00 in cash, 50.25 by PromptPay, all of it handed back
    // the ways it came in on the same day.
    const std::int64_t sale = shop.sale_at("2026-03-02 10:00:00", {{tea, 3}}, PaymentType::Cash, 0, 5.25);
    shop.exec(QStringLiteral("UPDATE transactions SET payment_type = 'split' WHERE id = %1").arg(sale));
    shop.exec(QStringLiteral("INSERT INTO sale_tenders (transaction_id, position, method, amount, received)"
                             " VALUES (%1, 1, 'cash', 30.00, 30.00), (%1, 2, 'promptpay', 50.25, NULL)")
                  .arg(sale));
    NewRefund refund;
    refund.transaction_id = sale;
    refund.lines = {{shop.scalar(QStringLiteral("SELECT id FROM transaction_items WHERE transaction_id = %1").arg(sale))
                         .toLongLong(),
                     3}};
    refund.reason = QStringLiteral("Wrong order");
    shop.store().refunds().save_refund(refund, shop.access().actor());
    shop.exec(QStringLiteral("UPDATE refunds SET date = '2026-03-02 10:30:00'"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT method, amount FROM refund_tenders ORDER BY method")),
             QStringLiteral("cash|30,promptpay|50.25"));

    const SalesBreakdown breakdown = SalesBreakdown::read(shop.store(), FIRST, FIRST);
    QCOMPARE(rows_text(breakdown, BreakdownBy::Payment), (QStringList{"Cash 1 0.00 0.00", "PromptPay 1 0.00 0.00"}));
    QCOMPARE(rows_text(breakdown, BreakdownBy::Hour),
             (QStringList{"10:00–10:59 1 0.00 0.00 0.00"}));
}

void TestSalesBreakdown::failing_store_gives_nothing()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    ThreeDays days(shop);
    // The parts of split sales are read after the sales and their lines.
    shop.exec(QStringLiteral("DROP TABLE sale_tenders"));
    QVERIFY_THROWS_EXCEPTION(StoreError, SalesBreakdown::read(shop.store(), FIRST, LAST));
}

KESTROVA_TEST_MAIN(TestSalesBreakdown)
#include "test_sales_breakdown.moc"
