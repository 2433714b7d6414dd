/*
 * Issues full tax invoices for stored sales and reads them back. issue_full trims and checks the
 * buyer before any unit of work opens, then in one write unit authorises the actor, takes the next
 * number from the full_tax_invoice counter, refuses a sale that already has an invoice, checks the
 * sale with check_sale, inserts the row, records it in the audit book and returns the row as read
 * back. read_of and check_sale run inside the caller's open unit, and full_invoice_of wraps
 * read_of in a read unit of its own. Every refusal is an InvoiceRefused whose Why tells the caller
 * which case it met.
 */
#include "core/store/invoice_book.h"

#include "core/access/authorize.h"
#include "core/store/audit_book.h"
#include "core/store/document_numbers.h"
#include "core/store/store.h"

#include <algorithm>

namespace kestrova {

namespace {

// True only when the text has exactly `count` characters, each an ASCII 0 to 9: "01234" with a
// count of 5 passes, while "1234" and "12a45" fail.
bool digits(const QString& text, int count)
{
    return text.size() == count
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Strips blanks around all four particulars, so " 00000 " is checked and stored as the five digits
// "00000".
Buyer trimmed(const Buyer& buyer)
{
    return Buyer{buyer.name.trimmed(), buyer.address.trimmed(), buyer.tax_id.trimmed(), buyer.branch.trimmed()};
}

} // namespace

// Collects every fault instead of stopping at the first, so a form can mark each field at once.
// Trims first, so a name of blanks only counts as empty. A 13-digit tax ID with no branch yields
// only "fti_needs_branch"; a branch "00000" with no tax ID yields only
// "fti_branch_without_tax_id".
QStringList buyer_faults(const Buyer& given)
{
    const Buyer buyer = trimmed(given);
    QStringList faults;
    if (buyer.name.isEmpty())
        faults << QStringLiteral("fti_needs_name");
    if (buyer.address.isEmpty())
        faults << QStringLiteral("fti_needs_address");
    // Tax ID and branch are optional on their own; the digit counts are checked only for a value
    // that is there.
    if (!buyer.tax_id.isEmpty() && !digits(buyer.tax_id, 13))
        faults << QStringLiteral("fti_tax_id_digits");
    if (!buyer.branch.isEmpty() && !digits(buyer.branch, 5))
        faults << QStringLiteral("fti_branch_digits");
    if (!buyer.tax_id.isEmpty() && buyer.branch.isEmpty())
        faults << QStringLiteral("fti_needs_branch");
    if (buyer.tax_id.isEmpty() && !buyer.branch.isEmpty())
        faults << QStringLiteral("fti_branch_without_tax_id");
    return faults;
}

// Takes the first row for the sale, or nullopt when there is none.
std::optional<FullTaxInvoiceRow> InvoiceBook::read_of(SqlDatabase& db, std::int64_t sale_id)
{
    auto q = db.query(QStringLiteral("SELECT id, invoice_no, transaction_id, buyer_name, buyer_address, buyer_tax_id,"
                                     " buyer_branch, issued_at, issued_by, till FROM full_tax_invoices"
                                     " WHERE transaction_id = ?"),
                      {sale_id});
    if (!q->next())
        return std::nullopt;
    FullTaxInvoiceRow row;
    row.id = q->int64(0);
    row.invoice_no = q->int64(1);
    row.sale_id = q->int64(2);
    row.buyer = Buyer{q->text(3), q->text(4), q->text(5), q->text(6)};
    row.issued_at = q->text(7);
    row.issued_by = q->text(8);
    // A null till column leaves row.till at its default.
    if (!q->is_null(9))
        row.till = q->text(9);
    return row;
}

// Refuses in this order: no such sale, then no VAT, then nothing left to invoice.
void InvoiceBook::check_sale(SqlDatabase& db, std::int64_t sale_id)
{
    auto sale = db.query(QStringLiteral("SELECT tax FROM transactions WHERE id = ?"), {sale_id});
    if (!sale->next())
        throw InvoiceRefused(InvoiceRefused::Why::NoSuchSale, QStringLiteral("There is no sale #%1").arg(sale_id));
    // Written as a negated `>` so that a tax of zero, below zero or NaN is refused.
    if (!(sale->real(0) > 0.0)) {
        throw InvoiceRefused(InvoiceRefused::Why::NoVat,
                             QStringLiteral("Sale #%1 carried no VAT: it has no tax to invoice").arg(sale_id));
    }
    const std::int64_t sold = db.scalar_int(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM transaction_items"
                                                           " WHERE transaction_id = ?"),
                                            {sale_id})
                                  .value_or(0);
    const std::int64_t back = db.scalar_int(QStringLiteral("SELECT COALESCE(SUM(ri.quantity), 0) FROM refund_items ri"
                                                           " JOIN refunds r ON r.id = ri.refund_id"
                                                           " WHERE r.transaction_id = ?"),
                                            {sale_id})
                                  .value_or(0);
    // Units are summed over all of the sale's lines and over every refund of it. With 3 sold and 3
    // taken back over two refunds the sale is refused; with 2 taken back it passes. A sale with no
    // item rows has 0 sold and 0 back and is refused too.
    if (back >= sold) {
        throw InvoiceRefused(InvoiceRefused::Why::NothingLeft,
                             QStringLiteral("Every unit of sale #%1 was taken back").arg(sale_id));
    }
}

FullTaxInvoiceRow InvoiceBook::issue_full(std::int64_t sale_id, const Buyer& given, const Actor& actor)
{
    const Buyer buyer = trimmed(given);
    // The fault keys also go into `faults`, so the caller can show each one rather than parse the
    // message.
    if (const QStringList faults = buyer_faults(buyer); !faults.isEmpty()) {
        InvoiceRefused refused(
            InvoiceRefused::Why::BuyerParticulars,
            QStringLiteral("The buyer's particulars are not complete: %1").arg(faults.join(QStringLiteral(", "))));
        refused.faults = faults;
        throw refused;
    }
    return _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor);
        // The counter first: its row lock makes two tills issuing at once take turns, so
        // the second sees the first's invoice below.
        const std::optional<std::int64_t> number = take_document_number(db, QStringLiteral("full_tax_invoice"));
        // Throwing here leaves the write unit unstored, so the number taken above goes with it.
        if (const std::optional<FullTaxInvoiceRow> issued = read_of(db, sale_id)) {
            InvoiceRefused refused(InvoiceRefused::Why::AlreadyIssued,
                                   QStringLiteral("Sale #%1 has its full tax invoice already, No. %2")
                                       .arg(sale_id)
                                       .arg(issued->invoice_no));
            refused.invoice_no = issued->invoice_no;
            throw refused;
        }
        // Runs after the duplicate check, so a sale that already has an invoice reports
        // AlreadyIssued even if it has since been refunded in full.
        check_sale(db, sale_id);
        // `{now}` is filled in by the dialect. issued_by is the authorised user's name, and the
        // till is this store's own.
        db.execute(
            db.dialect().sql(QStringLiteral(
                "INSERT INTO full_tax_invoices (invoice_no, transaction_id, buyer_name, buyer_address,"
                " buyer_tax_id, buyer_branch, issued_at, issued_by, till) VALUES (?, ?, ?, ?, ?, ?, {now}, ?, ?)")),
            {*number, sale_id, buyer.name, buyer.address, buyer.tax_id, buyer.branch, who.user_name,
             _store.till_name()});
        AuditBook::record(db, who, QStringLiteral("full_tax_invoice"),
                          QStringLiteral("No. %1 for sale #%2 to %3").arg(*number).arg(sale_id).arg(buyer.name));
        // Read back so the result carries the id and issued_at that the database assigned. The
        // dereference rests on the row inserted just above in the same unit.
        return *read_of(db, sale_id);
    });
}

std::optional<FullTaxInvoiceRow> InvoiceBook::full_invoice_of(std::int64_t sale_id)
{
    return _store.read([&](SqlDatabase& db) { return read_of(db, sale_id); });
}

} // namespace kestrova
