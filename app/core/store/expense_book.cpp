/*
 * Adds, lists, totals and deletes rows of the expenses table. Each write opens a store write unit,
 * authorizes the actor for Permission::Expenses and records the change in the audit book. The
 * private described() helper gives additions and deletions the same wording. Reads filter by date
 * through date_bounds. get_expenses authorizes before reading, while total and read_expenses read
 * without an actor.
 */
#include "core/store/expense_book.h"

#include "core/access/authorize.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/date_bounds.h"
#include "core/store/store.h"

namespace kestrova {

namespace {

// The note is appended only when present. An expense with note "May" adds ", May", and one without
// a note ends at the amount with no trailing comma.
QString described(const QString& date, const QString& category, double amount, const QString& note)
{
    return QStringLiteral("%1, %2, %3%4")
        .arg(date, category, format_2f(amount), note.isEmpty() ? QString() : QStringLiteral(", ") + note);
}

} // namespace

std::int64_t ExpenseBook::add_expense(const QString& category, double amount, const QString& note, const QString& date,
                                      const Actor& actor)
{
    // Checked before any unit opens, so a refused amount touches nothing. An amount of 0.00 is
    // refused and 0.01 passes if it is within the range.
    if (!amount_in_range(amount) || amount <= 0)
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("An expense of %1 is not an amount of more than 0 and at most %2")
                             .arg(format_2f(amount), format_2f(MAX_AMOUNT))
                             .toStdString());
    return _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::Expenses});
        // With an empty date the column is left out of the INSERT so the table's default fills it.
        // RETURNING gives back the date actually stored, which the audit text then uses.
        auto q = date.isEmpty()
            ? db.query(
                QStringLiteral("INSERT INTO expenses (category, amount, note) VALUES (?, ?, ?) RETURNING id, date"),
                {category, amount, note})
            : db.query(QStringLiteral("INSERT INTO expenses (date, category, amount, note) VALUES (?, ?, ?, ?)"
                                      " RETURNING id, date"),
                       {date, category, amount, note});
        q->next();
        const std::int64_t id = q->int64(0);
        AuditBook::record(db, who, QStringLiteral("expense_added"),
                          QStringLiteral("#%1: %2").arg(id).arg(described(q->text(1), category, amount, note)));
        return id;
    });
}

std::vector<ExpenseRow> ExpenseBook::read_expenses(SqlDatabase& db, const DateRange& range)
{
    // The clause and its values come from the same call, so the ? markers and bound values always
    // match. With both ends empty, no WHERE is added and every expense is listed.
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
        // The note column may be NULL, so it is read as an optional.
        row.note = q->optional_text(4);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ExpenseRow> ExpenseBook::get_expenses(const DateRange& range, const Actor& actor)
{
    return _store.read([&](SqlDatabase& db) {
        authorize(db, actor, {Permission::Expenses});
        return read_expenses(db, range);
    });
}

double ExpenseBook::total(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("date"), range);
        auto q = db.query(QStringLiteral("SELECT SUM(amount) FROM expenses") + bounds.clause, bounds.values);
        // SUM over no rows gives NULL, which is returned as 0.0.
        return q->next() && !q->is_null(0) ? q->real(0) : 0.0;
    });
}

void ExpenseBook::delete_expense(std::int64_t expense_id, const Actor& actor)
{
    _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::Expenses});
        // The row is read before it is deleted, so the audit record can say what was removed.
        auto q
            = db.query(QStringLiteral("SELECT date, category, amount, note FROM expenses WHERE id = ?"), {expense_id});
        // An unknown id is refused inside the unit, so nothing is deleted or recorded.
        if (!q->next())
            throw StoreError(StoreError::Kind::Refused, "No such expense");
        // A NULL note becomes empty here, so described() adds no note suffix.
        const QString what = described(q->text(0), q->text(1), q->real(2), q->is_null(3) ? QString() : q->text(3));
        db.execute(QStringLiteral("DELETE FROM expenses WHERE id = ?"), {expense_id});
        AuditBook::record(db, who, QStringLiteral("expense_deleted"),
                          QStringLiteral("#%1: %2").arg(expense_id).arg(what));
    });
}

} // namespace kestrova
