#include "core/database.h"

#include "core/console.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

namespace kestrova {

namespace {

std::optional<QString> g_db_path;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString text_of(const SQLite::Column& column)
{
    // By length, not up to the first NUL: a stored text comes back whole.
    const std::string text = column.getString();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QString> optional_text(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    return text_of(column);
}

void bind_optional(SQLite::Statement& statement, int index, const std::optional<QString>& value)
{
    if (value)
        statement.bind(index, utf8(*value));
    else
        statement.bind(index);
}

// The two optional date bounds of the range queries; an empty bound is not applied.
struct DateBounds {
    QString clause;
    std::vector<std::string> values;
};

DateBounds date_bounds(const QString& column, const QString& date_from, const QString& date_to)
{
    DateBounds bounds;
    QStringList parts;
    if (!date_from.isEmpty()) {
        parts << column + QStringLiteral(" >= ?");
        bounds.values.push_back(utf8(date_from));
    }
    if (!date_to.isEmpty()) {
        parts << column + QStringLiteral(" <= ?");
        bounds.values.push_back(utf8(date_to));
    }
    if (!parts.isEmpty())
        bounds.clause = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return bounds;
}

void bind_bounds(SQLite::Statement& statement, const DateBounds& bounds)
{
    int index = 1;
    for (const std::string& value : bounds.values)
        statement.bind(index++, value);
}

const char* const PRODUCT_COLUMNS =
    "id, barcode, name, price, cost, stock, min_stock, category, image_path, active, created_at";

ProductRow read_product(SQLite::Statement& q)
{
    ProductRow row;
    row.id = q.getColumn(0).getInt64();
    row.barcode = optional_text(q.getColumn(1));
    row.name = text_of(q.getColumn(2));
    row.price = q.getColumn(3).getDouble();
    row.cost = q.getColumn(4).getDouble();
    row.stock = q.getColumn(5).getInt64();
    if (!q.getColumn(6).isNull())
        row.min_stock = q.getColumn(6).getInt64();
    row.category = text_of(q.getColumn(7));
    row.image_path = optional_text(q.getColumn(8));
    row.active = q.getColumn(9).isNull() ? 1 : q.getColumn(9).getInt();
    row.created_at = text_of(q.getColumn(10));
    return row;
}

std::vector<ProductRow> read_products(SQLite::Statement& q)
{
    std::vector<ProductRow> rows;
    while (q.executeStep())
        rows.push_back(read_product(q));
    return rows;
}

const char* const SCHEMA[] = {
    R"(CREATE TABLE IF NOT EXISTS products (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        barcode TEXT UNIQUE,
        name TEXT NOT NULL,
        price REAL NOT NULL DEFAULT 0,
        cost REAL DEFAULT 0,
        stock INTEGER DEFAULT 0,
        min_stock INTEGER DEFAULT 5,
        category TEXT DEFAULT 'General',
        image_path TEXT,
        active INTEGER DEFAULT 1,
        created_at TEXT DEFAULT (datetime('now','localtime'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS transactions (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        date TEXT DEFAULT (datetime('now','localtime')),
        subtotal REAL NOT NULL DEFAULT 0,
        discount REAL DEFAULT 0,
        tax REAL DEFAULT 0,
        total REAL NOT NULL DEFAULT 0,
        payment_type TEXT NOT NULL DEFAULT 'cash',
        received REAL DEFAULT 0,
        change_given REAL DEFAULT 0,
        note TEXT
    ))",
    R"(CREATE TABLE IF NOT EXISTS transaction_items (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        transaction_id INTEGER NOT NULL REFERENCES transactions(id),
        product_id INTEGER NOT NULL REFERENCES products(id),
        quantity INTEGER NOT NULL DEFAULT 1,
        unit_price REAL NOT NULL,
        subtotal REAL NOT NULL
    ))",
    R"(CREATE TABLE IF NOT EXISTS stock_logs (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        product_id INTEGER NOT NULL REFERENCES products(id),
        change INTEGER NOT NULL,
        reason TEXT,
        note TEXT,
        date TEXT DEFAULT (datetime('now','localtime'))
    ))",
    R"(CREATE TABLE IF NOT EXISTS settings (
        key TEXT PRIMARY KEY,
        value TEXT
    ))",
    R"(CREATE TABLE IF NOT EXISTS expenses (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        date TEXT DEFAULT (datetime('now','localtime')),
        category TEXT NOT NULL,
        amount REAL NOT NULL,
        note TEXT
    ))",
};

