/*
 * Shows the payment step of one sale as a modal dialog with one of two faces, picked once in the
 * constructor. The cash face has the cashier type or tap the amount taken, and the change is
 * worked out on every edit. The PromptPay face shows a QR code for the total, and the cashier
 * confirms by hand. On the cash face, each text edit of recv_input runs _update_change, and
 * _confirm_cash writes received_amount before accept(), so the caller can read it after exec()
 * returns. The PromptPay face leaves received_amount at the total.
 */
#include "ui/payment_dialog.h"
#include "ui/fonts.h"

#include "core/cash_entry.h"
#include "core/money.h"
#include "core/promptpay.h"
#include "core/translation.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kestrova {

namespace {

const char* const GREEN = "#27ae60";
const char* const RED = "#e74c3c";

// Labels are given the dialog as parent, so Qt deletes them with it.
QLabel* centred_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Builds a one-rule style sheet, e.g. GREEN gives "color: #27ae60;"; it is used to swap the change
// label between GREEN and RED.
QString change_style(const char* colour)
{
    return QStringLiteral("color: %1;").arg(QLatin1String(colour));
}

} // namespace

// received_amount starts at the total, so it already holds a usable figure on the PromptPay face,
// which never reads a typed amount.
PaymentDialog::PaymentDialog(const QString& payment_type_, double total_, const SettingsMap& settings_,
                             QWidget* parent)
    : QDialog(parent)
    , payment_type(payment_type_)
    , total(total_)
    , settings(settings_)
    , received_amount(total_)
{
    setWindowTitle(t(QStringLiteral("pay_title")));
    setMinimumWidth(420);
    setModal(true);
    // Only the exact string "cash" gives the cash face; any other payment type, empty included,
    // gets the PromptPay face.
    if (payment_type == QLatin1String("cash"))
        _build_cash_ui();
    else
        _build_promptpay_ui();
}

