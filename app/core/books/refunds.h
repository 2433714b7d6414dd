#pragma once
// Taking goods back: a refund of some lines of a sale, or of all of it (a void when nothing
// of it was refunded before). The refund is stored whole (see RefundBook::save_refund),
// then its receipt is written; a receipt that cannot be written does not undo a stored
// refund. Screens call this and nothing below it, so whoever must approve or sign a
// refund can be put around it here.

#include "core/access/actor.h"
#include "core/sale/payment_type.h"
#include "core/sale/receipt_line.h"
#include "core/store/records.h"

#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

class Store;
struct ShopSettings;

// A refund that is in the store.
struct CompletedRefund {
    RefundRow refund;
    std::vector<ReceiptLine> receipt_lines; // what a receipt printer prints
    QString receipt_text;
    QString receipt_path; // relative, as written
    std::optional<QString> receipt_error; // why the receipt file was not written
    std::optional<QString> receipt_name_taken; // its own name was taken: written as receipt_path
    // The credit note issued with the refund of a sale that has a full tax invoice: printed
    // after the receipt (its lines are in receipt_lines) and written to its own file.
    std::optional<CreditNoteRow> credit_note;
    QString credit_note_path; // relative, as written
};

class Refunds {
public:
    // Receipts are written under `receipts_base` (in its folder "receipts").
    Refunds(Store& store, QDir receipts_base);

    // Stores the refund, then writes receipts/refund_<id>.txt, and its credit note's
    // receipts/credit_note_CN<number>.txt when its sale has a full tax invoice. Throws RefundRefused when
    // the store refuses it (more units than are left, no reason, ...) and StoreError when
    // it could not be stored; nothing of it is then in the store.
    // With an actor (PINs on), the refund keeps its user and is recorded in the audit log.
    CompletedRefund refund(const NewRefund& request, const ShopSettings& settings, const Actor& actor);
    // The refund of every unit of the sale that is left: the sale's void when nothing of
    // it was refunded before.
    CompletedRefund refund_all(std::int64_t sale_id, PaymentType method, const QString& reason,
                               const ShopSettings& settings, const Actor& actor);

private:
    // The note's lines after the receipt's, and its own file.
    void _add_credit_note(CompletedRefund& done, const TransactionRow& sale, const ShopSettings& settings);

    Store& _store;
    QDir _receipts_base;
};

} // namespace kestrova
