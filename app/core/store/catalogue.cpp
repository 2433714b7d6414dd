/*
 * Reads and writes products and their stock ledger through the Store. Each public read runs in a
 * read unit. Each change runs in a write unit that authorises the actor, changes rows and writes
 * its audit row together. Every product query selects PRODUCT_COLUMNS and is decoded by
 * read_product, with braced placeholders resolved by the dialect first. Edits and deletions lock
 * the product row before comparing versions, so a change made from a stale read fails with
 * ProductChanged. Stock moves only through record_stock_change, which pairs each stock update with
 * a stock_logs row.
 */
#include "core/store/catalogue.h"

#include "core/access/authorize.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/packs.h"
#include "core/store/store.h"

#include <QRegularExpression>
#include <QStringList>

namespace kestrova {

namespace {

// The column order here is the index order read_product decodes, so changing one means changing
// the other.
const QString PRODUCT_COLUMNS = QStringLiteral(
    "id, barcode, name, price, cost, stock, min_stock, category, image_path, active, created_at, version, unit,"
    " scale_code");

// A NULL active counts as active (1), an unknown unit text falls back to Piece, and a NULL
// min_stock leaves the optional empty.
ProductRow read_product(const SqlCursor& q)
{
    ProductRow row;
    row.id = q.int64(0);
    row.barcode = q.optional_text(1);
    row.name = q.text(2);
    row.price = q.real(3);
    row.cost = q.real(4);
    row.stock = q.int64(5);
    if (!q.is_null(6))
        row.min_stock = q.int64(6);
    row.category = q.text(7);
    row.image_path = q.optional_text(8);
    row.active = q.is_null(9) ? 1 : int(q.int64(9));
    row.created_at = q.text(10);
    row.version = q.int64(11);
    row.unit = sale_unit_of(q.text(12)).value_or(SaleUnit::Piece);
    row.scale_code = q.optional_text(13);
    return row;
}

// The SQL always passes through the dialect, which resolves placeholders such as {bytes}, {like}
// and {for_update} for the engine in use.
std::vector<ProductRow> read_products(SqlDatabase& db, const QString& sql, const std::vector<SqlValue>& values = {})
{
    auto q = db.query(db.dialect().sql(sql), values);
    std::vector<ProductRow> rows;
    while (q->next())
        rows.push_back(read_product(*q));
    return rows;
}

// Only the first row is read; no row gives nullopt.
std::optional<ProductRow> read_one_product(SqlDatabase& db, const QString& sql, const std::vector<SqlValue>& values)
{
    auto q = db.query(db.dialect().sql(sql), values);
    if (q->next())
        return read_product(*q);
    return std::nullopt;
}

} // namespace

std::vector<ProductRow> Catalogue::get_all_products(bool active_only)
{
    return _store.read([&](SqlDatabase& db) {
        return read_products(db,
                             QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products")
                                 + (active_only ? QStringLiteral(" WHERE active = 1") : QString())
                                 + QStringLiteral(" ORDER BY name{bytes}"));
    });
}

std::vector<ProductRow> Catalogue::get_first_products(int limit)
{
    return _store.read([&](SqlDatabase& db) {
        return read_products(db,
                             QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                 + QStringLiteral(" FROM products WHERE active = 1 ORDER BY name{bytes} LIMIT ?"),
                             {std::int64_t(limit)});
    });
}

// Unlike get_product_by_barcode_any, this finds nothing for a soft-deleted product's barcode.
std::optional<ProductRow> Catalogue::get_product_by_barcode(const QString& barcode)
{
    return _store.read([&](SqlDatabase& db) {
        return read_one_product(db,
                                QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                    + QStringLiteral(" FROM products WHERE barcode = ? AND active = 1"),
                                {barcode});
    });
}

std::optional<ProductRow> Catalogue::get_product_by_scale_code(const QString& item_code)
{
    return _store.read([&](SqlDatabase& db) {
        return read_one_product(db,
                                QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                    + QStringLiteral(" FROM products WHERE scale_code = ? AND active = 1"),
                                {item_code});
    });
}

std::optional<ProductRow> Catalogue::get_product_by_barcode_any(const QString& barcode)
{
    return _store.read([&](SqlDatabase& db) { return product_holding_barcode(db, barcode); });
}

std::optional<ProductRow> Catalogue::get_product_by_id(std::int64_t product_id)
{
    return _store.read([&](SqlDatabase& db) {
        return read_one_product(
            db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE id = ?"),
            {product_id});
    });
}

// ?1 is one numbered parameter used three times, so the single bound value is matched against
// name, barcode and category. An empty query becomes "%%" and lists the first 50 active products
// by name.
std::vector<ProductRow> Catalogue::search_products(const QString& query)
{
    return _store.read([&](SqlDatabase& db) {
        // The typed text is a bound value: % and _ act as wildcards, nothing more.
        return read_products(db,
                             QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                 + QStringLiteral(" FROM products WHERE active = 1"
                                                  " AND (name {like} ?1 OR barcode {like} ?1 OR category {like} ?1)"
                                                  " ORDER BY name{bytes} LIMIT 50"),
                             {QStringLiteral("%") + query + QStringLiteral("%")});
    });
}

std::int64_t Catalogue::add_product(const ProductData& data, const Actor& actor)
{
    // Validation runs before the write unit opens, so refused input never opens a unit of work; an
    // opening stock of -1 or 1,000,001 is refused here.
    check_product(data.barcode, data.name, data.price, data.cost, data.min_stock, data.category);
    check_scale_code(data.scale_code);
    if (data.stock < 0 || data.stock > MAX_STOCK)
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("The opening stock must be from 0 to %1").arg(MAX_STOCK).toStdString());
    return _store.write([&](SqlDatabase& db) {
        // AdjustStock is needed only for a non-zero opening stock: stock 0 needs AddProduct alone,
        // while stock 5 needs both.
        Permissions needs{Permission::AddProduct};
        if (data.stock != 0)
            needs.push_back(Permission::AdjustStock);
        const Authorized who = authorize(db, actor, needs);
        // Authorisation comes before the insert, so a refused actor stores nothing; the audit row
        // follows in the same unit once the id is known.
        const std::int64_t id = insert_product(db, data, QStringLiteral("adjust"), QStringLiteral("opening stock"));
        AuditBook::record(db, who, QStringLiteral("product_added"), added_words(id, data));
        return id;
    });
}

