#pragma once
// The rows the store's operations take and give back. Rows are read-only snapshots named
// and typed after the columns; columns without NOT NULL that are shown differently when
// empty are optional, the others read a NULL as 0 or "".

#include "core/payment_type.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace kestrova {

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
    PaymentType payment_type = PaymentType::Cash;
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
    QString payment_type;   // as stored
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

// A range of stored dates, both ends included; an empty end is not applied.
struct DateRange {
    QString from;
    QString to;
};

} // namespace kestrova
