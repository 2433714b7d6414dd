#include "core/store/expense_book.h"

#include "core/store/date_bounds.h"
#include "core/store/store.h"

namespace kestrova {

void ExpenseBook::add_expense(const QString& category, double amount, const QString& note, const QString& date)
{
    _store.write([&](SqlDatabase& db) {
        if (!date.isEmpty())
            db.execute(QStringLiteral("INSERT INTO expenses (date, category, amount, note) VALUES (?, ?, ?, ?)"),
                       {date, category, amount, note});
        else
            db.execute(QStringLiteral("INSERT INTO expenses (category, amount, note) VALUES (?, ?, ?)"),
                       {category, amount, note});
    });
}

std::vector<ExpenseRow> ExpenseBook::get_expenses(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("date"), range);
        auto q = db.query(QStringLiteral("SELECT id, date, category, amount, note FROM expenses") + bounds.clause
                              + QStringLiteral(" ORDER BY date DESC"),
                          bounds.values);
        std::vector<ExpenseRow> rows;
        while (q->next()) {
            ExpenseRow row;
            row.id = q->int64(0);
            row.date = q->text(1);
            row.category = q->text(2);
            row.amount = q->real(3);
            row.note = q->optional_text(4);
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

void ExpenseBook::delete_expense(std::int64_t expense_id)
{
    _store.write([&](SqlDatabase& db) { db.execute(QStringLiteral("DELETE FROM expenses WHERE id = ?"), {expense_id}); });
}

} // namespace kestrova