void Catalogue::update_product(std::int64_t product_id, const ProductEdit& edit, const Actor& actor)
{
    check_product(edit.barcode, edit.name, edit.price, edit.cost, edit.min_stock, edit.category);
    check_scale_code(edit.scale_code);
    _store.write([&](SqlDatabase& db) {
        // The row is locked before its version is compared, so where the engine locks rows no
        // other writer can move it between the check and write_product.
        const std::optional<ProductRow> before = locked_product(db, product_id);
        if (!before)
            throw StoreError(StoreError::Kind::Refused, "No such product");
        // What the editor read is no longer what is stored: writing it would undo the
        // other change unseen.
        if (before->version != edit.version || before->active == 0)
            throw ProductChanged(*before);
        const ProductChanges change = changes(*before, edit);
        // authorize runs before the no-change return, so even an edit that stores nothing passes
        // through it, with whatever needs changes() found, possibly none.
        const Authorized who = authorize(db, actor, change.needs);
        if (!change.any())
            return;
        // A unit change is refused only while stock is non-zero: a product with 3 pieces cannot
        // change unit, one with 0 may.
        if (edit.unit != before->unit && before->stock != 0)
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("\"%1\" still has stock: its unit changes once the stock is 0, so that"
                                            " no count of pieces is read as grams")
                                 .arg(before->name)
                                 .toStdString());
        ProductEdit stored = edit;
        // Amounts equal to the satang stay as stored, to the last digit.
        if (format_2f(stored.price) == format_2f(before->price))
            stored.price = before->price;
        // A cost left out of the edit takes the stored cost, as does one equal to it at two
        // decimals, so the value written is not reduced to two decimals by the edit.
        if (!stored.cost || format_2f(*stored.cost) == format_2f(before->cost))
            stored.cost = before->cost;
        // write_product bumps the version, so an editor still holding the old edit.version gets
        // ProductChanged on its next save.
        write_product(db, product_id, stored);
        // The record names the product by its name before the edit, so a rename is recorded under
        // the old name.
        AuditBook::record(db, who, change.action(),
                          QStringLiteral("%1: %2").arg(before->name, change.words.join(QStringLiteral("; "))));
    });
}

