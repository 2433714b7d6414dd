#include "core/store/sales_book.h"

#include "core/access/authorize.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/pack.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/date_bounds.h"
#include "core/store/document_numbers.h"
#include "core/store/payment_slips.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"

#include <algorithm>
#include <unordered_map>

namespace kestrova {

namespace {

// The sale's cost of goods as stored with it, or for a sale stored before that, the sum of
// its lines' costs, looked up in the index of lines by sale, which holds all it needs.
const QString SALE_COST
    = QStringLiteral("COALESCE(t.cost, (SELECT SUM(%1) FROM transaction_items ti WHERE ti.transaction_id = t.id))")
          .arg(SalesBook::line_cost_sql(QStringLiteral("ti")));
// The sale's columns, then what its refunds took back: the money, the fewest units any of
// them left (0: all taken back) and whether one of them was a void (all NULL when it has
// none); then its cost of goods. Each refund figure is looked up by the sale in the index
// of refunds by sale, so a page of sales costs its own rows, however many refunds the shop has.
const QString SALE_COLUMNS
    = QStringLiteral(
          "t.id, t.date, t.subtotal, t.discount, t.tax, t.total, t.payment_type, t.received, t.change_given, t.note,"
          " t.tax_rate,"
          " (SELECT SUM(r.total) FROM refunds r WHERE r.transaction_id = t.id),"
          " (SELECT MIN(r.units_left) FROM refunds r WHERE r.transaction_id = t.id),"
          " (SELECT MAX(CASE WHEN r.kind = 'void' THEN 1 ELSE 0 END) FROM refunds r WHERE r.transaction_id = t.id),"
          " t.till, ")
    + SALE_COST + QStringLiteral(", t.invoice_no");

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
    row.till = q.optional_text(14);
    row.cost = q.is_null(15) ? 0.0 : q.real(15);
    if (!q.is_null(16))
        row.invoice_no = q.int64(16);
    return row;
}

// The sale stored under `key`, if one is. Read after the sale's products are locked: a try
// of the same sale still in flight on a lost connection has then committed or gone. (Its
// unique index keeps a second row out whatever happens.)
std::optional<StoredSale> sale_stored_under(SqlDatabase& db, const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    const std::unique_ptr<SqlCursor> q
        = db.query(QStringLiteral("SELECT id, invoice_no FROM transactions WHERE sale_key = ?"), {*key});
    if (!q->next())
        return std::nullopt;
    StoredSale stored{q->int64(0), std::nullopt, true};
    if (!q->is_null(1))
        stored.invoice_no = q->int64(1);
    return stored;
}

double stored_discount_limit(SqlDatabase& db)
{
    return SettingsStore::read_in(db).discount_limit;
}

// A line sold below its product's price by more than the limit: what its record says.
struct CutLine {
    std::size_t item = 0;
    QString name;
    double list_price = 0.0;
    Authorized who;
};

// Lets through, or refuses, every line whose price the cashier cut by more than the limit
// the store holds now, each with its own approval. Lines without an approval that is still
// unused are asked first: a refusal then leaves the other lines' approvals unused.
std::vector<CutLine> authorize_cut_lines(SqlDatabase& db, const Actor& actor,
                                         const std::vector<NewTransactionItem>& items,
                                         const std::vector<std::optional<Approval>>& approvals)
{
    const double limit = round_to(SettingsStore::read_in(db).line_price_limit, 2);
    std::vector<CutLine> cut;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A pack's list price is the pack's own; a pack taken off the catalogue since has none.
        const auto q = items[i].pack_id
            ? db.query(
                QStringLiteral("SELECT p.name, k.price FROM product_packs k JOIN products p ON p.id = k.product_id"
                               " WHERE k.id = ?"),
                {*items[i].pack_id})
            : db.query(QStringLiteral("SELECT name, price FROM products WHERE id = ?"), {items[i].product_id});
        if (!q->next())
            continue;
        const double list_price = q->real(1);
        if (round_to(price_cut(list_price, items[i].unit_price, items[i].quantity, items[i].weighed), 2) > limit)
            cut.push_back(CutLine{i, q->text(0), list_price, {}});
    }
    const auto approval_of = [&](const CutLine& line) -> const std::optional<Approval>& {
        static const std::optional<Approval> none;
        return line.item < approvals.size() ? approvals[line.item] : none;
    };
    std::stable_partition(cut.begin(), cut.end(), [&](const CutLine& line) {
        const std::optional<Approval>& approval = approval_of(line);
        return !approval || approval->used();
    });
    for (CutLine& line : cut) {
        Actor for_line = actor;
        for_line.approval = approval_of(line);
        line.who = authorize(db, for_line, {Permission::LinePriceAboveLimit});
    }
    return cut;
}

