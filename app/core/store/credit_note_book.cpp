/*
 * Reads and issues the credit notes kept in the credit_notes table. issue_for runs inside the
 * caller's unit of work. It finds the sale's full tax invoice, takes the next credit-note number
 * and sums what earlier notes of the same sale credited. It then inserts the note with the
 * database's own time and records it in the audit book. of_refund and issued_in each open their
 * own read unit and share the private read helper, which lists notes in credit-number order.
 */
#include "core/store/credit_note_book.h"

#include "core/access/authorize.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/document_numbers.h"
#include "core/store/invoice_book.h"
#include "core/store/store.h"

namespace kestrova {

namespace {

// The order here fixes the indexes read() uses, from 0 for id to 16 for till, so a column added or
// moved must change both places.
const QString COLUMNS = QStringLiteral(
    "id, credit_note_no, refund_id, invoice_no, transaction_id, buyer_name, buyer_address, buyer_tax_id,"
    " buyer_branch, original_value, correct_value, difference, vat, reason, issued_at, issued_by, till");

} // namespace

std::optional<CreditNoteRow> CreditNoteBook::of_refund(std::int64_t refund_id)
{
    return _store.read([&](SqlDatabase& db) -> std::optional<CreditNoteRow> {
        // The filter text is fixed and only the id is bound, as read() requires.
        std::vector<CreditNoteRow> found = read(db, QStringLiteral("refund_id = ?"), {refund_id});
        if (found.empty())
            return std::nullopt;
        // Rows come in credit_note_no order, so this is the lowest-numbered note of the refund.
        return found.front();
    });
}

std::vector<CreditNoteRow> CreditNoteBook::issued_in(const DateRange& range)
{
    return _store.read([&](SqlDatabase& db) {
        // Both ends are bound as given and included, compared against issued_at as stored text.
        return read(db, QStringLiteral("issued_at >= ? AND issued_at <= ?"), {range.from, range.to});
    });
}

std::optional<CreditNoteRow> CreditNoteBook::issue_for(SqlDatabase& db, const RefundRow& refund,
                                                       const TransactionRow& sale, const Authorized& who,
                                                       const QString& till)
{
    const std::optional<FullTaxInvoiceRow> invoice = InvoiceBook::read_of(db, sale.id);
    // Without a full tax invoice no note is made, and because this check comes before
    // take_document_number, no number of the series is used up.
    if (!invoice)
        return std::nullopt;
    // Taken first: the counter's row lock makes two tills crediting at once take turns, so
    // the second reads the first's note in what was credited before.
    const std::int64_t number = take_document_number(db, QStringLiteral("credit_note"));
    // This is the sum of the differences of every earlier note on this sale, 0 when there is none.
    const double credited_before = db.scalar_real(
        QStringLiteral("SELECT COALESCE(SUM(difference), 0) FROM credit_notes WHERE transaction_id = ?"), {sale.id});
    CreditNoteRow note;
    note.credit_note_no = number;
    note.refund_id = refund.id;
    note.invoice_no = invoice->invoice_no;
    note.sale_id = sale.id;
    note.buyer = invoice->buyer;
    // Values are net of VAT. Example: a sale with total 107.00 and tax 7.00 gives an
    // original_value of 100.00. A refund with total 53.50 and tax 3.50 gives a difference of 50.00
    // and vat of 3.50.
    note.original_value = round_to(sale.total - sale.tax, 2);
    note.difference = round_to(refund.total - refund.tax, 2);
    note.vat = round_to(refund.tax, 2);
    // Continuing the example, an earlier note of 20.00 leaves 100.00 - 20.00 - 50.00 = 30.00 as
    // the correct value.
    note.correct_value = round_to(note.original_value - credited_before - note.difference, 2);
    note.reason = refund.reason;
    note.issued_by = who.user_name;
    // An empty till name leaves till unset, and it is stored as NULL.
    if (!till.isEmpty())
        note.till = till;
    // The text passes through the dialect before it runs, so the {now} token becomes the engine's
    // time. RETURNING hands back the new id and the issued_at the database stored.
    auto q = db.query(
        db.dialect().sql(QStringLiteral(
            "INSERT INTO credit_notes (credit_note_no, refund_id, invoice_no, transaction_id, buyer_name,"
            " buyer_address, buyer_tax_id, buyer_branch, original_value, correct_value, difference, vat, reason,"
            " issued_at, issued_by, till) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, {now}, ?, ?)"
            " RETURNING id, issued_at")),
        {number, refund.id, note.invoice_no, sale.id, note.buyer.name, note.buyer.address, note.buyer.tax_id,
         note.buyer.branch, note.original_value, note.correct_value, note.difference, note.vat, note.reason,
         note.issued_by, note.till ? SqlValue(*note.till) : SqlValue(SqlNull{})});
    q->next();
    note.id = q->int64(0);
    note.issued_at = q->text(1);
    // The audit record is written in the same unit as the note, so both are kept together.
    AuditBook::record(db, who, QStringLiteral("credit_note"),
                      QStringLiteral("No. %1 for refund #%2 of sale #%3, tax invoice No. %4: %5")
                          .arg(number)
                          .arg(refund.id)
                          .arg(sale.id)
                          .arg(note.invoice_no)
                          .arg(format_2f(note.total())));
    return note;
}

std::vector<CreditNoteRow> CreditNoteBook::read(SqlDatabase& db, const QString& where,
                                                const std::vector<SqlValue>& values)
{
    std::vector<CreditNoteRow> notes;
    // `where` is spliced into the SQL as text, so callers pass only fixed fragments with ? markers
    // and put the data in `values`.
    auto q = db.query(QStringLiteral("SELECT %1 FROM credit_notes WHERE %2 ORDER BY credit_note_no").arg(COLUMNS, where),
                      values);
    while (q->next()) {
        CreditNoteRow note;
        note.id = q->int64(0);
        note.credit_note_no = q->int64(1);
        note.refund_id = q->int64(2);
        note.invoice_no = q->int64(3);
        note.sale_id = q->int64(4);
        note.buyer = Buyer{q->text(5), q->text(6), q->text(7), q->text(8)};
        note.original_value = q->real(9);
        note.correct_value = q->real(10);
        note.difference = q->real(11);
        note.vat = q->real(12);
        note.reason = q->text(13);
        note.issued_at = q->text(14);
        note.issued_by = q->text(15);
        // A NULL till leaves note.till empty rather than holding an empty string.
        if (!q->is_null(16))
            note.till = q->text(16);
        notes.push_back(std::move(note));
    }
    return notes;
}

} // namespace kestrova
