/*
 * Builds a sale or refund receipt as a list of ReceiptLine values, lays that list out as
 * WIDTH-column plain text measured in code points, and writes the text into a receipts folder.
 * receipt_lines and refund_receipt_lines share the shop header, item block, VAT line and footer
 * helpers, and receipt_text turns either list into text the same way. ReceiptSale::from and
 * ReceiptRefund::from copy a new or stored transaction into the shape the builders read. Each
 * builder works out the VAT line before any other line, so an unreadable rate throws before
 * anything is built or saved.
 */
#include "core/receipt.h"

#include "core/money.h"
#include "core/sale_amounts.h"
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
    // QString::size counts UTF-16 units, so an emoji would count as 2. Each element of the UTF-32
    // copy is one code point, which keeps padding and cuts in step with length().
    return qsizetype(text.toStdU32String().size());
}

// Cuts at a code point boundary, so a surrogate pair is never split in half. Text that already
// fits is returned unchanged.
QString first_code_points(const QString& text, qsizetype count)
{
    const std::u32string points = text.toStdU32String();
    if (qsizetype(points.size()) <= count)
        return text;
    return QString::fromStdU32String(points.substr(0, std::size_t(count)));
}

// dd/MM/yyyy in the Gregorian calendar and Latin digits, whatever the machine's locale.
QString receipt_time(const QDateTime& when)
{
    // The stamp is always 16 characters. Beside "Receipt #12345" (14), _left_right leaves a gap of
    // 42 - 14 - 16 = 12 spaces.
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The VAT line of a sale or refund carrying `tax`: at the rate stored with the sale when
// there is one, else as today's settings say (on, and at today's rate).
std::optional<ReceiptLine> vat_line(const ShopSettings& settings, const std::optional<QString>& stored_rate, double tax,
                                    bool within_total)
{
    // Starts as "there is tax". With a stored rate, tax alone decides. Without one, today's
    // tax_enabled can also hide the line.
    bool shown = tax > 0;
    std::optional<double> rate;
    if (stored_rate) {
        rate = parse_decimal(*stored_rate);
        // An unparsable stored rate throws only when the line would be printed. With zero tax, the
        // early return below comes before the empty rate is dereferenced.
        if (!rate && shown)
            throw UnreadableVatRate(*stored_rate);
    } else {
        rate = settings.tax_rate();
        // Unlike the stored rate, today's rate must parse even when the tax is 0.
        if (!rate)
            throw UnreadableVatRate(settings.tax_rate_text);
        shown = shown && settings.tax_enabled;
    }
    if (!shown)
        return std::nullopt;
    // VAT within the prices is part of the total, not added to it: the line says so.
    const QString label = within_total ? QStringLiteral("VAT %1% included:") : QStringLiteral("VAT %1%:");
    // The rate is printed with no decimals. A rate of 7 inside the total gives "VAT 7% included:"
    // on the left and the tax on the right.
    return ReceiptLine::left_right(label.arg(format_fixed(*rate, 0)), format_money(tax));
}

// The store name is always printed, even when empty, as a blank centred line. Address and phone
// are skipped when empty.
void add_shop_header(std::vector<ReceiptLine>& lines, const ShopSettings& settings)
{
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(settings.store_name, true));
    if (!settings.store_address.isEmpty())
        lines.push_back(ReceiptLine::centred(settings.store_address));
    if (!settings.store_phone.isEmpty())
        lines.push_back(ReceiptLine::centred(QStringLiteral("Tel: ") + settings.store_phone));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
}

// Each item takes two lines: its name alone (receipt_text cuts it to 22 code points), then "
// quantity x unit price" with the line subtotal on the right.
void add_items(std::vector<ReceiptLine>& lines, const std::vector<ReceiptItem>& items)
{
    for (const ReceiptItem& item : items) {
        lines.push_back(ReceiptLine::name(item.name));
        lines.push_back(ReceiptLine::left_right(
            QStringLiteral("  %1 x %2").arg(item.quantity).arg(format_money(item.unit_price)),
            format_money(item.subtotal)));
    }
}

