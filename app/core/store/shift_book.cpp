/*
 * Keeps each till's shifts: opening with a float, cash put in or taken out, the X report, opening
 * the drawer without a sale, and closing with a Z number. An open shift's figures are summed
 * afresh from sales, refunds, their split parts, cash movements and returns. At close those
 * figures are written into the shift's row, and read_shifts then takes them from the row, except
 * returns, which are always summed afresh. Every public method runs inside a Store unit. Each
 * write authorizes the actor inside that unit and records one audit row, and the till is the
 * Store's till_name.
 */
#include "core/store/shift_book.h"

#include "core/access/authorize.h"
#include "core/access/permission_refused.h"
#include "core/money.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/document_numbers.h"
#include "core/store/refund_book.h"
#include "core/store/return_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"

#include <cmath>

namespace kestrova {

namespace {

// The order here is the column index read_shifts uses (0 to 23); moving a name means changing
// those indexes.
const QString SHIFT_COLUMNS = QStringLiteral(
    "id, till, user_id, user_name, opened_at, opening_float, closed_at, closed_by_name, approved_by_name, z_number,"
    " sales_count, sales_total, sales_tax, cash_sales, promptpay_sales, refunds_count, refunds_total, refunds_tax,"
    " cash_refunds, promptpay_refunds, cash_in, cash_out, counted_cash, count_detail");

// A NULL, such as SUM over no rows, reads as 0; any other value is rounded to the satang.
double money(const SqlCursor& q, int column)
{
    return q.is_null(column) ? 0.0 : round_to(q.real(column), 2);
}

QString text_or_empty(const SqlCursor& q, int column)
{
    return q.is_null(column) ? QString() : q.text(column);
}

SqlValue optional_id(const std::optional<std::int64_t>& id)
{
    return id ? SqlValue(*id) : SqlValue(SqlNull{});
}

// An empty name is stored as NULL, and text_or_empty reads it back as empty.
SqlValue optional_text(const QString& text)
{
    return text.isEmpty() ? SqlValue(SqlNull{}) : SqlValue(text);
}

QString code(CashDirection direction)
{
    return direction == CashDirection::In ? QStringLiteral("in") : QStringLiteral("out");
}

// A float or a movement: a number of baht the shop can hold, exact to the satang.
bool is_money(double amount)
{
    // Rejects amounts with a fraction of a satang: 10.5 passes, 10.005 does not, because rounding
    // changes it.
    return amount_in_range(amount) && round_to(amount, 2) == amount;
}

double stored_cash_out_limit(SqlDatabase& db)
{
    // Read within the caller's unit, so a limit changed earlier in the same unit or committed
    // before it applies.
    return SettingsStore::read_in(db).cash_out_limit;
}

// A row of id, shift_id, at, direction, amount, reason, user_name.
CashMovementRow read_movement(const SqlCursor& q)
{
    CashMovementRow row;
    row.id = q.int64(0);
    row.shift_id = q.int64(1);
    row.at = q.text(2);
    // Any stored text other than "in" reads as Out.
    row.direction = q.text(3) == QLatin1String("in") ? CashDirection::In : CashDirection::Out;
    row.amount = money(q, 4);
    row.reason = q.text(5);
    row.user_name = text_or_empty(q, 6);
    return row;
}

// What a blind X report keeps of the figures: how many sales and refunds, no money.
ShiftFigures counts_only(const ShiftFigures& figures)
{
    // Every money figure stays at its default, so a blind report carries counts only.
    ShiftFigures counts;
    counts.sales_count = figures.sales_count;
    counts.refunds_count = figures.refunds_count;
    counts.returns_count = figures.returns_count;
    return counts;
}

} // namespace

double ShiftFigures::net_sales() const
{
    return round_to(sales_total - refunds_total - returns_total, 2);
}

double ShiftFigures::net_tax() const
{
    return round_to(sales_tax - refunds_tax - returns_tax, 2);
}

double ShiftFigures::expected_cash() const
{
    // For example, a float of 1000, cash sales 500, cash refunds 50, no returns, 100 in and 200
    // out give 1350.
    return round_to(opening_float + cash_sales - cash_refunds - cash_returns + cash_in - cash_out, 2);
}

double ShiftRow::difference() const
{
    // A shift with no count reads as 0 counted, so an open shift's difference is minus its
    // expected cash.
    return round_to(counted_cash.value_or(0.0) - figures.expected_cash(), 2);
}

std::optional<std::int64_t> ShiftBook::open_shift_id(SqlDatabase& db, const QString& till)
{
    // Shared on the server: sales and refunds of the till go on side by side, and the close,
    // which locks the row for itself, waits for those being stored (SQLite's unit holds the
    // whole store already).
    const QString lock = db.dialect().for_update.isEmpty() ? QString() : QStringLiteral(" FOR SHARE");
    // No open shift gives no id.
    return db.scalar_int(QStringLiteral("SELECT id FROM shifts WHERE till = ? AND closed_at IS NULL") + lock, {till});
}

namespace {

// What a shift's sales or its refunds came to, in all and by how the money moved.
struct TakingsFigures {
    std::int64_t count = 0;
    double total = 0.0;
    double tax = 0.0;
    double cash = 0.0;
    double promptpay = 0.0;
};

// `table` and `method` are this file's own names, never outside input.
TakingsFigures read_takings(SqlDatabase& db, const QString& table, const QString& method, std::int64_t shift_id)
{
    // Rows whose method is neither 'cash' nor 'promptpay' still count in the count, total and tax
    // but in neither column; add_parts then adds their split parts.
    auto q = db.query(QStringLiteral("SELECT COUNT(*), SUM(total), SUM(tax),"
                                     " SUM(CASE WHEN %2 = 'cash' THEN total END),"
                                     " SUM(CASE WHEN %2 = 'promptpay' THEN total END)"
                                     " FROM %1 WHERE shift_id = ?")
                          .arg(table, method),
                      {shift_id});
    // An aggregate without GROUP BY yields exactly one row, even for a shift with none, so next()
    // is not checked.
    q->next();
    return {q->int64(0), money(*q, 1), money(*q, 2), money(*q, 3), money(*q, 4)};
}

// Sales paid in parts, and refunds handed back in parts, count each part by its way.
void add_parts(double& cash, double& promptpay, const Tenders& sums)
{
    // Every method other than Cash is counted as PromptPay; the sums are rounded once, after all
    // parts are added.
    for (const Tender& part : sums)
        (part.method == PaymentType::Cash ? cash : promptpay) += part.amount;
    cash = round_to(cash, 2);
    promptpay = round_to(promptpay, 2);
}

// The shift's returns without a receipt. A return is never changed once stored and only
// ever joins an open shift, so a closed shift's are read as they stood at its close.
void add_returns(SqlDatabase& db, std::int64_t shift_id, ShiftFigures& figures)
{
    const ReturnBook::ShiftReturns returns = ReturnBook::read_shift_returns(db, shift_id);
    figures.returns_count = returns.count;
    figures.returns_total = returns.total;
    figures.returns_tax = returns.tax;
    figures.cash_returns = returns.cash;
    figures.promptpay_returns = returns.promptpay;
}

} // namespace

// Builds the figures from scratch: sales, then their split parts, refunds and their split parts,
// cash movements, then returns. Everything is read with the caller's connection, so it sees that
// unit's own writes.
ShiftFigures ShiftBook::read_figures(SqlDatabase& db, std::int64_t shift_id, double opening_float)
{
    ShiftFigures figures;
    figures.opening_float = opening_float;
    const TakingsFigures sales
        = read_takings(db, QStringLiteral("transactions"), QStringLiteral("payment_type"), shift_id);
    figures.sales_count = sales.count;
    figures.sales_total = sales.total;
    figures.sales_tax = sales.tax;
    figures.cash_sales = sales.cash;
    figures.promptpay_sales = sales.promptpay;
    add_parts(figures.cash_sales, figures.promptpay_sales,
              SalesBook::read_split_takings(db, QStringLiteral(" AND t.shift_id = ?"), {shift_id}));
    const TakingsFigures refunds = read_takings(db, QStringLiteral("refunds"), QStringLiteral("method"), shift_id);
    figures.refunds_count = refunds.count;
    figures.refunds_total = refunds.total;
    figures.refunds_tax = refunds.tax;
    figures.cash_refunds = refunds.cash;
    figures.promptpay_refunds = refunds.promptpay;
    add_parts(figures.cash_refunds, figures.promptpay_refunds,
              RefundBook::read_split_refunds(db, QStringLiteral(" AND r.shift_id = ?"), {shift_id}));
    {
        auto q = db.query(QStringLiteral("SELECT SUM(CASE WHEN direction = 'in' THEN amount END),"
                                         " SUM(CASE WHEN direction = 'out' THEN amount END)"
                                         " FROM cash_movements WHERE shift_id = ?"),
                          {shift_id});
        q->next();
        figures.cash_in = money(*q, 0);
        figures.cash_out = money(*q, 1);
    }
    add_returns(db, shift_id, figures);
    return figures;
}

std::vector<ShiftRow> ShiftBook::read_shifts(SqlDatabase& db, const QString& where, const std::vector<SqlValue>& values)
{
    // `where` is appended as it stands, so callers pass fixed text and bind every value through
    // `values`.
    auto q = db.query(QStringLiteral("SELECT ") + SHIFT_COLUMNS + QStringLiteral(" FROM shifts ") + where, values);
    std::vector<ShiftRow> rows;
    while (q->next()) {
        ShiftRow row;
        row.id = q->int64(0);
        row.till = q->text(1);
        if (!q->is_null(2))
            row.user_id = q->int64(2);
        row.user_name = text_or_empty(*q, 3);
        row.opened_at = q->text(4);
        row.figures.opening_float = money(*q, 5);
        row.closed_at = q->optional_text(6);
        row.closed_by_name = text_or_empty(*q, 7);
        row.approved_by_name = text_or_empty(*q, 8);
        if (!q->is_null(9))
            row.z_number = q->int64(9);
        // Stored totals exist only once a shift is closed; an open row keeps just its float here,
        // and its figures are filled in below.
        if (row.closed_at) {
            ShiftFigures& f = row.figures;
            f.sales_count = q->int64(10);
            f.sales_total = money(*q, 11);
            f.sales_tax = money(*q, 12);
            f.cash_sales = money(*q, 13);
            f.promptpay_sales = money(*q, 14);
            f.refunds_count = q->int64(15);
            f.refunds_total = money(*q, 16);
            f.refunds_tax = money(*q, 17);
            f.cash_refunds = money(*q, 18);
            f.promptpay_refunds = money(*q, 19);
            f.cash_in = money(*q, 20);
            f.cash_out = money(*q, 21);
            // money turns a NULL count into 0, so a closed row always has a counted amount.
            row.counted_cash = money(*q, 22);
            if (!q->is_null(23))
                row.count = CashCount::from_text(q->text(23));
        }
        rows.push_back(std::move(row));
    }
    // The extra queries run after every row has been read, so none of them runs while this cursor
    // is still being stepped.
    for (ShiftRow& row : rows) {
        // Open shifts get live figures; closed ones keep their stored ones and only add their
        // returns.
        if (row.is_open())
            row.figures = read_figures(db, row.id, row.figures.opening_float);
        else
            add_returns(db, row.id, row.figures);
    }
    return rows;
}

bool ShiftBook::till_uses_shifts()
{
    return _store.read([&](SqlDatabase& db) {
        // True once this till has had any shift, open or closed.
        return db.scalar_int(QStringLiteral("SELECT 1 FROM shifts WHERE till = ? LIMIT 1"), {_store.till_name()})
            .has_value();
    });
}

std::optional<ShiftRow> ShiftBook::open_shift()
{
    return _store.read([&](SqlDatabase& db) -> std::optional<ShiftRow> {
        std::vector<ShiftRow> rows
            = read_shifts(db, QStringLiteral("WHERE till = ? AND closed_at IS NULL"), {_store.till_name()});
        if (rows.empty())
            return std::nullopt;
        // Should several rows match, only the first is returned.
        return rows.front();
    });
}

ShiftRow ShiftBook::open(double opening_float, const Actor& actor)
{
    // Checked before any unit opens, so a bad float never reaches authorization.
    if (!is_money(opening_float))
        throw ShiftRefused(ShiftRefused::Why::BadAmount,
                           QStringLiteral("The opening float must be from 0 to %1 baht").arg(format_2f(MAX_AMOUNT)));
    return _store.write([&](SqlDatabase& db) {
        // Opening a shift asks no permission beyond what authorize requires of any actor.
        const Authorized who = authorize(db, actor);
        if (open_shift_id(db, _store.till_name()))
            throw ShiftRefused(ShiftRefused::Why::AlreadyOpen,
                               QStringLiteral("Till %1 has a shift open already").arg(_store.till_name()));
        const std::int64_t id = *db.scalar_int(
            QStringLiteral(
                "INSERT INTO shifts (till, user_id, user_name, opening_float) VALUES (?, ?, ?, ?) RETURNING id"),
            {_store.till_name(), optional_id(who.user_id), optional_text(who.user_name), opening_float});
        AuditBook::record(
            db, who, QStringLiteral("open_shift"),
            QStringLiteral("#%1 on %2: float %3").arg(id).arg(_store.till_name(), format_2f(opening_float)));
        // Read back through read_shifts so the row comes with its live figures: zero takings and
        // the float just stored.
        return read_shifts(db, QStringLiteral("WHERE id = ?"), {id}).front();
    });
}

CashMovementRow ShiftBook::move_cash(CashDirection direction, double amount, const QString& reason, const Actor& actor)
{
    // Zero and negative amounts are refused, and so is any amount with a fraction of a satang.
    if (!is_money(amount) || amount <= 0)
        throw ShiftRefused(
            ShiftRefused::Why::BadAmount,
            QStringLiteral("Cash moved must be more than 0 and at most %1 baht").arg(format_2f(MAX_AMOUNT)));
    // Only cash taken out needs a reason; cash put in may have an empty one, which is stored
    // trimmed.
    if (direction == CashDirection::Out && reason.trimmed().isEmpty())
        throw ShiftRefused(ShiftRefused::Why::NoReason, QStringLiteral("Cash taken out needs a reason"));
    return _store.write([&](SqlDatabase& db) {
        // The limit as the store holds it now, in this unit: one the owner lowered a moment
        // ago holds for the next cash-out.
        const double limit = stored_cash_out_limit(db);
        // For example, with a limit of 500, taking out 500.00 needs nothing extra, while 500.01
        // needs CashOutAboveLimit.
        const bool above_limit = direction == CashDirection::Out && round_to(amount, 2) > round_to(limit, 2);
        // Authorization comes before the open-shift check, so an actor who is refused hears that
        // even when no shift is open.
        const Authorized who
            = authorize(db, actor, above_limit ? Permissions{Permission::CashOutAboveLimit} : Permissions{});
        const std::optional<std::int64_t> shift = open_shift_id(db, _store.till_name());
        if (!shift)
            throw ShiftRefused(ShiftRefused::Why::NoOpenShift,
                               QStringLiteral("Till %1 has no open shift").arg(_store.till_name()));
        CashMovementRow row;
        auto q = db.query(QStringLiteral("INSERT INTO cash_movements (shift_id, direction, amount, reason, user_id,"
                                         " user_name) VALUES (?, ?, ?, ?, ?, ?) RETURNING id, at"),
                          {*shift, code(direction), amount, reason.trimmed(), optional_id(who.user_id),
                           optional_text(who.user_name)});
        q->next();
        row.id = q->int64(0);
        row.at = q->text(1);
        row.shift_id = *shift;
        row.direction = direction;
        row.amount = amount;
        row.reason = reason.trimmed();
        // Built from the insert's values and the returned id and time instead of being read back.
        row.user_name = who.user_name;
        QString detail = QStringLiteral("shift #%1: %2 (%3)").arg(*shift).arg(format_2f(amount), row.reason);
        if (above_limit)
            detail += QStringLiteral(", above the limit of %1").arg(format_2f(limit));
        AuditBook::record(
            db, who, direction == CashDirection::In ? QStringLiteral("cash_in") : QStringLiteral("cash_out"), detail);
        return row;
    });
}

std::optional<XReport> ShiftBook::x_report(const Actor& actor)
{
    return _store.read([&](SqlDatabase& db) -> std::optional<XReport> {
        XReport report;
        // Seeing the expected cash needs ExpectedCash; only a NeedsOwner refusal turns the report
        // blind, and every other refusal propagates.
        try {
            authorize(db, actor, {Permission::ExpectedCash});
        } catch (const PermissionRefused& refusal) {
            if (refusal.why != PermissionRefused::Why::NeedsOwner)
                throw;
            report.blind = true;
        }
        std::vector<ShiftRow> rows
            = read_shifts(db, QStringLiteral("WHERE till = ? AND closed_at IS NULL"), {_store.till_name()});
        // With no open shift there is no report, but only after authorization has passed.
        if (rows.empty())
            return std::nullopt;
        report.shift = std::move(rows.front());
        // Held carts are included in blind reports as well as full ones.
        report.held = HeldCarts::read_held(db, _store.till_name());
        if (report.blind) {
            report.shift.figures = counts_only(report.shift.figures);
            return report;
        }
        // Cash movements are shown only in a full report.
        report.movements = read_movements(db, report.shift.id);
        return report;
    });
}

void ShiftBook::open_drawer(const Actor& actor)
{
    _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::OpenDrawer});
        const std::optional<std::int64_t> shift = open_shift_id(db, _store.till_name());
        // Recorded even when the till has no open shift, so every no-sale opening leaves an audit
        // row.
        AuditBook::record(db, who, QStringLiteral("open_drawer"),
                          shift ? QStringLiteral("no sale, shift #%1").arg(*shift) : QStringLiteral("no sale"));
    });
}

