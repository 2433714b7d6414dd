/*
 * Issues full tax invoices and hands them out again as copies. issue checks the shop's
 * particulars, has the invoice book store the invoice, then builds its lines and text in a read
 * unit and saves the original to a file; a failure after the invoice is stored is returned in
 * file_error, not thrown. copy_of reads the stored invoice, then authorizes, builds the copy and
 * records the reprint inside one write unit.
 */
#include "core/books/full_tax_invoices.h"

#include "core/access/authorize.h"
#include "core/console.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/invoice_book.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"

namespace kestrova {

FullTaxInvoices::FullTaxInvoices(Store& store, QDir receipts_base)
    : _store(store)
    , _receipts_base(std::move(receipts_base))
{
}

std::optional<IssuedInvoice> FullTaxInvoices::copy_of(std::int64_t sale_id, const ShopSettings& settings,
                                                      const Actor& actor)
{
    // An invoice never changes once issued: read apart from the record, it is the same one.
    const std::optional<FullTaxInvoiceRow> invoice = _store.invoices().full_invoice_of(sale_id);
    // With no invoice, nothing is authorized or recorded.
    if (!invoice)
        return std::nullopt;
    return _store.write([&](SqlDatabase& db) {
        // Authorizing inside the write means a refused actor throws before the audit record is
        // written.
        const Authorized who = authorize(db, actor, {Permission::ReprintTaxInvoice});
        IssuedInvoice copy = document(db, *invoice, settings, true);
        AuditBook::record(
            db, who, QStringLiteral("reprint_tax_invoice"),
            QStringLiteral("full %1, sale #%2").arg(full_invoice_number(invoice->invoice_no)).arg(sale_id));
        return copy;
    });
}

void FullTaxInvoices::check_shop(const ShopSettings& settings)
{
    if (const QStringList faults = settings.full_invoice_faults(); !faults.isEmpty()) {
        InvoiceRefused refused(
            InvoiceRefused::Why::SellerParticulars,
            QStringLiteral("The shop's tax particulars are not complete: %1").arg(faults.join(QStringLiteral(", "))));
        // The caller gets each missing particular by name as well as the joined message.
        refused.faults = faults;
        throw refused;
    }
}

IssuedInvoice FullTaxInvoices::document(SqlDatabase& db, const FullTaxInvoiceRow& invoice, const ShopSettings& settings,
                                        bool copy)
{
    IssuedInvoice issued;
    issued.invoice = invoice;
    const std::optional<TransactionRow> sale = SalesBook::read_transaction(db, invoice.sale_id, false);
    const std::vector<TransactionItemRow> items = SalesBook::read_items(db, invoice.sale_id);
    // A sale that cannot be read falls back to an empty TransactionRow; the lines are still built
    // from the invoice row and the items.
    issued.lines = full_tax_invoice_lines(settings, invoice, sale.value_or(TransactionRow{}), items, copy);
    issued.text = receipt_text(issued.lines);
    return issued;
}

IssuedInvoice FullTaxInvoices::issue(std::int64_t sale_id, const Buyer& buyer, const ShopSettings& settings,
                                     const Actor& actor)
{
    check_shop(settings);
    const FullTaxInvoiceRow invoice = _store.invoices().issue_full(sale_id, buyer, actor);
    // The invoice is in the store from here on: what follows cannot undo it. The original's
    // file is written once; copies are only printed.
    try {
        IssuedInvoice issued = _store.read([&](SqlDatabase& db) { return document(db, invoice, settings, false); });
        QString taken;
        // taken is filled when the invoice number's own file name was in use, and path then names
        // the file actually written.
        issued.path = save_full_tax_invoice_to_file(issued.text, invoice.invoice_no, _receipts_base, &taken);
        if (!taken.isEmpty())
            issued.file_name_taken = taken;
        return issued;
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Tax invoice"),
                        QStringLiteral("Full tax invoice %1 not written").arg(full_invoice_number(invoice.invoice_no)),
                        e);
        // This result carries only the stored invoice and the error: it has no lines or text to
        // print.
        IssuedInvoice issued;
        issued.invoice = invoice;
        issued.file_error = QString::fromUtf8(e.what());
        return issued;
    }
}

} // namespace kestrova