// A footer longer than WIDTH stays whole on one line, because _center never cuts.
void add_footer(std::vector<ReceiptLine>& lines, const ShopSettings& settings)
{
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(settings.receipt_footer));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
}

// QDir::mkdir makes only one level, so `base` must already exist. If "receipts" exists but is not
// a directory, creating it fails and this throws.
QString save_document(const QString& text, const QString& file_name, const QDir& base)
{
    const QString folder = QStringLiteral("receipts");
    const QString relative = folder + QLatin1Char('/') + file_name;
    QDir here = base;
    if (!QFileInfo(here.filePath(folder)).isDir() && !here.mkdir(folder)) {
        throw std::runtime_error(QStringLiteral("Cannot create the folder %1")
                                     .arg(QDir::toNativeSeparators(here.absoluteFilePath(folder)))
                                     .toStdString());
    }

    const QString path = here.absoluteFilePath(relative);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failure part
    // way leaves any earlier file of that name as it was.
    QSaveFile file(path);
    // Text mode: the platform's line endings (CR LF on Windows). UTF-8 without a byte-order mark.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        throw std::runtime_error(QStringLiteral("Cannot write the receipt %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    }
    const QByteArray bytes = text.toUtf8();
    // A short write counts as failure and skips commit. The uncommitted QSaveFile then discards
    // its temporary file when it goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("Cannot write the receipt %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    }
    // The returned path is relative to `base`, in native form, e.g. receipts\receipt_42.txt on
    // Windows.
    return QDir::toNativeSeparators(relative);
}

} // namespace

// A sale not yet stored gets its id passed in separately. Its payment type goes through
// payment_code to become the string the receipt prints and is_cash_code tests.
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
    sale.tax_rate = tx.tax_rate;
    return sale;
}

// A stored row's payment_type string is copied as it is.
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
    sale.tax_rate = tx.tax_rate;
    return sale;
}

// The VAT rate and the sale time come from the sale, not the refund, so a refund's VAT line uses
// the rate the sale was charged at.
ReceiptRefund ReceiptRefund::from(const RefundRow& refund, const TransactionRow& sale)
{
    ReceiptRefund receipt;
    receipt.id = refund.id;
    receipt.sale_id = sale.id;
    receipt.sale_time = stored_time(sale.date);
    receipt.is_void = refund.is_void;
    receipt.method = refund.method;
    receipt.subtotal = refund.subtotal;
    receipt.discount = refund.discount;
    receipt.tax = refund.tax;
    receipt.total = refund.total;
    receipt.reason = refund.reason;
    receipt.tax_rate = sale.tax_rate;
    return receipt;
}

QDateTime stored_time(const QString& stored)
{
    // Only the first 19 characters are read, so anything after the seconds is ignored. Text that
    // does not match gives an invalid QDateTime, which toString prints as an empty string.
    return QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString _line(QChar ch)
{
    return QString(WIDTH, ch) + QLatin1Char('\n');
}

// Any odd space goes on the right. For a 9-code-point text, 33 are missing: 16 before and 17
// after.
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
    // At least one space always separates the two sides. When they are longer than WIDTH together,
    // the line runs past WIDTH rather than being cut. For example, "Subtotal:" (9) with a
    // 6-character amount leaves a gap of 27.
    const qsizetype gap = std::max<qsizetype>(1, WIDTH - length(left) - length(right));
    return left + QString(gap, QLatin1Char(' ')) + right + QLatin1Char('\n');
}

