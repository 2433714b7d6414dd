#pragma once
// Taking the payment of one sale in parts: cash and PromptPay, or several PromptPay codes of
// set amounts. Each part is added by a deliberate click; a PromptPay part shows its own code
// for its amount and counts only once the cashier confirms its money came. What is left to
// pay is always in view; change comes only from cash. Stores nothing: the caller records
// the sale with the parts.

#include "core/sale/tender.h"
#include "core/shop_settings.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrova {

class SplitPaymentDialog : public QDialog {
    Q_OBJECT
public:
    SplitPaymentDialog(double total, const ShopSettings& settings, QWidget* parent = nullptr);

    double total() const { return _total; }
    const Tenders& parts() const { return _parts; }
    // What is left to pay, to the satang.
    double remaining() const;

signals:
    // A PromptPay part's code is shown for `amount`: the customer's display shows it too.
    void promptpay_shown(const QString& payload, double amount);
    // No code is waiting any more: the customer's display goes back to the cart.
    void promptpay_done();
    // The parts cover the total and the cashier confirmed the sale. The dialog stays open
    // until whoever stores the sale closes it with accept().
    void parts_confirmed(const Tenders& parts);

private:
    void _build();
    std::optional<double> _typed_amount();
    void _add_cash();
    void _show_promptpay();
    void _confirm_promptpay();
    void _drop_waiting_code();
    void _undo_part();
    void _refresh();

    double _total = 0.0;
    ShopSettings _settings;
    Tenders _parts;
    std::optional<double> _waiting_promptpay; // a code shown, its money not yet confirmed

    QLabel* _remaining_lbl = nullptr;
    QLabel* _parts_lbl = nullptr;
    QLabel* _change_lbl = nullptr;
    QLineEdit* _amount_input = nullptr;
    QPushButton* _add_cash_btn = nullptr;
    QPushButton* _add_qr_btn = nullptr;
    QLabel* _qr_caption_lbl = nullptr;
    QLabel* _qr_lbl = nullptr;
    QPushButton* _qr_received_btn = nullptr;
    QPushButton* _undo_btn = nullptr;
    QPushButton* _confirm_btn = nullptr;
};

} // namespace kestrova
