#pragma once
// Taking the payment of one sale: cash with suggested amounts, keypad and change, or a
// PromptPay QR code for the exact amount. Stores nothing; the caller records the sale.

#include "core/database.h"

#include <QDialog>
#include <QString>

#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class PaymentDialog : public QDialog {
    Q_OBJECT
public:
    PaymentDialog(const QString& payment_type, double total, const SettingsMap& settings,
                  QWidget* parent = nullptr);

    static std::vector<double> _suggest_amounts(double total);
    void _set_received(double amount);
    void _numpad_press(const QString& key);
    void _update_change();
    void _confirm_cash();

    QString payment_type;
    double total = 0.0;
    SettingsMap settings;
    // The total until a cash payment is confirmed; then what the cashier took.
    double received_amount = 0.0;

    QLabel* heading_lbl = nullptr;
    QLabel* total_lbl = nullptr;
    QPushButton* confirm_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

    // Cash face.
    QLineEdit* recv_input = nullptr;
    QLabel* change_lbl = nullptr;
    QLabel* quick_amounts_lbl = nullptr;
    QGridLayout* quick_amounts_grid = nullptr;
    std::vector<QPushButton*> quick_buttons;
    std::vector<QPushButton*> numpad_buttons;

    // PromptPay face: the missing-ID message, or the caption and the code.
    QLabel* missing_id_lbl = nullptr;
    QLabel* id_caption_lbl = nullptr;
    QLabel* qr_lbl = nullptr;
    QLabel* hint_lbl = nullptr;

private:
    void _build_cash_ui();
    void _build_promptpay_ui();
};

} // namespace kestrova
