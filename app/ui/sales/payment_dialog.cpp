/*
 * One dialog with two faces, chosen once in the constructor by payment type. The cash face has a
 * received-amount field, quick amounts, a keypad and a change label kept up to date; the PromptPay
 * face has a QR code for the exact total and a slip area. Both faces end with
 * `_add_confirm_and_cancel`. Confirming only emits `payment_confirmed`, and closing is left to the
 * receiver. `_received` starts at the total and is overwritten only by a confirmed cash payment.
 * Scanned slips come in through `take_scan`, are checked with the optional `_slip_check`, and are
 * kept in `_slip` only while shown as read.
 */
#include "ui/sales/payment_dialog.h"

#include "core/console.h"
#include "core/money.h"
#include "core/sale/cash_entry.h"
#include "core/sale/promptpay.h"
#include "core/translation.h"
#include "ui/feedback/message_box.h"
#include "ui/widgets/fonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kestrova {

namespace {

// Shared by the change label, the cash confirm button and a refused slip.
const char* const GREEN = "#27ae60";
const char* const RED = "#e74c3c";

QLabel* centred_label(const QString& object_name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Green while the cash covers the total, red while it does not. The state is also a property
// of the label, which is what the look is drawn from, so that it can be read as a state.
void show_covered(QLabel* label, bool covered)
{
    label->setProperty("covers_total", covered);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(covered ? GREEN : RED)));
}

QString too_large_text()
{
    return t(QStringLiteral("pay_received_too_large"), {{"max", baht_spaced(MAX_AMOUNT)}});
}

} // namespace

PaymentDialog::PaymentDialog(PaymentType payment, double total, const ShopSettings& settings, QWidget* parent)
    : QDialog(parent)
    , _payment(payment)
    , _total(total)
    , _settings(settings)
    , _received(total)
{
    setObjectName(QStringLiteral("payment_dialog"));
    setWindowTitle(t(QStringLiteral("pay_title")));
    setMinimumWidth(420);
    setModal(true);
    // The widgets of the face not built stay null; `_show_slip` relies on that for the cash face.
    if (payment == PaymentType::Cash)
        _build_cash_ui();
    else
        _build_promptpay_ui();
}

QVBoxLayout* PaymentDialog::_start_layout(const QString& heading, const QString& total_text, int total_point_size,
                                          const char* total_colour)
{
    // Set on the dialog itself, so it is called once per dialog, from whichever face is built.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto* heading_lbl = centred_label(QStringLiteral("heading_lbl"), heading, this);
    heading_lbl->setFont(sized_font(heading_lbl->font(), 15, true));
    layout->addWidget(heading_lbl);
    auto* total_lbl = centred_label(QStringLiteral("total_lbl"), total_text, this);
    total_lbl->setFont(sized_font(total_lbl->font(), total_point_size, true));
    total_lbl->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(total_colour)));
    layout->addWidget(total_lbl);
    return layout;
}

void PaymentDialog::_add_confirm_and_cancel(QVBoxLayout* layout, const QString& confirm_text, const char* colour)
{
    _confirm_btn = new QPushButton(confirm_text, this);
    _confirm_btn->setObjectName(QStringLiteral("confirm_btn"));
    // A payment is confirmed only on purpose, with a click or a touch: no Enter, no Space,
    // no scanner's closing Enter may press it.
    _confirm_btn->setAutoDefault(false);
    // No focus either, so no key press can reach the button.
    _confirm_btn->setFocusPolicy(Qt::NoFocus);
    _confirm_btn->setMinimumHeight(48);
    _confirm_btn->setFont(sized_font(_confirm_btn->font(), 13, true));
    _confirm_btn->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; }").arg(QLatin1String(colour)));
    layout->addWidget(_confirm_btn);

    auto* cancel_btn = new QPushButton(t(QStringLiteral("btn_cancel")), this);
    cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    cancel_btn->setAutoDefault(false);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel_btn);
}

