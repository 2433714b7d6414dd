#include "core/store/sales_book.h"

#include "core/store/catalogue.h"
#include "core/store/date_bounds.h"
#include "core/store/store.h"

namespace kestrova {

namespace {

// The sale's columns, then what its refunds took back: the money, the fewest units any of
// them left (0: all taken back) and whether one of them was a void; then its cost of goods
// as stored with it, or for a sale stored before that, the sum of its lines' costs, looked
// up in the index of lines by sale, which holds all it needs. A year of books is then one
// pass over its sales, with no sort of all their lines.
const QString SALE_COLUMNS = QStringLiteral(
    "t.id, t.date, t.subtotal, t.discount, t.tax, t.total, t.payment_type, t.received, t.change_given, t.note,"
    " t.tax_rate, r.refunded, r.units_left, r.voids,"
    " COALESCE(t.cost, (SELECT SUM(%1) FROM transaction_items ti WHERE ti.transaction_id = t.id))")
    .arg(SalesBook::line_cost_sql(QStringLiteral("ti")));
const QString REFUNDS_BY_SALE = QStringLiteral(
    " LEFT JOIN (SELECT transaction_id, SUM(total) AS refunded, MIN(units_left) AS units_left,"
    " MAX(CASE WHEN kind = 'void' THEN 1 ELSE 0 END) AS voids FROM refunds GROUP BY transaction_id) r"
    " ON r.transaction_id = t.id");

TransactionRow read_sale(const SqlCursor& q)
{
    TransactionRow row;
    row.id = q.int64(0);
    row.date = q.text(1);
    row.subtotal = q.real(2);
    row.discount = q.real(3);
    row.tax = q.real(4);
    row.total = q.real(5);
    row.payment_type = q.text(6);
    row.received = q.real(7);
    row.change_given = q.real(8);
    row.note = q.optional_text(9);
    row.tax_rate = q.optional_text(10);
    if (!q.is_null(11)) {
        row.refunded = q.real(11);
        if (q.int64(12) > 0)
            row.refund_state = RefundState::Part;
        else
            row.refund_state = q.int64(13) != 0 ? RefundState::Void : RefundState::Whole;
    }
    row.cost = q.is_null(14) ? 0.0 : q.real(14);
    return row;
}

} // namespace

QString SalesBook::line_cost_sql(const QString& items)
{
    // COALESCE stops at the first value that is not NULL: the product is read only for
    // lines stored before costs were kept.
    return QStringLiteral("%1.quantity * COALESCE(%1.unit_cost, (SELECT p.cost FROM products p WHERE p.id = %1.product_id))")
        .arg(items);
}

std::int64_t SalesBook::save_transaction(const NewTransaction& tx, const std::vector<NewTransactionItem>& items)
{
    // A sale is stored whole or not at all: one unit, one commit after the last line.
    return _store.write([&](SqlDatabase& db) {
        const std::int64_t tx_id = *db.scalar_int(
            QStringLiteral("INSERT INTO transactions (subtotal, discount, tax, total, payment_type, received,"
                           " change_given, note, tax_rate, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            {tx.subtotal, tx.discount, tx.tax, tx.total, payment_code(tx.payment_type), tx.received, tx.change_given,
             tx.note, sql_optional(tx.tax_rate), tx.user_id ? SqlValue(*tx.user_id) : SqlValue(SqlNull{})});
        for (const NewTransactionItem& item : items) {
            // The cost as it stands in this unit: a cost changed later leaves this sale's books alone.
            db.execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity,"
                                      " unit_price, subtotal, unit_cost) VALUES (?1, ?2, ?3, ?4, ?5,"
                                      " (SELECT COALESCE(cost, 0) FROM products WHERE id = ?2))"),
                       {tx_id, item.product_id, item.quantity, item.unit_price, item.subtotal});
            Catalogue::record_stock_change(db, item.product_id, -item.quantity, QStringLiteral("sale"), QString());
        }
        // The sale's cost of goods beside its total, so that the books need not add up its lines.
        db.execute(QStringLiteral("UPDATE transactions SET cost = (SELECT COALESCE(SUM(quantity * unit_cost), 0)"
                                  " FROM transaction_items WHERE transaction_id = ?1) WHERE id = ?1"),
                   {tx_id});
        return tx_id;
    });
}

std::vector<TransactionRow> SalesBook::get_transactions(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), range);
        auto q = db.query(QStringLiteral("SELECT ") + SALE_COLUMNS + QStringLiteral(" FROM transactions t")
                              + REFUNDS_BY_SALE + bounds.clause + QStringLiteral(" ORDER BY t.date DESC"),
                          bounds.values);
        std::vector<TransactionRow> rows;
        while (q->next())
            rows.push_back(read_sale(*q));
        return rows;
    });
}

std::optional<TransactionRow> SalesBook::read_transaction(SqlDatabase& db, std::int64_t transaction_id, bool lock)
{
    if (lock && !db.dialect().for_update.isEmpty()) {
        // The sale's own row, locked where the engine locks rows: two refunds of one sale
        // at the same moment are then checked one after the other.
        db.query(db.dialect().sql(QStringLiteral("SELECT id FROM transactions WHERE id = ?{for_update}")),
                 {transaction_id});
    }
    auto q = db.query(QStringLiteral("SELECT ") + SALE_COLUMNS + QStringLiteral(" FROM transactions t")
                          + REFUNDS_BY_SALE + QStringLiteral(" WHERE t.id = ?"),
                      {transaction_id});
    if (!q->next())
        return std::nullopt;
    return read_sale(*q);
}

