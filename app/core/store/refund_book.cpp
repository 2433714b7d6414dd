/*
 * Records refunds of stored sales and reads them back. save_refund does all of its work inside one
 * `_store.write` call: it authorizes the actor, reads the sale under lock with what earlier
 * refunds took back, checks the lines asked for, works out the amounts, and decides how the money
 * goes back. It then writes the refund row, its parts when split, its items with their stock
 * returns, any credit note and an audit row. The readers share read_refunds, whose two computed
 * columns follow REFUND_COLUMNS, so read_refund reads everything by position.
 */
#include "core/store/refund_book.h"

#include "core/access/authorize.h"
#include "core/books/refund_amounts.h"
#include "core/money.h"
#include "core/sale/pack.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/credit_note_book.h"
#include "core/store/date_bounds.h"
#include "core/store/sales_book.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"

#include <map>
#include <set>

namespace kestrova {

namespace {

// The order is what read_refund reads as positions 0 to 11; read_refunds appends the cost sum and
// the count of lines without a unit cost as 12 and 13, so a column added here shifts those.
const QString REFUND_COLUMNS = QStringLiteral(
    "r.id, r.transaction_id, r.date, r.kind, r.subtotal, r.discount, r.tax, r.total, r.method, r.reason,"
    " r.units_left, r.note");

// A weighed line's units are grams, so it is counted as SaleUnit::Kilogram; any other line as
// pieces.
QString line_count(const TransactionItemRow& line, std::int64_t units)
{
    return counted_text(units, line.weighed ? SaleUnit::Kilogram : SaleUnit::Piece);
}

// The lines asked for, with 0-unit lines left out, checked against the sale.
std::vector<RefundLineRequest> checked_lines(const NewRefund& refund, const RefundableSale& sale)
{
    // The reason is checked before any line, and a reason of only spaces counts as none.
    if (refund.reason.trimmed().isEmpty())
        throw RefundRefused(RefundRefused::Why::NoReason, QStringLiteral("A refund needs a reason"));
    // Points into `sale.lines`, so it is valid only while `sale` lives.
    std::map<std::int64_t, const TransactionItemRow*> by_id;
    for (const TransactionItemRow& line : sale.lines)
        by_id[line.id] = &line;
    std::set<std::int64_t> seen;
    std::vector<RefundLineRequest> lines;
    for (const RefundLineRequest& asked : refund.lines) {
        const auto found = by_id.find(asked.transaction_item_id);
        if (found == by_id.end())
            throw RefundRefused(RefundRefused::Why::NotOfThisSale,
                                QStringLiteral("Line %1 is not a line of sale #%2")
                                    .arg(asked.transaction_item_id)
                                    .arg(refund.transaction_id));
        // A line asked for twice is refused rather than added up, so the quantity-left check below
        // sees each line once.
        if (!seen.insert(asked.transaction_item_id).second)
            throw RefundRefused(RefundRefused::Why::LineTwice,
                                QStringLiteral("Line %1 of sale #%2 is asked for twice")
                                    .arg(asked.transaction_item_id)
                                    .arg(refund.transaction_id));
        // Zero is let through here and dropped below, so a form may send every line of the sale
        // with 0 on those not taken back.
        if (asked.quantity < 0)
            throw RefundRefused(RefundRefused::Why::BadQuantity,
                                QStringLiteral("A refund cannot take back %1 units").arg(asked.quantity));
        const TransactionItemRow& line = *found->second;
        // Example: 5 sold, 2 refunded before, 4 asked: 4 > 3, so the refusal carries the product,
        // the 4 asked, the 5 sold and the 2 refunded for the caller to show.
        if (asked.quantity > line.quantity - line.refunded) {
            RefundRefused refused(
                RefundRefused::Why::MoreThanLeft,
                QStringLiteral("Only %1 of \"%2\" can still be refunded on sale #%3 (%4 sold, %5 refunded"
                               " before); %6 were asked for")
                    .arg(line_count(line, line.quantity - line.refunded))
                    .arg(line.name)
                    .arg(refund.transaction_id)
                    .arg(line_count(line, line.quantity), line_count(line, line.refunded),
                         line_count(line, asked.quantity)));
            refused.product = line.name;
            refused.asked = asked.quantity;
            refused.sold = line.quantity;
            refused.refunded = line.refunded;
            throw refused;
        }
        if (asked.quantity > 0)
            lines.push_back(asked);
    }
    // Reached when no lines were asked or all were 0.
    if (lines.empty())
        throw RefundRefused(RefundRefused::Why::NothingToRefund,
                            QStringLiteral("The refund of sale #%1 takes back nothing").arg(refund.transaction_id));
    return lines;
}

RefundRow read_refund(const SqlCursor& q)
{
    RefundRow row;
    row.id = q.int64(0);
    row.transaction_id = q.int64(1);
    row.date = q.text(2);
    // save_refund writes the kind as "void" or "refund"; anything other than "void" reads as not
    // void.
    row.is_void = q.text(3) == QLatin1String("void");
    row.subtotal = q.real(4);
    row.discount = q.real(5);
    row.tax = q.real(6);
    row.total = q.real(7);
    row.method = q.text(8);
    row.reason = q.text(9);
    row.units_left = q.int64(10);
    row.note = q.optional_text(11);
    // The SUM is NULL when the refund has no items, read as 0.
    row.cost = q.is_null(12) ? 0.0 : q.real(12);
    row.lines_at_today_cost = q.int64(13);
    return row;
}

// Any code that is not cash, whatever it is, is read as PromptPay.
PaymentType method_of(const QString& code)
{
    return is_cash_code(code) ? PaymentType::Cash : PaymentType::PromptPay;
}

// What earlier refunds of the sale handed back, by way.
Tenders returned_before(SqlDatabase& db, std::int64_t transaction_id)
{
    // Refunds paid back one way give their totals; split refunds give their parts from
    // refund_tenders. Because of UNION ALL, a way can appear once from each branch, so callers get
    // it in two entries. `?1` is bound once and used in both.
    auto q = db.query(QStringLiteral("SELECT method, SUM(total) FROM refunds WHERE transaction_id = ?1"
                                     " AND method <> 'split' GROUP BY method"
                                     " UNION ALL SELECT rt.method, SUM(rt.amount) FROM refund_tenders rt"
                                     " JOIN refunds r ON r.id = rt.refund_id WHERE r.transaction_id = ?1"
                                     " GROUP BY rt.method"),
                      {transaction_id});
    Tenders back;
    while (q->next())
        back.push_back({method_of(q->text(0)), q->real(1), std::nullopt});
    return back;
}

// How the refund's money goes back: a sale paid in parts by the ways it was paid, unless
// the owner chose one way for all of it; any other sale by the way chosen.
Tenders refund_tenders(SqlDatabase& db, const NewRefund& refund, const RefundableSale& sale, double total)
{
    // Only a split sale with `as_paid` set is refunded by the ways it was paid; otherwise the
    // whole total goes back by `refund.method` as one part.
    if (sale.sale.payment_type != SPLIT_CODE || !refund.as_paid)
        return {Tender{refund.method, total, std::nullopt}};
    // The split is worked from the sale's parts less what earlier refunds handed back by each way;
    // when that yields no parts, the whole total goes back by `refund.method`.
    Tenders back = refund_by_methods_paid(sale.sale.paid_by(), returned_before(db, refund.transaction_id), total);
    if (back.empty())
        back.push_back(Tender{refund.method, total, std::nullopt});
    return back;
}

} // namespace

// Every read, check and write below runs in the one unit `_store.write` gives, and any refusal is
// thrown from inside it, before the refund row or after it.
RefundRow RefundBook::save_refund(const NewRefund& refund, const Actor& actor)
{
    return _store.write([&](SqlDatabase& db) {
        // Checked first, so an actor without the Refund permission is refused before the sale is
        // read.
        const Authorized who = authorize(db, actor, {Permission::Refund});
        // Read inside the unit: what earlier refunds took back is what counts, even one
        // made a moment ago at another till.
        const RefundableSale sale = read_refundable(db, refund.transaction_id, true);
        const std::vector<RefundLineRequest> lines = checked_lines(refund, sale);
        // Later steps index `amounts.line_amounts` with the same index as `lines`, so the amounts
        // follow the order of the checked lines.
        const RefundAmounts amounts = RefundAmounts::of(sale, lines);
        const Tenders back = refund_tenders(db, refund, sale, amounts.total);
        // The code is SPLIT_CODE when the money goes back in more than one part; only then are
        // parts written below.
        const QString method_code = tenders_code(back);

        // The shift open on this till now, not the sale's: the money goes out of this drawer.
        const std::optional<std::int64_t> shift_id = ShiftBook::open_shift_id(db, _store.till_name());
        RefundRow row;
        {
            // The database fills in the id and date, and RETURNING gives both back so the returned
            // row matches the stored one. A missing user or shift is stored as NULL.
            auto q
                = db.query(QStringLiteral("INSERT INTO refunds (transaction_id, kind, subtotal, discount, tax, total,"
                                          " method, reason, units_left, note, till, user_id, shift_id)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id, date"),
                           {refund.transaction_id, amounts.is_void ? QStringLiteral("void") : QStringLiteral("refund"),
                            amounts.subtotal, amounts.discount, amounts.tax, amounts.total, method_code,
                            refund.reason.trimmed(), amounts.units_left, refund.note, _store.till_name(),
                            who.user_id ? SqlValue(*who.user_id) : SqlValue(SqlNull{}),
                            shift_id ? SqlValue(*shift_id) : SqlValue(SqlNull{})});
            // The insert returns exactly one row, so the result of next() is not looked at.
            q->next();
            row.id = q->int64(0);
            row.date = q->text(1);
        }
        row.transaction_id = refund.transaction_id;
        row.is_void = amounts.is_void;
        row.subtotal = amounts.subtotal;
        row.discount = amounts.discount;
        row.tax = amounts.tax;
        row.total = amounts.total;
        row.method = method_code;
        // Each part is stored rounded to two places; read_refunds loads parts only for refunds
        // whose method is SPLIT_CODE, matching this.
        if (method_code == SPLIT_CODE) {
            row.tenders = back;
            for (const Tender& part : back)
                db.execute(QStringLiteral("INSERT INTO refund_tenders (refund_id, method, amount) VALUES (?, ?, ?)"),
                           {row.id, payment_code(part.method), round_to(part.amount, 2)});
        }
        row.reason = refund.reason.trimmed();
        row.units_left = amounts.units_left;
        row.note = refund.note;

        // Rebuilt here because checked_lines returns only the requests; `at` cannot fail, as each
        // request was found in the sale there.
        std::map<std::int64_t, const TransactionItemRow*> by_id;
        for (const TransactionItemRow& line : sale.lines)
            by_id[line.id] = &line;
        std::vector<std::int64_t> products;
        for (const RefundLineRequest& line : lines)
            products.push_back(by_id.at(line.transaction_item_id)->product_id);
        // The products of all the refunded lines are locked in one call before the first stock
        // change is recorded.
        Catalogue::lock_products(db, products);
        const QString ledger_note = QStringLiteral("Refund #%1 of sale #%2").arg(row.id).arg(refund.transaction_id);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TransactionItemRow& line = *by_id.at(lines[i].transaction_item_id);
            const std::int64_t quantity = lines[i].quantity;
            // Goods come back at the cost they were sold at.
            const SqlValue cost = line.unit_cost ? SqlValue(*line.unit_cost) : SqlValue(SqlNull{});
            db.execute(QStringLiteral("INSERT INTO refund_items (refund_id, transaction_item_id, product_id, quantity,"
                                      " unit_price, subtotal, amount, unit_cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {row.id, line.id, line.product_id, quantity, line.unit_price, line.gross_of(quantity),
                        amounts.line_amounts[i], cost});
            // A line of packs gives back pieces, not packs, as get_product_refunds also counts
            // them; the ledger note names both the refund and the sale.
            Catalogue::record_stock_change(db, line.product_id, stock_pieces(quantity, line.pack_pieces),
                                           QStringLiteral("refund"), ledger_note);
            // Example: 3 units without a unit cost, product cost now 10: this adds 0, then 30, and
            // the line is counted in `lines_at_today_cost`.
            row.cost += double(quantity) * line.unit_cost.value_or(0.0);
            if (!line.unit_cost) {
                ++row.lines_at_today_cost;
                row.cost += double(quantity)
                    * db.scalar_real(QStringLiteral("SELECT cost FROM products WHERE id = ?"), {line.product_id});
            }
        }
        // Only when a credit note is issued does the row get its number; the stored refund row is
        // not changed by it.
        if (const std::optional<CreditNoteRow> note
            = CreditNoteBook::issue_for(db, row, sale.sale, who, _store.till_name()))
            row.credit_note_no = note->credit_note_no;
        // The detail reads like "#12 of sale #40: " followed by the total and the reason; the
        // action matches the kind stored.
        AuditBook::record(db, who, amounts.is_void ? QStringLiteral("void") : QStringLiteral("refund"),
                          QStringLiteral("#%1 of sale #%2: %3 (%4)")
                              .arg(row.id)
                              .arg(refund.transaction_id)
                              .arg(format_2f(row.total), row.reason));
        return row;
    });
}

