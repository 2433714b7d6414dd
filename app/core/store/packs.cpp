/*
 * Keeps a product's packs and answers barcode look-ups for the till. The static helpers work
 * inside a unit of work that is already open, so an import can reuse them. add, change and remove
 * each run check_pack before any unit opens. Each then opens one write unit, which reads the row
 * with the dialect's {for_update} marker, authorises the actor for the permissions the change
 * touches, and writes through insert_pack or write_pack. Each ends by recording an audit line
 * built by words. Before every insert or update, refuse_taken_barcode keeps any one barcode from
 * naming two things across products and packs.
 */
#include "core/store/packs.h"

#include "core/access/authorize.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/store.h"

namespace kestrova {

namespace {

// The order that read_pack expects: id, product_id, barcode, pieces, price and label, at offsets 0
// to 5 from `first`.
const QString PACK_COLUMNS = QStringLiteral("id, product_id, barcode, pieces, price, label");

// `first` lets a pack be read out of a wider row whose pack columns start later; every call here
// passes 0.
PackRow read_pack(const SqlCursor& q, int first = 0)
{
    PackRow row;
    row.id = q.int64(first);
    row.product_id = q.int64(first + 1);
    row.barcode = q.text(first + 2);
    row.pieces = q.int64(first + 3);
    row.price = q.real(first + 4);
    row.label = q.text(first + 5);
    return row;
}

// Being [[noreturn]] lets callers write `if (!x) refuse(...)` and then use x as present.
[[noreturn]] void refuse(const QString& why)
{
    throw StoreError(StoreError::Kind::Refused, why.toStdString());
}

// Reads the pack with the dialect's {for_update} marker, so the write methods take the row before
// deciding what to authorise and change.
std::optional<PackRow> locked_pack(SqlDatabase& db, std::int64_t pack_id)
{
    auto q = db.query(db.dialect().sql(QStringLiteral("SELECT ") + PACK_COLUMNS
                                       + QStringLiteral(" FROM product_packs WHERE id = ?{for_update}")),
                      {pack_id});
    if (!q->next())
        return std::nullopt;
    return read_pack(*q);
}

// Turns a stored row back into PackData, so the state before a change is described by words in the
// same form as the new state.
PackData data_of(const PackRow& row)
{
    return {row.barcode, row.pieces, row.price, row.label};
}

} // namespace

// Fewest pieces first, with ties ordered by id so that the order is the same on every read.
std::vector<PackRow> Packs::read_packs(SqlDatabase& db, std::int64_t product_id)
{
    auto q = db.query(QStringLiteral("SELECT ") + PACK_COLUMNS
                          + QStringLiteral(" FROM product_packs WHERE product_id = ? ORDER BY pieces, id"),
                      {product_id});
    std::vector<PackRow> rows;
    while (q->next())
        rows.push_back(read_pack(*q));
    return rows;
}

std::vector<PackRow> Packs::of_product(std::int64_t product_id)
{
    return _store.read([&](SqlDatabase& db) { return read_packs(db, product_id); });
}

// An exact match, so case and blanks count. Returns the first row found.
std::optional<PackRow> Packs::pack_holding_barcode(SqlDatabase& db, const QString& barcode)
{
    auto q = db.query(
        QStringLiteral("SELECT ") + PACK_COLUMNS + QStringLiteral(" FROM product_packs WHERE barcode = ?"), {barcode});
    if (!q->next())
        return std::nullopt;
    return read_pack(*q);
}

// An inactive product yields nullopt whether its own barcode or one of its packs' barcodes was
// scanned.
std::optional<BarcodeHit> Packs::find_barcode(const QString& barcode)
{
    return _store.read([&](SqlDatabase& db) -> std::optional<BarcodeHit> {
        // The product's own barcode first: a barcode is one thing, so at most one answers.
        if (std::optional<ProductRow> product = Catalogue::product_holding_barcode(db, barcode)) {
            // An inactive product still holds its barcode, so the search stops here instead of
            // going on to the packs.
            if (product->active == 0)
                return std::nullopt;
            return BarcodeHit{*product, std::nullopt};
        }
        std::optional<PackRow> pack = pack_holding_barcode(db, barcode);
        if (!pack)
            return std::nullopt;
        std::optional<ProductRow> product = Catalogue::product_by_id(db, pack->product_id);
        if (!product || product->active == 0)
            return std::nullopt;
        return BarcodeHit{*product, pack};
    });
}

// Checks the barcode first, then pieces, price and label, and throws on the first fault. " 123" is
// refused because trimming changes it. Lengths are counted in QString units on the untrimmed text.
void Packs::check_pack(const PackData& data)
{
    if (data.barcode.trimmed().isEmpty() || data.barcode.size() > MAX_BARCODE_LENGTH
        || data.barcode.trimmed() != data.barcode)
        refuse(QStringLiteral("A pack's barcode has from 1 to %1 characters, without blanks around them")
                   .arg(MAX_BARCODE_LENGTH));
    // A pack is written in one spreadsheet cell, its parts apart by ':' and the packs by ';'.
    if (data.barcode.contains(QLatin1Char(':')) || data.barcode.contains(QLatin1Char(';')))
        refuse(QStringLiteral("A pack's barcode holds neither ':' nor ';'"));
    // Both bounds are inclusive.
    if (data.pieces < MIN_PACK_PIECES || data.pieces > MAX_PACK_PIECES)
        refuse(QStringLiteral("A pack holds from %1 to %2 pieces").arg(MIN_PACK_PIECES).arg(MAX_PACK_PIECES));
    if (!amount_in_range(data.price))
        refuse(QStringLiteral("A pack's price must be from 0 to %1").arg(format_money(MAX_AMOUNT)));
    if (data.label.contains(QLatin1Char(';')))
        refuse(QStringLiteral("A pack's name holds no ';'"));
    if (data.label.size() > MAX_PACK_LABEL_LENGTH)
        refuse(QStringLiteral("A pack's name may have at most %1 characters").arg(MAX_PACK_LABEL_LENGTH));
}

// The message names the pack's pieces and product; the product name is left blank when its row is
// not found.
void Packs::refuse_pack_barcode(SqlDatabase& db, const QString& barcode)
{
    if (const std::optional<PackRow> pack = pack_holding_barcode(db, barcode)) {
        const std::optional<ProductRow> product = Catalogue::product_by_id(db, pack->product_id);
        refuse(QStringLiteral("The barcode %1 is already the barcode of a pack of %2 of \"%3\"")
                   .arg(barcode)
                   .arg(pack->pieces)
                   .arg(product ? product->name : QString()));
    }
}

// Any product's barcode refuses, active or not. A pack's barcode refuses unless that pack is
// `pack_id`. With no `pack_id`, any pack refuses. Saving pack 7 with its own barcode unchanged
// finds pack 7 and passes.
void Packs::refuse_taken_barcode(SqlDatabase& db, const QString& barcode, std::optional<std::int64_t> pack_id)
{
    // A deleted product keeps its barcode: its sales may still be looked up by it.
    if (const std::optional<ProductRow> product = Catalogue::product_holding_barcode(db, barcode))
        refuse(
            QStringLiteral("The barcode %1 is already the barcode of the product \"%2\"").arg(barcode, product->name));
    const std::optional<PackRow> pack = pack_holding_barcode(db, barcode);
    if (pack && pack->id != pack_id)
        refuse_pack_barcode(db, barcode);
}

// The price is stored rounded to 2 places and the label trimmed, and the new id comes back through
// RETURNING.
std::int64_t Packs::insert_pack(SqlDatabase& db, std::int64_t product_id, const PackData& data)
{
    refuse_taken_barcode(db, data.barcode, std::nullopt);
    return *db.scalar_int(QStringLiteral("INSERT INTO product_packs (product_id, barcode, pieces, price, label)"
                                         " VALUES (?, ?, ?, ?, ?) RETURNING id"),
                          {product_id, data.barcode, data.pieces, round_to(data.price, 2), data.label.trimmed()});
}

// The same rounding and trimming as insert_pack, so stored values compare alike either way.
void Packs::write_pack(SqlDatabase& db, std::int64_t pack_id, const PackData& data)
{
    refuse_taken_barcode(db, data.barcode, pack_id);
    db.execute(QStringLiteral("UPDATE product_packs SET barcode = ?, pieces = ?, price = ?, label = ? WHERE id = ?"),
               {data.barcode, data.pieces, round_to(data.price, 2), data.label.trimmed(), pack_id});
}

// For 12 pieces, barcode "123", price 99 and label "Box", this gives: pack of 12, barcode "123",
// price 99.00, named "Box".
QString Packs::words(const PackData& data)
{
    QString words = QStringLiteral("pack of %1, barcode \"%2\", price %3")
                        .arg(data.pieces)
                        .arg(data.barcode, format_2f(data.price));
    if (!data.label.trimmed().isEmpty())
        words += QStringLiteral(", named \"%1\"").arg(data.label.trimmed());
    return words;
}

// The product is locked and checked before authorising, so a missing or inactive product is
// refused as "No such product" whatever the actor may do.
std::int64_t Packs::add(std::int64_t product_id, const PackData& data, const Actor& actor)
{
    check_pack(data);
    return _store.write([&](SqlDatabase& db) {
        const std::optional<ProductRow> product = Catalogue::locked_product(db, product_id);
        if (!product || product->active == 0)
            refuse(QStringLiteral("No such product"));
        const Authorized who = authorize(db, actor, {Permission::AddProduct});
        const std::int64_t id = insert_pack(db, product_id, data);
        AuditBook::record(db, who, QStringLiteral("pack_added"),
                          QStringLiteral("%1 (#%2): %3").arg(product->name).arg(product_id).arg(words(data)));
        return id;
    });
}

// A label-only change needs no extra permission, but the actor is still authorised with an empty
// list.
void Packs::change(std::int64_t pack_id, const PackData& data, const Actor& actor)
{
    check_pack(data);
    _store.write([&](SqlDatabase& db) {
        const std::optional<PackRow> before = locked_pack(db, pack_id);
        if (!before)
            refuse(QStringLiteral("No such pack"));
        Permissions needs;
        // The pieces say what the price buys: fewer pieces at one price is a dearer pack.
        if (format_2f(before->price) != format_2f(data.price) || before->pieces != data.pieces)
            needs.push_back(Permission::EditPriceOrCost);
        if (before->barcode != data.barcode)
            needs.push_back(Permission::ChangeBarcode);
        const Authorized who = authorize(db, actor, needs);
        // Compares with the trimmed label because the stored label was trimmed. Runs after
        // authorise, so even a change of nothing authorises the actor.
        if (needs.empty() && before->label == data.label.trimmed())
            return;
        write_pack(db, pack_id, data);
        // The product is read only to name it in the record; if it is missing, the name is left
        // blank.
        const std::optional<ProductRow> product = Catalogue::product_by_id(db, before->product_id);
        AuditBook::record(db, who, QStringLiteral("pack_changed"),
                          QStringLiteral("%1 (#%2): %3 → %4")
                              .arg(product ? product->name : QString())
                              .arg(before->product_id)
                              .arg(words(data_of(*before)), words(data)));
    });
}

// The audit line is built from the row read before the delete, so it still describes the pack that
// was removed.
void Packs::remove(std::int64_t pack_id, const Actor& actor)
{
    _store.write([&](SqlDatabase& db) {
        const std::optional<PackRow> before = locked_pack(db, pack_id);
        if (!before)
            refuse(QStringLiteral("No such pack"));
        const Authorized who = authorize(db, actor, {Permission::DeleteProduct});
        db.execute(QStringLiteral("DELETE FROM product_packs WHERE id = ?"), {pack_id});
        const std::optional<ProductRow> product = Catalogue::product_by_id(db, before->product_id);
        AuditBook::record(db, who, QStringLiteral("pack_removed"),
                          QStringLiteral("%1 (#%2): %3")
                              .arg(product ? product->name : QString())
                              .arg(before->product_id)
                              .arg(words(data_of(*before))));
    });
}

} // namespace kestrova
