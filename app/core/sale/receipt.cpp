/*
 * Lays out the shop's printed documents: sale receipts (new, or copies of stored sales), refund
 * and return slips, full tax invoices and credit notes. Each is first built as a list of
 * ReceiptLine values. receipt_text then turns a list into fixed-width text, measured in code
 * points, and a save_*_to_file function writes the text under a "receipts" folder through
 * save_document. Every builder that prints a VAT line calls vat_line before adding any line, so a
 * rate that cannot be read throws before anything is built. Sales, refunds and returns use the
 * rate stored with the sale, falling back to today's settings. Dates go through stored_time and
 * receipt_time.
 */
#include "core/sale/receipt.h"

#include "core/data/private_files.h"
#include "core/money.h"
#include "core/sale/quantity.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrova {

QString invoice_number(std::int64_t number)
{
    // Padded with zeros to at least six digits: 42 is "000042". A longer number is printed whole.
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

namespace {

// Widths count code points: a Thai combining mark is one, an emoji is one.
qsizetype length(const QString& text)
{
    // The UTF-32 size counts code points, not the UTF-16 units that QString::size counts.
    return qsizetype(text.toStdU32String().size());
}

QString first_code_points(const QString& text, qsizetype count)
{
    const std::u32string points = text.toStdU32String();
    // A text that already fits is returned as it is, not rebuilt.
    if (qsizetype(points.size()) <= count)
        return text;
    return QString::fromStdU32String(points.substr(0, std::size_t(count)));
}

// Lines of at most `width` code points, broken after the last blank that fits, or where
// the width ends when none does (Thai is written without blanks between words).
QStringList wrapped(const QString& text, qsizetype width)
{
    // Example at width 10: "abc defghij klm" gives "abc", then "defghij", then "klm".
    QStringList parts;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        QString part = first_code_points(rest, width);
        // A cut is needed only when the text was longer than width. The sizes compared are both in
        // UTF-16 units, and part is a prefix of rest.
        if (part.size() < rest.size()) {
            const qsizetype blank = part.lastIndexOf(QLatin1Char(' '));
            // A blank at index 0 cannot occur after trimming, and cutting there would leave an
            // empty part.
            if (blank > 0)
                part = part.left(blank);
        }
        parts << part.trimmed();
        // The untrimmed part's length is what is taken off rest, so the blank where the line broke
        // is trimmed away with the rest.
        rest = rest.mid(part.size()).trimmed();
    }
    return parts;
}

// The Buddhist era counts 543 years more than the Common Era (2026 is 2569).
constexpr int BUDDHIST_ERA_OFFSET = 543;

// dd/MM/yyyy in Latin digits whatever the machine's locale; the year in the Buddhist era
// where the shop dates its documents so.
QString receipt_time(const ShopSettings& settings, const QDateTime& when)
{
    // Without the Buddhist era, or for an invalid time, the date is printed by Qt as it stands.
    // The era is added only to a valid date's year, for example 2026 becomes 2569.
    if (!settings.buddhist_era || !when.isValid())
        return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return when.toString(QStringLiteral("dd/MM/")) + QString::number(when.date().year() + BUDDHIST_ERA_OFFSET)
        + when.toString(QStringLiteral(" HH:mm"));
}

// The VAT line of a sale or refund carrying `tax`: at the rate stored with the sale when
// there is one, else as today's settings say (on, and at today's rate).
std::optional<ReceiptLine> vat_line(const ShopSettings& settings, const std::optional<QString>& stored_rate, double tax,
                                    bool within_total)
{
    // A tax of 0 or less gives no VAT line. For a stored rate, an unreadable text throws only when
    // the line would be shown.
    bool shown = tax > 0;
    std::optional<double> rate;
    if (stored_rate) {
        rate = parse_decimal(*stored_rate);
        if (!rate && shown)
            throw UnreadableVatRate(*stored_rate);
    } else {
        // Without a stored rate, today's rate text must be readable even when VAT is off or the
        // tax is 0. The settings switch decides the rest.
        rate = settings.tax_rate();
        if (!rate)
            throw UnreadableVatRate(settings.tax_rate_text);
        shown = shown && settings.tax_enabled;
    }
    if (!shown)
        return std::nullopt;
    // VAT within the prices is part of the total, not added to it: the line says so.
    const QString label = within_total ? QStringLiteral("VAT %1% included:") : QStringLiteral("VAT %1%:");
    // Example: rate 7 within the total gives "VAT 7% included:" with the tax at the right.
    return ReceiptLine::left_right(label.arg(format_fixed(*rate, 0)), format_money(tax));
}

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

void add_items(std::vector<ReceiptLine>& lines, const std::vector<ReceiptItem>& items)
{
    for (const ReceiptItem& item : items) {
        // A pack's name is a Text line, wrapped in full; any other name is a Name line, which
        // receipt_text cuts to 22 code points. The second line reads like "  2 x 15.00", with the
        // subtotal at the right.
        lines.push_back(item.pack ? ReceiptLine::text(item.name) : ReceiptLine::name(item.name));
        lines.push_back(
            ReceiptLine::left_right(QStringLiteral("  %1 x %2")
                                        .arg(line_quantity_text(item.quantity, item.weighed), format_money(item.unit_price)),
                                    format_money(item.subtotal)));
    }
}

QString branch_text(const QString& branch)
{
    // Branch "00000" is shown with the words head office; any other branch code is printed as it
    // stands.
    return branch == QLatin1String("00000") ? QStringLiteral("00000 (Head office)") : branch;
}

// The particulars of an abbreviated tax invoice beneath the shop's name and address: its
// title, the seller's tax ID and branch, the machine's registration and the invoice number.
void add_tax_invoice_header(std::vector<ReceiptLine>& lines, const ShopSettings& settings, std::int64_t number)
{
    lines.push_back(ReceiptLine::centred(QStringLiteral("ใบกำกับภาษีอย่างย่อ"), true));
    lines.push_back(ReceiptLine::centred(QStringLiteral("TAX INVOICE (ABB)")));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Tax ID:"), settings.seller_tax_id));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Branch:"), branch_text(settings.seller_branch)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("POS Reg. No.:"), settings.pos_registration));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Tax invoice No.:"), invoice_number(number), true));
}

