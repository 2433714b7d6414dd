/*
 * Records and reads goods taken back without a receipt. save_return checks the request, then in
 * one write unit reads the stored settings and product costs, authorizes, takes a document number,
 * and writes the return, its lines, the stock brought back and an audit row. The readers share
 * RETURN_COLUMNS and return_of_cursor, so a return looks the same whichever query found it. The
 * static read_* functions run inside the caller's unit, and the get_* functions wrap them in
 * _store.read.
 */
#include "core/store/return_book.h"

#include "core/access/authorize.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/date_bounds.h"
#include "core/store/document_numbers.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"

#include <cmath>

namespace kestrova {

namespace {

// return_of_cursor reads these by position (0 to 15), so a column added or moved here must move
// there too. The cost subquery is NULL for a return with no lines, and the user name is NULL when
// no user was stored.
const QString RETURN_COLUMNS = QStringLiteral(
    "r.id, r.number, r.date, r.user_id, r.till, r.shift_id, r.method, r.subtotal, r.tax, r.total, r.tax_rate,"
    " r.reason, r.note,"
    " (SELECT SUM(ri.quantity * COALESCE(ri.unit_cost, 0)) FROM return_items ri WHERE ri.return_id = r.id),"
    " (SELECT COUNT(*) FROM return_items ri WHERE ri.return_id = r.id),"
    " (SELECT u.name FROM users u WHERE u.id = r.user_id)");

// What the request asks, checked before anything is read or any approval is used up.
void check_request(const NewReturn& request)
{
    // A reason of only spaces counts as none.
    if (request.reason.trimmed().isEmpty())
        throw ReturnRefused(ReturnRefused::Why::NoReason, QStringLiteral("A return needs a reason"));
    if (request.lines.empty())
        throw ReturnRefused(ReturnRefused::Why::NothingToReturn, QStringLiteral("The return takes back nothing"));
    for (const ReturnLineRequest& line : request.lines) {
        // Lines are checked in order and the first bad one throws, so its numbers are the ones in
        // the message.
        if (line.quantity < 1 || line.quantity > line.max_quantity())
            throw ReturnRefused(ReturnRefused::Why::BadQuantity,
                                QStringLiteral("A return line takes back 1 to %1 units, not %2")
                                    .arg(line.max_quantity())
                                    .arg(line.quantity));
        // The price is checked on its own here; the return's total is checked later, against the
        // stored settings.
        if (!amount_in_range(line.unit_price))
            throw ReturnRefused(ReturnRefused::Why::BadPrice,
                                QStringLiteral("A price given back must be from 0 to %1, not %2")
                                    .arg(format_money(MAX_AMOUNT), QString::number(line.unit_price, 'f', 2)));
    }
}

// An absent id is bound as SQL NULL, not as 0.
SqlValue optional_value(const std::optional<std::int64_t>& id)
{
    return id ? SqlValue(*id) : SqlValue(SqlNull{});
}

// Columns 3, 4, 5, 10, 12, 13 and 15 may be NULL, and each is read only after that check.
ReturnRow return_of_cursor(const SqlCursor& q)
{
    ReturnRow row;
    row.id = q.int64(0);
    row.number = q.int64(1);
    row.date = q.text(2);
    if (!q.is_null(3))
        row.user_id = q.int64(3);
    row.till = q.is_null(4) ? QString() : q.text(4);
    if (!q.is_null(5))
        row.shift_id = q.int64(5);
    row.method = q.text(6);
    row.subtotal = q.real(7);
    row.tax = q.real(8);
    row.total = q.real(9);
    row.tax_rate = q.optional_text(10);
    row.reason = q.text(11);
    row.note = q.optional_text(12);
    // The sum of quantity × unit cost is rounded to two places, the same way save_return rounds
    // the cost it reports.
    row.cost = q.is_null(13) ? 0.0 : round_to(q.real(13), 2);
    row.lines = q.int64(14);
    row.user_name = q.is_null(15) ? QString() : q.text(15);
    return row;
}

} // namespace

ReturnRow ReturnBook::save_return(const NewReturn& request, const Actor& actor)
{
    check_request(request);
    return _store.write([&](SqlDatabase& db) {
        // Everything that can refuse the return is read and checked before it is authorized:
        // an owner's approval is used up only by a return that is then stored.
        const ShopSettings settings = SettingsStore::read_in(db);
        // The amounts use the settings as stored in this unit, not as the till last saw them.
        const ReturnAmounts amounts = ReturnAmounts::of(request.lines, settings);
        if (!amount_in_range(amounts.total))
            throw ReturnRefused(ReturnRefused::Why::TooMuch,
                                QStringLiteral("A return cannot hand back more than %1 (this one: %2)")
                                    .arg(format_money(MAX_AMOUNT), format_money(amounts.total)));
        std::vector<std::int64_t> products;
        for (const ReturnLineRequest& line : request.lines)
            products.push_back(line.product_id);
        // The products are locked before their cost and unit are read, so both are the values this
        // unit writes with.
        Catalogue::lock_products(db, products);
        std::vector<double> costs;
        for (const ReturnLineRequest& line : request.lines) {
            auto q = db.query(QStringLiteral("SELECT cost, unit FROM products WHERE id = ?"), {line.product_id});
            if (!q->next())
                throw ReturnRefused(ReturnRefused::Why::NoSuchProduct,
                                    QStringLiteral("Product #%1 is not in the catalogue").arg(line.product_id));
            // Grams of a product sold by the piece, or pieces of one sold by weight, would
            // put the wrong count into its stock.
            if ((q->text(1) == unit_code(SaleUnit::Kilogram)) != line.weighed)
                throw ReturnRefused(ReturnRefused::Why::BadQuantity,
                                    QStringLiteral("Product #%1 is not sold by the %2")
                                        .arg(line.product_id)
                                        .arg(line.weighed ? QStringLiteral("kilogram") : QStringLiteral("piece")));
            // A weighed line's cost is a gram's, so that every figure of cost stays quantity × unit cost.
            const double cost = q->is_null(0) ? 0.0 : q->real(0);
            // costs[i] belongs to request.lines[i]. A weighed line's kilogram cost is divided by
            // Quantity::PER_UNIT, so that quantity in grams × cost gives the line's cost.
            costs.push_back(line.weighed ? cost / double(Quantity::PER_UNIT) : cost);
        }

        // This comes after every check that can refuse the return, so an approval is spent only on
        // a return that is then written.
        const Authorized who = authorize(db, actor, {Permission::Refund});
        // Taken inside the unit: a return that is not stored leaves its number untaken.
        const std::int64_t number = take_document_number(db, QStringLiteral("return"));
        // The money goes out of the drawer of the shift open on this till now.
        const std::optional<std::int64_t> shift_id = ShiftBook::open_shift_id(db, _store.till_name());
        const std::optional<QString> rate
            = settings.tax_enabled ? std::optional<QString>(settings.tax_rate_text.trimmed()) : std::nullopt;
        ReturnRow row;
        {
            // The database sets id and date. RETURNING hands them back, so the row needs no second
            // read.
            auto q
                = db.query(QStringLiteral("INSERT INTO returns (number, user_id, till, shift_id, method, subtotal,"
                                          " tax, total, tax_rate, reason, note)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id, date"),
                           {number, optional_value(who.user_id), _store.till_name(), optional_value(shift_id),
                            payment_code(request.method), amounts.subtotal, amounts.tax, amounts.total,
                            rate ? SqlValue(*rate) : SqlValue(SqlNull{}), request.reason.trimmed(),
                            request.note.trimmed().isEmpty() ? SqlValue(SqlNull{}) : SqlValue(request.note.trimmed())});
            // The INSERT returns exactly one row, and this reads it.
            q->next();
            row.id = q->int64(0);
            row.date = q->text(1);
        }
        // The rest of the row comes from the values just written, trimmed the same way, so it
        // matches what read_return would give.
        row.number = number;
        row.user_id = who.user_id;
        if (who.user_id)
            row.user_name = who.user_name;
        row.till = _store.till_name();
        row.shift_id = shift_id;
        row.method = payment_code(request.method);
        row.subtotal = amounts.subtotal;
        row.tax = amounts.tax;
        row.total = amounts.total;
        row.tax_rate = rate;
        row.reason = request.reason.trimmed();
        if (!request.note.trimmed().isEmpty())
            row.note = request.note.trimmed();
        // This counts the request's lines, which is what the stored COUNT(*) of return_items gives
        // back.
        row.lines = std::int64_t(request.lines.size());

        const QString ledger_note = QStringLiteral("Return #%1 without a receipt").arg(number);
        // The index i pairs each line with its cost from the loop above.
        for (std::size_t i = 0; i < request.lines.size(); ++i) {
            const ReturnLineRequest& line = request.lines[i];
            db.execute(QStringLiteral("INSERT INTO return_items (return_id, product_id, quantity, unit_price, subtotal,"
                                      " unit_cost, weighed) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {row.id, line.product_id, line.quantity, line.unit_price, line.amount(), costs[i],
                        std::int64_t(line.weighed ? 1 : 0)});
            // Stock goes up by the line's quantity: pieces, or grams for a weighed line.
            Catalogue::record_stock_change(db, line.product_id, line.quantity, QStringLiteral("return"), ledger_note);
            // The cost is added up unrounded and rounded once after the loop. For example, lines
            // of 3 × 1.333 and 1 × 0.001 give 4.000, so 4.00.
            row.cost += double(line.quantity) * costs[i];
        }
        row.cost = round_to(row.cost, 2);
        // The audit row goes in the same unit and names the authorized user, whether that is the
        // actor or an approver.
        AuditBook::record(db, who, QStringLiteral("return_without_receipt"),
                          QStringLiteral("#%1: %2 line(s), %3 by %4 (%5)")
                              .arg(number)
                              .arg(request.lines.size())
                              .arg(format_2f(row.total), row.method, row.reason));
        return row;
    });
}

std::vector<ReturnRow> ReturnBook::read_returns(SqlDatabase& db, const QString& where,
                                                const std::vector<SqlValue>& values, const QString& order)
{
    // where and order are appended as given, so each must start with a space, as in " WHERE r.id =
    // ?".
    auto q = db.query(QStringLiteral("SELECT ") + RETURN_COLUMNS + QStringLiteral(" FROM returns r") + where + order,
                      values);
    std::vector<ReturnRow> rows;
    while (q->next())
        rows.push_back(return_of_cursor(*q));
    return rows;
}

std::vector<ReturnRow> ReturnBook::read_range(SqlDatabase& db, const DateRange& range)
{
    const DateBounds bounds = date_bounds(QStringLiteral("r.date"), range);
    // Returns with the same date are ordered by id, highest first.
    return read_returns(db, bounds.clause, bounds.values, QStringLiteral(" ORDER BY r.date DESC, r.id DESC"));
}

std::vector<ReturnRow> ReturnBook::get_returns(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) { return read_range(db, range); });
}

