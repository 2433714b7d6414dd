// Sales stored whole and read back for the reports; the expense book.

#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/sales_book.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QDate>

#include <QtTest>
#include <algorithm>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The three sale and expense dates the range cases are read against.
const QStringList RANGE_DATES = {"2024-05-01 00:00:00", "2024-05-01 23:59:59", "2024-05-02 00:00:00"};

} // namespace

// Exercises the sales book and the expense book against each database engine. It checks that a
// sale is stored as one unit with its lines, stock changes and stock_logs rows. It also checks how
// sales are read back: by date range, by keyset page, by day and payment type, as cost of goods
// and as a daily summary. Every test calls KESTROVA_SKIP_WITHOUT_SERVER and then builds its own
// fresh TestShop for the engine in its data row, so no state passes between tests. Sales are
// placed at fixed dates with sale_at or moved there by direct SQL, and the store's answers are
// checked against raw reads through shop.scalar, shop.rows and shop.count.
class TestSalesBook : public QObject {
    Q_OBJECT
private slots:
    void sale_is_stored_whole_data() { add_engine_column(); }
    void sale_is_stored_whole();
    void failing_sale_leaves_nothing_behind_data();
    void failing_sale_leaves_nothing_behind();
    void ranges_include_both_ends_data();
    void ranges_include_both_ends();
    void pages_list_each_sale_once_data();
    void pages_list_each_sale_once();
    void sales_by_day_add_up_each_way_of_payment_data() { add_engine_column(); }
    void sales_by_day_add_up_each_way_of_payment();
    void cogs_uses_the_cost_when_sold_data() { add_engine_column(); }
    void cogs_uses_the_cost_when_sold();
    void daily_summary_matches_a_prefix_data() { add_engine_column(); }
    void daily_summary_matches_a_prefix();
    void expenses_are_added_listed_and_deleted_data() { add_engine_column(); }
    void expenses_are_added_listed_and_deleted();
};

// Saves one sale through save_transaction, each line read as {product, quantity, unit price, line
// subtotal} (3 × 10 = 30), and checks every stored column, the stock and the ledger rows.
void TestSalesBook::sale_is_stored_whole()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t a = shop.add(QStringLiteral("A"), 10.0, 10, QStringLiteral("111"));
    const std::int64_t b = shop.add(QStringLiteral("B"), 5.0, 1);
    NewTransaction tx;
    tx.subtotal = 45;
    tx.discount = 5;
    tx.tax = 2.8;
    tx.total = 42.8;
    tx.payment_type = PaymentType::PromptPay;
    tx.received = 42.8;
    tx.tax_rate = QStringLiteral("7.0");
    // Set before the sale so that A's line records 6.5 as its unit_cost, while B keeps its default
    // cost and its line reads 0.0.
    shop.exec(QStringLiteral("UPDATE products SET cost = 6.5 WHERE id = %1").arg(a));
    const std::int64_t id
        = shop.store().sales().save_transaction(tx, {{a, 3, 10, 30}, {b, 3, 5, 15}}, shop.access().actor()).id;
    QCOMPARE(shop.scalar(QStringLiteral("SELECT MAX(id) FROM transactions")).toLongLong(), id);

    const auto rows = shop.store().sales().get_transactions();
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows[0].id, id);
    // The payment type comes back as lower-case text rather than the enum.
    QCOMPARE(rows[0].payment_type, QStringLiteral("promptpay"));
    QCOMPARE(rows[0].subtotal, 45.0);
    QCOMPARE(rows[0].discount, 5.0);
    QCOMPARE(rows[0].tax, 2.8);
    QCOMPARE(rows[0].total, 42.8);
    // value_or("null") differs from an empty string only when note is absent, so this checks that
    // a sale saved without a note reads back an empty note, not a missing one.
    QCOMPARE(rows[0].note.value_or(QStringLiteral("null")), QString());
    QCOMPARE(rows[0].tax_rate.value_or(QString()), QStringLiteral("7.0"));
    QCOMPARE(rows[0].refund_state, RefundState::None);
    // The store stamps the date at save time, so only today's date prefix can be checked.
    QVERIFY(rows[0].date.startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));

    // Its lines in the order given, each with its ledger row; stock may go below zero.
    QCOMPARE(shop.rows(QStringLiteral("SELECT product_id, change, reason, note FROM stock_logs ORDER BY id")),
             QStringLiteral("%1|-3|sale|,%2|-3|sale|").arg(a).arg(b));
    // A starts at 10 and sells 3, leaving 7; B starts at 1 and sells 3, reaching -2 without being
    // refused.
    QCOMPARE(catalogue.get_product_by_id(a)->stock, 7);
    QCOMPARE(catalogue.get_product_by_id(b)->stock, -2);
    auto items = shop.store().sales().get_transaction_items(id);
    QCOMPARE(int(items.size()), 2);
    QCOMPARE(items[0].name, QStringLiteral("A"));
    QCOMPARE(items[0].barcode.value_or(QString()), QStringLiteral("111"));
    QCOMPARE(items[0].quantity, 3);
    QCOMPARE(items[0].unit_price, 10.0);
    QCOMPARE(items[0].subtotal, 30.0);
    // Each line keeps its product's cost as it was when sold.
    QCOMPARE(items[0].unit_cost.value_or(-1), 6.5);
    QCOMPARE(items[1].unit_cost.value_or(-1), 0.0);
    QCOMPARE(items[0].refunded, std::int64_t(0));
    QVERIFY(!items[1].barcode);
    // Lines of a product deleted later still come back with its name.
    catalogue.delete_product(b, shop.access().actor());
    items = shop.store().sales().get_transaction_items(id);
    QCOMPARE(int(items.size()), 2);
    QCOMPARE(items[1].name, QStringLiteral("B"));
}

