// Shifts: the float, the sales, refunds and cash movements of a till's shift add up to the
// cash the drawer should hold; the blind count against it gives the difference; the Z
// report freezes it all under a number that runs without gaps and never changes.

#include "core/books/cash_count.h"
#include "core/books/shift_report.h"
#include "core/money.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/translation.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The shop of the worked day: VAT 7% within the prices, so that every total is a sum of
// notes and coins. Water 7.00, a snack 20.00, a sweet 0.25.
struct Day {
    // Turns on VAT within prices before any product is added, then keeps each product's id under
    // the lowercase word the steps use, so run can find it with products.at; the third argument,
    // 100, is the stock each product starts with, enough for every table.
    explicit Day(TestShop& shop)
        : shop(shop)
    {
        shop.set("tax_enabled", "1");
        shop.set("prices_include_vat", "1");
        products[QStringLiteral("water")] = shop.add("Water", 7, 100);
        products[QStringLiteral("snack")] = shop.add("Snack", 20, 100);
        products[QStringLiteral("sweet")] = shop.add("Sweet", 0.25, 100);
    }

    // One step of the day, as the table writes it:
    //   "float 500"                     open the shift
    //   "sale cash water 2 snack 1"     a sale paid in cash ("qr": by PromptPay)
    //   "refund cash 1 water 1"         of the day's 1st sale, 1 water, handed back in cash
    //   "in 200 change from the bank", "out 120.50 ice"
    void run(const QString& step)
    {
        // Words are split on single spaces, so a step's fields must be separated by exactly one
        // space; w.at(0) is the verb and each verb reads the rest by position.
        const QStringList w = step.split(QLatin1Char(' '));
        const QString verb = w.at(0);
        if (verb == QLatin1String("float")) {
            shop.store().shifts().open(w.at(1).toDouble(), shop.access().actor());
        } else if (verb == QLatin1String("sale")) {
            // Words from index 2 on are read as product and quantity pairs; the loop stops when no
            // full pair is left, so a trailing product word without a quantity is dropped. "sale
            // cash water 2 snack 1" yields (water id, 2) then (snack id, 1).
            std::vector<std::pair<std::int64_t, std::int64_t>> lines;
            for (qsizetype i = 2; i + 1 < w.size(); i += 2)
                lines.emplace_back(products.at(w.at(i)), w.at(i + 1).toLongLong());
            // Sale ids are appended in the order the steps make them, so sales[0] is the table's
            // 1st sale; a sale made directly through shop.sell never enters this list.
            sales.push_back(shop.sell(lines, 0, payment(w.at(1))).id);
        } else if (verb == QLatin1String("refund")) {
            NewRefund refund;
            // Steps count sales from 1, so "refund cash 1 ..." takes sales.at(0); a number past
            // the list throws std::out_of_range from at.
            refund.transaction_id = sales.at(std::size_t(w.at(2).toInt() - 1));
            refund.method = payment(w.at(1));
            refund.reason = QStringLiteral("Changed mind");
            // Every line of the refunded sale is checked against every product and quantity pair
            // of the step, so a product held on two lines of the sale adds a refund line for each.
            for (const TransactionItemRow& line : shop.store().sales().get_transaction_items(refund.transaction_id)) {
                for (qsizetype i = 3; i + 1 < w.size(); i += 2) {
                    if (line.product_id == products.at(w.at(i)))
                        refund.lines.push_back({line.id, w.at(i + 1).toLongLong()});
                }
            }
            // The refund goes straight to the refund book with the signed-in actor, so it lands in
            // whichever shift is open on the till at that moment.
            shop.store().refunds().save_refund(refund, shop.access().actor());
        } else if (verb == QLatin1String("in") || verb == QLatin1String("out")) {
            // Everything after the amount is joined back with single spaces into the reason: "out
            // 120.50 ice" gives "ice" and "in 200 change from the bank" keeps its four words; a
            // step with no words after the amount gives an empty reason.
            shop.store().shifts().move_cash(verb == QLatin1String("in") ? CashDirection::In : CashDirection::Out,
                                            w.at(1).toDouble(), w.mid(2).join(QLatin1Char(' ')), shop.access().actor());
        } else {
            // An unknown verb fails the running test at once instead of being skipped, so a typo
            // in a table cannot pass unnoticed.
            QTest::qFail(qPrintable(QStringLiteral("No such step: ") + step), __FILE__, __LINE__);
        }
    }

