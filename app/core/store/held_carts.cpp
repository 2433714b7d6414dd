/*
 * Parks a till's cart in held_carts and held_cart_lines, lists the carts held at the store's till,
 * and gives one back by recall or discard. hold writes the cart header, then each line with its
 * position, all in one write unit with an audit record. take reads the cart through read_carts,
 * deletes its lines and then its header, and records the action. recall and discard differ only in
 * the audit action and in whether the cart is returned to the caller. read_carts loads the headers
 * first, then all the lines in one joined query, which it matches back to their carts by id.
 */
#include "core/store/held_carts.h"

#include "core/access/authorize.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/sql_database.h"
#include "core/store/store.h"
#include "core/store/store_error.h"

#include <map>

namespace kestrova {

namespace {

// The catalogue's price of a held line: its pack's for a line of packs (none once the pack
// is taken off the catalogue), its product's otherwise.
const QString LIST_PRICE = QStringLiteral("CASE WHEN l.pack_id IS NULL THEN p.price ELSE k.price END");

// An absent id is bound as SQL NULL.
SqlValue optional_id(const std::optional<std::int64_t>& id)
{
    return id ? SqlValue(*id) : SqlValue(SqlNull{});
}

// What a held cart was, as the record says it: "3 lines, 5 units, 120.00 (note)".
QString described(const HeldCart& cart)
{
    // Example: lines of quantity 2 and 3 plus one weighed line give "3 lines, 6 units", followed
    // by the payable amount.
    QString text = QStringLiteral("%1 lines, %2 units, %3")
                       .arg(cart.lines.size())
                       .arg(cart.units())
                       .arg(format_2f(cart.payable()));
    if (cart.discount > 0)
        text += QStringLiteral(" after a discount of %1").arg(format_2f(cart.discount));
    if (!cart.note.isEmpty())
        text += QStringLiteral(" (%1)").arg(cart.note);
    return text;
}

// Marked noreturn so callers can use it where a throw is expected, with no value to return after
// it.
[[noreturn]] void refuse(const QString& why)
{
    throw StoreError(StoreError::Kind::Refused, why.toStdString());
}

// The till is always in the filter, so a cart held at another till is never found even by its id.
// `only` narrows the read to that one cart.
std::vector<HeldCart> read_carts(SqlDatabase& db, const QString& till, std::optional<std::int64_t> only)
{
    std::vector<HeldCart> carts;
    // Maps each cart id to its index in `carts`, so lines can be attached to their cart.
    std::map<std::int64_t, std::size_t> by_id;
    auto q = only ? db.query(QStringLiteral("SELECT id, held_at, note, user_name, discount FROM held_carts"
                                            " WHERE till = ? AND id = ?"),
                             {till, *only})
                  : db.query(QStringLiteral("SELECT id, held_at, note, user_name, discount FROM held_carts"
                                            " WHERE till = ? ORDER BY id"),
                             {till});
    while (q->next()) {
        HeldCart cart;
        cart.id = q->int64(0);
        cart.held_at = q->text(1);
        cart.note = q->text(2);
        cart.held_by = q->is_null(3) ? QString() : q->text(3);
        cart.discount = q->real(4);
        by_id[cart.id] = carts.size();
        carts.push_back(std::move(cart));
    }
    // With no headers the lines query is skipped.
    if (carts.empty())
        return carts;
    // The catalogue's price comes with each line: a line held at another price comes back
    // saying so, as it did before it was held.
    auto lines = only
        ? db.query(QStringLiteral("SELECT l.held_cart_id, l.product_id, l.barcode, l.name, l.price, l.quantity,")
                       + LIST_PRICE
                       + QStringLiteral(", l.pack_id, l.pack_pieces, l.pack_label, l.weighed, l.label_amount"
                                        " FROM held_cart_lines l LEFT JOIN products p ON p.id = l.product_id"
                                        " LEFT JOIN product_packs k ON k.id = l.pack_id"
                                        " WHERE l.held_cart_id = ? ORDER BY l.position"),
                   {*only})
        : db.query(QStringLiteral("SELECT l.held_cart_id, l.product_id, l.barcode, l.name, l.price, l.quantity,")
                       + LIST_PRICE
                       + QStringLiteral(", l.pack_id, l.pack_pieces, l.pack_label, l.weighed, l.label_amount"
                                        " FROM held_cart_lines l JOIN held_carts c ON c.id = l.held_cart_id"
                                        " LEFT JOIN products p ON p.id = l.product_id"
                                        " LEFT JOIN product_packs k ON k.id = l.pack_id"
                                        " WHERE c.till = ? ORDER BY l.held_cart_id, l.position"),
                   {till});
    while (lines->next()) {
        // A line whose cart is not among the headers just read is skipped.
        const auto found = by_id.find(lines->int64(0));
        if (found == by_id.end())
            continue;
        CartLine line;
        line.product_id = lines->int64(1);
        line.barcode = lines->optional_text(2);
        line.name = lines->text(3);
        line.price = lines->real(4);
        line.quantity = lines->int64(5);
        // Prices are compared as two-decimal text, so 12.5 against 12.50 counts as equal and sets
        // no list_price, while a catalogue price of 13.00 sets it. A NULL catalogue price, from a
        // missing product or pack, sets none.
        if (!lines->is_null(6) && format_2f(lines->real(6)) != format_2f(line.price))
            line.list_price = lines->real(6);
        // The pack fields are read only when pack_id is present, matching hold, which stores all
        // three as NULL for a line without a pack.
        if (!lines->is_null(7)) {
            line.pack_id = lines->int64(7);
            line.pack_pieces = lines->int64(8);
            line.pack_label = lines->text(9);
        }
        // The weighed flag is stored as integer 0 or 1.
        line.weighed = lines->int64(10) != 0;
        if (!lines->is_null(11))
            line.label_price = lines->real(11);
        carts[found->second].lines.push_back(std::move(line));
    }
    return carts;
}

} // namespace

std::int64_t HeldCart::units() const
{
    std::int64_t units = 0;
    // A weighed line is one item, whatever its grams.
    for (const CartLine& line : lines)
        units += line.weighed ? 1 : line.quantity;
    return units;
}

double HeldCart::payable() const
{
    double subtotal = 0.0;
    for (const CartLine& line : lines)
        subtotal += line.subtotal();
    // Floored at zero: a subtotal of 80.00 with a discount of 100.00 gives 0.00, never a negative
    // amount.
    return std::max(0.0, subtotal - discount);
}

std::int64_t HeldCarts::hold(const Cart& cart, const QString& note, const Actor& actor)
{
    // Refused before any unit opens, so an empty cart takes no id and leaves no record.
    if (cart.empty())
        refuse(QStringLiteral("An empty cart is not held"));
    return _store.write([&](SqlDatabase& db) {
        // No permission is required; authorizing still yields the user recorded on the cart and in
        // the audit.
        const Authorized who = authorize(db, actor, {});
        HeldCart held;
        // The note is stored trimmed, so a note of only spaces becomes empty and described()
        // leaves it out.
        held.note = note.trimmed();
        held.discount = cart.discount();
        held.lines = cart.lines();
        auto q = db.query(QStringLiteral("INSERT INTO held_carts (till, note, discount, user_id, user_name)"
                                         " VALUES (?, ?, ?, ?, ?) RETURNING id"),
                          {_store.till_name(), held.note, held.discount, optional_id(who.user_id),
                           who.user_name.isEmpty() ? SqlValue(SqlNull{}) : SqlValue(who.user_name)});
        q->next();
        held.id = q->int64(0);
        // Positions start at 0 in cart order, and read_carts sorts by them so the lines come back
        // in the order they were held.
        std::int64_t position = 0;
        for (const CartLine& line : held.lines) {
            db.execute(QStringLiteral("INSERT INTO held_cart_lines (held_cart_id, position, product_id, barcode, name,"
                                      " price, quantity, pack_id, pack_pieces, pack_label, weighed, label_amount)"
                                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {held.id, position++, line.product_id, sql_optional(line.barcode), line.name, line.price,
                        line.quantity, line.pack_id ? SqlValue(*line.pack_id) : SqlValue(SqlNull{}),
                        line.pack_id ? SqlValue(line.pack_pieces) : SqlValue(SqlNull{}),
                        line.pack_id ? SqlValue(line.pack_label) : SqlValue(SqlNull{}),
                        std::int64_t(line.weighed ? 1 : 0), sql_optional(line.label_price)});
        }
        AuditBook::record(db, who, QStringLiteral("cart_held"),
                          QStringLiteral("#%1: %2").arg(held.id).arg(described(held)));
        return held.id;
    });
}

std::vector<HeldCart> HeldCarts::list()
{
    return _store.read([&](SqlDatabase& db) { return read_held(db, _store.till_name()); });
}

std::vector<HeldCart> HeldCarts::read_held(SqlDatabase& db, const QString& till)
{
    return read_carts(db, till, std::nullopt);
}

HeldCart HeldCarts::recall(std::int64_t id, const Actor& actor)
{
    return take(id, actor, QStringLiteral("cart_recalled"));
}

void HeldCarts::discard(std::int64_t id, const Actor& actor)
{
    take(id, actor, QStringLiteral("cart_discarded"));
}

HeldCart HeldCarts::take(std::int64_t id, const Actor& actor, const QString& action)
{
    return _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {});
        // The cart is read in full before anything is deleted, because it is both the value
        // returned and what the audit record describes.
        std::vector<HeldCart> found = read_carts(db, _store.till_name(), id);
        if (found.empty())
            refuse(QStringLiteral("Held cart #%1 is not held at this till").arg(id));
        // Lines go before the header, and both deletes share the unit, so a refusal below rolls
        // both back.
        db.execute(QStringLiteral("DELETE FROM held_cart_lines WHERE held_cart_id = ?"), {id});
        // Taken once: of two windows recalling it together, the second finds it gone.
        if (db.execute(QStringLiteral("DELETE FROM held_carts WHERE id = ?"), {id}) != 1)
            refuse(QStringLiteral("Held cart #%1 is not held at this till").arg(id));
        // The description is built from the cart as read before deletion.
        AuditBook::record(db, who, action, QStringLiteral("#%1: %2").arg(id).arg(described(found.front())));
        return std::move(found.front());
    });
}

} // namespace kestrova