void TestSalesBook::failing_sale_leaves_nothing_behind_data()
{
    // Builds its own engine column so that each engine gets both failure rows.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("ledger_refuses");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const QString on = QStringLiteral(" (") + engine_name(engine) + QLatin1Char(')');
        QTest::newRow(qPrintable("the last line names no product" + on)) << engine << false;
        QTest::newRow(qPrintable("the ledger refuses the last line's stock row" + on)) << engine << true;
    }
}

void TestSalesBook::failing_sale_leaves_nothing_behind()
{
    QFETCH(bool, ledger_refuses);
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const std::int64_t a = shop.add(QStringLiteral("A"), 10.0, 10);
    const std::int64_t b = shop.add(QStringLiteral("B"), 5.0, 10);
    shop.sale_at(QStringLiteral("2024-05-01 09:00:00"), {{a, 1}}); // an earlier sale stays as it is
    // The trigger refuses any stock_logs insert for B, on SQLite by RAISE(ABORT) and on PostgreSQL
    // through a plpgsql function, so the failure falls on the sale's last line.
    if (engine == Engine::SQLite) {
        shop.exec(QStringLiteral("CREATE TRIGGER refuse_b BEFORE INSERT ON stock_logs WHEN NEW.product_id = %1"
                                 " BEGIN SELECT RAISE(ABORT, 'ledger refused'); END")
                      .arg(b));
    } else {
        shop.exec(QStringLiteral("CREATE FUNCTION refuse_b() RETURNS trigger LANGUAGE plpgsql AS"
                                 " $$ BEGIN RAISE EXCEPTION 'ledger refused'; END $$"));
        shop.exec(QStringLiteral("CREATE TRIGGER refuse_b BEFORE INSERT ON stock_logs FOR EACH ROW"
                                 " WHEN (NEW.product_id = %1) EXECUTE FUNCTION refuse_b()")
                      .arg(b));
    }
    // Either B, whose stock row the trigger refuses, or an id that names no product, so the same
    // two-line sale fails in one of two ways.
    const std::int64_t last = ledger_refuses ? b : 9999;
    NewTransaction tx;
    // Only the amounts are set; every other NewTransaction field keeps its default.
    tx.subtotal = tx.total = 35;
    QVERIFY_THROWS_EXCEPTION(
        StoreError,
        shop.store().sales().save_transaction(tx, {{a, 3, 10, 30}, {last, 1, 5, 5}}, shop.access().actor()));
    // Every count belongs to the earlier sale alone: one sale, one line, one ledger row, A at 10 −
    // 1 = 9 and B still at 10, so nothing of the failed sale's first line remains.
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 1);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 1);
    QCOMPARE(shop.store().catalogue().get_product_by_id(a)->stock, 9);
    QCOMPARE(shop.store().catalogue().get_product_by_id(b)->stock, 10);
    // The next sale takes the next number in the file, as if the failed one had never been
    // tried; the server's numbers are handed out apart from its units of work (so that two
    // tills never wait for each other's number), and the failed one's number stays unused.
    const std::int64_t next = shop.store().sales().save_transaction(tx, {{a, 3, 10, 30}}, shop.access().actor()).id;
    QCOMPARE(next, engine == Engine::SQLite ? 2 : 3);
    QCOMPARE(shop.count(QStringLiteral("transactions")), 2);
}