    // Only the exact word "qr" means PromptPay; any other word, including a misspelling, is taken
    // as cash.
    static PaymentType payment(const QString& word)
    {
        return word == QLatin1String("qr") ? PaymentType::PromptPay : PaymentType::Cash;
    }

    // Held by reference: a Day must not outlive the TestShop it was made with.
    TestShop& shop;
    std::map<QString, std::int64_t> products;
    std::vector<std::int64_t> sales;
};

// Writes every figure in one fixed order on one line, so a mismatch against a table's hand-worked
// string shows all figures side by side; net and expected come from ShiftFigures' own methods, not
// from sums made here.
QString figures_text(const ShiftFigures& f)
{
    return QStringLiteral("float %1; sales %2: %3 VAT %4 cash %5 qr %6; refunds %7: %8 VAT %9 cash %10 qr %11;"
                          " net %12 VAT %13; in %14 out %15; expected %16")
        .arg(format_2f(f.opening_float))
        .arg(f.sales_count)
        .arg(format_2f(f.sales_total), format_2f(f.sales_tax), format_2f(f.cash_sales), format_2f(f.promptpay_sales))
        .arg(f.refunds_count)
        .arg(format_2f(f.refunds_total), format_2f(f.refunds_tax), format_2f(f.cash_refunds),
             format_2f(f.promptpay_refunds), format_2f(f.net_sales()), format_2f(f.net_tax()), format_2f(f.cash_in),
             format_2f(f.cash_out), format_2f(f.expected_cash()));
}

// Quantities in the order of DENOMINATIONS: 1000 500 100 50 20 | 10 5 2 1 0.50 0.25.
CashCount count_of(const QList<int>& quantities)
{
    // Denominations past the end of the list are never set, and the empty-drawer row shows a fresh
    // count stores each of them as 0.
    CashCount count;
    // The list position is the denomination's index; set_quantity throws std::invalid_argument for
    // a negative quantity, as the test below checks.
    for (qsizetype i = 0; i < quantities.size(); ++i)
        count.set_quantity(std::size_t(i), quantities[i]);
    return count;
}

} // namespace

class TestShifts : public QObject {
    Q_OBJECT
private slots:
    void counted_total_is_exact_to_the_satang_data();
    void counted_total_is_exact_to_the_satang();
    void day_gives_hand_worked_x_and_z_data();
    void day_gives_hand_worked_x_and_z();
    void z_report_never_changes_data() { add_engine_column(); }
    void z_report_never_changes();
    void z_numbers_run_without_gaps_or_duplicates_data() { add_engine_column(); }
    void z_numbers_run_without_gaps_or_duplicates();
    void refusals_leave_the_shift_as_it_was_data() { add_engine_column(); }
    void refusals_leave_the_shift_as_it_was();
    void each_till_has_its_own_shift_data() { add_engine_column(); }
    void each_till_has_its_own_shift();
    void z_report_prints_the_count_and_difference();
};

void TestShifts::counted_total_is_exact_to_the_satang_data()
{
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<qint64>("satang");
    QTest::addColumn<QString>("stored");
    // Even an empty drawer is stored with all eleven denominations, each as :0.
    QTest::newRow("empty drawer") << QList<int>{} << qint64(0)
                                  << QStringLiteral("1000:0 500:0 100:0 50:0 20:0 10:0 5:0 2:0 1:0 0.50:0 0.25:0");
    // 0.25 and 0.50 coins in numbers whose sum as doubles would drift.
    QTest::newRow("many small coins") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 999, 1001} << qint64(49950 + 25025)
                                      << QStringLiteral(
                                             "1000:0 500:0 100:0 50:0 20:0 10:0 5:0 2:0 1:0 0.50:999 0.25:1001");
    // 1000 + 500 + 100 + 50 + 20 + 10 + 5 + 2 + 1 + 0.50 + 0.25 = 1688.75, which is 168875 satang.
    QTest::newRow("one of each") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << qint64(168875)
                                 << QStringLiteral("1000:1 500:1 100:1 50:1 20:1 10:1 5:1 2:1 1:1 0.50:1 0.25:1");
}