// Every figure of a sale is a number of baht the shop can hold: a total of 1e+23, or change
// given that is no number, never reaches the books.
void check_amounts(const NewTransaction& tx, const std::vector<NewTransactionItem>& items)
{
    const std::pair<const char*, double> figures[]
        = {{"subtotal", tx.subtotal}, {"discount", tx.discount}, {"VAT", tx.tax},
           {"total", tx.total},       {"received", tx.received}, {"change", tx.change_given}};
    for (const auto& [name, amount] : figures) {
        if (!amount_in_range(amount))
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("The sale's %1 of %2 is not an amount from 0 to %3")
                                 .arg(QLatin1String(name), format_2f(amount), format_2f(MAX_AMOUNT))
                                 .toStdString());
    }
    for (const NewTransactionItem& item : items) {
        const bool pieces_sound = item.pack_id
            ? item.pack_pieces >= MIN_PACK_PIECES && item.pack_pieces <= MAX_PACK_PIECES && !item.weighed
            : item.pack_pieces == 1;
        const std::int64_t most = item.weighed ? Quantity::MAX_THOUSANDTHS : Cart::MAX_QUANTITY;
        if (item.quantity < 1 || item.quantity > most || !pieces_sound || !amount_in_range(item.unit_price) || !amount_in_range(item.subtotal))
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("A line of %1 x %2 is no line of a sale")
                                 .arg(item.quantity)
                                 .arg(format_2f(item.unit_price))
                                 .toStdString());
    }
}

// The parts of a sale paid in parts must be sound and be what its cash figures say: the
// drawer's count is worked from them.
void check_sale_tenders(const NewTransaction& tx)
{
    if (tx.tenders.empty())
        return;
    double change = 0.0;
    try {
        change = check_tenders(tx.tenders, tx.total);
    } catch (const TendersRefused& e) {
        throw StoreError(StoreError::Kind::Refused, e.what());
    }
    if (satang(tx.received) != satang(cash_received(tx.tenders)) || satang(tx.change_given) != satang(change))
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("Cash received of %1 with change of %2 is not what the parts say")
                             .arg(format_2f(tx.received), format_2f(tx.change_given))
                             .toStdString());
}

void store_sale_tenders(SqlDatabase& db, std::int64_t tx_id, const Tenders& tenders)
{
    for (std::size_t i = 0; i < tenders.size(); ++i) {
        const Tender& part = tenders[i];
        const bool cash = part.method == PaymentType::Cash;
        db.execute(QStringLiteral("INSERT INTO sale_tenders (transaction_id, position, method, amount, received)"
                                  " VALUES (?, ?, ?, ?, ?)"),
                   {tx_id, std::int64_t(i + 1), payment_code(part.method), round_to(part.amount, 2),
                    cash ? SqlValue(round_to(part.received.value_or(part.amount), 2)) : SqlValue(SqlNull{})});
    }
}

// A pack still in the catalogue is a pack of the line's product: a line never takes one
// product's pieces at another's pack.
void refuse_foreign_pack(SqlDatabase& db, const NewTransactionItem& item)
{
    const std::optional<std::int64_t> product
        = db.scalar_int(QStringLiteral("SELECT product_id FROM product_packs WHERE id = ?"), {*item.pack_id});
    if (product && *product != item.product_id)
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("Pack #%1 is no pack of product #%2").arg(*item.pack_id).arg(item.product_id).toStdString());
}

} // namespace

QString SalesBook::line_cost_sql(const QString& items)
{
    // COALESCE stops at the first value that is not NULL: the product is read only for
    // lines stored before costs were kept.
    return QStringLiteral(
               "%1.quantity * COALESCE(%1.unit_cost, (SELECT p.cost FROM products p WHERE p.id = %1.product_id))")
        .arg(items);
}

