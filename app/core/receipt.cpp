#include "core/receipt.h"

#include "core/money.h"
#include "core/shop_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrova {

namespace {

// Widths count code points: a Thai combining mark is one, an emoji is one.
qsizetype length(const QString& text)
{
    return qsizetype(text.toStdU32String().size());
}

QString first_code_points(const QString& text, qsizetype count)
{
    const std::u32string points = text.toStdU32String();
    if (qsizetype(points.size()) <= count)
        return text;
    return QString::fromStdU32String(points.substr(0, std::size_t(count)));
}

} // namespace

ReceiptSale ReceiptSale::from(const NewTransaction& tx, std::optional<std::int64_t> id)
{
    ReceiptSale sale;
    sale.id = id;
    sale.payment_type = payment_code(tx.payment_type);
    sale.subtotal = tx.subtotal;
    sale.discount = tx.discount;
    sale.tax = tx.tax;
    sale.total = tx.total;
    sale.received = tx.received;
    sale.change_given = tx.change_given;
    return sale;
}

ReceiptSale ReceiptSale::from(const TransactionRow& tx)
{
    ReceiptSale sale;
    sale.id = tx.id;
    sale.payment_type = tx.payment_type;
    sale.subtotal = tx.subtotal;
    sale.discount = tx.discount;
    sale.tax = tx.tax;
    sale.total = tx.total;
    sale.received = tx.received;
    sale.change_given = tx.change_given;
    return sale;
}

QString _line(QChar ch)
{
    return QString(WIDTH, ch) + QLatin1Char('\n');
}

QString _center(const QString& text)
{
    const qsizetype missing = WIDTH - length(text);
    if (missing <= 0)
        return text + QLatin1Char('\n');
    const qsizetype before = missing / 2;
    return QString(before, QLatin1Char(' ')) + text + QString(missing - before, QLatin1Char(' ')) + QLatin1Char('\n');
}

QString _left_right(const QString& left, const QString& right)
{
    const qsizetype gap = std::max<qsizetype>(1, WIDTH - length(left) - length(right));
    return left + QString(gap, QLatin1Char(' ')) + right + QLatin1Char('\n');
}

QString build_receipt_text(const ShopSettings& settings, const ReceiptSale& sale,
                           const std::vector<ReceiptItem>& items, const QDateTime& now)
{
    const QString& store_name = settings.store_name;
    const QString& store_address = settings.store_address;
    const QString& store_phone = settings.store_phone;
    const QString& footer = settings.receipt_footer;
    const bool tax_enabled = settings.tax_enabled;
    const std::optional<double> tax_rate = settings.tax_rate();
    if (!tax_rate)
        throw UnreadableVatRate(settings.tax_rate_text);

    // dd/MM/yyyy in the Gregorian calendar and Latin digits, whatever the machine's locale.
    const QString when = now.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString tx_id = sale.id ? QString::number(*sale.id) : QString();
    const QString payment = sale.payment_type.toUpper();
    const bool cash = is_cash_code(sale.payment_type);

    QString text;
    text += _line(QLatin1Char('='));
    text += _center(store_name);
    if (!store_address.isEmpty())
        text += _center(store_address);
    if (!store_phone.isEmpty())
        text += _center(QStringLiteral("Tel: ") + store_phone);
    text += _line(QLatin1Char('='));
    text += _left_right(QStringLiteral("Receipt #") + tx_id, when);
    text += _left_right(QStringLiteral("Payment:"), payment);
    text += _line(QLatin1Char('-'));

    for (const ReceiptItem& item : items) {
        text += first_code_points(item.name, 22) + QLatin1Char('\n');
        text += _left_right(QStringLiteral("  %1 x %2").arg(item.quantity).arg(format_money(item.unit_price)),
                            format_money(item.subtotal));
    }

    text += _line(QLatin1Char('-'));
    text += _left_right(QStringLiteral("Subtotal:"), format_money(sale.subtotal));
    if (sale.discount > 0)
        text += _left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(sale.discount));
    if (tax_enabled && sale.tax > 0)
        text += _left_right(QStringLiteral("VAT %1%:").arg(format_fixed(*tax_rate, 0)), format_money(sale.tax));
    text += _line(QLatin1Char('-'));
    text += _left_right(QStringLiteral("TOTAL:"), format_money(sale.total) + QStringLiteral(" THB"));
    if (cash) {
        text += _left_right(QStringLiteral("Received:"), format_money(sale.received));
        text += _left_right(QStringLiteral("Change:"), format_money(sale.change_given));
    }
    text += _line(QLatin1Char('='));
    text += _center(footer);
    text += _line(QLatin1Char('='));
    text += QStringLiteral("\n\n\n");
    return text;
}

QString save_receipt_to_file(const QString& text, std::int64_t tx_id, const QDir& base)
{
    const QString folder = QStringLiteral("receipts");
    const QString relative = folder + QStringLiteral("/receipt_%1.txt").arg(tx_id);
    QDir here = base;
    if (!QFileInfo(here.filePath(folder)).isDir() && !here.mkdir(folder)) {
        throw std::runtime_error(QStringLiteral("Cannot create the folder %1")
                                     .arg(QDir::toNativeSeparators(here.absoluteFilePath(folder)))
                                     .toStdString());
    }

    const QString path = here.absoluteFilePath(relative);
    QSaveFile file(path);
    // Text mode: the platform's line endings (CR LF on Windows). UTF-8 without a byte-order mark.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        throw std::runtime_error(QStringLiteral("Cannot write the receipt %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("Cannot write the receipt %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    }
    return QDir::toNativeSeparators(relative);
}

} // namespace kestrova