void TestShifts::counted_total_is_exact_to_the_satang()
{
    QFETCH(QList<int>, quantities);
    QFETCH(qint64, satang);
    QFETCH(QString, stored);
    const CashCount count = count_of(quantities);
    // The total is checked in whole satang first; total() must then equal exactly that integer
    // over 100, so the double comes from the integer sum and not from adding coin values as
    // doubles.
    QCOMPARE(count.total_satang(), satang);
    QCOMPARE(count.total(), double(satang) / 100.0);
    // The stored text and from_text must round-trip, giving back a count equal to the one written.
    QCOMPARE(count.to_text(), stored);
    QCOMPARE(CashCount::from_text(stored), count);
    // What is not a stored count reads as none.
    QVERIFY(!CashCount::from_text(QStringLiteral("1000:1")));
    // replace edits stored in place, so this check, made after the round trip, reads a text whose
    // last denomination is 0.20, which no drawer has.
    QVERIFY(!CashCount::from_text(stored.replace(QStringLiteral("0.25:"), QStringLiteral("0.20:"))));
    CashCount negative;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, negative.set_quantity(0, -1));
}

void TestShifts::day_gives_hand_worked_x_and_z_data()
{
    // The steps of the shift, the blind count, then the figures worked by hand. VAT within
    // a sale's total is total × 7 ÷ 107: 14.00 → 0.92, 20.00 → 1.31, 47.00 → 3.07, 7.75 → 0.51.
    // A refund takes back its share of its sale's VAT: 1 water of 14.00 → 0.46.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("count");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<double>("counted");
    QTest::addColumn<double>("difference");
    // Sales shared by two rows: 14.00 in cash, 20.00 by PromptPay, and 47.00 in cash for 2 snacks
    // and 1 water; their VAT is 0.92 + 1.31 + 3.07 = 5.30.
    const QStringList sales = {"sale cash water 2", "sale qr snack 1", "sale cash snack 2 water 1"};
    // Each row below is added once for every engine in ENGINES.
    for (Engine engine : ENGINES) {
        // A float of 0 with no steps after it: every figure is 0.00, and a blind count of nothing
        // balances.
        engine_row(engine, QStringLiteral("a quiet shift, float 0"))
            << QStringList{"float 0"} << QList<int>{}
            << QStringLiteral(
                   "float 0.00; sales 0: 0.00 VAT 0.00 cash 0.00 qr 0.00; refunds 0: 0.00 VAT 0.00 cash 0.00 qr 0.00;"
                   " net 0.00 VAT 0.00; in 0.00 out 0.00; expected 0.00")
            << 0.0 << 0.0;
        // 1000 + 14.00 + 47.00 + 7.75 in cash.
        engine_row(engine, QStringLiteral("cash and QR sales, the drawer balances"))
            << (QStringList{"float 1000"} + sales + QStringList{"sale cash sweet 3 water 1"})
            << QList<int>{1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1}
            << QStringLiteral("float 1000.00; sales 4: 88.75 VAT 5.81 cash 68.75 qr 20.00;"
                              " refunds 0: 0.00 VAT 0.00 cash 0.00 qr 0.00; net 88.75 VAT 5.81; in 0.00 out 0.00;"
                              " expected 1068.75")
            << 1068.75 << 0.0;
        // 500 + 61.00 cash sales − 7.00 cash refund + 200 in − 120.50 out = 633.50; the QR
        // sale voided by QR leaves the drawer alone.
        engine_row(engine, QStringLiteral("refunds and cash movements"))
            << (QStringList{"float 500"} + sales
                + QStringList{"refund cash 1 water 1", "refund qr 2 snack 1", "in 200 change from the bank",
                              "out 120.50 ice"})
            << QList<int>{0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0}
            << QStringLiteral("float 500.00; sales 3: 81.00 VAT 5.30 cash 61.00 qr 20.00;"
                              " refunds 2: 27.00 VAT 1.77 cash 7.00 qr 20.00; net 54.00 VAT 3.53; in 200.00 out 120.50;"
                              " expected 633.50")
            << 633.50 << 0.0;
        // The count 1000 + 5 + 2 + 0.50 = 1007.50 against the expected 1000 + 7.75 = 1007.75 gives
        // a difference of −0.25.
        engine_row(engine, QStringLiteral("a 0.25 coin short"))
            << QStringList{"float 1000", "sale cash sweet 3 water 1"} << QList<int>{1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0}
            << QStringLiteral("float 1000.00; sales 1: 7.75 VAT 0.51 cash 7.75 qr 0.00;"
                              " refunds 0: 0.00 VAT 0.00 cash 0.00 qr 0.00; net 7.75 VAT 0.51; in 0.00 out 0.00;"
                              " expected 1007.75")
            << 1007.50 << -0.25;
        // The count 1000 + 5 + 2 + 1 = 1008.00 against the expected 1007.75 gives a difference of
        // +0.25.
        engine_row(engine, QStringLiteral("a 0.25 coin over"))
            << QStringList{"float 1000", "sale cash sweet 3 water 1"} << QList<int>{1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0}
            << QStringLiteral("float 1000.00; sales 1: 7.75 VAT 0.51 cash 7.75 qr 0.00;"
                              " refunds 0: 0.00 VAT 0.00 cash 0.00 qr 0.00; net 7.75 VAT 0.51; in 0.00 out 0.00;"
                              " expected 1007.75")
            << 1008.0 << 0.25;
    }
}

