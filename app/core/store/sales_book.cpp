#include "core/store/sales_book.h"

#include "core/store/catalogue.h"
#include "core/store/date_bounds.h"
#include "core/store/store.h"

namespace kestrova {

std::int64_t SalesBook::save_transaction(const NewTransaction& tx, const std::vector<NewTransactionItem>& items)
{
    // A sale is stored whole or not at all: one unit, one commit after the last line.
    return _store.write([&](SqlDatabase& db) {
        const std::int64_t tx_id = *db.scalar_int(
            QStringLiteral("INSERT INTO transactions (subtotal, discount, tax, total, payment_type, received,"
                           " change_given, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            {tx.subtotal, tx.discount, tx.tax, tx.total, payment_code(tx.payment_type), tx.received, tx.change_given,
             tx.note});
        for (const NewTransactionItem& item : items) {
            db.execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity,"
                                      " unit_price, subtotal) VALUES (?, ?, ?, ?, ?)"),
                       {tx_id, item.product_id, item.quantity, item.unit_price, item.subtotal});
            Catalogue::record_stock_change(db, item.product_id, -item.quantity, QStringLiteral("sale"), QString());
        }
        return tx_id;
    });
}

std::vector<TransactionRow> SalesBook::get_transactions(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("date"), range);
        auto q = db.query(QStringLiteral("SELECT id, date, subtotal, discount, tax, total, payment_type, received,"
                                         " change_given, note FROM transactions")
                              + bounds.clause + QStringLiteral(" ORDER BY date DESC"),
                          bounds.values);
        std::vector<TransactionRow> rows;
        while (q->next()) {
            TransactionRow row;
            row.id = q->int64(0);
            row.date = q->text(1);
            row.subtotal = q->real(2);
            row.discount = q->real(3);
            row.tax = q->real(4);
            row.total = q->real(5);
            row.payment_type = q->text(6);
            row.received = q->real(7);
            row.change_given = q->real(8);
            row.note = q->optional_text(9);
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

std::vector<TransactionItemRow> SalesBook::get_transaction_items(std::int64_t transaction_id)
{
    return _store.read([&](SqlDatabase& db) {
        auto q = db.query(QStringLiteral("SELECT ti.id, ti.transaction_id, ti.product_id, ti.quantity, ti.unit_price,"
                                         " ti.subtotal, p.name, p.barcode FROM transaction_items ti"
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
            rows.push_back(std::move(row));
        }
        return rows;
    });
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
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), range);
        return db.scalar_real(QStringLiteral("SELECT COALESCE(SUM(ti.quantity * p.cost), 0.0)"
                                             " FROM transaction_items ti"
                                             " JOIN transactions t ON t.id = ti.transaction_id"
                                             " JOIN products p ON p.id = ti.product_id")
                                  + bounds.clause,
                              bounds.values);
    });
}

} // namespace kestrova
