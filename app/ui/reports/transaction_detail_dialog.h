#pragma once
// One stored sale as the customer got it: its receipt with the sale's own date and time,
// lines, amounts and VAT rate, in the fixed-width font of the paper receipt; the refunds
// made of it; and the way to refund or void it. The shop's name and address on it are
// today's settings, and the dialog says so.

#include "core/store/payment_slips.h"
#include "core/store/records.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QScrollArea;

namespace kestrova {

struct ShopSettings;

class TransactionDetailDialog : public QDialog {
    Q_OBJECT
public:
    // Throws when the receipt cannot be built (a stored VAT rate nobody can read).
    // `full_invoice_no`: the sale's full tax invoice, when one was issued.
    TransactionDetailDialog(const ShopSettings& settings, const TransactionRow& tx,
                            const std::vector<TransactionItemRow>& items, const std::vector<RefundRow>& refunds,
                            std::optional<std::int64_t> full_invoice_no = std::nullopt, QWidget* parent = nullptr);

    std::int64_t sale_id() const { return _sale_id; }
    // The transfer slip the sale was paid with, under the receipt.
    void show_slip(const StoredSlip& slip);
    // A button for each credit note issued with the sale's refunds, to save it on A4.
    void offer_credit_notes(const std::vector<CreditNoteRow>& notes);

signals:
    // The person asked to refund or void this sale.
    void refund_requested(std::int64_t sale_id);

signals:
    // The person asked for this sale's receipt on the printer again.
    void print_requested();
    // The person asked for this sale's full tax invoice: to issue it, or to print it again.
    void full_invoice_requested(std::int64_t sale_id);
    // The person asked for the sale's full tax invoice as an A4 PDF.
    void a4_invoice_requested(std::int64_t sale_id);
    // The person asked for a refund's credit note as an A4 PDF.
    void a4_credit_note_requested(std::int64_t refund_id);

private:
    void _build_ui(const QString& receipt, bool rate_stored, const std::vector<RefundRow>& refunds, bool anything_left);
    void _add_full_invoice_button(QDialogButtonBox* buttons);
    void _add_document_button(const QString& name, const QString& text, const std::function<void()>& clicked);
    void _fit_to_receipt(QScrollArea* scroll, QLabel* receipt_label);

    std::int64_t _sale_id = 0;
    bool _carries_vat = false;
    std::optional<std::int64_t> _full_invoice_no;
    QLabel* _slip_label = nullptr;
    QWidget* _documents = nullptr;
};

} // namespace kestrova