void Catalogue::delete_product(std::int64_t product_id, const Actor& actor, std::optional<std::int64_t> version_read)
{
    _store.write([&](SqlDatabase& db) {
        const std::optional<ProductRow> before = locked_product(db, product_id);
        if (!before)
            throw StoreError(StoreError::Kind::Refused, "No such product");
        // The version is compared only when the caller passes the one it read; without it, the
        // product is deleted at whatever version it has.
        if (version_read && *version_read != before->version)
            throw ProductChanged(*before);
        const Authorized who = authorize(db, actor, {Permission::DeleteProduct});
        // An already deleted product returns after authorize, storing and recording nothing.
        if (before->active == 0)
            return;
        // Deletion only sets active = 0 and bumps the version; the row keeps its scale code, which
        // refuse_taken_scale_code still counts as taken.
        db.execute(QStringLiteral("UPDATE products SET active = 0, version = version + 1 WHERE id = ?"), {product_id});
        AuditBook::record(db, who, QStringLiteral("delete_product"),
                          QStringLiteral("#%1 %2").arg(product_id).arg(before->name));
    });
}

void Catalogue::lock_products(SqlDatabase& db, std::vector<std::int64_t> product_ids)
{
    // Nothing is locked where the dialect has no FOR UPDATE text, and an empty list returns before
    // building "IN ()", which is not valid SQL.
    if (db.dialect().for_update.isEmpty() || product_ids.empty())
        return;
    QStringList marks;
    std::vector<SqlValue> ids;
    for (std::int64_t id : product_ids) {
        marks << QStringLiteral("?");
        ids.emplace_back(id);
    }
    // The rows are locked by running the query, and its result is never read; ORDER BY id takes
    // the locks in id order whatever order the ids came in.
    db.query(db.dialect().sql(QStringLiteral("SELECT id FROM products WHERE id IN (%1) ORDER BY id{for_update}")
                                  .arg(marks.join(QStringLiteral(", ")))),
             ids);
}

void Catalogue::record_stock_change(SqlDatabase& db, std::int64_t product_id, std::int64_t change,
                                    const QString& reason, const QString& note)
{
    // The stock moves by a relative update and is logged with the same signed change, so each
    // stock move has its ledger row; callers such as adjust_stock bound `change`.
    db.execute(QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"), {change, product_id});
    db.execute(QStringLiteral("INSERT INTO stock_logs (product_id, change, reason, note) VALUES (?, ?, ?, ?)"),
               {product_id, change, reason, note});
}

std::optional<ProductRow> Catalogue::locked_product(SqlDatabase& db, std::int64_t product_id)
{
    // {for_update} makes this a locking read where the dialect supports one; product_by_id is the
    // same read without the lock.
    return read_one_product(
        db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE id = ?{for_update}"),
        {product_id});
}

std::optional<ProductRow> Catalogue::locked_product_holding(SqlDatabase& db, const QString& barcode)
{
    return read_one_product(db,
                            QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                + QStringLiteral(" FROM products WHERE barcode = ?{for_update}"),
                            {barcode});
}

std::int64_t Catalogue::insert_product(SqlDatabase& db, const ProductData& data, const QString& stock_reason,
                                       const QString& stock_note)
{
    // The barcode and scale code are checked against packs and other products before the insert,
    // and the stock column starts at 0 whatever data.stock is.
    if (data.barcode)
        Packs::refuse_pack_barcode(db, *data.barcode);
    refuse_taken_scale_code(db, data.scale_code, std::nullopt);
    const std::int64_t id = *db.scalar_int(
        QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock, category, image_path,"
                       " unit, scale_code) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?) RETURNING id"),
        {sql_optional(data.barcode), data.name, data.price, data.cost, data.min_stock, data.category,
         sql_optional(data.image_path), unit_code(data.unit), sql_optional(data.scale_code)});
    // A non-zero opening stock then arrives through record_stock_change: stock 10 gives 0 + 10 and
    // one ledger row of +10 under `stock_reason`.
    if (data.stock != 0)
        record_stock_change(db, id, data.stock, stock_reason, stock_note);
    return id;
}

