#pragma once
// Taking the payment of one sale: cash with suggested amounts, keypad and change, or a
// PromptPay QR code for the exact amount. Stores nothing; the caller records the sale.

#include "core/sale/payment_type.h"
#include "core/sale/promptpay_slip.h"
#include "core/shop_settings.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrova {

class PaymentDialog : public QDialog {
    Q_OBJECT
public:
    PaymentDialog(PaymentType payment, double total, const ShopSettings& settings, QWidget* parent = nullptr);

    PaymentType payment() const { return _payment; }
    double total() const { return _total; }
    // The total until a cash payment is confirmed; then what the cashier took.
    double received_amount() const { return _received; }

    // Tells the receipt number a slip's reference already paid for, if any; asked as a
    // slip is scanned. Set by whoever stores the sale.
    using SlipCheck = std::function<std::optional<std::int64_t>(const QString& reference)>;
    void set_slip_check(SlipCheck check) { _slip_check = std::move(check); }
    // A code scanned while the dialog is open. On the PromptPay face a transfer slip is
    // read and shown (a used one shown refused, a damaged one as unreadable) and true is
    // returned; any other code is left to the caller (false).
    bool take_scan(const QString& code);
    // The slip shown with this payment, to be stored with the sale.
    const std::optional<PromptPaySlip>& slip() const { return _slip; }
    // The store found the slip's reference used by `sale_id` as the sale was stored: the
    // slip is shown refused and dropped, and the payment may be confirmed without it.
    void refuse_slip(std::int64_t sale_id);

signals:
    // The cashier confirmed the payment. The dialog stays open, with everything typed in
    // it, until whoever stores the sale closes it with accept(); a sale that cannot be
    // stored leaves it open to try again.
    void payment_confirmed(double received);

private:
    void _build_cash_ui();
    void _build_promptpay_ui();
    QVBoxLayout* _start_layout(const QString& heading, const QString& total_text, int total_point_size,
                               const char* total_colour);
    void _add_confirm_and_cancel(QVBoxLayout* layout, const QString& confirm_text, const char* colour);
    void _set_received(double amount);
    void _numpad_press(const QString& key);
    void _update_change();
    void _confirm_cash();
    void _build_slip_area(QVBoxLayout* layout);
    void _show_slip(const QString& text, const QString& note, bool refused);

    PaymentType _payment;
    double _total = 0.0;
    ShopSettings _settings;
    double _received = 0.0;

    QPushButton* _confirm_btn = nullptr;
    QLineEdit* _recv_input = nullptr;
    QLabel* _change_lbl = nullptr;

    SlipCheck _slip_check;
    std::optional<PromptPaySlip> _slip;
    QLabel* _slip_lbl = nullptr;
    QLabel* _slip_note_lbl = nullptr;
};

} // namespace kestrova