void TestShifts::day_gives_hand_worked_x_and_z()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, count);
    QFETCH(QString, figures);
    QFETCH(double, counted);
    QFETCH(double, difference);
    // Skips the row when the engine needs a server that is not available, before any shop is made.
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // The Day is set up before the sale made outside any shift, so that sale uses the Day's snack
    // product.
    Day day(shop);
    // A sale before the first shift belongs to none, and counts in no shift's figures.
    shop.sell({{day.products.at("snack"), 5}});
    for (const QString& step : steps)
        day.run(step);

    // The X report is the open shift read as it stands: its figures are computed before any count,
    // and counted_cash stays empty until the close.
    const std::optional<ShiftRow> x = shop.store().shifts().open_shift();
    QVERIFY(x);
    QCOMPARE(figures_text(x->figures), figures);
    QVERIFY(!x->counted_cash);

    // Closing takes the blind count, freezes the figures under the first Z number of this fresh
    // shop, and leaves the till with no open shift.
    const ShiftRow z = shop.store().shifts().close(count_of(count), shop.access().actor());
    QCOMPARE(figures_text(z.figures), figures);
    QCOMPARE(z.z_number, std::optional<std::int64_t>(1));
    QCOMPARE(z.counted_cash, std::optional<double>(counted));
    // difference() is counted minus expected, so a short drawer is negative.
    QCOMPARE(z.difference(), difference);
    QVERIFY(!shop.store().shifts().open_shift());

    // What the Z row froze reads back the same after a restart, from its own columns.
    shop.restart();
    // z_report looks the shift up by its Z number, not by its row id.
    const std::optional<ShiftRow> stored = shop.store().shifts().z_report(1);
    QVERIFY(stored);
    QCOMPARE(figures_text(stored->figures), figures);
    QCOMPARE(stored->difference(), difference);
    QCOMPARE(stored->count, std::optional<CashCount>(count_of(count)));
    // Only the snack sold before the float has no shift; each sale made by the steps joined the
    // open shift.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM transactions WHERE shift_id IS NULL"), QStringLiteral("1"));
}

