/*
 * Computes the books summary and the best-products lists from store reads over a range of whole
 * days. BooksReport::read adds the per-day sale groups and split takings, then subtracts refunds
 * and returns made without a receipt. Each amount also goes onto a Buckets chart of days or
 * months, which is taken at the end. BestProducts::read merges each product's sales, refunds and
 * returns in a map keyed by product id. It then ranks copies of that list by revenue and by gross
 * profit, and looks up names in the catalogue only for the ranked products.
 */
#include "core/books/books.h"

#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"

#include <algorithm>
#include <map>

namespace kestrova {

namespace {

QDate day_of(const QString& stored)
{
    // Reads the first ten characters of a stored time as an ISO date. A short or malformed value
    // gives an invalid QDate, which Buckets::at ignores.
    return QDate::fromString(stored.left(10), Qt::ISODate);
}

// The chart's points over the range, all at 0, and where a date falls among them.
class Buckets {
public:
    Buckets(const QDate& from, const QDate& to, BooksStep step)
        : _step(step)
    {
        // An invalid or reversed range leaves no points, so every later at() returns nullptr and
        // the chart stays empty.
        if (!from.isValid() || !to.isValid() || from > to)
            return;
        // The first point is the bucket of `from`; in month steps that is the first of its month.
        // For example, the 15th of one month to the 10th of the next gives two month points.
        for (QDate start = bucket(from); start <= to;
             start = step == BooksStep::Day ? start.addDays(1) : start.addMonths(1))
            _points.push_back({start, 0.0, 0.0});
    }

    BooksPoint* at(const QDate& day)
    {
        if (_points.empty() || !day.isValid())
            return nullptr;
        const QDate start = bucket(day);
        // In day steps the index is the distance in days. In month steps it is years × 12 plus the
        // month difference. For example, a first point in November and a day in the next February
        // give 12 + 2 − 11 = 3.
        const qint64 index = _step == BooksStep::Day
            ? _points.front().start.daysTo(start)
            : qint64(start.year() - _points.front().start.year()) * 12 + start.month() - _points.front().start.month();
        // A date before the first point or after the last gives nullptr. Its amount then reaches
        // the totals but not the chart.
        return index >= 0 && index < qint64(_points.size()) ? &_points[std::size_t(index)] : nullptr;
    }

    // This leaves the Buckets with no points, so call it once, after every amount has been added.
    std::vector<BooksPoint> take() { return std::move(_points); }

private:
    QDate bucket(const QDate& day) const { return _step == BooksStep::Day ? day : QDate(day.year(), day.month(), 1); }