// Each line of a text a person typed (an address) as lines of its own, wrapped to fit.
void add_text(std::vector<ReceiptLine>& lines, const QString& text)
{
    // Empty lines and lines of blanks are both dropped. Each kept line is a Text line, so it wraps
    // when printed.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            lines.push_back(ReceiptLine::text(line.trimmed()));
    }
}

void add_footer(std::vector<ReceiptLine>& lines, const ShopSettings& settings)
{
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(settings.receipt_footer));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
}

// "receipt_12.txt", then "receipt_12-2.txt", "receipt_12-3.txt", ...
QString numbered_name(const QString& file_name, int n)
{
    // Example: "receipt_12.txt" with n = 3 is "receipt_12-3.txt", from the complete base name and
    // the suffix.
    if (n == 1)
        return file_name;
    const QFileInfo name(file_name);
    return QStringLiteral("%1-%2.%3").arg(name.completeBaseName()).arg(n).arg(name.suffix());
}

QString save_document(const QString& text, const QString& file_name, const QDir& base, QString* name_taken)
{
    const QString folder = QStringLiteral("receipts");
    QDir here = base;
    // An existing folder is used as it is; a missing one is made, and failing to make it throws.
    if (!QFileInfo(here.filePath(folder)).isDir() && !here.mkdir(folder)) {
        throw std::runtime_error(QStringLiteral("Cannot create the folder %1")
                                     .arg(QDir::toNativeSeparators(here.absoluteFilePath(folder)))
                                     .toStdString());
    }
    // The receipts name buyers and their tax IDs: their folder is the owner's alone, also
    // when an older program made it open to others (the files in it are then out of reach).
    if (!is_private(here.absoluteFilePath(folder)))
        make_private_folder(here.absoluteFilePath(folder));

    // Text mode: the platform's line endings (CR LF on Windows). UTF-8 without a byte-order mark.
    const QByteArray bytes = text.toUtf8();
    // A document once written is never written over: each file is made new, and a name that
    // is taken (a number given again after a store was put back) goes to a name of its own.
    for (int n = 1;; ++n) {
        const QString relative = folder + QLatin1Char('/') + numbered_name(file_name, n);
        const QString path = here.absoluteFilePath(relative);
        QFile file(path);
        // NewOnly fails when the path exists, so an existing file is never opened for writing. The
        // file is made readable and writable by its owner only.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text,
                       QFile::ReadOwner | QFile::WriteOwner)) {
            const QFileInfo taken(path);
            // A file of that name is a document already: the next name is tried. Anything
            // else in the way is a failure that names it.
            if (taken.isFile() && n < 10000)
                continue;
            throw std::runtime_error(QStringLiteral("Cannot write the receipt %1: %2")
                                         .arg(QDir::toNativeSeparators(path), file.errorString())
                                         .toStdString());
        }
        // A short write or a failed flush both count as failure.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString why = file.errorString();
            file.close();
            file.remove(); // made just now by this call: no half document is left
            throw std::runtime_error(QStringLiteral("Cannot write the receipt %1: %2")
                                         .arg(QDir::toNativeSeparators(path), why)
                                         .toStdString());
        }
        file.close();
        // name_taken gets the first-choice name only when that name was taken and another was
        // used. Otherwise it is left as it was.
        if (name_taken && n > 1)
            *name_taken = QDir::toNativeSeparators(folder + QLatin1Char('/') + file_name);
        // The path is returned relative to base, with the platform's separators.
        return QDir::toNativeSeparators(relative);
    }
}

} // namespace