std::optional<ReturnRow> ReturnBook::read_return(SqlDatabase& db, std::int64_t id)
{
    // With an empty order and a match on id, the result holds at most one row.
    std::vector<ReturnRow> rows = read_returns(db, QStringLiteral(" WHERE r.id = ?"), {id}, QString());
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::vector<ReturnItemRow> ReturnBook::read_items(SqlDatabase& db, std::int64_t return_id)
{
    auto q = db.query(QStringLiteral("SELECT ri.id, ri.return_id, ri.product_id, p.name, ri.quantity, ri.unit_price,"
                                     " ri.subtotal, ri.unit_cost, ri.weighed FROM return_items ri"
                                     " JOIN products p ON p.id = ri.product_id WHERE ri.return_id = ? ORDER BY ri.id"),
                      {return_id});
    std::vector<ReturnItemRow> rows;
    while (q->next()) {
        ReturnItemRow row;
        row.id = q->int64(0);
        row.return_id = q->int64(1);
        row.product_id = q->int64(2);
        row.name = q->text(3);
        row.quantity = q->int64(4);
        row.unit_price = q->real(5);
        row.subtotal = q->real(6);
        if (!q->is_null(7))
            row.unit_cost = q->real(7);
        row.weighed = q->int64(8) != 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<ReturnRow> ReturnBook::get_return(std::int64_t id)
{
    return _store.read([&](SqlDatabase& db) { return read_return(db, id); });
}

std::vector<ReturnItemRow> ReturnBook::get_return_items(std::int64_t return_id)
{
    return _store.read([&](SqlDatabase& db) { return read_items(db, return_id); });
}

ReturnBook::ShiftReturns ReturnBook::read_shift_returns(SqlDatabase& db, std::int64_t shift_id)
{
    // With no returns in the shift, each SUM is NULL and COUNT is 0. A method other than 'cash' or
    // 'promptpay' still counts in total, but in neither of those two columns.
    auto q = db.query(QStringLiteral("SELECT COUNT(*), SUM(total), SUM(tax),"
                                     " SUM(CASE WHEN method = 'cash' THEN total END),"
                                     " SUM(CASE WHEN method = 'promptpay' THEN total END)"
                                     " FROM returns WHERE shift_id = ?"),
                      {shift_id});
    q->next();
    // NULL sums become 0. The others are rounded to two places.
    const auto money = [&](int column) { return q->is_null(column) ? 0.0 : round_to(q->real(column), 2); };
    return {q->int64(0), money(1), money(2), money(3), money(4)};
}

std::vector<ProductSales> ReturnBook::get_product_returns(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("r.date"), range);
        // A line's money before VAT is its share of the return's total less VAT, as a sale's is.
        auto q = db.query(QStringLiteral("SELECT ri.product_id, SUM(ri.quantity),"
                                         " SUM(CASE WHEN r.subtotal > 0 THEN ri.subtotal * (r.total - r.tax) / r.subtotal"
                                         " ELSE 0 END), SUM(ri.quantity * COALESCE(ri.unit_cost, 0))"
                                         " FROM returns r JOIN return_items ri ON ri.return_id = r.id")
                              + bounds.clause + QStringLiteral(" GROUP BY ri.product_id"),
                          bounds.values);
        std::vector<ProductSales> rows;
        // There is no ORDER BY, so the rows come in whatever order the engine groups them.
        while (q->next())
            rows.push_back(
                {q->int64(0), q->int64(1), q->is_null(2) ? 0.0 : q->real(2), q->is_null(3) ? 0.0 : q->real(3)});
        return rows;
    });
}

} // namespace kestrova