void TestShifts::z_report_never_changes()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Day day(shop);
    for (const char* step : {"float 100", "sale cash water 2", "out 5 stamps"})
        day.run(QString::fromLatin1(step));
    // The count 100 + 5 + 2 + 1 + 1 = 109.00 equals the expected 100 + 14.00 − 5.00, so the shift
    // closes even; the 0.50 and 0.25 coins are left at 0.
    shop.store().shifts().close(count_of({0, 0, 1, 0, 0, 0, 1, 1, 2}), shop.access().actor());
    // The closed shift and its movements are captured as text before the edits, to show afterwards
    // that no column moved.
    const QString frozen = shop.rows("SELECT * FROM shifts");
    const QString movements = shop.rows("SELECT * FROM cash_movements");

    // Each statement edits or deletes a closed shift or one of its cash movements; the first
    // writes 109, the value already there, and the store must still refuse it.
    const char* const changes[] = {
        "UPDATE shifts SET counted_cash = 109", "UPDATE shifts SET closed_at = NULL",
        "UPDATE shifts SET z_number = 7",       "DELETE FROM shifts",
        "UPDATE cash_movements SET amount = 1", "DELETE FROM cash_movements",
    };
    for (const char* change : changes)
        QVERIFY_THROWS_EXCEPTION(StoreError, shop.exec(QString::fromLatin1(change)));
    // A refused statement must leave no partial change behind in either table.
    QCOMPARE(shop.rows("SELECT * FROM shifts"), frozen);
    QCOMPARE(shop.rows("SELECT * FROM cash_movements"), movements);

    // Later sales and refunds of the till, even of the shift's own sales, leave it alone.
    day.run("sale cash snack 1");
    // The refund of the closed shift's 1st sale, 2 water, must not touch the frozen row; the snack
    // sold just before found no open shift, so it is the one transaction with no shift_id.
    day.run("refund cash 1 water 2");
    QCOMPARE(shop.rows("SELECT * FROM shifts"), frozen);
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM transactions WHERE shift_id IS NULL"), QStringLiteral("1"));
}

void TestShifts::z_numbers_run_without_gaps_or_duplicates()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    ShiftBook& shifts = shop.store().shifts();
    shifts.open(0, shop.access().actor());
    // The first Z report of the shop takes number 1.
    QCOMPARE(shifts.close({}, shop.access().actor()).z_number, std::optional<std::int64_t>(1));
    // A close that is refused takes no number.
    QVERIFY_THROWS_EXCEPTION(ShiftRefused, shifts.close({}, shop.access().actor()));
    shifts.open(0, shop.access().actor());
    QCOMPARE(shifts.close({}, shop.access().actor()).z_number, std::optional<std::int64_t>(2));
    // A close that fails inside its unit gives its number back with it.
    shifts.open(0, shop.access().actor());
    // Renaming the z_report series makes the next close fail inside its unit of work; renaming it
    // back afterwards lets the close that follows take 3, so the failed close kept no number.
    shop.exec("UPDATE document_numbers SET series = 'z_hidden' WHERE series = 'z_report'");
    QVERIFY_THROWS_EXCEPTION(StoreError, shifts.close({}, shop.access().actor()));
    shop.exec("UPDATE document_numbers SET series = 'z_report' WHERE series = 'z_hidden'");
    // The failed close left its shift open, ready to be closed again.
    QVERIFY(shifts.open_shift());
    QCOMPARE(shifts.close({}, shop.access().actor()).z_number, std::optional<std::int64_t>(3));
    // The store refuses a second Z report with a number already given.
    QVERIFY_THROWS_EXCEPTION(StoreError,
                             shop.exec("INSERT INTO shifts (till, opening_float, closed_at, z_number)"
                                       " VALUES ('other', 0, '2026-01-01 00:00:00', 2)"));
    // rows joins the rows with commas; the numbers run 1, 2, 3 with the refused insert leaving
    // none behind.
    QCOMPARE(shop.rows("SELECT z_number FROM shifts ORDER BY z_number"), QStringLiteral("1,2,3"));
    // The series' counter stands at the last number given, neither ahead of nor behind the shifts.
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'z_report'"), QStringLiteral("3"));
    std::vector<std::int64_t> listed;
    for (const ShiftRow& z : shifts.z_reports())
        listed.push_back(*z.z_number);
    // z_reports lists the newest report first.
    QCOMPARE(listed, (std::vector<std::int64_t>{3, 2, 1}));
}