namespace {

// The figures a sale being stored and a stored sale both carry, under the same names.
template <typename Sale>
ReceiptSale figures_of(const Sale& tx)
{
    ReceiptSale sale;
    sale.subtotal = tx.subtotal;
    sale.discount = tx.discount;
    sale.tax = tx.tax;
    sale.total = tx.total;
    sale.received = tx.received;
    sale.change_given = tx.change_given;
    sale.tax_rate = tx.tax_rate;
    return sale;
}

} // namespace

ReceiptSale ReceiptSale::from(const NewTransaction& tx, const StoredSale& stored)
{
    ReceiptSale sale = figures_of(tx);
    sale.id = stored.id;
    sale.invoice_no = stored.invoice_no;
    // Any tenders make the sale a split payment, whatever its single payment type says.
    sale.payment_type = tx.tenders.empty() ? payment_code(tx.payment_type) : SPLIT_CODE;
    sale.tenders = tx.tenders;
    return sale;
}

ReceiptSale ReceiptSale::from(const TransactionRow& tx)
{
    ReceiptSale sale = figures_of(tx);
    sale.id = tx.id;
    sale.payment_type = tx.payment_type;
    sale.invoice_no = tx.invoice_no;
    sale.tenders = tx.tenders;
    return sale;
}

// The rate and the invoice number come from the sale, so a refund slip prints VAT at the sale's
// stored rate and names the sale's invoice.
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
    receipt.sale_invoice_no = sale.invoice_no;
    receipt.tenders = refund.tenders;
    return receipt;
}

QDateTime stored_time(const QString& stored)
{
    // Only the first 19 characters are read, so anything after the seconds is ignored. Text that
    // does not fit the form gives an invalid QDateTime, which receipt_time prints without the era.
    return QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

QString tender_label(const Tender& part)
{
    // Every method other than cash is labelled PromptPay.
    return part.method == PaymentType::Cash ? QStringLiteral("  Cash") : QStringLiteral("  PromptPay");
}

// The parts a sale was paid in, then what was handed over for its cash part and the change.
void add_tenders(std::vector<ReceiptLine>& lines, const Tenders& tenders, double change)
{
    lines.push_back(ReceiptLine::text(QStringLiteral("Paid in parts:")));
    for (const Tender& part : tenders)
        lines.push_back(ReceiptLine::left_right(tender_label(part), format_money(part.amount)));
    for (const Tender& part : tenders) {
        if (part.method == PaymentType::Cash) {
            // Without a recorded amount handed over, the cash part's own amount is shown.
            lines.push_back(ReceiptLine::left_right(QStringLiteral("Cash received:"),
                                                    format_money(part.received.value_or(part.amount))));
            lines.push_back(ReceiptLine::left_right(QStringLiteral("Change:"), format_money(change)));
        }
    }
}

} // namespace