const std::pair<const char*, const char*> SEEDED_SETTINGS[] = {
    {"store_name", "My Store"},
    {"store_address", ""},
    {"store_phone", ""},
    {"tax_rate", "7"},
    {"tax_enabled", "0"},
    {"promptpay_id", ""},
    {"receipt_footer", "Thank you!"},
    {"low_stock_alert", "5"},
    {"currency", "THB"},
    {"language", "th"},
};

QString default_db_path()
{
    const QString root = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                       : QDir::currentPath();
    return QDir(root).filePath(QStringLiteral("data/pos.db"));
}

} // namespace

QString setting_or(const SettingsMap& settings, const QString& key, const QString& fallback)
{
    const auto found = settings.find(key);
    return found == settings.end() ? fallback : found->second;
}

QString DB_PATH()
{
    if (!g_db_path)
        g_db_path = default_db_path();
    return *g_db_path;
}

void set_db_path(const QString& path)
{
    g_db_path = path;
}

Connection get_connection()
{
    const QString path = DB_PATH();
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Only the data folder itself is made; a missing parent means the program
        // was installed somewhere unexpected, and guessing a place would scatter data.
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QFileInfo(parent).isDir())
            throw StoreError(QStringLiteral("Cannot create the data folder %1: its parent folder does not exist")
                                 .arg(QDir::toNativeSeparators(folder))
                                 .toStdString());
        if (!QDir(parent).mkdir(QFileInfo(folder).fileName()))
            throw StoreError(QStringLiteral("Cannot create the data folder %1")
                                 .arg(QDir::toNativeSeparators(folder))
                                 .toStdString());
    }
    try {
        auto db = std::make_unique<SQLite::Database>(utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                     10000);
        db->exec("PRAGMA foreign_keys = ON");
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA busy_timeout = 5000");
        return db;
    } catch (const SQLite::Exception& e) {
        throw StoreError(QStringLiteral("Cannot open the database %1: %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what()))
                             .toStdString());
    }
}

void init_db()
{
    {
        Connection db = get_connection();
        SQLite::Transaction unit(*db);
        for (const char* statement : SCHEMA)
            db->exec(statement);
        SQLite::Statement seed(*db, "INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)");
        for (const auto& [key, value] : SEEDED_SETTINGS) {
            seed.bind(1, key);
            seed.bind(2, value);
            seed.exec();
            seed.reset();
        }
        unit.commit();
    }
    console_line(QStringLiteral("[DB] Initialized at %1").arg(QDir::toNativeSeparators(DB_PATH())));
}

QString get_setting(const QString& key, const QString& default_value)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, "SELECT value FROM settings WHERE key = ?");
    q.bind(1, utf8(key));
    if (q.executeStep())
        return text_of(q.getColumn(0));
    return default_value;
}

void set_setting(const QString& key, const QString& value)
{
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    SQLite::Statement q(*db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
    q.bind(1, utf8(key));
    q.bind(2, utf8(value));
    q.exec();
    unit.commit();
}

SettingsMap get_all_settings()
{
    Connection db = get_connection();
    SQLite::Statement q(*db, "SELECT key, value FROM settings");
    SettingsMap settings;
    while (q.executeStep())
        settings[text_of(q.getColumn(0))] = text_of(q.getColumn(1));
    return settings;
}

// ---- catalogue and stock ledger -----------------------------------------------

std::vector<ProductRow> get_all_products(bool active_only)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, std::string("SELECT ") + PRODUCT_COLUMNS + " FROM products"
                                 + (active_only ? " WHERE active = 1" : "") + " ORDER BY name");
    return read_products(q);
}

std::vector<ProductRow> get_first_products(int limit)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, std::string("SELECT ") + PRODUCT_COLUMNS
                                 + " FROM products WHERE active = 1 ORDER BY name LIMIT ?");
    q.bind(1, limit);
    return read_products(q);
}

std::optional<ProductRow> get_product_by_barcode(const QString& barcode)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, std::string("SELECT ") + PRODUCT_COLUMNS
                                 + " FROM products WHERE barcode = ? AND active = 1");
    q.bind(1, utf8(barcode));
    if (q.executeStep())
        return read_product(q);
    return std::nullopt;
}

