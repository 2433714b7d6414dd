#pragma once
// Taking the payment of one sale: cash with suggested amounts, keypad and change, or a
// PromptPay QR code for the exact amount. Stores nothing; the caller records the sale.

#include "core/sale/payment_type.h"
#include "core/shop_settings.h"

#include <QDialog>
#include <QString>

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

    PaymentType _payment;
    double _total = 0.0;
    ShopSettings _settings;
    double _received = 0.0;

    QPushButton* _confirm_btn = nullptr;
    QLineEdit* _recv_input = nullptr;
    QLabel* _change_lbl = nullptr;
};

} // namespace kestrova