QString _line(QChar ch)
{
    return QString(WIDTH, ch) + QLatin1Char('\n');
}

QString _center(const QString& text)
{
    // Centring uses code points, not QString::size. Example: 5 missing gives 2 blanks before and 3
    // after. A text as wide as the line or wider is left unpadded.
    const qsizetype missing = WIDTH - length(text);
    if (missing <= 0)
        return text + QLatin1Char('\n');
    const qsizetype before = missing / 2;
    return QString(before, QLatin1Char(' ')) + text + QString(missing - before, QLatin1Char(' ')) + QLatin1Char('\n');
}

QString _left_right(const QString& left, const QString& right)
{
    // At least one blank always separates the two sides, so a pair too long for WIDTH runs past it
    // instead of touching.
    const qsizetype gap = std::max<qsizetype>(1, WIDTH - length(left) - length(right));
    return left + QString(gap, QLatin1Char(' ')) + right + QLatin1Char('\n');
}

std::vector<ReceiptLine> receipt_lines(const ShopSettings& settings, const ReceiptSale& sale,
                                       const std::vector<ReceiptItem>& items, const QDateTime& now)
{
    // The VAT line is made before any other line, so an unreadable rate throws before anything is
    // built.
    const std::optional<ReceiptLine> vat = vat_line(
        settings, sale.tax_rate, sale.tax, vat_within_total(sale.subtotal, sale.discount, sale.tax, sale.total));
    // A sale without an id prints "Receipt #" with nothing after it.
    const QString tx_id = sale.id ? QString::number(*sale.id) : QString();
    const bool cash = is_cash_code(sale.payment_type);

    std::vector<ReceiptLine> lines;
    add_shop_header(lines, settings);
    // Only a sale with an abbreviated invoice number gets the tax invoice particulars and the rule
    // under them.
    if (sale.invoice_no)
        add_tax_invoice_header(lines, settings, *sale.invoice_no);
    // Right under the title, where a copy offered as the original is seen at once.
    if (sale.copy)
        lines.push_back(copy_mark());
    if (sale.invoice_no)
        lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Receipt #") + tx_id, receipt_time(settings, now)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Payment:"), sale.payment_type.toUpper()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    add_items(lines, items);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Subtotal:"), format_money(sale.subtotal)));
    if (sale.discount > 0)
        lines.push_back(
            ReceiptLine::left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(sale.discount)));
    if (vat)
        lines.push_back(*vat);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(
        ReceiptLine::left_right(QStringLiteral("TOTAL:"), format_money(sale.total) + QStringLiteral(" THB"), true));
    if (sale.invoice_no) {
        lines.push_back(ReceiptLine::centred(QStringLiteral("ราคารวมภาษีมูลค่าเพิ่มแล้ว")));
        lines.push_back(ReceiptLine::centred(QStringLiteral("(VAT included)")));
    }
    // Split payments list their parts. A single cash payment shows what was received and the
    // change; other single payments show neither.
    if (!sale.tenders.empty())
        add_tenders(lines, sale.tenders, sale.change_given);
    else if (cash) {
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Received:"), format_money(sale.received)));
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Change:"), format_money(sale.change_given)));
    }
    add_footer(lines, settings);
    return lines;
}

std::vector<ReceiptLine> stored_receipt_lines(const ShopSettings& settings, const TransactionRow& sale,
                                              const std::vector<TransactionItemRow>& items, bool copy)
{
    // Stored rows are turned into receipt items the same way full_tax_invoice_lines does it: a
    // pack label marks a pack.
    std::vector<ReceiptItem> receipt_items;
    receipt_items.reserve(items.size());
    for (const TransactionItemRow& item : items)
        receipt_items.push_back(
            ReceiptItem{item.name, item.quantity, item.unit_price, item.subtotal, item.pack_label.has_value(), item.weighed});
    ReceiptSale receipt = ReceiptSale::from(sale);
    receipt.copy = copy;
    // A reprint carries the sale's stored time, not the time of printing.
    return receipt_lines(settings, receipt, receipt_items, stored_time(sale.date));
}