std::optional<ProductRow> get_product_by_barcode_any(const QString& barcode)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, std::string("SELECT ") + PRODUCT_COLUMNS + " FROM products WHERE barcode = ?");
    q.bind(1, utf8(barcode));
    if (q.executeStep())
        return read_product(q);
    return std::nullopt;
}

std::optional<ProductRow> get_product_by_id(std::int64_t product_id)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, std::string("SELECT ") + PRODUCT_COLUMNS + " FROM products WHERE id = ?");
    q.bind(1, product_id);
    if (q.executeStep())
        return read_product(q);
    return std::nullopt;
}

std::vector<ProductRow> search_products(const QString& query)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, std::string("SELECT ") + PRODUCT_COLUMNS
                                 + " FROM products WHERE active = 1"
                                   " AND (name LIKE ?1 OR barcode LIKE ?1 OR category LIKE ?1)"
                                   " ORDER BY name LIMIT 50");
    // The typed text is a bound value: % and _ act as LIKE wildcards, nothing more.
    q.bind(1, utf8(QStringLiteral("%") + query + QStringLiteral("%")));
    return read_products(q);
}

std::int64_t add_product(const ProductData& data)
{
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    SQLite::Statement q(*db, "INSERT INTO products (barcode, name, price, cost, stock, min_stock, category, image_path)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    bind_optional(q, 1, data.barcode);
    q.bind(2, utf8(data.name));
    q.bind(3, data.price);
    q.bind(4, data.cost);
    q.bind(5, data.stock);
    q.bind(6, data.min_stock);
    q.bind(7, utf8(data.category));
    bind_optional(q, 8, data.image_path);
    q.exec();
    const std::int64_t id = db->getLastInsertRowid();
    unit.commit();
    return id;
}

void update_product(std::int64_t product_id, const ProductData& data)
{
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    SQLite::Statement q(*db, "UPDATE products SET barcode = ?, name = ?, price = ?, cost = ?, stock = ?,"
                             " min_stock = ?, category = ?, image_path = ? WHERE id = ?");
    bind_optional(q, 1, data.barcode);
    q.bind(2, utf8(data.name));
    q.bind(3, data.price);
    q.bind(4, data.cost);
    q.bind(5, data.stock);
    q.bind(6, data.min_stock);
    q.bind(7, utf8(data.category));
    bind_optional(q, 8, data.image_path);
    q.bind(9, product_id);
    q.exec();
    unit.commit();
}

void delete_product(std::int64_t product_id)
{
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    SQLite::Statement q(*db, "UPDATE products SET active = 0 WHERE id = ?");
    q.bind(1, product_id);
    q.exec();
    unit.commit();
}

namespace {

void write_stock_change(SQLite::Database& db, std::int64_t product_id, std::int64_t change,
                        const QString& reason, const QString& note)
{
    SQLite::Statement update(db, "UPDATE products SET stock = stock + ? WHERE id = ?");
    update.bind(1, change);
    update.bind(2, product_id);
    update.exec();
    SQLite::Statement log(db, "INSERT INTO stock_logs (product_id, change, reason, note) VALUES (?, ?, ?, ?)");
    log.bind(1, product_id);
    log.bind(2, change);
    log.bind(3, utf8(reason));
    log.bind(4, utf8(note));
    log.exec();
}

} // namespace

void adjust_stock(std::int64_t product_id, std::int64_t change, const QString& reason, const QString& note,
                  SQLite::Database* conn)
{
    if (conn) {
        write_stock_change(*conn, product_id, change, reason, note);
        return;
    }
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    write_stock_change(*db, product_id, change, reason, note);
    unit.commit();
}

std::vector<ProductRow> get_low_stock_products()
{
    Connection db = get_connection();
    SQLite::Statement q(*db, std::string("SELECT ") + PRODUCT_COLUMNS
                                 + " FROM products WHERE active = 1 AND stock <= min_stock ORDER BY stock ASC");
    return read_products(q);
}

std::vector<QString> get_categories()
{
    Connection db = get_connection();
    SQLite::Statement q(*db, "SELECT DISTINCT category FROM products WHERE active = 1 ORDER BY category");
    std::vector<QString> categories;
    while (q.executeStep())
        categories.push_back(text_of(q.getColumn(0)));
    return categories;
}

std::vector<StockLogRow> get_stock_logs(std::optional<std::int64_t> product_id, int limit)
{
    Connection db = get_connection();
    const bool one_product = product_id && *product_id != 0;
    SQLite::Statement q(*db, one_product
                                 ? "SELECT id, product_id, change, reason, note, date FROM stock_logs"
                                   " WHERE product_id = ? ORDER BY date DESC LIMIT ?"
                                 : "SELECT l.id, l.product_id, l.change, l.reason, l.note, l.date, p.name"
                                   " FROM stock_logs l JOIN products p ON p.id = l.product_id"
                                   " ORDER BY l.date DESC LIMIT ?");
    if (one_product) {
        q.bind(1, *product_id);
        q.bind(2, limit);
    } else {
        q.bind(1, limit);
    }
    std::vector<StockLogRow> rows;
    while (q.executeStep()) {
        StockLogRow row;
        row.id = q.getColumn(0).getInt64();
        row.product_id = q.getColumn(1).getInt64();
        row.change = q.getColumn(2).getInt64();
        row.reason = optional_text(q.getColumn(3));
        row.note = optional_text(q.getColumn(4));
        row.date = text_of(q.getColumn(5));
        if (!one_product)
            row.name = text_of(q.getColumn(6));
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- sales, expenses and reports ---------------------------------------------

std::int64_t save_transaction(const NewTransaction& tx, const std::vector<NewTransactionItem>& items)
{
    // A sale is stored whole or not at all: one connection, one commit after the last line.
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    SQLite::Statement sale(*db, "INSERT INTO transactions (subtotal, discount, tax, total, payment_type,"
                                " received, change_given, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sale.bind(1, tx.subtotal);
    sale.bind(2, tx.discount);
    sale.bind(3, tx.tax);
    sale.bind(4, tx.total);
    sale.bind(5, utf8(tx.payment_type));
    sale.bind(6, tx.received);
    sale.bind(7, tx.change_given);
    sale.bind(8, utf8(tx.note));
    sale.exec();
    const std::int64_t tx_id = db->getLastInsertRowid();

    SQLite::Statement line(*db, "INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                " subtotal) VALUES (?, ?, ?, ?, ?)");
    for (const NewTransactionItem& item : items) {
        line.bind(1, tx_id);
        line.bind(2, item.product_id);
        line.bind(3, item.quantity);
        line.bind(4, item.unit_price);
        line.bind(5, item.subtotal);
        line.exec();
        line.reset();
        adjust_stock(item.product_id, -item.quantity, QStringLiteral("sale"), QString(), db.get());
    }
    unit.commit();
    return tx_id;
}

std::vector<TransactionRow> get_transactions(const QString& date_from, const QString& date_to)
{
    Connection db = get_connection();
    const DateBounds bounds = date_bounds(QStringLiteral("date"), date_from, date_to);
    SQLite::Statement q(*db, utf8(QStringLiteral("SELECT id, date, subtotal, discount, tax, total, payment_type,"
                                                 " received, change_given, note FROM transactions")
                                  + bounds.clause + QStringLiteral(" ORDER BY date DESC")));
    bind_bounds(q, bounds);
    std::vector<TransactionRow> rows;
    while (q.executeStep()) {
        TransactionRow row;
        row.id = q.getColumn(0).getInt64();
        row.date = text_of(q.getColumn(1));
        row.subtotal = q.getColumn(2).getDouble();
        row.discount = q.getColumn(3).getDouble();
        row.tax = q.getColumn(4).getDouble();
        row.total = q.getColumn(5).getDouble();
        row.payment_type = text_of(q.getColumn(6));
        row.received = q.getColumn(7).getDouble();
        row.change_given = q.getColumn(8).getDouble();
        row.note = optional_text(q.getColumn(9));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TransactionItemRow> get_transaction_items(std::int64_t transaction_id)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, "SELECT ti.id, ti.transaction_id, ti.product_id, ti.quantity, ti.unit_price,"
                             " ti.subtotal, p.name, p.barcode FROM transaction_items ti"
                             " JOIN products p ON p.id = ti.product_id"
                             " WHERE ti.transaction_id = ? ORDER BY ti.id");
    q.bind(1, transaction_id);
    std::vector<TransactionItemRow> rows;
    while (q.executeStep()) {
        TransactionItemRow row;
        row.id = q.getColumn(0).getInt64();
        row.transaction_id = q.getColumn(1).getInt64();
        row.product_id = q.getColumn(2).getInt64();
        row.quantity = q.getColumn(3).getInt64();
        row.unit_price = q.getColumn(4).getDouble();
        row.subtotal = q.getColumn(5).getDouble();
        row.name = text_of(q.getColumn(6));
        row.barcode = optional_text(q.getColumn(7));
        rows.push_back(std::move(row));
    }
    return rows;
}

DailySummary get_daily_summary(const QString& date)
{
    Connection db = get_connection();
    QString day = date;
    if (day.isEmpty()) {
        SQLite::Statement today(*db, "SELECT date('now','localtime')");
        today.executeStep();
        day = text_of(today.getColumn(0));
    }
    SQLite::Statement q(*db, "SELECT COUNT(*), COALESCE(SUM(total), 0),"
                             " COALESCE(SUM(CASE WHEN payment_type = 'cash' THEN total END), 0),"
                             " COALESCE(SUM(CASE WHEN payment_type = 'promptpay' THEN total END), 0)"
                             " FROM transactions WHERE date LIKE ?");
    q.bind(1, utf8(day + QStringLiteral("%")));
    q.executeStep();
    DailySummary summary;
    summary.tx_count = q.getColumn(0).getInt64();
    summary.total_sales = q.getColumn(1).getDouble();
    summary.cash_total = q.getColumn(2).getDouble();
    summary.promptpay_total = q.getColumn(3).getDouble();
    return summary;
}

void add_expense(const QString& category, double amount, const QString& note, const QString& date)
{
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    if (!date.isEmpty()) {
        SQLite::Statement q(*db, "INSERT INTO expenses (date, category, amount, note) VALUES (?, ?, ?, ?)");
        q.bind(1, utf8(date));
        q.bind(2, utf8(category));
        q.bind(3, amount);
        q.bind(4, utf8(note));
        q.exec();
    } else {
        SQLite::Statement q(*db, "INSERT INTO expenses (category, amount, note) VALUES (?, ?, ?)");
        q.bind(1, utf8(category));
        q.bind(2, amount);
        q.bind(3, utf8(note));
        q.exec();
    }
    unit.commit();
}

std::vector<ExpenseRow> get_expenses(const QString& date_from, const QString& date_to)
{
    Connection db = get_connection();
    const DateBounds bounds = date_bounds(QStringLiteral("date"), date_from, date_to);
    SQLite::Statement q(*db, utf8(QStringLiteral("SELECT id, date, category, amount, note FROM expenses")
                                  + bounds.clause + QStringLiteral(" ORDER BY date DESC")));
    bind_bounds(q, bounds);
    std::vector<ExpenseRow> rows;
    while (q.executeStep()) {
        ExpenseRow row;
        row.id = q.getColumn(0).getInt64();
        row.date = text_of(q.getColumn(1));
        row.category = text_of(q.getColumn(2));
        row.amount = q.getColumn(3).getDouble();
        row.note = optional_text(q.getColumn(4));
        rows.push_back(std::move(row));
    }
    return rows;
}

void delete_expense(std::int64_t expense_id)
{
    Connection db = get_connection();
    SQLite::Transaction unit(*db);
    SQLite::Statement q(*db, "DELETE FROM expenses WHERE id = ?");
    q.bind(1, expense_id);
    q.exec();
    unit.commit();
}

double get_cogs(const QString& date_from, const QString& date_to)
{
    Connection db = get_connection();
    const DateBounds bounds = date_bounds(QStringLiteral("t.date"), date_from, date_to);
    SQLite::Statement q(*db, utf8(QStringLiteral("SELECT COALESCE(SUM(ti.quantity * p.cost), 0.0)"
                                                 " FROM transaction_items ti"
                                                 " JOIN transactions t ON t.id = ti.transaction_id"
                                                 " JOIN products p ON p.id = ti.product_id")
                                  + bounds.clause));
    bind_bounds(q, bounds);
    q.executeStep();
    return q.getColumn(0).getDouble();
}

} // namespace kestrova
