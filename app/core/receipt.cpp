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

std::vector<ReceiptLine> receipt_lines(const ShopSettings& settings, const ReceiptSale& sale,
                                       const std::vector<ReceiptItem>& items, const QDateTime& now)
{
    const std::optional<double> tax_rate = settings.tax_rate();
    if (!tax_rate)
        throw UnreadableVatRate(settings.tax_rate_text);

    // dd/MM/yyyy in the Gregorian calendar and Latin digits, whatever the machine's locale.
    const QString when = now.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString tx_id = sale.id ? QString::number(*sale.id) : QString();
    const bool cash = is_cash_code(sale.payment_type);

    std::vector<ReceiptLine> lines;
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(settings.store_name, true));
    if (!settings.store_address.isEmpty())
        lines.push_back(ReceiptLine::centred(settings.store_address));
    if (!settings.store_phone.isEmpty())
        lines.push_back(ReceiptLine::centred(QStringLiteral("Tel: ") + settings.store_phone));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Receipt #") + tx_id, when));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Payment:"), sale.payment_type.toUpper()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));

    for (const ReceiptItem& item : items) {
        lines.push_back(ReceiptLine::name(item.name));
        lines.push_back(ReceiptLine::left_right(
            QStringLiteral("  %1 x %2").arg(item.quantity).arg(format_money(item.unit_price)),
            format_money(item.subtotal)));
    }

    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Subtotal:"), format_money(sale.subtotal)));
    if (sale.discount > 0)
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(sale.discount)));
    if (settings.tax_enabled && sale.tax > 0)
        lines.push_back(ReceiptLine::left_right(QStringLiteral("VAT %1%:").arg(format_fixed(*tax_rate, 0)),
                                                format_money(sale.tax)));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("TOTAL:"), format_money(sale.total) + QStringLiteral(" THB"), true));
    if (cash) {
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Received:"), format_money(sale.received)));
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Change:"), format_money(sale.change_given)));
    }
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(settings.receipt_footer));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    return lines;
}

QString receipt_text(const std::vector<ReceiptLine>& lines)
{
    QString text;
    for (const ReceiptLine& line : lines) {
        switch (line.kind) {
        case ReceiptLine::Kind::Rule:
            text += _line(line.mark);
            break;
        case ReceiptLine::Kind::Centred:
            text += _center(line.left);
            break;
        case ReceiptLine::Kind::Name:
            text += first_code_points(line.left, 22) + QLatin1Char('\n');
            break;
        case ReceiptLine::Kind::LeftRight:
            text += _left_right(line.left, line.right);
            break;
        }
    }
    text += QStringLiteral("\n\n\n");
    return text;
}

QString build_receipt_text(const ShopSettings& settings, const ReceiptSale& sale,
                           const std::vector<ReceiptItem>& items, const QDateTime& now)
{
    return receipt_text(receipt_lines(settings, sale, items, now));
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