std::vector<ReceiptLine> refund_receipt_lines(const ShopSettings& settings, const ReceiptRefund& refund,
                                              const std::vector<ReceiptItem>& items, const QDateTime& when)
{
    const std::optional<ReceiptLine> vat
        = vat_line(settings, refund.tax_rate, refund.tax,
                   vat_within_total(refund.subtotal, refund.discount, refund.tax, refund.total));

    std::vector<ReceiptLine> lines;
    add_shop_header(lines, settings);
    // The first time is the refund's own, the second the sale's.
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Refund #%1").arg(refund.id), receipt_time(settings, when)));
    // A void takes back the whole sale at once; a refund some or the rest of it.
    lines.push_back(ReceiptLine::left_right(
        (refund.is_void ? QStringLiteral("Voids receipt #%1") : QStringLiteral("For receipt #%1")).arg(refund.sale_id),
        receipt_time(settings, refund.sale_time)));
    if (refund.sale_invoice_no) {
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Cancels tax invoice No.:"),
                                                invoice_number(*refund.sale_invoice_no), true));
    }
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Paid back by:"), refund.method.toUpper()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    add_items(lines, items);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Subtotal:"), format_money(refund.subtotal)));
    if (refund.discount > 0)
        lines.push_back(
            ReceiptLine::left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(refund.discount)));
    if (vat)
        lines.push_back(*vat);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("REFUNDED:"),
                                            format_money(refund.total) + QStringLiteral(" THB"), true));
    for (const Tender& part : refund.tenders)
        lines.push_back(ReceiptLine::left_right(tender_label(part), format_money(part.amount)));
    // The reason on one line: as much of it as fits beside its label.
    const QString label = QStringLiteral("Reason:");
    // The reason is cut to what fits beside "Reason:" with one blank between them, never wrapped.
    lines.push_back(ReceiptLine::left_right(label, first_code_points(refund.reason, WIDTH - length(label) - 1)));
    add_footer(lines, settings);
    return lines;
}

QString receipt_text(const std::vector<ReceiptLine>& lines)
{
    QString text;
    for (const ReceiptLine& line : lines) {
        // Each kind is rendered by its own helper; only Text lines can become several lines.
        switch (line.kind) {
        case ReceiptLine::Kind::Rule:
            text += _line(line.mark);
            break;
        case ReceiptLine::Kind::Centred:
            text += _center(line.left);
            break;
        case ReceiptLine::Kind::Name:
            // Item names are cut to 22 code points, even on a wider line.
            text += first_code_points(line.left, 22) + QLatin1Char('\n');
            break;
        case ReceiptLine::Kind::LeftRight:
            text += _left_right(line.left, line.right);
            break;
        case ReceiptLine::Kind::Text:
            for (const QString& part : wrapped(line.left, WIDTH))
                text += part + QLatin1Char('\n');
            break;
        }
    }
    // Every document ends with three empty lines.
    text += QStringLiteral("\n\n\n");
    return text;
}

QString build_receipt_text(const ShopSettings& settings, const ReceiptSale& sale, const std::vector<ReceiptItem>& items,
                           const QDateTime& now)
{
    return receipt_text(receipt_lines(settings, sale, items, now));
}

QString full_invoice_number(std::int64_t number)
{
    return QStringLiteral("F") + invoice_number(number);
}