void PaymentDialog::_build_cash_ui()
{
    QVBoxLayout* layout
        = _start_layout(QStringLiteral("💵  ") + t(QStringLiteral("pay_cash")),
                        t(QStringLiteral("pos_total")) + QStringLiteral(":  ") + baht_spaced(_total), 20, "#2c3e50");

    auto* caption = new QLabel(t(QStringLiteral("pay_received")), this);
    caption->setObjectName(QStringLiteral("recv_caption_lbl"));
    caption->setFont(sized_font(caption->font(), 11));
    layout->addWidget(caption);

    // Starts at the total with two decimals, so confirming without typing takes the exact total.
    _recv_input = new QLineEdit(format_2f(_total), this);
    _recv_input->setObjectName(QStringLiteral("recv_input"));
    _recv_input->setFont(sized_font(_recv_input->font(), 18));
    _recv_input->setMinimumHeight(48);
    _recv_input->setAlignment(Qt::AlignRight);
    _recv_input->setMaxLength(RECEIVED_MAX_LENGTH);
    // Each edit, whether typed, from a quick amount or from the keypad, works out the change
    // again.
    connect(_recv_input, &QLineEdit::textChanged, this, [this] { _update_change(); });
    layout->addWidget(_recv_input);

    _change_lbl = centred_label(QStringLiteral("change_lbl"),
                                t(QStringLiteral("pay_change")) + QStringLiteral("  ") + baht_spaced(0.0), this);
    _change_lbl->setFont(sized_font(_change_lbl->font(), 16, true));
    // Green from the start, as the field starts equal to the total. `_update_change` below sets
    // the real state.
    show_covered(_change_lbl, true);
    layout->addWidget(_change_lbl);

    auto* quick_amounts_lbl = new QLabel(t(QStringLiteral("pay_quick_amounts")), this);
    quick_amounts_lbl->setObjectName(QStringLiteral("quick_amounts_lbl"));
    layout->addWidget(quick_amounts_lbl);
    auto* quick_amounts = new QGridLayout();
    // Four amounts to a row: `i / 4` is the row and `i % 4` the column, so the sixth amount (i =
    // 5) sits at row 1, column 1.
    const std::vector<double> amounts = suggest_amounts(_total);
    for (int i = 0; i < int(amounts.size()); ++i) {
        const double amount = amounts[std::size_t(i)];
        auto* button = new QPushButton(baht_spaced_whole(amount), this);
        button->setObjectName(QStringLiteral("quick_amount"));
        // Touched, never reached with the keyboard: Enter and Space stay with the field.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(36);
        button->setFont(sized_font(button->font(), 11));
        connect(button, &QPushButton::clicked, this, [this, amount] { _set_received(amount); });
        quick_amounts->addWidget(button, i / 4, i % 4);
    }
    layout->addLayout(quick_amounts);

    auto* keypad = new QGridLayout();
    // Twelve keys, three to a row, laid out like a phone pad: "00" (i = 9) lands at row 3, column
    // 0.
    const char* const keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "00", "0", "⌫"};
    for (int i = 0; i < 12; ++i) {
        const QString key = QString::fromUtf8(keys[i]);
        auto* button = new QPushButton(key, this);
        button->setObjectName(QStringLiteral("numpad_key"));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(64, 42);
        button->setFont(sized_font(button->font(), 14));
        // The key's text goes unchanged to `numpad_apply`, which decides what "⌫" and "00" do.
        connect(button, &QPushButton::clicked, this, [this, key] { _numpad_press(key); });
        keypad->addWidget(button, i / 3, i % 3);
    }
    layout->addLayout(keypad);

    _add_confirm_and_cancel(layout, t(QStringLiteral("pay_confirm_sale")), GREEN);
    connect(_confirm_btn, &QPushButton::clicked, this, &PaymentDialog::_confirm_cash);
    // Called only now, since it reads both `_recv_input` and `_change_lbl`.
    _update_change();
    // The cashier types the amount taken straight over the total.
    _recv_input->setFocus();
    // Selected, so the first digit typed replaces the whole total.
    _recv_input->selectAll();
}