StoredSale SalesBook::save_transaction(const NewTransaction& tx, const std::vector<NewTransactionItem>& items,
                                       const Actor& actor, const std::vector<std::optional<Approval>>& line_approvals)
{
    check_amounts(tx, items);
    check_sale_tenders(tx);
    if (!(tx.discount >= 0) || round_to(tx.discount, 2) > round_to(tx.subtotal, 2))
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("A discount of %1 on a sale of %2 is more than the sale")
                             .arg(format_2f(tx.discount), format_2f(tx.subtotal))
                             .toStdString());
    // A slip is the customer's proof of a transfer: it goes with a PromptPay sale only, and
    // only as read from a sound code.
    if (tx.slip && (tx.payment_type != PaymentType::PromptPay || !tx.tenders.empty() || !slip_fields_sound(*tx.slip)))
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("A slip of bank %1 with the reference \"%2\" cannot go with this sale")
                             .arg(tx.slip->bank_code, tx.slip->reference)
                             .toStdString());
    // A sale is stored whole or not at all: one unit, one commit after the last line.
    return _store.write([&](SqlDatabase& db) {
        // The lines first: a refused line leaves the discount's approval unused.
        const std::vector<CutLine> cut_lines = authorize_cut_lines(db, actor, items, line_approvals);
        // The limit as the store holds it now: the owner may have lowered it since the cart began.
        const bool above_limit = round_to(tx.discount, 2) > round_to(stored_discount_limit(db), 2);
        const Authorized who
            = authorize(db, actor, above_limit ? Permissions{Permission::DiscountAboveLimit} : Permissions{});
        std::vector<std::int64_t> products;
        for (const NewTransactionItem& item : items)
            products.push_back(item.product_id);
        Catalogue::lock_products(db, products);
        // Stored once: a retry of a sale that was stored returns that sale, takes no stock
        // and no invoice number.
        if (std::optional<StoredSale> stored = sale_stored_under(db, tx.sale_key))
            return *stored;
        std::optional<std::int64_t> invoice_no;
        if (tx.tax_invoice) {
            // Taken in this unit, after the products' locks as every sale takes them: a sale
            // that is not stored gives its number back with it.
            invoice_no = take_document_number(db, QStringLiteral("tax_invoice"));
        }
        // The shift open on this till as the sale is stored belongs to it; read in this unit.
        const std::optional<std::int64_t> shift_id = ShiftBook::open_shift_id(db, _store.till_name());
        const std::int64_t tx_id = *db.scalar_int(
            QStringLiteral("INSERT INTO transactions (subtotal, discount, tax, total, payment_type, received,"
                           " change_given, note, tax_rate, till, invoice_no, user_id, shift_id, sale_key)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            {tx.subtotal, tx.discount, tx.tax, tx.total,
             tx.tenders.empty() ? payment_code(tx.payment_type) : SPLIT_CODE, tx.received, tx.change_given, tx.note,
             sql_optional(tx.tax_rate), _store.till_name(), invoice_no ? SqlValue(*invoice_no) : SqlValue(SqlNull{}),
             who.user_id ? SqlValue(*who.user_id) : SqlValue(SqlNull{}),
             shift_id ? SqlValue(*shift_id) : SqlValue(SqlNull{}), sql_optional(tx.sale_key)});
        for (const NewTransactionItem& item : items) {
            // The cost as it stands in this unit: a cost changed later leaves this sale's books alone.
            // A pack's unit cost is its pieces' cost, and a weighed line's is a gram's, so that
            // every figure of cost stays quantity × unit cost.
            if (item.pack_id)
                refuse_foreign_pack(db, item);
            db.execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity,"
                                      " unit_price, subtotal, unit_cost, pack_id, pack_pieces, pack_label, weighed)"
                                      " VALUES (?1, ?2, ?3, ?4, ?5,"
                                      " (SELECT COALESCE(cost, 0) * ?6 FROM products WHERE id = ?2), ?7, ?8, ?9, ?10)"),
                       {tx_id, item.product_id, item.quantity, item.unit_price, item.subtotal,
                        item.weighed ? SqlValue(1.0 / double(Quantity::PER_UNIT)) : SqlValue(item.pack_pieces),
                        item.pack_id ? SqlValue(*item.pack_id) : SqlValue(SqlNull{}),
                        item.pack_id ? SqlValue(item.pack_pieces) : SqlValue(SqlNull{}),
                        item.pack_id ? SqlValue(item.pack_label) : SqlValue(SqlNull{}),
                        std::int64_t(item.weighed ? 1 : 0)});
            // Stock goes down in the product's own row, from the stock as it stands when
            // this sale commits, whatever another till sold meanwhile.
            Catalogue::record_stock_change(db, item.product_id, -stock_pieces(item.quantity, item.pack_pieces),
                                           QStringLiteral("sale"), QString());
        }
        if (tx.slip)
            PaymentSlips::record(db, *tx.slip, tx_id, _store.till_name());
        store_sale_tenders(db, tx_id, tx.tenders);
        // The sale's cost of goods beside its total, so that the books need not add up its lines.
        db.execute(QStringLiteral("UPDATE transactions SET cost = (SELECT COALESCE(SUM(quantity * unit_cost), 0)"
                                  " FROM transaction_items WHERE transaction_id = ?1) WHERE id = ?1"),
                   {tx_id});
        if (above_limit) {
            AuditBook::record(
                db, who, QStringLiteral("discount_above_limit"),
                QStringLiteral("sale #%1: %2 off %3").arg(tx_id).arg(format_2f(tx.discount), format_2f(tx.subtotal)));
        }
        for (const CutLine& line : cut_lines) {
            const NewTransactionItem& item = items[line.item];
            AuditBook::record(db, line.who, QStringLiteral("line_price_changed"),
                              QStringLiteral("sale #%1: %2 (#%3) %4 -> %5 x %6")
                                  .arg(tx_id)
                                  .arg(line.name)
                                  .arg(item.product_id)
                                  .arg(format_2f(line.list_price), format_2f(item.unit_price))
                                  .arg(item.quantity));
        }
        return StoredSale{tx_id, invoice_no};
    });
}