// With `lock` set, read_transaction is asked to lock the sale, as save_refund needs. Throws
// NoSuchSale when the sale is missing.
RefundableSale RefundBook::read_refundable(SqlDatabase& db, std::int64_t transaction_id, bool lock)
{
    RefundableSale refundable;
    std::optional<TransactionRow> sale = SalesBook::read_transaction(db, transaction_id, lock);
    if (!sale)
        throw RefundRefused(RefundRefused::Why::NoSuchSale,
                            QStringLiteral("Sale #%1 is not in the store").arg(transaction_id));
    refundable.sale = std::move(*sale);
    refundable.lines = SalesBook::read_items(db, transaction_id);
    // Sums across all of the sale's refunds; COALESCE makes a sale never refunded read 0 and 0.
    // Example: refunds with totals 107 and 53.50 at tax 7 and 3.50 give 150 before VAT and 10.50
    // tax.
    auto q = db.query(QStringLiteral("SELECT COALESCE(SUM(total - tax), 0), COALESCE(SUM(tax), 0) FROM refunds"
                                     " WHERE transaction_id = ?"),
                      {transaction_id});
    q->next();
    refundable.refunded_before_vat = q->real(0);
    refundable.refunded_tax = q->real(1);
    return refundable;
}

RefundableSale RefundBook::get_refundable(std::int64_t transaction_id)
{
    // Reads without the lock, to show the sale; save_refund reads it again locked before checking.
    return _store.read([&](SqlDatabase& db) { return read_refundable(db, transaction_id, false); });
}