void TestShifts::refusals_leave_the_shift_as_it_was()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    ShiftBook& shifts = shop.store().shifts();
    // Runs the action and gives the reason it was refused, or no value when it ran without a
    // ShiftRefused; any other exception passes through and fails the test.
    const auto refused = [](auto&& action) -> std::optional<ShiftRefused::Why> {
        try {
            action();
        } catch (const ShiftRefused& e) {
            return e.why;
        }
        return std::nullopt;
    };
    using Why = ShiftRefused::Why;
    // Before any shift has ever been opened the till does not use shifts, and cash moved with no
    // shift open is refused as NoOpenShift.
    QVERIFY(!shifts.till_uses_shifts());
    QCOMPARE(refused([&] { shifts.move_cash(CashDirection::In, 10, "change", shop.access().actor()); }),
             Why::NoOpenShift);
    QCOMPARE(refused([&] { shifts.close({}, shop.access().actor()); }), Why::NoOpenShift);
    QCOMPARE(refused([&] { shifts.open(-1, shop.access().actor()); }), Why::BadAmount);
    // 0.005 is less than a satang, so it is refused like a negative float or NaN.
    QCOMPARE(refused([&] { shifts.open(0.005, shop.access().actor()); }), Why::BadAmount);
    QCOMPARE(refused([&] { shifts.open(std::numeric_limits<double>::quiet_NaN(), shop.access().actor()); }),
             Why::BadAmount);
    // None of the refused opens stored a shift.
    QCOMPARE(shop.count("shifts"), 0);

    shifts.open(300, shop.access().actor());
    QVERIFY(shifts.till_uses_shifts());
    QCOMPARE(refused([&] { shifts.open(300, shop.access().actor()); }), Why::AlreadyOpen);
    // A reason made only of spaces counts as no reason for cash taken out.
    QCOMPARE(refused([&] { shifts.move_cash(CashDirection::Out, 10, "  ", shop.access().actor()); }), Why::NoReason);
    QCOMPARE(refused([&] { shifts.move_cash(CashDirection::Out, 0, "ice", shop.access().actor()); }), Why::BadAmount);
    QCOMPARE(refused([&] { shifts.move_cash(CashDirection::In, -5, "change", shop.access().actor()); }),
             Why::BadAmount);
    QCOMPARE(shop.count("shifts"), 1);
    // The refused calls left the one open shift and stored no movement.
    QCOMPARE(shop.count("cash_movements"), 0);
    // Cash put in needs no reason; the figures read it.
    shifts.move_cash(CashDirection::In, 0.25, QString(), shop.access().actor());
    // The expected cash is the float of 300 plus the 0.25 put in.
    QCOMPARE(shifts.open_shift()->figures.expected_cash(), 300.25);
}

