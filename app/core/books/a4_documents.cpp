/*
 * Builds A4 PDF tax invoices, credit notes and Z reports from stored rows, and writes each one as
 * a new file that is recorded in the audit book. Each public method first authorizes the actor in
 * its own read. It then fills an A4Table inside one store read and hands the table to
 * write_recorded. A missing row throws StoreError of kind Refused through no_such before anything
 * is written. write_recorded renders the PDF and gives the file its name inside the same store
 * write that records the export. The helpers here format the seller and buyer blocks, the dates
 * and the total rows that the documents share.
 */
#include "core/books/a4_documents.h"

#include "core/access/authorize.h"
#include "core/books/shift_report.h"
#include "core/money.h"
#include "core/printing/a4_table_pdf.h"
#include "core/sale/quantity.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/credit_note_book.h"
#include "core/store/invoice_book.h"
#include "core/store/sales_book.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "core/translation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace kestrova {

namespace {

// The invoice copy, the credit note and the Z report all use this mark; only the original tax
// invoice prints a different one.
const QString COPY_MARK = QStringLiteral("สำเนา / COPY");

QString printed_time(const QString& stored)
{
    // Parses the stored time with stored_time and prints it day first, then month, year, hours and
    // minutes, with no seconds.
    return stored_time(stored).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString branch_text(const QString& branch)
{
    // A branch stored as 00000 is printed as the translated head-office text. Any other branch
    // code is printed exactly as stored.
    return branch == QLatin1String("00000") ? t(QStringLiteral("a4_head_office")) : branch;
}

QString one_line(const QString& address)
{
    // Splits a multi-line address into one line. For example, "12 Road\n\nTown " becomes "12 Road,
    // Town": the empty middle line is skipped and each part is trimmed.
    QStringList parts = address.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    return parts.join(QStringLiteral(", "));
}

// The seller's particulars at the head of a tax document: its name first, in bold.
QStringList seller(const ShopSettings& settings)
{
    QStringList lines{settings.store_name};
    // The address line is left out when one_line gives nothing, so an unset address adds no blank
    // line.
    if (const QString address = one_line(settings.store_address); !address.isEmpty())
        lines << address;
    // The tax id line is appended every time, even when the settings hold no tax id.
    lines << t(QStringLiteral("a4_seller_tax_id"),
               {{"tax_id", settings.seller_tax_id}, {"branch", branch_text(settings.seller_branch)}});
    return lines;
}

QStringList buyer(const Buyer& buyer)
{
    // The buyer's name line always comes first. Unlike the seller block, the tax id line is added
    // only when the buyer has a stored tax id.
    QStringList lines{t(QStringLiteral("a4_buyer"), {{"name", buyer.name}})};
    if (const QString address = one_line(buyer.address); !address.isEmpty())
        lines << address;
    if (!buyer.tax_id.isEmpty())
        lines << t(QStringLiteral("a4_buyer_tax_id"),
                   {{"tax_id", buyer.tax_id}, {"branch", branch_text(buyer.branch)}});
    return lines;
}

// A row of label and figure under a table whose figures are in its last column.
QStringList summary_row(int columns, const QString& label, const QString& figure)
{
    QStringList row{label};
    // Pads the row with empty cells so the figure lands in the last column. With 4 columns the row
    // is label, "", "", figure. With 2 columns or fewer there is no padding, and the row is just
    // label and figure.
    while (row.size() < columns - 1)
        row << QString();
    row << figure;
    return row;
}

Authorized allowed(Store& store, const Actor& actor, const Permissions& needs)
{
    // Authorization runs in its own read before any document row is read, so a refused actor
    // throws before a table is built.
    return store.read([&](SqlDatabase& db) { return authorize(db, actor, needs); });
}

// Writes `table` and gives it its name in the unit that records it as exported: a unit that
// fails after the file got its name (the record, the commit) takes the file away again.
QString write_recorded(Store& store, const Authorized& who, const A4Table& table, const QString& file,
                       const QString& what)
{
    NewDocumentFile out(file);
    // The PDF is rendered to the NewDocumentFile's device before the store write opens. A
    // rendering failure therefore throws before a name is taken or any record is made.
    write_a4_table_pdf(table, out.device());
    QString written;
    try {
        store.write([&](SqlDatabase& db) {
            // commit gives the file its final name, which may be the next free name beside `file`.
            // The audit line records that written name, not the requested one.
            written = out.commit();
            AuditBook::record(db, who, QStringLiteral("export"),
                              QStringLiteral("%1 → %2").arg(what, QFileInfo(written).fileName()));
        });
    } catch (...) {
        // `written` is still empty when the failure came before commit, so there is no named file
        // to remove. The rethrow passes the original error on to the caller.
        if (!written.isEmpty())
            QFile::remove(written);
        throw;
    }
    return written;
}

[[noreturn]] void no_such(const QString& what)
{
    // Every missing document is reported this way: a StoreError of kind Refused carrying the given
    // message.
    throw StoreError(StoreError::Kind::Refused, what.toStdString());
}

} // namespace

QString A4Documents::tax_invoice(std::int64_t sale_id, const ShopSettings& settings, const QString& file,
                                 const Actor& actor)
{
    return _tax_invoice(sale_id, false, settings, file, actor);
}

QString A4Documents::tax_invoice_copy(std::int64_t sale_id, const ShopSettings& settings, const QString& file,
                                      const Actor& actor)
{
    return _tax_invoice(sale_id, true, settings, file, actor);
}

QString A4Documents::_tax_invoice(std::int64_t sale_id, bool copy, const ShopSettings& settings, const QString& file,
                                  const Actor& actor)
{
    // The original needs no particular permission. Only a copy requires ReprintTaxInvoice.
    const Authorized who = allowed(_store, actor, copy ? Permissions{Permission::ReprintTaxInvoice} : Permissions{});
    A4Table table;
    // The lambda fills `table` by reference and also returns the invoice row. That row's number is
    // still needed after the read, for the audit text.
    const FullTaxInvoiceRow invoice = _store.read([&](SqlDatabase& db) {
        const std::optional<FullTaxInvoiceRow> found = InvoiceBook::read_of(db, sale_id);
        if (!found)
            no_such(QStringLiteral("Sale #%1 has no full tax invoice").arg(sale_id));
        // The invoice is looked up first. A sale without a full tax invoice is therefore refused
        // with that message, even when the sale itself exists.
        const std::optional<TransactionRow> sale = SalesBook::read_transaction(db, sale_id, false);
        if (!sale)
            no_such(QStringLiteral("There is no sale #%1").arg(sale_id));
        const std::vector<TransactionItemRow> items = SalesBook::read_items(db, sale_id);

        table.title = QStringLiteral("ใบกำกับภาษี / TAX INVOICE");
        table.mark = copy ? COPY_MARK : QStringLiteral("ต้นฉบับ / ORIGINAL");
        table.orientation = QPageLayout::Portrait;
        table.particulars = seller(settings);
        table.particulars << QString()
                          << t(QStringLiteral("a4_invoice_number"),
                               {{"number", full_invoice_number(found->invoice_no)},
                                {"date", printed_time(found->issued_at)}})
                          << t(QStringLiteral("a4_for_receipt"),
                               {{"id", QString::number(sale->id)}, {"date", printed_time(sale->date)}});
        // The abbreviated invoice the customer was given is replaced by this one.
        if (sale->invoice_no)
            table.particulars << t(QStringLiteral("a4_replaces"), {{"number", invoice_number(*sale->invoice_no)}});
        // A blank line separates the invoice numbers from the buyer's block.
        table.particulars << QString() << buyer(found->buyer);

        table.columns = {t(QStringLiteral("a4_col_item")), t(QStringLiteral("a4_col_quantity")),
                         t(QStringLiteral("a4_col_unit_price")), t(QStringLiteral("a4_col_amount"))};
        // The widths add up to 100, with the item column taking about half. `figures` marks
        // columns 1 to 3 (quantity, unit price, amount) as figure columns.
        table.widths = {52, 14, 17, 17};
        table.figures = {1, 2, 3};
        for (const TransactionItemRow& item : items)
            table.rows.push_back({item.name, line_quantity_text(item.quantity, item.weighed),
                                  format_money(item.unit_price), format_money(item.subtotal)});
        // The amount before VAT is the total less VAT, rounded to two places. It is not the
        // subtotal less the discount. For example, a total of 107.00 with tax 7.00 gives 100.00.
        const double before_vat = round_to(sale->total - sale->tax, 2);
        table.totals.push_back(summary_row(4, t(QStringLiteral("a4_subtotal")), format_money(sale->subtotal)));
        // The discount row appears only when the discount is positive, and it is printed with a
        // leading minus.
        if (sale->discount > 0)
            table.totals.push_back(
                summary_row(4, t(QStringLiteral("a4_discount")), QLatin1Char('-') + format_money(sale->discount)));
        table.totals.push_back(summary_row(4, t(QStringLiteral("a4_before_vat")), format_money(before_vat)));
        // The VAT rate stored with the sale comes first. The settings' current rate text is used
        // only when the sale has no rate of its own.
        table.totals.push_back(
            summary_row(4, t(QStringLiteral("a4_vat"), {{"rate", sale->tax_rate.value_or(settings.tax_rate_text)}}),
                        format_money(sale->tax)));
        table.totals.push_back(summary_row(4, t(QStringLiteral("a4_total")), format_money(sale->total)));
        return *found;
    });
    return write_recorded(
        _store, who, table, file,
        QStringLiteral("tax invoice %1%2")
            .arg(full_invoice_number(invoice.invoice_no), copy ? QStringLiteral(" (copy)") : QString()));
}

QString A4Documents::credit_note(std::int64_t refund_id, const ShopSettings& settings, const QString& file,
                                 const Actor& actor)
{
    // A credit note is always printed as a copy, so it always requires ReprintTaxInvoice.
    const Authorized who = allowed(_store, actor, {Permission::ReprintTaxInvoice});
    // The note is read through CreditNoteBook before the table's read, separately from the invoice
    // and sale rows read below.
    const std::optional<CreditNoteRow> note = CreditNoteBook(_store).of_refund(refund_id);
    if (!note)
        no_such(QStringLiteral("Refund #%1 has no credit note").arg(refund_id));
    A4Table table;
    _store.read([&](SqlDatabase& db) {
        const std::optional<FullTaxInvoiceRow> invoice = InvoiceBook::read_of(db, note->sale_id);
        const std::optional<TransactionRow> sale = SalesBook::read_transaction(db, note->sale_id, false);
        // The invoice and the sale must both still be stored. If either is missing, the document
        // is refused, and the message names the credit note number.
        if (!invoice || !sale)
            no_such(QStringLiteral("The invoice of credit note %1 is not in the store")
                        .arg(credit_note_number(note->credit_note_no)));
        table.title = QStringLiteral("ใบลดหนี้ / CREDIT NOTE");
        table.mark = COPY_MARK;
        table.orientation = QPageLayout::Portrait;
        table.particulars = seller(settings);
        table.particulars
            << QString()
            << t(QStringLiteral("a4_credit_note_number"),
                 {{"number", credit_note_number(note->credit_note_no)}, {"date", printed_time(note->issued_at)}})
            << t(QStringLiteral("a4_corrects"),
                 {{"number", full_invoice_number(note->invoice_no)}, {"date", printed_time(invoice->issued_at)}})
            << t(QStringLiteral("a4_refund_of"),
                 {{"refund", QString::number(note->refund_id)}, {"id", QString::number(sale->id)}})
            << QString() << buyer(note->buyer);
        table.columns = {t(QStringLiteral("a4_col_item")), t(QStringLiteral("a4_col_amount"))};
        table.widths = {75, 25};
        table.figures = {1};
        const QString rate = sale->tax_rate.value_or(settings.tax_rate_text);
        // Each figure of the note gets a row of its own. The reason row leaves its amount cell
        // empty.
        table.rows = {{t(QStringLiteral("a4_original_value")), format_money(note->original_value)},
                      {t(QStringLiteral("a4_correct_value")), format_money(note->correct_value)},
                      {t(QStringLiteral("a4_difference")), format_money(note->difference)},
                      {t(QStringLiteral("a4_vat"), {{"rate", rate}}), format_money(note->vat)},
                      {t(QStringLiteral("a4_reason"), {{"reason", note->reason}}), QString()}};
        // With only two columns, the total row is built directly as label and figure, which is the
        // same pair summary_row would give.
        table.totals.push_back({t(QStringLiteral("a4_total_credited")), format_money(note->total())});
    });
    return write_recorded(_store, who, table, file,
                          QStringLiteral("credit note %1 (copy)").arg(credit_note_number(note->credit_note_no)));
}

QString A4Documents::z_report(std::int64_t z_number, const ShopSettings& settings, const QString& file,
                              const Actor& actor)
{
    // The Z report requires no particular permission.
    const Authorized who = allowed(_store, actor, {});
    A4Table table;
    _store.read([&](SqlDatabase& db) {
        const std::optional<ShiftRow> z = ShiftBook::read_z_report(db, z_number);
        if (!z)
            no_such(QStringLiteral("There is no Z report #%1").arg(z_number));
        // The roll's lines as made from the frozen figures: a figure's label and amount, a
        // heading over each part; the rules and the repeated title are the page's own.
        const std::vector<ReceiptLine> lines = shift_report_lines(settings, *z, ShiftBook::read_movements(db, z->id),
                                                                  QDateTime::currentDateTime(), false);
        table.title = t(QStringLiteral("shift_z_title"), {{"number", QString::number(z_number)}});
        table.mark = COPY_MARK;
        table.orientation = QPageLayout::Portrait;
        table.particulars = seller(settings);
        table.columns = {t(QStringLiteral("a4_col_item")), t(QStringLiteral("a4_col_amount"))};
        table.widths = {70, 30};
        table.figures = {1};
        // Only LeftRight and Name lines are kept. A Name line becomes a heading row framed by
        // dashes with an empty amount cell. Every other kind of line is dropped.
        for (const ReceiptLine& line : lines) {
            if (line.kind == ReceiptLine::Kind::LeftRight)
                table.rows.push_back({line.left, line.right});
            else if (line.kind == ReceiptLine::Kind::Name)
                table.rows.push_back({QStringLiteral("— ") + line.left + QStringLiteral(" —"), QString()});
        }
        // A part with nothing in it (a drawer closed without its notes counted) has no heading.
        if (!table.rows.empty() && table.rows.back().back().isEmpty()
            && table.rows.back().front().startsWith(QStringLiteral("— ")))
            table.rows.pop_back();
    });
    // The audit text names the Z number, because the Z report has no document number of its own.
    return write_recorded(_store, who, table, file, QStringLiteral("Z report #%1 (copy)").arg(z_number));
}

} // namespace kestrova