void Catalogue::write_product(SqlDatabase& db, std::int64_t product_id, const ProductEdit& edit)
{
    if (edit.barcode)
        Packs::refuse_pack_barcode(db, *edit.barcode);
    // Passing product_id lets the product keep its own scale code, while any other holder of that
    // code refuses it.
    refuse_taken_scale_code(db, edit.scale_code, product_id);
    // COALESCE(?, cost) keeps the stored cost whenever the bound cost is NULL, and stock is not
    // among the columns set.
    db.execute(QStringLiteral("UPDATE products SET barcode = ?, name = ?, price = ?, cost = COALESCE(?, cost),"
                              " min_stock = ?, category = ?, image_path = ?, unit = ?, scale_code = ?,"
                              " version = version + 1 WHERE id = ?"),
               {sql_optional(edit.barcode), edit.name, edit.price, edit.cost ? SqlValue(*edit.cost) : SqlValue(),
                edit.min_stock, edit.category, sql_optional(edit.image_path), unit_code(edit.unit),
                sql_optional(edit.scale_code), product_id});
}

std::optional<ProductRow> Catalogue::product_holding_barcode(SqlDatabase& db, const QString& barcode)
{
    return read_one_product(
        db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE barcode = ?"),
        {barcode});
}

std::optional<ProductRow> Catalogue::product_by_id(SqlDatabase& db, std::int64_t product_id)
{
    return read_one_product(
        db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE id = ?"), {product_id});
}

ProductChanges Catalogue::changes(const ProductRow& before, const ProductEdit& edit)
{
    ProductChanges change;
    // Amounts are compared by their two-decimal text, so 7.001 and 7.00 are the same price and no
    // change.
    const auto money = [](double amount) { return format_2f(amount); };
    const auto text = [](const std::optional<QString>& value) {
        return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("none");
    };
    if (money(before.price) != money(edit.price)) {
        change.price_or_cost = true;
        change.words << QStringLiteral("price %1 → %2").arg(money(before.price), money(edit.price));
    }
    // A cost absent from the edit is never a change.
    if (edit.cost && money(before.cost) != money(*edit.cost)) {
        change.price_or_cost = true;
        change.words << QStringLiteral("cost %1 → %2").arg(money(before.cost), money(*edit.cost));
    }
    // Per piece or per kilogram is what the price means.
    if (before.unit != edit.unit) {
        change.price_or_cost = true;
        change.words << QStringLiteral("unit %1 → %2").arg(unit_code(before.unit), unit_code(edit.unit));
    }
    // Price, cost and unit share one need: changing all three still asks for EditPriceOrCost once.
    if (change.price_or_cost)
        change.needs.push_back(Permission::EditPriceOrCost);
    // The scale's item code finds the product as its barcode does.
    if (before.scale_code != edit.scale_code) {
        // The barcode flag keeps ChangeBarcode to one entry, so a new scale code and a new barcode
        // give two words but one need.
        if (!change.barcode)
            change.needs.push_back(Permission::ChangeBarcode);
        change.barcode = true;
        change.words << QStringLiteral("scale code %1 → %2").arg(text(before.scale_code), text(edit.scale_code));
    }
    if (before.barcode != edit.barcode) {
        if (!change.barcode)
            change.needs.push_back(Permission::ChangeBarcode);
        change.barcode = true;
        change.words << QStringLiteral("barcode %1 → %2").arg(text(before.barcode), text(edit.barcode));
    }
    // Name, category, minimum stock and image only add words, with no need of their own.
    if (before.name != edit.name)
        change.words << QStringLiteral("name %1 → %2").arg(text(before.name), text(edit.name));
    if (before.category != edit.category)
        change.words << QStringLiteral("category %1 → %2").arg(text(before.category), text(edit.category));
    // An absent stored minimum reads "none", so setting 0 on such a product counts as a change
    // ("none → 0").
    if (before.min_stock != edit.min_stock)
        change.words << QStringLiteral("min stock %1 → %2")
                            .arg(before.min_stock ? QString::number(*before.min_stock) : QStringLiteral("none"))
                            .arg(edit.min_stock);
    if (before.image_path != edit.image_path)
        change.words << QStringLiteral("image %1 → %2").arg(text(before.image_path), text(edit.image_path));
    return change;
}

void Catalogue::check_product(const std::optional<QString>& barcode, const QString& name, double price,
                              std::optional<double> cost, std::int64_t min_stock, const QString& category)
{
    const auto refuse = [](const QString& why) { throw StoreError(StoreError::Kind::Refused, why.toStdString()); };
    // Checks run in this order and the first failure throws; a name of only spaces is refused,
    // while a name with surrounding spaces is kept untrimmed.
    if (name.trimmed().isEmpty())
        refuse(QStringLiteral("A product needs a name"));
    // Lengths are QString sizes, that is, UTF-16 code units.
    if (name.size() > MAX_NAME_LENGTH)
        refuse(QStringLiteral("A product's name may have at most %1 characters").arg(MAX_NAME_LENGTH));
    // An absent barcode passes; a present one must have from 1 to MAX_BARCODE_LENGTH characters.
    if (barcode && (barcode->isEmpty() || barcode->size() > MAX_BARCODE_LENGTH))
        refuse(QStringLiteral("A barcode has from 1 to %1 characters").arg(MAX_BARCODE_LENGTH));
    if (category.size() > MAX_CATEGORY_LENGTH)
        refuse(QStringLiteral("A category may have at most %1 characters").arg(MAX_CATEGORY_LENGTH));
    if (!amount_in_range(price) || (cost && !amount_in_range(*cost)))
        refuse(QStringLiteral("A price or cost must be from 0 to %1").arg(format_money(MAX_AMOUNT)));
    if (min_stock < 0 || min_stock > MAX_STOCK)
        refuse(QStringLiteral("The minimum stock must be from 0 to %1").arg(MAX_STOCK));
}

void Catalogue::check_scale_code(const std::optional<QString>& scale_code)
{
    // Built once on first use: only ASCII digits, 1 to MAX_SCALE_CODE_LENGTH of them, so "0042"
    // passes and "42a" or "" is refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(MAX_SCALE_CODE_LENGTH));
    if (scale_code && !digits.match(*scale_code).hasMatch())
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("A scale item code is 1 to %1 digits").arg(MAX_SCALE_CODE_LENGTH).toStdString());
}