// `where` and `order` are appended as given right after "FROM refunds r", so each must start with
// a space and name columns through `r`.
std::vector<RefundRow> RefundBook::read_refunds(SqlDatabase& db, const QString& where,
                                                const std::vector<SqlValue>& values, const QString& order)
{
    auto q = db.query(QStringLiteral("SELECT ") + REFUND_COLUMNS + QStringLiteral(", (SELECT SUM(")
                          + SalesBook::line_cost_sql(QStringLiteral("ri"))
                          + QStringLiteral(") FROM refund_items ri WHERE ri.refund_id = r.id),"
                                           " (SELECT COUNT(*) FROM refund_items ri WHERE ri.refund_id = r.id"
                                           " AND ri.unit_cost IS NULL) FROM refunds r")
                          + where + order,
                      values);
    std::vector<RefundRow> rows;
    while (q->next())
        rows.push_back(read_refund(*q));
    // Parts are read only after the cursor is used up, one more query per split refund.
    for (RefundRow& row : rows) {
        if (row.method == SPLIT_CODE)
            row.tenders = read_refund_tenders(db, row.id);
    }
    return rows;
}

Tenders RefundBook::read_refund_tenders(SqlDatabase& db, std::int64_t refund_id)
{
    auto q = db.query(QStringLiteral("SELECT method, amount FROM refund_tenders WHERE refund_id = ? ORDER BY id"),
                      {refund_id});
    Tenders back;
    while (q->next())
        back.push_back({method_of(q->text(0)), q->real(1), std::nullopt});
    return back;
}