std::vector<ReceiptLine> receipt_lines(const ShopSettings& settings, const ReceiptSale& sale,
                                       const std::vector<ReceiptItem>& items, const QDateTime& now)
{
    // The VAT line is worked out first, so UnreadableVatRate is thrown before any line exists.
    // vat_within_total chooses between the "included" and the added wording.
    const std::optional<ReceiptLine> vat = vat_line(settings, sale.tax_rate, sale.tax,
                                                    vat_within_total(sale.subtotal, sale.discount, sale.tax, sale.total));
    const QString tx_id = sale.id ? QString::number(*sale.id) : QString();
    // Only cash sales print the Received and Change lines.
    const bool cash = is_cash_code(sale.payment_type);

    std::vector<ReceiptLine> lines;
    add_shop_header(lines, settings);
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Receipt #") + tx_id, receipt_time(now)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Payment:"), sale.payment_type.toUpper()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    add_items(lines, items);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Subtotal:"), format_money(sale.subtotal)));
    // A discount is shown only when above 0, with a minus sign in front of the amount.
    if (sale.discount > 0)
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(sale.discount)));
    if (vat)
        lines.push_back(*vat);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("TOTAL:"), format_money(sale.total) + QStringLiteral(" THB"), true));
    if (cash) {
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Received:"), format_money(sale.received)));
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Change:"), format_money(sale.change_given)));
    }
    add_footer(lines, settings);
    return lines;
}

// A reprint is stamped with the sale's stored time, not the current time, so it shows the minute
// the sale was made.
std::vector<ReceiptLine> stored_receipt_lines(const ShopSettings& settings, const TransactionRow& sale,
                                              const std::vector<TransactionItemRow>& items)
{
    std::vector<ReceiptItem> receipt_items;
    receipt_items.reserve(items.size());
    for (const TransactionItemRow& item : items)
        receipt_items.push_back(ReceiptItem{item.name, item.quantity, item.unit_price, item.subtotal});
    return receipt_lines(settings, ReceiptSale::from(sale), receipt_items, stored_time(sale.date));
}

std::vector<ReceiptLine> refund_receipt_lines(const ShopSettings& settings, const ReceiptRefund& refund,
                                              const std::vector<ReceiptItem>& items, const QDateTime& when)
{
    // As in receipt_lines, the VAT line is worked out before any line is built.
    const std::optional<ReceiptLine> vat = vat_line(
        settings, refund.tax_rate, refund.tax, vat_within_total(refund.subtotal, refund.discount, refund.tax, refund.total));

    std::vector<ReceiptLine> lines;
    add_shop_header(lines, settings);
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Refund #%1").arg(refund.id), receipt_time(when)));
    // A void takes back the whole sale at once; a refund some or the rest of it.
    lines.push_back(ReceiptLine::left_right(
        (refund.is_void ? QStringLiteral("Voids receipt #%1") : QStringLiteral("For receipt #%1")).arg(refund.sale_id),
        receipt_time(refund.sale_time)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Paid back by:"), refund.method.toUpper()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    add_items(lines, items);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Subtotal:"), format_money(refund.subtotal)));
    if (refund.discount > 0)
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(refund.discount)));
    if (vat)
        lines.push_back(*vat);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    // A refund has no Received or Change section; the refunded total is the last amount.
    lines.push_back(ReceiptLine::left_right(QStringLiteral("REFUNDED:"), format_money(refund.total) + QStringLiteral(" THB"), true));
    // The reason on one line: as much of it as fits beside its label.
    const QString label = QStringLiteral("Reason:");
    // The reason gets WIDTH - 7 - 1 = 34 code points, so with the minimum one-space gap the line
    // fills exactly 42. An empty reason leaves "Reason:" followed by 35 spaces.
    lines.push_back(ReceiptLine::left_right(label, first_code_points(refund.reason, WIDTH - length(label) - 1)));
    add_footer(lines, settings);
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
            // Only item names are cut (to 22 code points). Centred and left/right lines are
            // printed whole even when longer than WIDTH.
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
    // Sales and refunds use different prefixes, so a refund whose id equals a sale's id never
    // replaces that sale's receipt file.
    return save_document(text, QStringLiteral("receipt_%1.txt").arg(tx_id), base);
}

QString save_refund_receipt_to_file(const QString& text, std::int64_t refund_id, const QDir& base)
{
    return save_document(text, QStringLiteral("refund_%1.txt").arg(refund_id), base);
}

} // namespace kestrova