void TestSalesBook::ranges_include_both_ends_data()
{
    // Columns are engine, from, to and the dates expected back, newest first; an empty bound means
    // no bound.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const auto row = [engine](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(QLatin1String(name), engine_name(engine))))
                << engine;
        };
        row("no bounds, newest first") << ""
                                       << "" << QStringList({RANGE_DATES[2], RANGE_DATES[1], RANGE_DATES[0]});
        row("whole day, both ends included") << "2024-05-01 00:00:00"
                                             << "2024-05-01 23:59:59" << QStringList({RANGE_DATES[1], RANGE_DATES[0]});
        row("lower bound only") << "2024-05-01 23:59:59"
                                << "" << QStringList({RANGE_DATES[2], RANGE_DATES[1]});
        // Bounds compare as text, and a stored date such as "2024-05-01 00:00:00" sorts after
        // "2024-05-01". A bare date as upper bound therefore leaves out that whole day, and as
        // lower bound it takes the day in.
        row("bare-date upper bound excludes the whole day") << ""
                                                            << "2024-05-01" << QStringList();
        row("bare-date lower bound includes the day")
            << "2024-05-01"
            << "" << QStringList({RANGE_DATES[2], RANGE_DATES[1], RANGE_DATES[0]});
        // A range whose start lies after its end returns nothing rather than failing.
        row("from after to") << "2024-05-02 00:00:00"
                             << "2024-05-01 23:59:59" << QStringList();
    }
}

void TestSalesBook::ranges_include_both_ends()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // One empty sale and one 1.0 expense per date, so both books face the same three dates.
    for (const QString& date : RANGE_DATES) {
        shop.sale_at(date, {});
        shop.expense_at(date, 1.0);
    }
    QStringList sales, expenses;
    for (const TransactionRow& row : shop.store().sales().get_transactions({from, to}))
        sales << row.date;
    for (const ExpenseRow& row : shop.store().expenses().get_expenses({from, to}, shop.access().actor()))
        expenses << row.date;
    // Both books must apply the same range rule and the same newest-first order.
    QCOMPARE(sales, expected);
    QCOMPARE(expenses, expected);
}

void TestSalesBook::pages_list_each_sale_once_data()
{
    // Columns are engine, page size, from and to; sizes 1, 2, 3 and 50 put the page breaks at
    // different places among the seven sales.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("page_size");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    for (Engine engine : ENGINES) {
        engine_row(engine, QStringLiteral("one at a time, whole history")) << 1 << ""
                                                                           << "";
        engine_row(engine, QStringLiteral("pages end inside a second of three sales")) << 2 << ""
                                                                                       << "";
        engine_row(engine, QStringLiteral("pages of three within a range")) << 3 << "2024-05-01 00:00:00"
                                                                            << "2024-05-02 23:59:59";
        engine_row(engine, QStringLiteral("one page holds them all")) << 50 << ""
                                                                      << "";
        engine_row(engine, QStringLiteral("range that ends before the newest")) << 2 << ""
                                                                                << "2024-05-02 08:00:00";
    }
}