void PaymentDialog::_build_cash_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    heading_lbl = centred_label(QStringLiteral("💵  ") + t(QStringLiteral("pay_cash")), this);
    heading_lbl->setFont(sized_font(heading_lbl->font(), 15, true));
    layout->addWidget(heading_lbl);

    total_lbl = centred_label(t(QStringLiteral("pos_total")) + QStringLiteral(":  ") + baht_spaced(total), this);
    total_lbl->setFont(sized_font(total_lbl->font(), 20, true));
    total_lbl->setStyleSheet(QStringLiteral("color: #2c3e50;"));
    layout->addWidget(total_lbl);

    auto* caption = new QLabel(t(QStringLiteral("pay_received")), this);
    caption->setFont(sized_font(caption->font(), 11));
    layout->addWidget(caption);

    // Prefilled with the exact total, so the change starts at zero and in green, and a sale paid
    // exactly needs only Confirm.
    recv_input = new QLineEdit(format_2f(total), this);
    recv_input->setFont(sized_font(recv_input->font(), 18));
    recv_input->setMinimumHeight(48);
    recv_input->setAlignment(Qt::AlignRight);
    // Every edit goes through this one handler, whether it was typed, set by a quick amount or
    // made on the keypad, since each ends in setText.
    connect(recv_input, &QLineEdit::textChanged, this, [this] { _update_change(); });
    layout->addWidget(recv_input);

    change_lbl = centred_label(t(QStringLiteral("pay_change")) + QStringLiteral("  ") + baht_spaced(0.0), this);
    change_lbl->setFont(sized_font(change_lbl->font(), 16, true));
    change_lbl->setStyleSheet(change_style(GREEN));
    layout->addWidget(change_lbl);

    quick_amounts_lbl = new QLabel(inline_text(QStringLiteral("Quick amounts:"), QStringLiteral("จำนวนเงินด่วน:")), this);
    layout->addWidget(quick_amounts_lbl);

    quick_amounts_grid = new QGridLayout();
    // The grid is four wide: the sixth suggestion, i = 5, lands at row 1, column 1.
    const std::vector<double> amounts = _suggest_amounts(total);
    for (int i = 0; i < int(amounts.size()); ++i) {
        const double amount = amounts[i];
        auto* button = new QPushButton(baht_spaced_whole(amount), this);
        button->setMinimumHeight(40);
        button->setFont(sized_font(button->font(), 11));
        // amount is captured by value, so each button keeps its own figure after the loop.
        connect(button, &QPushButton::clicked, this, [this, amount] { _set_received(amount); });
        quick_amounts_grid->addWidget(button, i / 4, i % 4);
        quick_buttons.push_back(button);
    }
    layout->addLayout(quick_amounts_grid);

    auto* keypad = new QGridLayout();
    // Laid out three wide in phone-keypad order: 7 8 9, 4 5 6, 1 2 3, then 00, 0 and the backspace
    // key. What each key does to the text is left to numpad_apply.
    const char* const keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "00", "0", "⌫"};
    for (int i = 0; i < 12; ++i) {
        const QString key = QString::fromUtf8(keys[i]);
        auto* button = new QPushButton(key, this);
        button->setMinimumSize(64, 48);
        button->setFont(sized_font(button->font(), 14));
        connect(button, &QPushButton::clicked, this, [this, key] { _numpad_press(key); });
        keypad->addWidget(button, i / 3, i % 3);
        numpad_buttons.push_back(button);
    }
    layout->addLayout(keypad);

    confirm_btn = new QPushButton(inline_text(QStringLiteral("✓  Confirm Sale"), QStringLiteral("✓  ยืนยันการชำระเงิน")), this);
    confirm_btn->setMinimumHeight(52);
    confirm_btn->setFont(sized_font(confirm_btn->font(), 13, true));
    confirm_btn->setStyleSheet(QStringLiteral("QPushButton { background: #27ae60; color: white; border-radius: 8px; }"));
    connect(confirm_btn, &QPushButton::clicked, this, &PaymentDialog::_confirm_cash);
    layout->addWidget(confirm_btn);

    cancel_btn = new QPushButton(t(QStringLiteral("btn_cancel")), this);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel_btn);

    // Paints the change label once for the prefilled total, because recv_input got its text before
    // the textChanged connection existed.
    _update_change();
}