std::vector<TransactionRow> SalesBook::get_transactions(const DateRange& range)
{
    return get_transactions_page(range, std::nullopt, -1);
}

std::vector<TransactionRow> SalesBook::get_transactions_page(const DateRange& range,
                                                             const std::optional<SaleKey>& after, int limit)
{
    return _store.read([&](SqlDatabase& db) {
        DateRange bounded = range;
        QString after_clause;
        std::vector<SqlValue> after_values;
        if (after) {
            // The page ends where the last one stopped: an upper bound the date index serves,
            // and among sales of that same second, the older ids.
            if (bounded.to.isEmpty() || after->date < bounded.to)
                bounded.to = after->date;
            after_clause = QStringLiteral(" NOT (t.date = ? AND t.id >= ?)");
            after_values = {after->date, after->id};
        }
        DateBounds bounds = date_bounds(QStringLiteral("t.date"), bounded);
        if (!after_clause.isEmpty()) {
            bounds.clause
                += (bounds.clause.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND")) + after_clause;
            bounds.values.insert(bounds.values.end(), after_values.begin(), after_values.end());
        }
        QString sql = QStringLiteral("SELECT ") + SALE_COLUMNS + QStringLiteral(" FROM transactions t") + bounds.clause
            + QStringLiteral(" ORDER BY t.date DESC, t.id DESC");
        if (limit >= 0) {
            sql += QStringLiteral(" LIMIT ?");
            bounds.values.emplace_back(std::int64_t(limit));
        }
        auto q = db.query(sql, bounds.values);
        std::vector<TransactionRow> rows;
        while (q->next())
            rows.push_back(read_sale(*q));
        return rows;
    });
}

std::vector<SalesDay> SalesBook::get_sales_by_day(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        // One pass over the index that holds these figures by date, added up here: the
        // rows come in date order, so a day's ways of payment are all that is kept open.
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), range);
        auto q = db.query(QStringLiteral("SELECT t.date, t.payment_type, t.total, t.tax, ") + SALE_COST
                              + QStringLiteral(" FROM transactions t") + bounds.clause
                              + QStringLiteral(" ORDER BY t.date"),
                          bounds.values);
        std::vector<SalesDay> days;
        std::size_t day_start = 0;
        while (q->next()) {
            const QString date = q->text(0);
            const QStringView day = QStringView(date).left(10);
            if (days.empty() || days.back().day != day)
                day_start = days.size();
            const QString payment = q->text(1);
            auto it = std::find_if(days.begin() + std::ptrdiff_t(day_start), days.end(),
                                   [&](const SalesDay& d) { return d.payment_type == payment; });
            if (it == days.end()) {
                days.push_back({day.toString(), payment});
                it = days.end() - 1;
            }
            it->count += 1;
            it->total += q->real(2);
            it->tax += q->real(3);
            if (!q->is_null(4))
                it->cost += q->real(4);
        }
        return days;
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
    auto q = db.query(QStringLiteral("SELECT ") + SALE_COLUMNS + QStringLiteral(" FROM transactions t WHERE t.id = ?"),
                      {transaction_id});
    if (!q->next())
        return std::nullopt;
    TransactionRow row = read_sale(*q);
    if (row.payment_type == SPLIT_CODE)
        row.tenders = read_tenders(db, row.id);
    return row;
}

