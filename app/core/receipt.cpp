#include "core/receipt.h"

#include "core/money.h"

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
    sale.payment_type = tx.payment_type;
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

QString build_receipt_text(const ReceiptSale& sale, const std::vector<ReceiptItem>& items,
                           const std::optional<QDateTime>& now)
{
    const SettingsMap settings = get_all_settings();
    const QString store_name = setting_or(settings, QStringLiteral("store_name"), QStringLiteral("My Store"));
    const QString store_address = setting_or(settings, QStringLiteral("store_address"), QString());
    const QString store_phone = setting_or(settings, QStringLiteral("store_phone"), QString());
    const QString footer = setting_or(settings, QStringLiteral("receipt_footer"), QStringLiteral("Thank you!"));
    const bool tax_enabled = setting_or(settings, QStringLiteral("tax_enabled"), QStringLiteral("0")) == QLatin1String("1");
    const QString tax_rate_text = setting_or(settings, QStringLiteral("tax_rate"), QStringLiteral("7"));
    const std::optional<double> tax_rate = parse_decimal(tax_rate_text);
    if (!tax_rate)
        throw std::invalid_argument(QStringLiteral("The tax rate is not a number: '%1'").arg(tax_rate_text).toStdString());

    // dd/MM/yyyy in the Gregorian calendar and Latin digits, whatever the machine's locale.
    const QString when = now.value_or(QDateTime::currentDateTime()).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString tx_id = sale.id ? QString::number(*sale.id) : QString();
    const QString payment = sale.payment_type.toUpper();
    const bool cash = payment == QLatin1String("CASH");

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

QString save_receipt_to_file(const QString& text, std::int64_t tx_id)
{
    const QString folder = QStringLiteral("receipts");
    const QString relative = folder + QStringLiteral("/receipt_%1.txt").arg(tx_id);
    QDir here = QDir::current();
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