void PaymentDialog::_build_promptpay_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    heading_lbl = centred_label(QStringLiteral("📱  ") + t(QStringLiteral("pay_promptpay")), this);
    heading_lbl->setFont(sized_font(heading_lbl->font(), 15, true));
    layout->addWidget(heading_lbl);

    total_lbl = centred_label(baht_spaced(total), this);
    total_lbl->setFont(sized_font(total_lbl->font(), 28, true));
    total_lbl->setStyleSheet(QStringLiteral("color: #2980b9;"));
    layout->addWidget(total_lbl);

    // An unset or empty promptpay_id falls back to an empty string and shows the setup message in
    // place of a QR code; the confirm button below is built either way.
    const QString promptpay_id = setting_or(settings, QStringLiteral("promptpay_id"), QString());
    if (promptpay_id.isEmpty()) {
        missing_id_lbl = centred_label(
            inline_text(QStringLiteral("⚠  PromPay ID not set."), QStringLiteral("⚠  ยังไม่ได้ตั้งค่าหมายเลขพร้อมเพย์"))
                + QStringLiteral("\n")
                + inline_text(QStringLiteral("Go to Settings → PromPay ID."),
                              QStringLiteral("ไปที่ ตั้งค่า → หมายเลขพร้อมเพย์")),
            this);
        missing_id_lbl->setStyleSheet(QStringLiteral("color: #e74c3c; font-size: 13px;"));
        layout->addWidget(missing_id_lbl);
    } else {
        id_caption_lbl = centred_label(QStringLiteral("PromPay: ") + promptpay_id, this);
        id_caption_lbl->setFont(sized_font(id_caption_lbl->font(), 11));
        layout->addWidget(id_caption_lbl);

        qr_lbl = centred_label(QString(), this);
        qr_lbl->setMinimumSize(280, 280);
        try {
            // The code is asked for the ID and the exact total in a 280-pixel square. A null
            // pixmap and an exception both end as text in the same label, so the dialog still
            // opens.
            const QPixmap code = qr_to_pixmap(promptpay_id, total, 280);
            if (code.isNull())
                qr_lbl->setText(t(QStringLiteral("pay_qr_fail")));
            else
                qr_lbl->setPixmap(code);
        } catch (const std::exception& e) {
            qr_lbl->setText(QStringLiteral("QR error: ") + QString::fromUtf8(e.what()));
        }
        layout->addWidget(qr_lbl);

        hint_lbl = centred_label(
            inline_text(QStringLiteral("Customer scans QR with banking app"), QStringLiteral("ลูกค้าสแกน QR ด้วยแอปธนาคาร"))
                + QStringLiteral("\n")
                + inline_text(QStringLiteral("then tap 'Confirm' when paid"),
                              QStringLiteral("แล้วกด 'ยืนยัน' เมื่อชำระเงินเสร็จสิ้น")),
            this);
        hint_lbl->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px;"));
        layout->addWidget(hint_lbl);
    }

    confirm_btn = new QPushButton(
        inline_text(QStringLiteral("✓  Confirm — Payment Received"), QStringLiteral("✓  ยืนยัน — รับชำระเงินแล้ว")), this);
    confirm_btn->setMinimumHeight(52);
    confirm_btn->setFont(sized_font(confirm_btn->font(), 13, true));
    confirm_btn->setStyleSheet(QStringLiteral("QPushButton { background: #2980b9; color: white; border-radius: 8px; }"));
    // Nothing tells the shop that the money arrived: the cashier's word is the confirmation.
    connect(confirm_btn, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(confirm_btn);

    cancel_btn = new QPushButton(t(QStringLiteral("btn_cancel")), this);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel_btn);

    // Keeps the caller's figure equal to the total on this face, whatever the branch above did.
    received_amount = total;
}

std::vector<double> PaymentDialog::_suggest_amounts(double total)
{
    // A static pass-through to suggest_amounts, callable without a dialog.
    return suggest_amounts(total);
}

void PaymentDialog::_set_received(double amount)
{
    // Goes through setText, so textChanged reruns _update_change.
    recv_input->setText(format_2f(amount));
}

void PaymentDialog::_numpad_press(const QString& key)
{
    // The keypad edits the whole text: numpad_apply gets the current text and the key, and its
    // result replaces the field.
    recv_input->setText(numpad_apply(recv_input->text(), key));
}

void PaymentDialog::_update_change()
{
    const QString prefix = t(QStringLiteral("pay_change")) + QStringLiteral("  ");
    // read_received gives no value when it cannot read the text as an amount.
    const std::optional<double> received = read_received(recv_input->text());
    if (!received) {
        // Mid-correction text keeps the colour it had, so the label does not flicker.
        change_lbl->setText(prefix + baht_spaced(0.0));
        return;
    }
    // Change never shows below zero: with a total of 187.50, 200 gives 12.50 while 150 gives 0.00.
    // The colour, chosen by covers_total, is what tells these two cases apart.
    change_lbl->setText(prefix + baht_spaced(std::max(0.0, *received - total)));
    change_lbl->setStyleSheet(change_style(covers_total(*received, total) ? GREEN : RED));
}

void PaymentDialog::_confirm_cash()
{
    // Text that cannot be read counts as 0.0 and is then judged by covers_total like any other
    // amount.
    const double received = read_received(recv_input->text()).value_or(0.0);
    if (!covers_total(received, total)) {
        QMessageBox::warning(this, inline_text(QStringLiteral("Insufficient"), QStringLiteral("เงินไม่เพียงพอ")),
                             inline_text(QStringLiteral("Cash received is less than total."),
                                         QStringLiteral("จำนวนเงินที่รับมาน้อยกว่ายอดที่ต้องชำระ")));
        return;
    }
    // Written before accept(), since the caller reads it once exec() returns.
    received_amount = received;
    accept();
}

} // namespace kestrova