std::vector<CashMovementRow> ShiftBook::read_movements(SqlDatabase& db, std::int64_t shift_id)
{
    auto q = db.query(QStringLiteral("SELECT id, shift_id, at, direction, amount, reason, user_name"
                                     " FROM cash_movements WHERE shift_id = ? ORDER BY id"),
                      {shift_id});
    std::vector<CashMovementRow> rows;
    while (q->next())
        rows.push_back(read_movement(*q));
    return rows;
}

std::vector<CashMovementRow> ShiftBook::movements(std::int64_t shift_id)
{
    return _store.read([&](SqlDatabase& db) { return read_movements(db, shift_id); });
}

ShiftRow ShiftBook::close(const CashCount& count, const Actor& actor)
{
    // Only the count's range is checked before the unit; a count is never refused for its size
    // alone.
    if (!amount_in_range(count.total()))
        throw ShiftRefused(ShiftRefused::Why::BadAmount,
                           QStringLiteral("A drawer count of %1 is more than %2 baht")
                               .arg(format_2f(count.total()), format_2f(MAX_AMOUNT)));
    return _store.write([&](SqlDatabase& db) {
        // The shift's row locked for this unit: a sale of this till being stored is waited
        // for, and one stored after finds no open shift.
        const std::optional<std::int64_t> id = db.scalar_int(
            db.dialect().sql(QStringLiteral("SELECT id FROM shifts WHERE till = ? AND closed_at IS NULL{for_update}")),
            {_store.till_name()});
        if (!id)
            throw ShiftRefused(ShiftRefused::Why::NoOpenShift,
                               QStringLiteral("Till %1 has no open shift").arg(_store.till_name()));
        const double opening_float
            = db.scalar_real(QStringLiteral("SELECT opening_float FROM shifts WHERE id = ?"), {*id});
        // Summed while the row is locked, so no sale of this till can slip in between these
        // figures and the close.
        const ShiftFigures f = read_figures(db, *id, opening_float);
        // Taken in this unit: a close that is not stored gives its number back with it.
        const std::optional<std::int64_t> z_number = take_document_number(db, QStringLiteral("z_report"));
        const double counted = count.total();
        // A drawer that is short or over is closed with the owner.
        const bool differs = round_to(counted, 2) != f.expected_cash();
        const Authorized who
            = authorize(db, actor, differs ? Permissions{Permission::CloseShortOrOver} : Permissions{});
        db.execute(
            db.dialect().sql(QStringLiteral(
                "UPDATE shifts SET closed_at = {now}, closed_by_id = ?, closed_by_name = ?, approved_by_name = ?,"
                " z_number = ?, sales_count = ?, sales_total = ?, sales_tax = ?, cash_sales = ?, promptpay_sales = ?,"
                " refunds_count = ?, refunds_total = ?, refunds_tax = ?, cash_refunds = ?, promptpay_refunds = ?,"
                " cash_in = ?, cash_out = ?, expected_cash = ?, counted_cash = ?, count_detail = ? WHERE id = ?")),
            {optional_id(who.user_id),
             optional_text(who.user_name),
             who.approved_by_id ? SqlValue(who.approved_by_name) : SqlValue(SqlNull{}),
             *z_number,
             f.sales_count,
             f.sales_total,
             f.sales_tax,
             f.cash_sales,
             f.promptpay_sales,
             f.refunds_count,
             f.refunds_total,
             f.refunds_tax,
             f.cash_refunds,
             f.promptpay_refunds,
             f.cash_in,
             f.cash_out,
             f.expected_cash(),
             counted,
             count.to_text(),
             *id});
        // Re-read so the row carries the stored totals plus its returns, and its difference
        // matches the expected cash written above.
        const ShiftRow row = read_shifts(db, QStringLiteral("WHERE id = ?"), {*id}).front();
        AuditBook::record(db, who, QStringLiteral("close_shift"),
                          QStringLiteral("Z #%1, shift #%2: expected %3, counted %4, difference %5")
                              .arg(*z_number)
                              .arg(*id)
                              .arg(format_2f(f.expected_cash()), format_2f(counted), format_2f(row.difference())));
        return row;
    });
}

std::vector<ShiftRow> ShiftBook::z_reports()
{
    return _store.read([&](SqlDatabase& db) {
        // Only closed shifts carry a Z number, newest first.
        return read_shifts(db, QStringLiteral("WHERE z_number IS NOT NULL ORDER BY z_number DESC"), {});
    });
}

std::optional<ShiftRow> ShiftBook::read_z_report(SqlDatabase& db, std::int64_t z_number)
{
    // No shift with that number gives nullopt.
    std::vector<ShiftRow> rows = read_shifts(db, QStringLiteral("WHERE z_number = ?"), {z_number});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::optional<ShiftRow> ShiftBook::z_report(std::int64_t z_number)
{
    return _store.read([&](SqlDatabase& db) { return read_z_report(db, z_number); });
}

} // namespace kestrova