void TestShifts::each_till_has_its_own_shift()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Day day(shop);
    // The till name picks which till's shift every later call sees.
    shop.store().set_till_name(QStringLiteral("Front"));
    day.run("float 100");
    day.run("sale cash water 1");
    shop.store().set_till_name(QStringLiteral("Back"));
    QVERIFY(!shop.store().shifts().open_shift());
    day.run("sale cash snack 1"); // no shift open on this till
    day.run("float 50");
    day.run("sale cash snack 2");
    day.run("refund cash 1 water 1"); // the front's sale, refunded at the back: the back's drawer
    // The back's drawer: a float of 50 plus 2 snacks at 20.00, less the 7.00 water refunded here,
    // is 83.00; the snack sold before its float is in no shift.
    QCOMPARE(shop.store().shifts().open_shift()->figures.expected_cash(), 50.0 + 40 - 7);
    shop.store().shifts().close({}, shop.access().actor());
    shop.store().set_till_name(QStringLiteral("Front"));
    // The front drawer still holds its float of 100 plus the 7.00 water: the refund made at the
    // back took nothing from it.
    QCOMPARE(shop.store().shifts().open_shift()->figures.expected_cash(), 107.0);
    // The back closed first and took Z number 1, so Z numbers run across all tills of the shop,
    // not per till.
    QCOMPARE(shop.store().shifts().close({}, shop.access().actor()).z_number, std::optional<std::int64_t>(2));
    QCOMPARE(shop.rows("SELECT till, z_number FROM shifts ORDER BY z_number"), QStringLiteral("Back|1,Front|2"));
}

void TestShifts::z_report_prints_the_count_and_difference()
{
    TestShop shop(QStringLiteral("en"));
    Day day(shop);
    shop.set("store_name", "Corner Shop");
    for (const char* step : {"float 500", "sale cash water 2", "out 20 ice"})
        day.run(QString::fromLatin1(step));
    const std::optional<ShiftRow> open = shop.store().shifts().open_shift();
    // A fixed date and time keeps the printed report from depending on the clock.
    const QDateTime at(QDate(2026, 12, 15), QTime(20, 0));
    const ShopSettings settings = shop.store().settings().load();
    // The X report is printed from the open shift and its cash movements.
    const QString x = receipt_text(shift_report_lines(settings, *open, shop.store().shifts().movements(open->id), at));
    QVERIFY2(x.contains(QStringLiteral("X REPORT")), qPrintable(x));
    // 500 + 14.00 − 20.00 = 494.00; the pattern allows any run of spaces between label and amount.
    QVERIFY2(x.contains(QRegularExpression(QStringLiteral("Expected cash +494\\.00\\n"))), qPrintable(x));
    // Cash taken out is printed with its reason and as a negative amount.
    QVERIFY2(x.contains(QRegularExpression(QStringLiteral("Cash out: ice +-20\\.00\\n"))), qPrintable(x));
    // An X report has no count yet, so no counted line appears.
    QVERIFY2(!x.contains(QStringLiteral("Counted")), qPrintable(x));
    // No figure of zero may be printed as −0.00.
    QVERIFY2(!x.contains(QStringLiteral("-0.00")), qPrintable(x));

    // The count 400 + 50 + 40 + 2 + 1 + 0.50 + 0.25 = 493.75 against the expected 494.00 gives
    // −0.25.
    const ShiftRow z = shop.store().shifts().close(count_of({0, 0, 4, 1, 2, 0, 0, 1, 1, 1, 1}), shop.access().actor());
    // Made with an extra true argument; the checks below expect the COPY line in this text.
    const QString text = receipt_text(shift_report_lines(settings, z, shop.store().shifts().movements(z.id), at, true));
    // Each entry is a regular expression, so dots are escaped and " *" allows trailing spaces
    // before the line end.
    for (const QString& expected :
         {QStringLiteral("Z REPORT #1 *\n"), QStringLiteral("สำเนา / COPY *\n"),
          QStringLiteral("Counted cash +493\\.75\\n"), QStringLiteral("Difference +-0\\.25\\n"),
          QStringLiteral("0\\.25 x 1 +0\\.25\\n"), QStringLiteral("100 x 4 +400\\.00\\n")})
        QVERIFY2(text.contains(QRegularExpression(expected)), qPrintable(expected + QStringLiteral(" in\n") + text));
    // Denominations not in the drawer are left out.
    QVERIFY2(!text.contains(QStringLiteral("1000 x")), qPrintable(text));
}

KESTROVA_TEST_MAIN(TestShifts)
#include "test_shifts.moc"