Tenders SalesBook::read_tenders(SqlDatabase& db, std::int64_t transaction_id)
{
    auto q = db.query(QStringLiteral("SELECT method, amount, received FROM sale_tenders WHERE transaction_id = ?"
                                     " ORDER BY position"),
                      {transaction_id});
    Tenders tenders;
    while (q->next()) {
        Tender part;
        part.method = is_cash_code(q->text(0)) ? PaymentType::Cash : PaymentType::PromptPay;
        part.amount = q->real(1);
        if (!q->is_null(2))
            part.received = q->real(2);
        tenders.push_back(part);
    }
    return tenders;
}

Tenders SalesBook::read_split_takings(SqlDatabase& db, const QString& where, const std::vector<SqlValue>& values)
{
    // From the parts, each looked up in its sale: CROSS JOIN keeps SQLite to that order,
    // so the ordinary sales of the range are never read for it.
    auto q = db.query(QStringLiteral("SELECT st.method, SUM(st.amount) FROM sale_tenders st CROSS JOIN transactions t"
                                     " WHERE t.id = st.transaction_id AND t.payment_type = 'split'")
                          + where + QStringLiteral(" GROUP BY st.method ORDER BY st.method"),
                      values);
    Tenders sums;
    while (q->next())
        sums.push_back({is_cash_code(q->text(0)) ? PaymentType::Cash : PaymentType::PromptPay, round_to(q->real(1), 2),
                        std::nullopt});
    return sums;
}

Tenders SalesBook::get_split_takings(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), range, QStringLiteral(" AND "));
        return read_split_takings(db, bounds.clause, bounds.values);
    });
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
                                     "  WHERE ri.transaction_item_id = ti.id),"
                                     " ti.pack_pieces, ti.pack_label, ti.weighed"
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
        if (!q->is_null(10)) {
            row.pack_pieces = q->int64(10);
            row.pack_label = q->text(11);
            row.name = pack_line_name(row.name, row.pack_pieces, *row.pack_label);
        }
        row.weighed = q->int64(12) != 0;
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
        return db
            .scalar_int(QStringLiteral("SELECT COUNT(*) FROM transaction_items ti CROSS JOIN transactions t"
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
        auto q = db.query(
            QStringLiteral("SELECT substr(t.date, 1, 10), SUM(") + line_cost_sql(QStringLiteral("ti"))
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
        // The lines come from the two indexes that hold these figures and are added up here
        // by product: a year has more than a million lines, and sorting them to group them
        // costs more than reading them.
        auto q = db.query(
            QStringLiteral("SELECT ti.product_id, ti.quantity * COALESCE(ti.pack_pieces, 1),"
                           " CASE WHEN t.subtotal > 0 THEN ti.subtotal * (t.total - t.tax) / t.subtotal"
                           " ELSE 0 END, ")
                + line_cost_sql(QStringLiteral("ti"))
                + QStringLiteral(" FROM transactions t JOIN transaction_items ti ON ti.transaction_id = t.id")
                + bounds.clause,
            bounds.values);
        std::vector<ProductSales> rows;
        std::unordered_map<std::int64_t, std::size_t> row_of;
        while (q->next()) {
            const std::int64_t product_id = q->int64(0);
            const auto [it, added] = row_of.try_emplace(product_id, rows.size());
            if (added)
                rows.push_back({product_id});
            ProductSales& product = rows[it->second];
            product.quantity += q->int64(1);
            if (!q->is_null(2))
                product.revenue += q->real(2);
            if (!q->is_null(3))
                product.cost += q->real(3);
        }
        std::sort(rows.begin(), rows.end(),
                  [](const ProductSales& a, const ProductSales& b) { return a.product_id < b.product_id; });
        return rows;
    });
}

} // namespace kestrova