void PaymentDialog::_build_promptpay_ui()
{
    QVBoxLayout* layout
        = _start_layout(QStringLiteral("📱  ") + t(QStringLiteral("pay_promptpay")), baht_spaced(_total), 28, "#2980b9");

    const QString& promptpay_id = _settings.promptpay_id;
    // Without an ID there is no code and no hint; the confirm button is still built.
    if (promptpay_id.isEmpty()) {
        auto* missing = centred_label(QStringLiteral("missing_id_lbl"),
                                      t(QStringLiteral("pay_id_missing")) + QStringLiteral("\n")
                                          + t(QStringLiteral("pay_id_missing_hint")),
                                      this);
        missing->setStyleSheet(QStringLiteral("color: #e74c3c; font-size: 13px;"));
        layout->addWidget(missing);
    } else {
        auto* caption = centred_label(QStringLiteral("id_caption_lbl"),
                                      t(QStringLiteral("pay_id_caption"), {{"id", promptpay_id}}), this);
        caption->setFont(sized_font(caption->font(), 11));
        layout->addWidget(caption);

        auto* qr_lbl = centred_label(QStringLiteral("qr_lbl"), QString(), this);
        qr_lbl->setMinimumSize(280, 280);
        try {
            // A null pixmap and an exception both leave text in the label where the code would be,
            // and the dialog still opens.
            const QPixmap code = qr_to_pixmap(promptpay_id, _total, 280);
            if (code.isNull())
                qr_lbl->setText(t(QStringLiteral("pay_qr_fail")));
            else
                qr_lbl->setPixmap(code);
        } catch (const std::exception& e) {
            qr_lbl->setText(t(QStringLiteral("pay_qr_error"), {{"error", QString::fromUtf8(e.what())}}));
        }
        layout->addWidget(qr_lbl);

        auto* hint = centred_label(
            QStringLiteral("hint_lbl"),
            t(QStringLiteral("pay_scan_hint")) + QStringLiteral("\n") + t(QStringLiteral("pay_confirm_hint")), this);
        hint->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px;"));
        layout->addWidget(hint);
    }

    // Built on both branches of this face and never on the cash face, which is why `_slip_lbl`
    // stays null there.
    _build_slip_area(layout);
    _add_confirm_and_cancel(layout, t(QStringLiteral("pay_confirm_received")), "#2980b9");
    // Nothing tells the shop that the money arrived: the cashier's word is the confirmation.
    connect(_confirm_btn, &QPushButton::clicked, this, [this] { emit payment_confirmed(_received); });
}

void PaymentDialog::_set_received(double amount)
{
    // `setText` fires `textChanged`, which brings the change label up to date.
    _recv_input->setText(format_2f(amount));
}

void PaymentDialog::_numpad_press(const QString& key)
{
    _recv_input->setText(numpad_apply(_recv_input->text(), key));
}

void PaymentDialog::_update_change()
{
    const QString prefix = t(QStringLiteral("pay_change")) + QStringLiteral("  ");
    // Empty or partly typed text reads as no amount.
    const std::optional<double> received = read_received(_recv_input->text());
    if (!received) {
        // Mid-correction text keeps the colour it had, so the label does not flicker.
        _change_lbl->setText(prefix + baht_spaced(0.0));
        return;
    }
    if (*received > MAX_AMOUNT) {
        // No change is handed back from an amount no sale takes.
        _change_lbl->setText(prefix + baht_spaced(0.0));
        show_covered(_change_lbl, false);
        return;
    }
    // Example: a total of 85 and 100 received shows 15 in green; 50 received shows max(0, -35) = 0
    // in red.
    _change_lbl->setText(prefix + baht_spaced(std::max(0.0, *received - _total)));
    show_covered(_change_lbl, covers_total(*received, _total));
}

void PaymentDialog::_confirm_cash()
{
    // Unreadable text counts as 0, which `covers_total` then judges like any other amount.
    const double received = read_received(_recv_input->text()).value_or(0.0);
    // The ceiling is checked first, so an amount that is too large is not reported as too little.
    if (received > MAX_AMOUNT) {
        MessageBox::warning(this, t(QStringLiteral("pay_title")), too_large_text());
        return;
    }
    if (!covers_total(received, _total)) {
        MessageBox::warning(this, t(QStringLiteral("pay_insufficient_title")), t(QStringLiteral("pay_insufficient")));
        return;
    }
    // Set only after both checks pass, so a refused attempt leaves `received_amount()` where it
    // was.
    _received = received;
    emit payment_confirmed(received);
}

// ---- the customer's transfer slip ------------------------------------------------------

namespace {

QString slip_problem_text(SlipProblem problem)
{
    switch (problem) {
    case SlipProblem::NoChecksum:
        return t(QStringLiteral("slip_no_checksum"));
    case SlipProblem::WrongChecksum:
        return t(QStringLiteral("slip_wrong_checksum"));
    case SlipProblem::BadBank:
        return t(QStringLiteral("slip_bad_bank"));
    case SlipProblem::NoReference:
        return t(QStringLiteral("slip_no_reference"));
    case SlipProblem::NotThai:
        return t(QStringLiteral("slip_not_thai"));
    default:
        // A problem not listed here gives an empty reason inside the damaged-slip message.
        return QString();
    }
}

} // namespace

