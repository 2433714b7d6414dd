#pragma once
// The 42-column plain-text receipt, and its file.

#include "core/receipt_line.h"
#include "core/store/records.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

struct ShopSettings;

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

// The lines of the receipt of `sale` with the shop's details and VAT setting as given,
// stamped `when`: what the file and the printer both show.
// Throws UnreadableVatRate when the stored rate is no number.
std::vector<ReceiptLine> receipt_lines(const ShopSettings& settings, const ReceiptSale& sale,
                                       const std::vector<ReceiptItem>& items, const QDateTime& when);
// The lines laid out in WIDTH columns of code points, with three empty lines after them.
QString receipt_text(const std::vector<ReceiptLine>& lines);
// receipt_text(receipt_lines(...)).
QString build_receipt_text(const ShopSettings& settings, const ReceiptSale& sale,
                           const std::vector<ReceiptItem>& items, const QDateTime& when);
// Writes receipts/receipt_{tx_id}.txt under `base` (the working directory for the shop),
// whole or not at all, and returns that relative path. Throws std::runtime_error when it cannot.
QString save_receipt_to_file(const QString& text, std::int64_t tx_id, const QDir& base);

} // namespace kestrova
