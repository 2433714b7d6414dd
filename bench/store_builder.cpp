/*
 * Fills a new store with made-up products, sales, refunds and expenses inside a single write on
 * the store's connection. add_products returns each product's price indexed by its number, and
 * add_sales prices its lines and their costs from that vector. add_refunds reads those sales back
 * through SalesBook and prices them with RefundAmounts, so it must run after add_sales. All
 * helpers draw from one seeded generator in a fixed order, so changing the draws in one helper
 * shifts every later row.
 */
#include "store_builder.h"

#include "core/books/refund_amounts.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <random>

namespace kestrova::bench {

namespace {

// A product number and quantity picked for a sale line, held until the sale row exists and gives
// its id.
struct Line {
    std::int64_t product;
    std::int64_t quantity;
};

// Slot 0 of the returned vector stays unused, so product i's price is at prices[i]. This matches
// ids 1 to n in insert order. Prices run from 5.00 to 500.00, and cost is 70% rounded to the cent:
// 12.34 gives 8.64.
std::vector<double> add_products(SqlDatabase& db, const Size& size, std::mt19937& random)
{
    std::uniform_int_distribution<int> price_satang(500, 50000);
    std::uniform_int_distribution<int> stock(0, 500);
    std::vector<double> prices(std::size_t(size.products) + 1, 0.0);
    const QString insert
        = QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock, category)"
                         " VALUES (?, ?, ?, ?, ?, 5, ?)");
    for (int i = 1; i <= size.products; ++i) {
        const double price = price_satang(random) / 100.0;
        prices[std::size_t(i)] = price;
        // Product 42 gets barcode 8850000000042 and name "Product 00042 Snack". Every third
        // product carries the Thai word instead of "Snack".
        db.execute(insert,
                   {QStringLiteral("885%1").arg(i, 10, 10, QLatin1Char('0')),
                    QStringLiteral("Product %1 %2")
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(i % 3 == 0 ? QStringLiteral("น้ำดื่ม") : QStringLiteral("Snack")),
                    price, std::round(price * 70.0) / 100.0, std::int64_t(stock(random)),
                    QStringLiteral("Category %1").arg(i % size.categories, 2, 10, QLatin1Char('0'))});
    }
    return prices;
}

// Sales are spread evenly over the days, with times between 08:00 and 21:00. With no products the
// loop never starts.
void add_sales(SqlDatabase& db, const Size& size, const QDate& first, const std::vector<double>& prices,
               std::mt19937& random)
{
    std::uniform_int_distribution<int> lines(1, 6);
    std::uniform_int_distribution<int> quantity(1, 4);
    std::uniform_int_distribution<int> seconds(8 * 3600, 21 * 3600);
    std::uniform_int_distribution<int> product_pick(1, std::max(1, size.products));
    const QString sale
        = QStringLiteral("INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type,"
                         " received, change_given, note, tax_rate) VALUES (?, ?, 0, 0, ?, ?, ?, ?, '', '7')"
                         " RETURNING id");
    const QString line
        = QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                         " subtotal, unit_cost) VALUES (?, ?, ?, ?, ?, ?)");
    const QString log = QStringLiteral("INSERT INTO stock_logs (product_id, change, reason, note, date)"
                                       " VALUES (?, ?, 'sale', '', ?)");
    const QString cost = QStringLiteral("UPDATE transactions SET cost = (SELECT SUM(quantity * unit_cost)"
                                        " FROM transaction_items WHERE transaction_id = ?1) WHERE id = ?1");
    for (int i = 0; i < size.sales && size.products > 0; ++i) {
        // Day offset is i × days / sales, done in 64 bits. For 365 days and 1000 sales, sale 500
        // lands on day 182.
        const QDate day = first.addDays(qint64(i) * size.days / std::max(1, size.sales));
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd "))
            + QTime(0, 0).addSecs(seconds(random)).toString(QStringLiteral("HH:mm:ss"));
        std::vector<Line> picked;
        double subtotal = 0.0;
        // Each sale gets one to six lines, and the same product may be picked twice.
        for (int n = lines(random); n > 0; --n) {
            picked.push_back({product_pick(random), quantity(random)});
            subtotal += prices[std::size_t(picked.back().product)] * double(picked.back().quantity);
        }
        // Every third sale, counting from the first, is promptpay and receives the exact subtotal.
        // Cash is rounded up to the next 100: 123.45 received as 200, change 76.55.
        const bool cash = i % 3 != 0;
        const double received = cash ? std::ceil(subtotal / 100.0) * 100.0 : subtotal;
        const std::int64_t id
            = *db.scalar_int(sale,
                             {date, subtotal, subtotal, cash ? QStringLiteral("cash") : QStringLiteral("promptpay"),
                              received, received - subtotal});
        for (const Line& l : picked) {
            const double price = prices[std::size_t(l.product)];
            db.execute(
                line, {id, l.product, l.quantity, price, price * double(l.quantity), std::round(price * 70.0) / 100.0});
            // The ledger row records the sale as a negative change. The products' stock column is
            // left as set.
            db.execute(log, {l.product, -l.quantity, date});
        }
        // Runs after the lines because it sums them. ?1 binds the one id to both places.
        db.execute(cost, {id});
    }
}