std::optional<ProductRow> Catalogue::product_holding_scale_code(SqlDatabase& db, const QString& scale_code)
{
    return read_one_product(
        db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE scale_code = ?"),
        {scale_code});
}

void Catalogue::refuse_taken_scale_code(SqlDatabase& db, const std::optional<QString>& scale_code,
                                        std::optional<std::int64_t> own_id)
{
    if (!scale_code)
        return;
    const std::optional<ProductRow> holder = product_holding_scale_code(db, *scale_code);
    // With no own_id, as for a new product, any holder refuses the code, a soft-deleted one
    // included; with own_id, only a different product does.
    if (holder && (!own_id || holder->id != *own_id))
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("The scale item code %1 is already the code of \"%2\"")
                             .arg(*scale_code, holder->name)
                             .toStdString());
}

QString Catalogue::added_words(std::int64_t id, const ProductData& data)
{
    QString words = QStringLiteral("#%1 %2: price %3, cost %4")
                        .arg(id)
                        .arg(data.name, format_2f(data.price), format_2f(data.cost));
    if (data.barcode)
        words += QStringLiteral(", barcode \"%1\"").arg(*data.barcode);
    // The unit is named only when it is not Piece, and the opening stock is written through
    // counted_text in the product's own unit.
    if (data.unit != SaleUnit::Piece)
        words += QStringLiteral(", sold by the %1").arg(unit_code(data.unit));
    if (data.scale_code)
        words += QStringLiteral(", scale code %1").arg(*data.scale_code);
    if (data.stock != 0)
        words += QStringLiteral(", opening stock %1").arg(counted_text(data.stock, data.unit));
    return words;
}