std::vector<ReceiptLine> full_tax_invoice_lines(const ShopSettings& settings, const FullTaxInvoiceRow& invoice,
                                                const TransactionRow& sale,
                                                const std::vector<TransactionItemRow>& items, bool copy)
{
    // The figures and the rate are the stored sale's, so the invoice matches the receipt it
    // replaces.
    const ReceiptSale receipt = ReceiptSale::from(sale);
    const std::optional<ReceiptLine> vat
        = vat_line(settings, receipt.tax_rate, receipt.tax,
                   vat_within_total(receipt.subtotal, receipt.discount, receipt.tax, receipt.total));
    std::vector<ReceiptLine> lines;
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(QStringLiteral("ใบกำกับภาษี"), true));
    lines.push_back(ReceiptLine::centred(QStringLiteral("TAX INVOICE")));
    // Only a copy carries the copy mark; otherwise the original mark stands at the top.
    lines.push_back(copy ? copy_mark() : ReceiptLine::centred(QStringLiteral("ต้นฉบับ / ORIGINAL")));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::text(QStringLiteral("Seller: ") + settings.store_name));
    add_text(lines, settings.store_address);
    if (!settings.store_phone.isEmpty())
        lines.push_back(ReceiptLine::text(QStringLiteral("Tel: ") + settings.store_phone));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Tax ID:"), settings.seller_tax_id));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Branch:"), branch_text(settings.seller_branch)));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(
        ReceiptLine::left_right(QStringLiteral("Tax invoice No.:"), full_invoice_number(invoice.invoice_no), true));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Date:"), receipt_time(settings, stored_time(invoice.issued_at))));
    lines.push_back(
        ReceiptLine::left_right(QStringLiteral("For receipt #%1").arg(sale.id), receipt_time(settings, stored_time(sale.date))));
    // The abbreviated invoice the customer was given is replaced by this one.
    if (sale.invoice_no)
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Replaces ABB No.:"), invoice_number(*sale.invoice_no)));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::text(QStringLiteral("Buyer: ") + invoice.buyer.name));
    add_text(lines, invoice.buyer.address);
    if (!invoice.buyer.tax_id.isEmpty()) {
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Buyer tax ID:"), invoice.buyer.tax_id));
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Buyer branch:"), branch_text(invoice.buyer.branch)));
    }
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    std::vector<ReceiptItem> receipt_items;
    for (const TransactionItemRow& item : items)
        receipt_items.push_back(ReceiptItem{item.name, item.quantity, item.unit_price, item.subtotal,
                                            item.pack_label.has_value(), item.weighed});
    add_items(lines, receipt_items);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Subtotal:"), format_money(receipt.subtotal)));
    if (receipt.discount > 0)
        lines.push_back(
            ReceiptLine::left_right(QStringLiteral("Discount:"), QLatin1Char('-') + format_money(receipt.discount)));
    // The value of the goods apart from the VAT on them, as a tax invoice must show both.
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Value before VAT:"),
                                            format_money(round_to(receipt.total - receipt.tax, 2))));
    if (vat)
        lines.push_back(ReceiptLine::left_right(QString(vat->left).remove(QStringLiteral(" included")), vat->right));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(
        ReceiptLine::left_right(QStringLiteral("TOTAL:"), format_money(receipt.total) + QStringLiteral(" THB"), true));
    if (!invoice.issued_by.isEmpty())
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Issued by:"), invoice.issued_by));
    add_footer(lines, settings);
    return lines;
}

QString credit_note_number(std::int64_t number)
{
    return QStringLiteral("CN") + invoice_number(number);
}