Tenders RefundBook::read_split_refunds(SqlDatabase& db, const QString& where, const std::vector<SqlValue>& values)
{
    // `where` comes after the join condition and the split filter, so it must continue them with "
    // AND". Sums are rounded to two places and sorted by method code.
    auto q = db.query(QStringLiteral("SELECT rt.method, SUM(rt.amount) FROM refund_tenders rt CROSS JOIN refunds r"
                                     " WHERE r.id = rt.refund_id AND r.method = 'split'")
                          + where + QStringLiteral(" GROUP BY rt.method ORDER BY rt.method"),
                      values);
    Tenders sums;
    while (q->next())
        sums.push_back({method_of(q->text(0)), round_to(q->real(1), 2), std::nullopt});
    return sums;
}

std::vector<RefundRow> RefundBook::get_refunds(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("r.date"), range);
        // Newest first; refunds of the same date are ordered by id, newest first.
        return read_refunds(db, bounds.clause, bounds.values, QStringLiteral(" ORDER BY r.date DESC, r.id DESC"));
    });
}

std::vector<RefundRow> RefundBook::get_refunds_of_sale(std::int64_t transaction_id)
{
    return _store.read([&](SqlDatabase& db) {
        // Oldest first by id, the order in which the sale's refunds were made.
        return read_refunds(db, QStringLiteral(" WHERE r.transaction_id = ?"), {transaction_id},
                            QStringLiteral(" ORDER BY r.id"));
    });
}