    BooksStep _step;
    std::vector<BooksPoint> _points;
};

bool is_promptpay_code(const QString& code)
{
    // The code is lowered before the lookup, so PromptPay codes match in any letter case.
    return payment_type_from_code(code.toLower()) == PaymentType::PromptPay;
}

std::vector<BooksProduct> best_of(std::vector<BooksProduct> products, int count, double (*figure)(const BooksProduct&))
{
    // The list is taken by value, so each call ranks its own copy. Products whose figure is 0 or
    // below are dropped before sorting.
    std::erase_if(products, [figure](const BooksProduct& p) { return figure(p) <= 0.0; });
    std::sort(products.begin(), products.end(), [figure](const BooksProduct& a, const BooksProduct& b) {
        // Equal figures are ordered by the lower product id, so the ranking is the same on every
        // read.
        return figure(a) != figure(b) ? figure(a) > figure(b) : a.product_id < b.product_id;
    });
    if (int(products.size()) > count)
        products.resize(std::size_t(count));
    return products;
}

// Sales paid in parts count each part by its way; refunds handed back in parts likewise
// (their parts are read with them).
void add_split_sales(BooksTotals& totals, const Tenders& sums)
{
    // A part paid in cash goes to cash; every other part counts as PromptPay.
    for (const Tender& part : sums)
        (part.method == PaymentType::Cash ? totals.cash : totals.promptpay) += part.amount;
}

void take_split_refund(BooksTotals& totals, const RefundRow& refund)
{
    for (const Tender& part : refund.tenders)
        (part.method == PaymentType::Cash ? totals.cash : totals.promptpay) -= part.amount;
}

// Goods taken back without a receipt count against their product as refunded ones do.
void take_off_returns(Store& store, const DateRange& range, std::map<std::int64_t, BooksProduct>& products)
{
    for (const ProductSales& back : ReturnBook(store).get_product_returns(range)) {
        // An id that has returns but no sales gets a new zeroed entry here, which is why its id is
        // set.
        BooksProduct& product = products[back.product_id];
        product.product_id = back.product_id;
        product.quantity -= back.quantity;
        product.revenue -= back.revenue;
        product.cost -= back.cost;
    }
}

// Goods taken back without a receipt lower the books as a refund does, on the day they
// came back: revenue and VAT by what was handed back, the cost of goods by what the goods
// cost that day.
void count_returns(BooksReport& report, Buckets& buckets)
{
    BooksTotals& totals = report.totals;
    // The number of returns is the number of rows read for the range.
    totals.returns = std::int64_t(report.returns.size());
    for (const ReturnRow& goods_back : report.returns) {
        totals.revenue -= goods_back.before_vat();
        totals.vat -= goods_back.tax;
        totals.cogs -= goods_back.cost;
        // A return paid by neither cash nor PromptPay lowers neither column. A refund in that case
        // has its tenders taken off part by part instead.
        if (is_cash_code(goods_back.method))
            totals.cash -= goods_back.total;
        else if (is_promptpay_code(goods_back.method))
            totals.promptpay -= goods_back.total;
        if (BooksPoint* point = buckets.at(day_of(goods_back.date))) {
            point->revenue -= goods_back.before_vat();
            point->gross -= goods_back.before_vat() - goods_back.cost;
        }
    }
}

} // namespace

DateRange whole_days(const QDate& from, const QDate& to)
{
    // The range runs from 00:00:00 on `from` to 23:59:59 on `to`, so both end days are whole.
    return {from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
            to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
}

BooksReport BooksReport::read(Store& store, const QDate& from, const QDate& to)
{
    const DateRange range = whole_days(from, to);
    BooksReport report;
    report.from = from;
    report.to = to;
    const std::vector<SalesDay> days = store.sales().get_sales_by_day(range);
    // Only one page of SALES_PAGE transactions is listed. The totals come from the per-day groups,
    // which cover the whole range.
    report.sales = store.sales().get_transactions_page(range, std::nullopt, SALES_PAGE);
    report.refunds = store.refunds().get_refunds(range);
    report.totals.lines_at_today_cost = store.sales().count_lines_at_today_cost(range);
    // The expense book itself is the owner's (ExpenseBook::get_expenses): the books carry its sum.
    report.totals.expenses = store.expenses().total(range);

    // A range of more than LONGEST_BY_DAY days, counting both ends, is charted by month. At 92
    // days the chart stays by day; 93 days switches it to months.
    report.step = from.daysTo(to) + 1 > LONGEST_BY_DAY ? BooksStep::Month : BooksStep::Day;
    Buckets buckets(from, to, report.step);
    BooksTotals& totals = report.totals;

    for (const SalesDay& day : days) {
        const double before_vat = day.total - day.tax;
        totals.sales += day.count;
        totals.revenue += before_vat;
        totals.vat += day.tax;
        totals.cogs += day.cost;
        // A group with neither code adds to neither column here. Split payments are added part by
        // part after the loop.
        if (is_cash_code(day.payment_type))
            totals.cash += day.total;
        else if (is_promptpay_code(day.payment_type))
            totals.promptpay += day.total;
        if (BooksPoint* point = buckets.at(day_of(day.day))) {
            point->revenue += before_vat;
            point->gross += before_vat - day.cost;
        }
    }
    add_split_sales(totals, store.sales().get_split_takings(range));
    totals.refunds = std::int64_t(report.refunds.size());
    for (const RefundRow& refund : report.refunds) {
        totals.revenue -= refund.before_vat();
        totals.vat -= refund.tax;
        totals.cogs -= refund.cost;
        // Refund lines stored without their cost add to the same count as sale lines.
        totals.lines_at_today_cost += refund.lines_at_today_cost;
        if (is_cash_code(refund.method))
            totals.cash -= refund.total;
        else if (is_promptpay_code(refund.method))
            totals.promptpay -= refund.total;
        else
            take_split_refund(totals, refund);
        if (BooksPoint* point = buckets.at(day_of(refund.date))) {
            point->revenue -= refund.before_vat();
            point->gross -= refund.before_vat() - refund.cost;
        }
    }
    // report.returns must be filled before count_returns runs, because count_returns reads it from
    // the report.
    report.returns = ReturnBook(store).get_returns(range);
    count_returns(report, buckets);
    // Taken last, after sales, refunds and returns have all reached the buckets.
    report.points = buckets.take();
    return report;
}

BestProducts BestProducts::read(Store& store, const QDate& from, const QDate& to, int count)
{
    const DateRange range = whole_days(from, to);
    std::map<std::int64_t, BooksProduct> products;
    for (const ProductSales& sold : store.sales().get_product_sales(range)) {
        BooksProduct& product = products[sold.product_id];
        product.product_id = sold.product_id;
        product.quantity += sold.quantity;
        product.revenue += sold.revenue;
        product.cost += sold.cost;
    }
    for (const ProductSales& back : store.refunds().get_product_refunds(range)) {
        BooksProduct& product = products[back.product_id];
        product.product_id = back.product_id;
        product.quantity -= back.quantity;
        product.revenue -= back.revenue;
        product.cost -= back.cost;
    }
    take_off_returns(store, range, products);
    std::vector<BooksProduct> all;
    all.reserve(products.size());
    for (auto& [id, product] : products)
        all.push_back(std::move(product));

    BestProducts best;
    // `all` is copied for the revenue ranking and moved into the gross ranking, so it must not be
    // used after this.
    best.by_revenue = best_of(all, count, [](const BooksProduct& p) { return p.revenue; });
    best.by_gross = best_of(std::move(all), count, [](const BooksProduct& p) { return p.gross(); });
    // Names only for the few shown, as they read today.
    std::map<std::int64_t, QString> names;
    for (auto* list : {&best.by_revenue, &best.by_gross}) {
        for (BooksProduct& product : *list) {
            // The cache means a product in both lists is looked up only once. A product missing
            // from the catalogue is shown as "#" followed by its id.
            auto found = names.find(product.product_id);
            if (found == names.end()) {
                const std::optional<ProductRow> row = store.catalogue().get_product_by_id(product.product_id);
                found
                    = names.emplace(product.product_id, row ? row->name : QStringLiteral("#%1").arg(product.product_id))
                          .first;
            }
            product.name = found->second;
        }
    }
    return best;
}

} // namespace kestrova
