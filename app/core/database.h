#pragma once
// The shop's store: one SQLite file, one short-lived connection per operation.
// Every operation is one unit of work: committed when it completes, rolled back
// when any step fails, and the failure (an exception) passes to the caller.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace SQLite {
class Database;
}

namespace kestrova {

// A failure of the store that is not SQLite's own (a path that cannot be used,
// a file that is no database). SQLite's own failures arrive as SQLite::Exception,
// which is a std::runtime_error as well.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- records -------------------------------------------------------------

// One row of `products`. Columns without NOT NULL that the program shows
// differently when empty are optional; the others read a NULL as 0 or "".
struct ProductRow {
    std::int64_t id = 0;
    std::optional<QString> barcode;
    QString name;
    double price = 0.0;
    double cost = 0.0;
    std::int64_t stock = 0;
    std::optional<std::int64_t> min_stock;
    QString category;
    std::optional<QString> image_path;
    int active = 1;
    QString created_at;
};

// What add_product and update_product write.
struct ProductData {
    std::optional<QString> barcode;
    QString name;
    double price = 0.0;
    double cost = 0.0;
    std::int64_t stock = 0;
    std::int64_t min_stock = 5;
    QString category = QStringLiteral("General");
    std::optional<QString> image_path;
};

// One row of `stock_logs`; `name` is filled only by the all-products listing.
struct StockLogRow {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::int64_t change = 0;
    std::optional<QString> reason;
    std::optional<QString> note;
    QString date;
    std::optional<QString> name;
};

struct NewTransaction {
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    QString payment_type = QStringLiteral("cash");
    double received = 0.0;
    double change_given = 0.0;
    QString note;
};

struct NewTransactionItem {
    std::int64_t product_id = 0;
    std::int64_t quantity = 1;
    double unit_price = 0.0;
    double subtotal = 0.0;
};

struct TransactionRow {
    std::int64_t id = 0;
    QString date;
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    QString payment_type;
    double received = 0.0;
    double change_given = 0.0;
    std::optional<QString> note;
};

struct TransactionItemRow {
    std::int64_t id = 0;
    std::int64_t transaction_id = 0;
    std::int64_t product_id = 0;
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    double subtotal = 0.0;
    QString name;                    // the product's current name
    std::optional<QString> barcode;  // the product's current barcode
};

struct ExpenseRow {
    std::int64_t id = 0;
    QString date;
    QString category;
    double amount = 0.0;
    std::optional<QString> note;
};

struct DailySummary {
    std::int64_t tx_count = 0;
    double total_sales = 0.0;
    double cash_total = 0.0;
    double promptpay_total = 0.0;
};

// Exactly the rows of `settings` at the moment of the call.
using SettingsMap = std::map<QString, QString>;

// Looks a key up with the reader's own fallback for when it is absent.
QString setting_or(const SettingsMap& settings, const QString& key, const QString& fallback);

// ---- file and connection ---------------------------------------------------

// Full path of the database file: data/pos.db beside the program.
QString DB_PATH();

// Points the store at another file. Used by tests and the benchmark to work on
// a throw-away store; the program itself never calls it.
void set_db_path(const QString& path);

using Connection = std::unique_ptr<SQLite::Database>;
Connection get_connection();

void init_db();
QString get_setting(const QString& key, const QString& default_value = QString());
void set_setting(const QString& key, const QString& value);
SettingsMap get_all_settings();

// ---- catalogue and stock ledger -----------------------------------------------

std::vector<ProductRow> get_all_products(bool active_only = true);
// The first `limit` rows of get_all_products(), without reading the rest of the catalogue.
std::vector<ProductRow> get_first_products(int limit);
std::optional<ProductRow> get_product_by_barcode(const QString& barcode);
std::optional<ProductRow> get_product_by_id(std::int64_t product_id);
// The product, active or soft-deleted, that holds `barcode`: the row a new barcode would
// clash with, since a deleted product keeps its barcode.
std::optional<ProductRow> get_product_by_barcode_any(const QString& barcode);
std::vector<ProductRow> search_products(const QString& query);
std::int64_t add_product(const ProductData& data);
void update_product(std::int64_t product_id, const ProductData& data);
void delete_product(std::int64_t product_id);
// With `conn` the change joins the caller's unit of work and nothing is committed here.
void adjust_stock(std::int64_t product_id, std::int64_t change,
                  const QString& reason = QStringLiteral("sale"), const QString& note = QString(),
                  SQLite::Database* conn = nullptr);
std::vector<ProductRow> get_low_stock_products();
std::vector<QString> get_categories();
std::vector<StockLogRow> get_stock_logs(std::optional<std::int64_t> product_id = std::nullopt,
                                        int limit = 100);

// ---- sales, expenses and reports ---------------------------------------------

std::int64_t save_transaction(const NewTransaction& tx, const std::vector<NewTransactionItem>& items);
std::vector<TransactionRow> get_transactions(const QString& date_from = QString(),
                                             const QString& date_to = QString());
std::vector<TransactionItemRow> get_transaction_items(std::int64_t transaction_id);
DailySummary get_daily_summary(const QString& date = QString());
void add_expense(const QString& category, double amount, const QString& note,
                 const QString& date = QString());
std::vector<ExpenseRow> get_expenses(const QString& date_from = QString(),
                                     const QString& date_to = QString());
void delete_expense(std::int64_t expense_id);
double get_cogs(const QString& date_from = QString(), const QString& date_to = QString());

} // namespace kestrova