void TestSalesBook::pages_list_each_sale_once()
{
    QFETCH(int, page_size);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // Three sales in one second, stored out of date order, and sales either side of the range.
    const char* const DATES[]
        = {"2024-05-02 08:00:00", "2024-04-30 23:59:59", "2024-05-02 08:00:00", "2024-05-01 12:00:00",
           "2024-05-03 00:00:00", "2024-05-02 08:00:00", "2024-05-02 09:30:00"};
    // The three 08:00:00 sales share a timestamp, so only their ids tell them apart in the order.
    for (const char* date : DATES)
        shop.sale_at(QString::fromLatin1(date), {});
    SalesBook& sales = shop.store().sales();
    const DateRange range{from, to};

    // all is the unpaged listing, the reference the pages must reproduce exactly.
    QStringList all, paged;
    for (const TransactionRow& row : sales.get_transactions(range))
        all << QStringLiteral("%1 #%2").arg(row.date).arg(row.id);
    // after is empty for the first page; then it holds the date and id of the last row shown, and
    // the next page starts strictly past that key, since paged must equal all with no repeats.
    std::optional<SaleKey> after;
    for (int pages = 0;; ++pages) {
        QVERIFY2(pages <= 10, "the pages never end");
        const std::vector<TransactionRow> page = sales.get_transactions_page(range, after, page_size);
        QVERIFY(int(page.size()) <= page_size);
        for (const TransactionRow& row : page)
            paged << QStringLiteral("%1 #%2").arg(row.date).arg(row.id);
        // A short page ends the listing, but a full page may be followed by an empty one: size 1
        // over seven sales reads seven pages and then an empty eighth.
        if (int(page.size()) < page_size)
            break;
        // With size 2 over the whole history, the second page ends on the second of the three
        // 08:00:00 sales, so the key's id is what keeps the third from being skipped or repeated.
        after = SaleKey{page.back().date, page.back().id};
    }
    // Newest first, the later of one second's sales first; each once.
    QCOMPARE(paged, all);
    // Sorts a copy by date (the first 19 characters) and then by id (after " #"), both descending.
    // Equality with all means the book lists newest first and breaks ties toward the higher id.
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.left(19) != b.left(19) ? a.left(19) > b.left(19) : a.mid(21).toInt() > b.mid(21).toInt();
    });
    QCOMPARE(all, sorted);
    // Counts the dates inside the bounds with the same text comparison. For example, a bound of to
    // "2024-05-02 08:00:00" keeps the three 08:00:00 sales and the two earlier ones, five in all.
    int in_range = 0;
    for (const char* date : DATES)
        in_range += (from.isEmpty() || QString::fromLatin1(date) >= from)
            && (to.isEmpty() || QString::fromLatin1(date) <= to);
    QCOMPARE(int(all.size()), in_range);
}

void TestSalesBook::sales_by_day_add_up_each_way_of_payment()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const std::int64_t tea = shop.add(
        {.name = "Tea", .price = 20, .stock = 100, .barcode = "", .category = "General", .cost = 12, .min_stock = 5});
    // The two trailing numbers work out as discount and tax: the second sale totals 2 × 20 − 5 +
    // 2.45 = 37.45.
    shop.sale_at(QStringLiteral("2024-05-01 09:00:00"), {{tea, 1}}, PaymentType::Cash, 0, 1.4);
    shop.sale_at(QStringLiteral("2024-05-01 10:00:00"), {{tea, 2}}, PaymentType::PromptPay, 5, 2.45);
    shop.sale_at(QStringLiteral("2024-05-01 23:59:59"), {{tea, 3}}, PaymentType::Cash);
    shop.sale_at(QStringLiteral("2024-05-03 00:00:00"), {{tea, 1}}, PaymentType::Cash);
    // A sale stored before costs were kept counts its lines at today's cost.
    shop.exec(QStringLiteral("UPDATE transactions SET cost = NULL WHERE id = 4"));
    shop.exec(QStringLiteral("UPDATE transaction_items SET unit_cost = NULL WHERE transaction_id = 4"));
    // Raises every product's cost to 13. The first three sales keep their stored 12 a unit, so
    // only the 2024-05-03 row shows 13.
    shop.exec(QStringLiteral("UPDATE products SET cost = 13"));

    const std::vector<SalesDay> days = shop.store().sales().get_sales_by_day();
    QStringList seen;
    for (const SalesDay& day : days)
        seen << QStringLiteral("%1 %2 n=%3 total=%4 tax=%5 cost=%6")
                    .arg(day.day, day.payment_type)
                    .arg(day.count)
                    .arg(day.total)
                    .arg(day.tax)
                    .arg(day.cost);
    // One row per day and payment type, ordered by day and then type. On 2024-05-01, cash joins
    // 21.4 and 60 into 81.4, with cost (1 + 3) × 12 = 48.
    const QStringList expected = {
        QStringLiteral("2024-05-01 cash n=2 total=81.4 tax=1.4 cost=48"),
        QStringLiteral("2024-05-01 promptpay n=1 total=37.45 tax=2.45 cost=24"),
        QStringLiteral("2024-05-03 cash n=1 total=20 tax=0 cost=13"),
    };
    QCOMPARE(seen, expected);
    // From 2024-05-02 onward, only the 2024-05-03 cash row remains.
    QCOMPARE(shop.store().sales().get_sales_by_day({QStringLiteral("2024-05-02"), QString()}).size(), std::size_t(1));
}

