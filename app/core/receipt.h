#pragma once
// The 42-column plain-text receipt, and its file.

#include "core/database.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

constexpr int WIDTH = 42;

struct ReceiptItem {
    QString name;
    std::int64_t quantity = 1;
    double unit_price = 0.0;
    double subtotal = 0.0;
};

// The sale as the receipt reads it; a missing id prints as "Receipt #".
struct ReceiptSale {
    std::optional<std::int64_t> id;
    QString payment_type = QStringLiteral("cash");
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    double received = 0.0;
    double change_given = 0.0;

    static ReceiptSale from(const NewTransaction& tx, std::optional<std::int64_t> id);
    static ReceiptSale from(const TransactionRow& tx);
};

QString _line(QChar ch = QLatin1Char('-'));
QString _center(const QString& text);
QString _left_right(const QString& left, const QString& right);

// Reads the settings and the clock now (or `now` when given); writes nothing.
QString build_receipt_text(const ReceiptSale& sale, const std::vector<ReceiptItem>& items,
                           const std::optional<QDateTime>& now = std::nullopt);
// Writes receipts/receipt_{tx_id}.txt under the working directory, whole or not at all,
// and returns that relative path. Throws std::runtime_error when it cannot.
QString save_receipt_to_file(const QString& text, std::int64_t tx_id);

} // namespace kestrova
