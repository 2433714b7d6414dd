#include "core/store/catalogue.h"

#include "core/money.h"
#include "core/authorize.h"
#include "core/store/audit_book.h"
#include "core/store/store.h"

#include <QStringList>

namespace kestrova {

namespace {

const QString PRODUCT_COLUMNS =
    QStringLiteral("id, barcode, name, price, cost, stock, min_stock, category, image_path, active, created_at");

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
    return row;
}

QString product_name(SqlDatabase& db, std::int64_t product_id)
{
    auto q = db.query(QStringLiteral("SELECT name FROM products WHERE id = ?"), {product_id});
    return q->next() ? q->text(0) : QString();
}

std::vector<ProductRow> read_products(SqlDatabase& db, const QString& sql, const std::vector<SqlValue>& values = {})
{
    auto q = db.query(db.dialect().sql(sql), values);
    std::vector<ProductRow> rows;
    while (q->next())
        rows.push_back(read_product(*q));
    return rows;
}

std::optional<ProductRow> read_one_product(SqlDatabase& db, const QString& sql, const std::vector<SqlValue>& values)
{
    auto q = db.query(db.dialect().sql(sql), values);
    if (q->next())
        return read_product(*q);
    return std::nullopt;
}

std::vector<SqlValue> product_values(const ProductData& data)
{
    return {sql_optional(data.barcode), data.name,       data.price,
            data.cost,                  data.stock,      data.min_stock,
            data.category,              sql_optional(data.image_path)};
}

} // namespace

std::vector<ProductRow> Catalogue::get_all_products(bool active_only)
{
    return _store.read([&](SqlDatabase& db) {
        return read_products(db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products")
                                     + (active_only ? QStringLiteral(" WHERE active = 1") : QString())
                                     + QStringLiteral(" ORDER BY name{bytes}"));
    });
}

std::vector<ProductRow> Catalogue::get_first_products(int limit)
{
    return _store.read([&](SqlDatabase& db) {
        return read_products(db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                     + QStringLiteral(" FROM products WHERE active = 1 ORDER BY name{bytes} LIMIT ?"),
                             {std::int64_t(limit)});
    });
}

std::optional<ProductRow> Catalogue::get_product_by_barcode(const QString& barcode)
{
    return _store.read([&](SqlDatabase& db) {
        return read_one_product(db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                        + QStringLiteral(" FROM products WHERE barcode = ? AND active = 1"),
                                {barcode});
    });
}

std::optional<ProductRow> Catalogue::get_product_by_barcode_any(const QString& barcode)
{
    return _store.read([&](SqlDatabase& db) { return product_holding_barcode(db, barcode); });
}

std::optional<ProductRow> Catalogue::get_product_by_id(std::int64_t product_id)
{
    return _store.read([&](SqlDatabase& db) {
        return read_one_product(db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE id = ?"),
                                {product_id});
    });
}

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
    return _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::AddProduct});
        const std::int64_t id = insert_product(db, data);
        AuditBook::record(db, who, QStringLiteral("product_added"),
                          QStringLiteral("#%1 %2: price %3, cost %4, stock %5")
                              .arg(id)
                              .arg(data.name, format_2f(data.price), format_2f(data.cost))
                              .arg(data.stock));
        return id;
    });
}