QString ProductChanges::action() const
{
    // Price or cost wins over barcode, so an edit changing both is recorded as price_change.
    if (price_or_cost)
        return QStringLiteral("price_change");
    if (barcode)
        return QStringLiteral("barcode_change");
    return QStringLiteral("product_changed");
}

void Catalogue::adjust_stock(std::int64_t product_id, std::int64_t change, const QString& reason, const QString& note,
                             const Actor& actor)
{
    // Checked before the unit of work opens: 0 and anything beyond ±MAX_STOCK, such as 1,000,001
    // or -1,000,001, are refused.
    if (change == 0 || change > MAX_STOCK || change < -MAX_STOCK)
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("A stock change is from 1 to %1 units either way").arg(MAX_STOCK).toStdString());
    _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::AdjustStock});
        const std::optional<ProductRow> before = locked_product(db, product_id);
        if (!before)
            throw StoreError(StoreError::Kind::Refused, "No such product");
        record_stock_change(db, product_id, change, reason, note);
        // The figures come from the locked read plus `change`. Stock 10, change -3, reason "count"
        // and no note give "Tea: stock 10 → 7 (-3, count)"; change 5 gives "stock 10 → 15 (+5,
        // count)".
        AuditBook::record(db, who, QStringLiteral("stock_adjustment"),
                          QStringLiteral("%1: stock %2 → %3 (%4%5, %6%7)")
                              .arg(before->name)
                              .arg(before->stock)
                              .arg(before->stock + change)
                              .arg(change > 0 ? QStringLiteral("+") : QString())
                              .arg(change)
                              .arg(reason, note.isEmpty() ? QString() : QStringLiteral(": ") + note));
    });
}

std::vector<ProductRow> Catalogue::get_low_stock_products()
{
    return _store.read([&](SqlDatabase& db) {
        // A NULL min_stock makes the comparison unknown in SQL, so products without a minimum are
        // never listed; lowest stock comes first.
        return read_products(
            db,
            QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                + QStringLiteral(" FROM products WHERE active = 1 AND stock <= min_stock ORDER BY stock ASC"));
    });
}

std::vector<QString> Catalogue::get_categories()
{
    return _store.read([&](SqlDatabase& db) {
        // DISTINCT collapses categories shared by several products, and ORDER BY 1 sorts on the
        // one selected column.
        auto q = db.query(db.dialect().sql(
            QStringLiteral("SELECT DISTINCT category{bytes} FROM products WHERE active = 1 ORDER BY 1")));
        std::vector<QString> categories;
        while (q->next())
            categories.push_back(q->text(0));
        return categories;
    });
}

std::vector<StockLogRow> Catalogue::get_stock_logs(std::optional<std::int64_t> product_id, int limit)
{
    return _store.read([&](SqlDatabase& db) {
        // A product id of 0 is treated like none: the logs of every product are read, each with
        // its product's name from the join.
        const bool one_product = product_id && *product_id != 0;
        // The join is an inner one, so a log row whose product row is missing is left out; only
        // this branch selects the name, read at column 6.
        auto q = one_product
            ? db.query(QStringLiteral("SELECT id, product_id, change, reason, note, date FROM stock_logs"
                                      " WHERE product_id = ? ORDER BY date DESC LIMIT ?"),
                       {*product_id, std::int64_t(limit)})
            : db.query(QStringLiteral("SELECT l.id, l.product_id, l.change, l.reason, l.note, l.date, p.name"
                                      " FROM stock_logs l JOIN products p ON p.id = l.product_id"
                                      " ORDER BY l.date DESC LIMIT ?"),
                       {std::int64_t(limit)});
        std::vector<StockLogRow> rows;
        while (q->next()) {
            StockLogRow row;
            row.id = q->int64(0);
            row.product_id = q->int64(1);
            row.change = q->int64(2);
            row.reason = q->optional_text(3);
            row.note = q->optional_text(4);
            row.date = q->text(5);
            if (!one_product)
                row.name = q->text(6);
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

} // namespace kestrova