void TestSalesBook::cogs_uses_the_cost_when_sold()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const std::int64_t id = shop.add({.name = "Wafer",
                                      .price = 12.5,
                                      .stock = 10,
                                      .barcode = "",
                                      .category = "General",
                                      .cost = 10,
                                      .min_stock = 5});
    NewTransaction sale;
    sale.subtotal = sale.total = 37.5;
    shop.store().sales().save_transaction(sale, {{id, 3, 12.5, 37.5}}, shop.access().actor());
    // save_transaction stamps the current time, so the date is rewritten to put this sale alone on
    // 2024-05-01.
    shop.exec(QStringLiteral("UPDATE transactions SET date = '2024-05-01 10:00:00'"));
    ProductEdit edit = ProductEdit::of(*shop.store().catalogue().get_product_by_id(id));
    edit.cost = 11;
    shop.store().catalogue().update_product(id, edit, shop.access().actor());
    shop.sale_at(QStringLiteral("2024-05-02 10:00:00"), {{id, 2}});
    // A line stored before costs were kept reads its product's cost today.
    shop.sale_at(QStringLiteral("2024-05-02 11:00:00"), {{id, 1}});
    // Item 3 is the one-wafer line just saved. With its cost cleared, it is priced at the
    // product's cost when read, which the next edit makes 12.5.
    shop.exec(QStringLiteral("UPDATE transaction_items SET unit_cost = NULL WHERE id = 3"));
    edit = ProductEdit::of(*shop.store().catalogue().get_product_by_id(id));
    edit.cost = 12.5;
    shop.store().catalogue().update_product(id, edit, shop.access().actor());
    shop.store().catalogue().delete_product(id, shop.access().actor()); // lines of deleted products still count

    // Costs as sold: 10 for the first line, 11 after the edit, and NULL where the cost was
    // cleared.
    QCOMPARE(shop.rows(QStringLiteral("SELECT unit_cost FROM transaction_items ORDER BY id")),
             QStringLiteral("10,11,NULL"));
    // The sale keeps its cost of goods beside its total.
    QCOMPARE(shop.rows(QStringLiteral("SELECT cost FROM transactions WHERE id = 1")), QStringLiteral("30"));
    SalesBook& sales = shop.store().sales();
    // Sums stored line costs: 3 × 10 = 30 on 2024-05-01, 30 + 2 × 11 + 1 × 12.5 with no range, and
    // 0 for a range with no sales.
    QCOMPARE(sales.get_cogs({QStringLiteral("2024-05-01 00:00:00"), QStringLiteral("2024-05-01 23:59:59")}), 30.0);
    QCOMPARE(sales.get_cogs(), 30.0 + 22 + 12.5);
    QCOMPARE(sales.get_cogs({QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("2024-06-30 23:59:59")}), 0.0);
    // One row per day, oldest first. lines_at_today_cost counts the lines with no stored cost, and
    // there is one on 2024-05-02.
    const std::vector<DayCost> days = sales.get_costs_by_day();
    QCOMPARE(days.size(), std::size_t(2));
    QCOMPARE(days[1].day, QStringLiteral("2024-05-02"));
    QCOMPARE(days[1].cost, 22 + 12.5);
    QCOMPARE(days[1].lines_at_today_cost, std::int64_t(1));
    QCOMPARE(days[0].lines_at_today_cost, std::int64_t(0));
}