std::vector<ReceiptLine> credit_note_lines(const ShopSettings& settings, const CreditNoteRow& note,
                                           const TransactionRow& sale, const FullTaxInvoiceRow& invoice)
{
    std::vector<ReceiptLine> lines;
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(QStringLiteral("ใบลดหนี้"), true));
    lines.push_back(ReceiptLine::centred(QStringLiteral("CREDIT NOTE")));
    lines.push_back(ReceiptLine::centred(QStringLiteral("ต้นฉบับ / ORIGINAL")));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::text(QStringLiteral("Seller: ") + settings.store_name));
    add_text(lines, settings.store_address);
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Tax ID:"), settings.seller_tax_id));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Branch:"), branch_text(settings.seller_branch)));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(
        ReceiptLine::left_right(QStringLiteral("Credit note No.:"), credit_note_number(note.credit_note_no), true));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Date:"), receipt_time(settings, stored_time(note.issued_at))));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("For tax invoice No.:"), full_invoice_number(note.invoice_no)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Invoice date:"), receipt_time(settings, stored_time(invoice.issued_at))));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Refund #%1 of receipt #%2").arg(note.refund_id).arg(sale.id),
                                            QString()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::text(QStringLiteral("Buyer: ") + note.buyer.name));
    add_text(lines, note.buyer.address);
    if (!note.buyer.tax_id.isEmpty()) {
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Buyer tax ID:"), note.buyer.tax_id));
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Buyer branch:"), branch_text(note.buyer.branch)));
    }
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Original value:"), format_money(note.original_value)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Correct value:"), format_money(note.correct_value)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Difference:"), format_money(note.difference)));
    // The stored rate text is printed as it is, not through format_fixed. Without a stored rate
    // the label has no rate.
    const std::optional<QString> rate = ReceiptSale::from(sale).tax_rate;
    lines.push_back(ReceiptLine::left_right(rate ? QStringLiteral("VAT %1%:").arg(*rate) : QStringLiteral("VAT:"),
                                            format_money(note.vat)));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("TOTAL CREDITED:"),
                                            format_money(note.total()) + QStringLiteral(" THB"), true));
    add_text(lines, QStringLiteral("Reason: ") + note.reason);
    if (!note.issued_by.isEmpty())
        lines.push_back(ReceiptLine::left_right(QStringLiteral("Issued by:"), note.issued_by));
    // Ends with a rule instead of add_footer, so the shop's footer text is not printed.
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    return lines;
}

QString save_credit_note_to_file(const QString& text, std::int64_t credit_note_no, const QDir& base,
                                 QString* name_taken)
{
    // Example: note 42 is saved as "credit_note_CN000042.txt".
    return save_document(text, QStringLiteral("credit_note_%1.txt").arg(credit_note_number(credit_note_no)), base,
                         name_taken);
}

QString save_full_tax_invoice_to_file(const QString& text, std::int64_t invoice_no, const QDir& base,
                                      QString* name_taken)
{
    // Example: invoice 42 is saved as "tax_invoice_F000042.txt".
    return save_document(text, QStringLiteral("tax_invoice_%1.txt").arg(full_invoice_number(invoice_no)), base,
                         name_taken);
}

QString save_receipt_to_file(const QString& text, std::int64_t tx_id, const QDir& base, QString* name_taken)
{
    return save_document(text, QStringLiteral("receipt_%1.txt").arg(tx_id), base, name_taken);
}

QString save_refund_receipt_to_file(const QString& text, std::int64_t refund_id, const QDir& base, QString* name_taken)
{
    return save_document(text, QStringLiteral("refund_%1.txt").arg(refund_id), base, name_taken);
}

std::vector<ReceiptLine> return_receipt_lines(const ShopSettings& settings, const ReceiptReturn& goods_back,
                                              const std::vector<ReceiptItem>& items, const QDateTime& when)
{
    // A return has no discount: 0 is passed and no discount line is printed.
    const std::optional<ReceiptLine> vat
        = vat_line(settings, goods_back.tax_rate, goods_back.tax,
                   vat_within_total(goods_back.subtotal, 0.0, goods_back.tax, goods_back.total));

    std::vector<ReceiptLine> lines;
    add_shop_header(lines, settings);
    // Right under the title, as on a sale's copy.
    if (goods_back.copy)
        lines.push_back(copy_mark());
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Return #%1").arg(goods_back.number), receipt_time(settings, when)));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Goods returned"), QStringLiteral("without receipt")));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Paid back by:"), goods_back.method.toUpper()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    add_items(lines, items);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("Subtotal:"), format_money(goods_back.subtotal)));
    if (vat)
        lines.push_back(*vat);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::left_right(QStringLiteral("RETURNED:"),
                                            format_money(goods_back.total) + QStringLiteral(" THB"), true));
    const QString label = QStringLiteral("Reason:");
    // The reason is cut to fit beside its label, the same way as on a refund slip.
    lines.push_back(ReceiptLine::left_right(label, first_code_points(goods_back.reason, WIDTH - length(label) - 1)));
    add_footer(lines, settings);
    return lines;
}

QString save_return_receipt_to_file(const QString& text, std::int64_t number, const QDir& base, QString* name_taken)
{
    return save_document(text, QStringLiteral("return_%1.txt").arg(number), base, name_taken);
}

} // namespace kestrova