// Refunds of sales spread over the year, each made up to three days after its sale: every
// other one a void, the others one unit of the sale's first line. Their money is worked
// out as the program works it out.
void add_refunds(SqlDatabase& db, const Size& size, const QDate& last, std::mt19937& random)
{
    // Also keeps the division by size.refunds below from seeing zero.
    if (size.refunds <= 0 || size.sales <= 0)
        return;
    std::uniform_int_distribution<int> days_later(0, 3);
    const QString refund
        = QStringLiteral("INSERT INTO refunds (transaction_id, date, kind, subtotal, discount, tax, total,"
                         " method, reason, units_left, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Bench', ?, '')"
                         " RETURNING id");
    const QString line
        = QStringLiteral("INSERT INTO refund_items (refund_id, transaction_item_id, product_id, quantity,"
                         " unit_price, subtotal, amount, unit_cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const QString log = QStringLiteral("INSERT INTO stock_logs (product_id, change, reason, note, date)"
                                       " VALUES (?, ?, 'refund', '', ?)");
    // Refund i takes a sale id from the block i × step + 1 to i × step + step. This relies on sale
    // ids running from 1 in insert order. With 1000 sales and 50 refunds, step is 20 and refund 3
    // picks from 61 to 80.
    const int step = std::max(1, size.sales / size.refunds);
    for (int i = 0; i < size.refunds && i * step < size.sales; ++i) {
        const std::int64_t sale_id = std::int64_t(i) * step + 1 + std::int64_t(random() % unsigned(step));
        RefundableSale sale;
        sale.sale = *SalesBook::read_transaction(db, sale_id, false);
        sale.lines = SalesBook::read_items(db, sale_id);
        std::vector<RefundLineRequest> lines;
        // Even refunds return every line in full. Odd refunds return one unit of the first line.
        if (i % 2 == 0) {
            for (const TransactionItemRow& item : sale.lines)
                lines.push_back({item.id, item.quantity});
        } else {
            lines.push_back({sale.lines.front().id, 1});
        }
        // line_amounts follows the order of `lines`, so line_amounts[n] belongs to lines[n] below.
        const RefundAmounts amounts = RefundAmounts::of(sale, lines);
        // The sale's date is "yyyy-MM-dd HH:mm:ss", so left(10) is its day and mid(11) its time.
        // The refund keeps that time, and its day is capped at the last day so none falls in the
        // future.
        QDate day = QDate::fromString(sale.sale.date.left(10), Qt::ISODate).addDays(days_later(random));
        if (day > last)
            day = last;
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd ")) + sale.sale.date.mid(11);
        const std::int64_t id = *db.scalar_int(
            refund,
            {sale_id, date, amounts.is_void ? QStringLiteral("void") : QStringLiteral("refund"), amounts.subtotal,
             amounts.discount, amounts.tax, amounts.total, sale.sale.payment_type, amounts.units_left});
        for (std::size_t n = 0; n < lines.size(); ++n) {
            // Finds the sale line the request names. If ids repeat, the last match wins.
            const TransactionItemRow* item = nullptr;
            for (const TransactionItemRow& candidate : sale.lines) {
                if (candidate.id == lines[n].transaction_item_id)
                    item = &candidate;
            }
            db.execute(line,
                       {id, item->id, item->product_id, lines[n].quantity, item->unit_price,
                        item->unit_price * double(lines[n].quantity), amounts.line_amounts[n],
                        item->unit_cost.value_or(0.0)});
            // The refund's ledger row puts the units back as a positive change.
            db.execute(log, {item->product_id, lines[n].quantity, date});
        }
    }
}

// Expenses are spread evenly over the days at 10:00, cycling through the six categories. Amounts
// run from 50.00 to 5000.00.
void add_expenses(SqlDatabase& db, const Size& size, const QDate& first, std::mt19937& random)
{
    std::uniform_int_distribution<int> amount_satang(500, 50000);
    const char* const categories[] = {"Utilities", "Rent", "Salary", "Inventory", "Marketing", "Others"};
    const QString insert = QStringLiteral("INSERT INTO expenses (date, category, amount, note) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < size.expenses; ++i) {
        const QDate day = first.addDays(qint64(i) * size.days / std::max(1, size.expenses));
        db.execute(insert,
                   {day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")), QString::fromLatin1(categories[i % 6]),
                    amount_satang(random) / 10.0, QStringLiteral("Bench expense")});
    }
}

} // namespace

// The store's days end today and start days − 1 before, so both ends are included. The context's
// day strings give the ranges that run_store measures.
void build_store(Store& store, Context& context)
{
    const Size& size = context.size;
    const QDate last = QDate::currentDate();
    const QDate first = last.addDays(-(size.days - 1));
    context.first_day = first.toString(QStringLiteral("yyyy-MM-dd"));
    context.last_day = last.toString(QStringLiteral("yyyy-MM-dd"));

    // Bulk SQL in one unit of work on the store's own connection: building is not what is measured.
    store.write([&](SqlDatabase& db) {
        // A fixed seed gives the same rows for the same size; only the dates move with the current
        // date.
        std::mt19937 random(20261215);
        const std::vector<double> prices = add_products(db, size, random);
        add_sales(db, size, first, prices, random);
        add_refunds(db, size, last, random);
        add_expenses(db, size, first, random);
    });
}

} // namespace kestrova::bench