void TestSalesBook::daily_summary_matches_a_prefix()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const std::int64_t hundred = shop.add(QStringLiteral("Hundred"), 100.0, 100);
    const std::int64_t fifty = shop.add(QStringLiteral("Fifty"), 50.0, 100);
    const std::int64_t seven = shop.add(QStringLiteral("Seven"), 7.0, 100);
    shop.sale_at(QStringLiteral("2024-05-01 09:00:00"), {{hundred, 1}}, PaymentType::Cash);
    shop.sale_at(QStringLiteral("2024-05-01 18:00:00"), {{fifty, 1}}, PaymentType::PromptPay);
    shop.sale_at(QStringLiteral("2024-05-20 12:00:00"), {{seven, 1}}, PaymentType::Cash);
    // A code written some other way counts in the day, in neither payment's sum.
    shop.exec(QStringLiteral("INSERT INTO transactions (date, subtotal, total, payment_type)"
                             " VALUES ('2024-05-01 20:00:00', 3, 3, 'Cash')"));
    SalesBook& sales = shop.store().sales();
    const DailySummary day = sales.get_daily_summary(QStringLiteral("2024-05-01"));
    // Three sales fall on the day, 100 + 50 + 3 = 153. The 'Cash' row counts only in the total, so
    // a payment code must match as stored to reach a payment sum.
    QCOMPARE(day.tx_count, 3);
    QCOMPARE(day.total_sales, 153.0);
    QCOMPARE(day.cash_total, 100.0);
    QCOMPARE(day.promptpay_total, 50.0);
    // The shorter prefix selects the whole month: four sales, and cash of 100 + 7 = 107.
    const DailySummary month = sales.get_daily_summary(QStringLiteral("2024-05"));
    QCOMPARE(month.tx_count, 4);
    QCOMPARE(month.cash_total, 107.0);
    // A day with no sales yields zeros rather than an error.
    const DailySummary empty = sales.get_daily_summary(QStringLiteral("2023-01-01"));
    QCOMPARE(empty.tx_count, 0);
    QCOMPARE(empty.total_sales, 0.0);
    QCOMPARE(empty.cash_total, 0.0);
    QCOMPARE(empty.promptpay_total, 0.0);
    // Without a date: today, by the store's own clock.
    QCOMPARE(sales.get_daily_summary().tx_count, 0);
    NewTransaction now;
    now.subtotal = now.total = 20;
    // payment_type is left at its default, and the amount lands in cash_total.
    sales.save_transaction(now, {{seven, 2, 10, 20}}, shop.access().actor());
    QCOMPARE(sales.get_daily_summary().tx_count, 1);
    QCOMPARE(sales.get_daily_summary().cash_total, 20.0);
}

void TestSalesBook::expenses_are_added_listed_and_deleted()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    ExpenseBook& book = shop.store().expenses();
    // Arguments read as category, amount, note, date and actor. Rent goes in with an empty note,
    // and Utilities goes in with no date.
    book.add_expense(QStringLiteral("Rent"), 150.0, QString(), QStringLiteral("2024-06-30 14:05:09"),
                     shop.access().actor());
    book.add_expense(QStringLiteral("Utilities"), 99.5, QStringLiteral("Electricity"), QString(),
                     shop.access().actor());
    book.add_expense(QStringLiteral("Salary"), 300.0, QStringLiteral("June"), QStringLiteral("2024-06-01 08:00:00"),
                     shop.access().actor());
    // An empty range lists every expense, newest first.
    auto rows = book.get_expenses({}, shop.access().actor());
    QCOMPARE(int(rows.size()), 3);
    // Without a date it takes the local date and time of the store's clock: the newest.
    QVERIFY(rows[0].date.startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // 19 characters is the yyyy-MM-dd HH:mm:ss form that the fixed dates also use.
    QCOMPARE(rows[0].date.size(), 19);
    QCOMPARE(rows[0].category, QStringLiteral("Utilities"));
    QCOMPARE(rows[0].note.value_or(QString()), QStringLiteral("Electricity"));
    QCOMPARE(rows[1].date, QStringLiteral("2024-06-30 14:05:09"));
    QCOMPARE(rows[1].amount, 150.0);
    QCOMPARE(rows[2].category, QStringLiteral("Salary"));

    // Deletes Rent by its id. The June range then holds only Salary, and the table count of 2
    // shows that only Rent left.
    book.delete_expense(rows[1].id, shop.access().actor());
    rows = book.get_expenses({QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("2024-06-30 23:59:59")},
                             shop.access().actor());
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows[0].category, QStringLiteral("Salary"));
    QCOMPARE(shop.count(QStringLiteral("expenses")), 2);
}

// A Q_OBJECT class declared in a .cpp needs the moc output included after it, as the next line
// does.
KESTROVA_TEST_MAIN(TestSalesBook)
#include "test_sales_book.moc"