void Catalogue::update_product(std::int64_t product_id, const ProductData& data, const Actor& actor)
{
    _store.write([&](SqlDatabase& db) {
        const std::optional<ProductRow> before = read_one_product(
            db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE id = ?"), {product_id});
        if (!before)
            throw StoreError(StoreError::Kind::Refused, "No such product");
        Permissions needs;
        QStringList changes;
        if (before->price != data.price || before->cost != data.cost) {
            needs.push_back(Permission::EditPriceOrCost);
            changes << QStringLiteral("price %1 → %2, cost %3 → %4")
                           .arg(format_2f(before->price), format_2f(data.price), format_2f(before->cost),
                                format_2f(data.cost));
        }
        if (before->barcode != data.barcode) {
            needs.push_back(Permission::ChangeBarcode);
            changes << QStringLiteral("barcode %1 → %2")
                           .arg(before->barcode.value_or(QStringLiteral("-")), data.barcode.value_or(QStringLiteral("-")));
        }
        if (before->stock != data.stock) {
            needs.push_back(Permission::AdjustStock);
            changes << QStringLiteral("stock %1 → %2").arg(before->stock).arg(data.stock);
        }
        const Authorized who = authorize(db, actor, needs);
        write_product(db, product_id, data);
        AuditBook::record(db, who, needs.empty() ? QStringLiteral("product_changed") : QStringLiteral("price_change"),
                          QStringLiteral("%1: %2").arg(before->name, changes.isEmpty() ? data.name : changes.join(QStringLiteral("; "))));
    });
}

void Catalogue::delete_product(std::int64_t product_id, const Actor& actor)
{
    _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::DeleteProduct});
        db.execute(QStringLiteral("UPDATE products SET active = 0 WHERE id = ?"), {product_id});
        AuditBook::record(db, who, QStringLiteral("delete_product"),
                          QStringLiteral("#%1 %2").arg(product_id).arg(product_name(db, product_id)));
    });
}

void Catalogue::lock_products(SqlDatabase& db, std::vector<std::int64_t> product_ids)
{
    if (db.dialect().for_update.isEmpty() || product_ids.empty())
        return;
    QStringList marks;
    std::vector<SqlValue> ids;
    for (std::int64_t id : product_ids) {
        marks << QStringLiteral("?");
        ids.emplace_back(id);
    }
    db.query(db.dialect().sql(QStringLiteral("SELECT id FROM products WHERE id IN (%1) ORDER BY id{for_update}")
                                  .arg(marks.join(QStringLiteral(", ")))),
             ids);
}

void Catalogue::record_stock_change(SqlDatabase& db, std::int64_t product_id, std::int64_t change,
                                    const QString& reason, const QString& note)
{
    db.execute(QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"), {change, product_id});
    db.execute(QStringLiteral("INSERT INTO stock_logs (product_id, change, reason, note) VALUES (?, ?, ?, ?)"),
               {product_id, change, reason, note});
}

std::int64_t Catalogue::insert_product(SqlDatabase& db, const ProductData& data)
{
    return *db.scalar_int(QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock,"
                                         " category, image_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                          product_values(data));
}

void Catalogue::write_product(SqlDatabase& db, std::int64_t product_id, const ProductData& data)
{
    std::vector<SqlValue> values = product_values(data);
    values.push_back(product_id);
    db.execute(QStringLiteral("UPDATE products SET barcode = ?, name = ?, price = ?, cost = ?, stock = ?,"
                              " min_stock = ?, category = ?, image_path = ? WHERE id = ?"),
               values);
}

std::optional<ProductRow> Catalogue::product_holding_barcode(SqlDatabase& db, const QString& barcode)
{
    return read_one_product(db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS + QStringLiteral(" FROM products WHERE barcode = ?"),
                            {barcode});
}

void Catalogue::adjust_stock(std::int64_t product_id, std::int64_t change, const QString& reason, const QString& note,
                             const Actor& actor)
{
    _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::AdjustStock});
        record_stock_change(db, product_id, change, reason, note);
        AuditBook::record(db, who, QStringLiteral("stock_adjustment"),
                          QStringLiteral("%1: %2%3 (%4)")
                              .arg(product_name(db, product_id), change > 0 ? QStringLiteral("+") : QString())
                              .arg(change)
                              .arg(reason));
    });
}

std::vector<ProductRow> Catalogue::get_low_stock_products()
{
    return _store.read([&](SqlDatabase& db) {
        return read_products(db, QStringLiteral("SELECT ") + PRODUCT_COLUMNS
                                     + QStringLiteral(" FROM products WHERE active = 1 AND stock <= min_stock ORDER BY stock ASC"));
    });
}

std::vector<QString> Catalogue::get_categories()
{
    return _store.read([&](SqlDatabase& db) {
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
        const bool one_product = product_id && *product_id != 0;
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