std::vector<RefundItemRow> RefundBook::get_refund_items(std::int64_t refund_id)
{
    return _store.read([&](SqlDatabase& db) {
        auto q
            = db.query(QStringLiteral("SELECT ri.id, ri.refund_id, ri.transaction_item_id, ri.product_id, ri.quantity,"
                                      " ri.unit_price, ri.subtotal, ri.amount, ri.unit_cost, p.name, ti.pack_pieces,"
                                      " ti.pack_label, ti.weighed FROM refund_items ri JOIN products p ON p.id = ri.product_id"
                                      " JOIN transaction_items ti ON ti.id = ri.transaction_item_id"
                                      " WHERE ri.refund_id = ? ORDER BY ri.id"),
                       {refund_id});
        std::vector<RefundItemRow> rows;
        while (q->next()) {
            RefundItemRow row;
            row.id = q->int64(0);
            row.refund_id = q->int64(1);
            row.transaction_item_id = q->int64(2);
            row.product_id = q->int64(3);
            row.quantity = q->int64(4);
            row.unit_price = q->real(5);
            row.subtotal = q->real(6);
            row.amount = q->real(7);
            // A NULL unit cost stays none, marking a line stored without its cost as sold.
            if (!q->is_null(8))
                row.unit_cost = q->real(8);
            row.name = q->text(9);
            // The sale line's pack pieces being set is what marks a line of packs; its name then
            // carries the pack as sold.
            if (!q->is_null(10)) {
                row.pack = true;
                row.name = pack_line_name(row.name, q->int64(10), q->text(11));
            }
            row.weighed = q->int64(12) != 0;
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

std::vector<ProductSales> RefundBook::get_product_refunds(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        // Amounts are each line's `amount`, before VAT and less its share of the sale's discount.
        const DateBounds bounds = date_bounds(QStringLiteral("r.date"), range);
        // Pieces, as the sales count them: a line of packs gives back its packs' pieces.
        auto q = db.query(QStringLiteral("SELECT ri.product_id, SUM(ri.quantity * COALESCE((SELECT ti.pack_pieces"
                                         " FROM transaction_items ti WHERE ti.id = ri.transaction_item_id), 1)),"
                                         " SUM(ri.amount), SUM(")
                              + SalesBook::line_cost_sql(QStringLiteral("ri"))
                              + QStringLiteral(") FROM refunds r JOIN refund_items ri ON ri.refund_id = r.id")
                              + bounds.clause + QStringLiteral(" GROUP BY ri.product_id"),
                          bounds.values);
        std::vector<ProductSales> rows;
        // A NULL sum is read as 0, so a product whose lines have no amount or cost still gets a
        // row.
        while (q->next())
            rows.push_back(
                {q->int64(0), q->int64(1), q->is_null(2) ? 0.0 : q->real(2), q->is_null(3) ? 0.0 : q->real(3)});
        return rows;
    });
}

} // namespace kestrova