void PaymentDialog::_build_slip_area(QVBoxLayout* layout)
{
    // Shown once a slip is scanned: what it says, and what it cannot say.
    _slip_lbl = centred_label(QStringLiteral("slip_lbl"), QString(), this);
    _slip_lbl->setWordWrap(true);
    _slip_lbl->setFont(sized_font(_slip_lbl->font(), 11, true));
    // Hidden until a slip is scanned; `_show_slip` shows it.
    _slip_lbl->hide();
    layout->addWidget(_slip_lbl);
    _slip_note_lbl = centred_label(QStringLiteral("slip_note_lbl"), QString(), this);
    _slip_note_lbl->setWordWrap(true);
    // Not the grey of a hint: it says what the cashier still has to check.
    _slip_note_lbl->setStyleSheet(QStringLiteral("color: #b9770e; font-size: 12px;"));
    _slip_note_lbl->hide();
    layout->addWidget(_slip_note_lbl);
}

void PaymentDialog::_show_slip(const QString& text, const QString& note, bool refused)
{
    if (!_slip_lbl)
        return; // the cash face takes no slip
    _slip_lbl->setText(text);
    // Kept as a property as well as a colour, so the state can be read back.
    _slip_lbl->setProperty("refused", refused);
    _slip_lbl->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(refused ? RED : "#2c3e50")));
    _slip_lbl->show();
    _slip_note_lbl->setText(note);
    // An empty note hides its label, so a refused slip shows one line.
    _slip_note_lbl->setVisible(!note.isEmpty());
    // A slip in hand means the customer has scanned the shop's code: the words on how to
    // do that give their room to the slip.
    if (auto* hint = findChild<QLabel*>(QStringLiteral("hint_lbl")))
        hint->hide();
    // Grows to fit the labels just shown, but never shrinks and keeps its width.
    resize(width(), std::max(height(), sizeHint().height()));
}

bool PaymentDialog::take_scan(const QString& code)
{
    // On the cash face every code goes back to the caller.
    if (_payment != PaymentType::PromptPay)
        return false;
    const SlipReading reading = read_slip(code);
    // A code that is neither a slip nor a damaged one goes back to the caller, as false.
    if (!reading.slip && !reading.damaged_slip())
        return false;
    // What is shown is what is kept: a refused or unreadable scan drops an earlier slip.
    _slip.reset();
    if (!reading.slip) {
        _show_slip(t(QStringLiteral("pay_slip_damaged"), {{"why", slip_problem_text(reading.problem)}}), QString(),
                   true);
        return true;
    }
    PromptPaySlip slip = *reading.slip;
    // Stamped on the copy that is kept, at the moment it was read.
    slip.scanned_at = QDateTime::currentDateTime();
    QString note = t(QStringLiteral("pay_slip_unchecked"));
    try {
        // With no check set, the slip is kept with just the unchecked note.
        if (_slip_check) {
            if (const std::optional<std::int64_t> sale = _slip_check(slip.reference)) {
                // `refuse_slip` clears and shows the refusal; true still tells the caller the code
                // was taken.
                refuse_slip(*sale);
                return true;
            }
        }
    } catch (const std::exception& e) {
        // The store checks the reference again as the sale is stored: the slip may stay.
        console_failure(QStringLiteral("Payment"), QStringLiteral("Slip %1 not checked").arg(slip.reference), e);
        // The check failed to run: the failure goes to the console and the note says the slip was
        // not checked.
        note += QLatin1Char('\n') + t(QStringLiteral("pay_slip_not_checked"));
    }
    // The only place a slip is kept: its check found no sale, or could not be run.
    _slip = slip;
    _show_slip(t(QStringLiteral("pay_slip_read"), {{"bank", bank_name(slip.bank_code)}, {"reference", slip.reference}}),
               note, false);
    return true;
}

void PaymentDialog::refuse_slip(std::int64_t sale_id)
{
    // Also called by the caller when the store refuses the slip. The confirm button stays usable,
    // now without a slip.
    _slip.reset();
    _show_slip(t(QStringLiteral("pay_slip_used"), {{"sale", QString::number(sale_id)}}), QString(), true);
}

} // namespace kestrova