std::optional<TransactionRow> SalesBook::get_transaction(std::int64_t transaction_id)
{
    return _store.read([&](SqlDatabase& db) { return read_transaction(db, transaction_id, false); });
}

std::vector<TransactionItemRow> SalesBook::read_items(SqlDatabase& db, std::int64_t transaction_id)
{
    auto q = db.query(QStringLiteral("SELECT ti.id, ti.transaction_id, ti.product_id, ti.quantity, ti.unit_price,"
                                     " ti.subtotal, p.name, p.barcode, ti.unit_cost,"
                                     " (SELECT COALESCE(SUM(ri.quantity), 0) FROM refund_items ri"
                                     "  WHERE ri.transaction_item_id = ti.id)"
                                     " FROM transaction_items ti"
                                     " JOIN products p ON p.id = ti.product_id"
                                     " WHERE ti.transaction_id = ? ORDER BY ti.id"),
                      {transaction_id});
    std::vector<TransactionItemRow> rows;
    while (q->next()) {
        TransactionItemRow row;
        row.id = q->int64(0);
        row.transaction_id = q->int64(1);
        row.product_id = q->int64(2);
        row.quantity = q->int64(3);
        row.unit_price = q->real(4);
        row.subtotal = q->real(5);
        row.name = q->text(6);
        row.barcode = q->optional_text(7);
        if (!q->is_null(8))
            row.unit_cost = q->real(8);
        row.refunded = q->int64(9);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TransactionItemRow> SalesBook::get_transaction_items(std::int64_t transaction_id)
{
    return _store.read([&](SqlDatabase& db) { return read_items(db, transaction_id); });
}

DailySummary SalesBook::get_daily_summary(const QString& date)
{
    return _store.read([&](SqlDatabase& db) {
        QString day = date;
        if (day.isEmpty()) {
            auto today = db.query(db.dialect().sql(QStringLiteral("SELECT {today}")));
            today->next();
            day = today->text(0);
        }
        auto q = db.query(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(total), 0),"
                                         " COALESCE(SUM(CASE WHEN payment_type = 'cash' THEN total END), 0),"
                                         " COALESCE(SUM(CASE WHEN payment_type = 'promptpay' THEN total END), 0)"
                                         " FROM transactions WHERE date LIKE ?"),
                          {day + QStringLiteral("%")});
        q->next();
        DailySummary summary;
        summary.tx_count = q->int64(0);
        summary.total_sales = q->real(1);
        summary.cash_total = q->real(2);
        summary.promptpay_total = q->real(3);
        return summary;
    });
}

double SalesBook::get_cogs(const DateRange& range)
{
    double cogs = 0.0;
    for (const DayCost& day : get_costs_by_day(range))
        cogs += day.cost;
    return cogs;
}

std::int64_t SalesBook::count_lines_at_today_cost(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        // Read from the index of such lines (empty in a store made after costs were kept),
        // each then looked up in its sale: CROSS JOIN keeps SQLite to that order, where it
        // would otherwise go through every line of the range's sales.
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), range, QStringLiteral(" AND "));
        return db.scalar_int(QStringLiteral("SELECT COUNT(*) FROM transaction_items ti CROSS JOIN transactions t"
                                            " WHERE t.id = ti.transaction_id AND ti.unit_cost IS NULL")
                                 + bounds.clause,
                             bounds.values)
            .value_or(0);
    });
}

std::vector<DayCost> SalesBook::get_costs_by_day(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), range);
        auto q = db.query(QStringLiteral("SELECT substr(t.date, 1, 10), SUM(") + line_cost_sql(QStringLiteral("ti"))
                              + QStringLiteral("), SUM(CASE WHEN ti.unit_cost IS NULL THEN 1 ELSE 0 END)"
                                               " FROM transactions t JOIN transaction_items ti ON ti.transaction_id = t.id")
                              + bounds.clause + QStringLiteral(" GROUP BY substr(t.date, 1, 10) ORDER BY 1"),
                          bounds.values);
        std::vector<DayCost> days;
        while (q->next())
            days.push_back({q->text(0), q->is_null(1) ? 0.0 : q->real(1), q->int64(2)});
        return days;
    });
}

std::vector<ProductSales> SalesBook::get_product_sales(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), range);
        // A line's revenue before VAT is its share of the sale's payable amount (its total
        // less VAT), so the sale's discount is shared by its lines as their subtotals are.
        auto q = db.query(QStringLiteral("SELECT ti.product_id, SUM(ti.quantity),"
                                         " SUM(CASE WHEN t.subtotal > 0 THEN ti.subtotal * (t.total - t.tax) / t.subtotal"
                                         " ELSE 0 END), SUM(")
                              + line_cost_sql(QStringLiteral("ti"))
                              + QStringLiteral(") FROM transactions t JOIN transaction_items ti ON ti.transaction_id = t.id")
                              + bounds.clause + QStringLiteral(" GROUP BY ti.product_id"),
                          bounds.values);
        std::vector<ProductSales> rows;
        while (q->next())
            rows.push_back({q->int64(0), q->int64(1), q->is_null(2) ? 0.0 : q->real(2), q->is_null(3) ? 0.0 : q->real(3)});
        return rows;
    });
}

} // namespace kestrova
