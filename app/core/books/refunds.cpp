#include "core/books/refunds.h"

#include "core/console.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/credit_note_book.h"
#include "core/store/invoice_book.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"

namespace kestrova {

Refunds::Refunds(Store& store, QDir receipts_base)
    : _store(store)
    , _receipts_base(std::move(receipts_base))
{
}

CompletedRefund Refunds::refund(const NewRefund& request, const ShopSettings& settings, const Actor& actor)
{
    CompletedRefund done;
    done.refund = _store.refunds().save_refund(request, actor);

    // The refund is stored from here on: its receipt is written from what was stored.
    try {
        const std::optional<TransactionRow> sale = _store.sales().get_transaction(done.refund.transaction_id);
        std::vector<ReceiptItem> items;
        for (const RefundItemRow& line : _store.refunds().get_refund_items(done.refund.id))
            items.push_back(ReceiptItem{line.name, line.quantity, line.unit_price, line.subtotal, line.pack, line.weighed});
        done.receipt_lines
            = refund_receipt_lines(settings, ReceiptRefund::from(done.refund, sale.value_or(TransactionRow{})), items,
                                   stored_time(done.refund.date));
        done.receipt_text = receipt_text(done.receipt_lines);
        QString taken;
        done.receipt_path = save_refund_receipt_to_file(done.receipt_text, done.refund.id, _receipts_base, &taken);
        if (!taken.isEmpty())
            done.receipt_name_taken = taken;
        if (done.refund.credit_note_no)
            _add_credit_note(done, sale.value_or(TransactionRow{}), settings);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Refund"),
                        QStringLiteral("Receipt of refund #%1 not written").arg(done.refund.id), e);
        done.receipt_error = QString::fromUtf8(e.what());
    }
    return done;
}

void Refunds::_add_credit_note(CompletedRefund& done, const TransactionRow& sale, const ShopSettings& settings)
{
    done.credit_note = CreditNoteBook(_store).of_refund(done.refund.id);
    const std::optional<FullTaxInvoiceRow> invoice = _store.invoices().full_invoice_of(sale.id);
    if (!done.credit_note || !invoice)
        throw std::runtime_error("The credit note of the refund could not be read back");
    const std::vector<ReceiptLine> note = credit_note_lines(settings, *done.credit_note, sale, *invoice);
    done.credit_note_path = save_credit_note_to_file(receipt_text(note), done.credit_note->credit_note_no, _receipts_base);
    done.receipt_lines.insert(done.receipt_lines.end(), note.begin(), note.end());
}

CompletedRefund Refunds::refund_all(std::int64_t sale_id, PaymentType method, const QString& reason,
                                    const ShopSettings& settings, const Actor& actor)
{
    NewRefund request;
    request.transaction_id = sale_id;
    request.method = method;
    request.reason = reason;
    // What is left as read now; the store checks it again inside the refund's unit.
    for (const TransactionItemRow& line : _store.refunds().get_refundable(sale_id).lines)
        request.lines.push_back({line.id, line.quantity - line.refunded});
    return refund(request, settings, actor);
}

} // namespace kestrova
