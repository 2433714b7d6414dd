/*
 * Keeps one sale's payment as a list of parts in _parts, plus at most one shown PromptPay code
 * whose money is not yet confirmed, in _waiting_promptpay. Each action (adding cash, showing a
 * code, confirming it, undoing) checks its guard, changes those two, then calls _refresh. _refresh
 * rebuilds every label and enables, disables, shows or hides every control from them alone. Money
 * is compared and summed in whole satang through satang(), then divided by 100 back to baht, so
 * doubles leave no stray fraction. The sale is confirmed only when nothing is left and no code
 * waits.
 */
#include "ui/sales/split_payment_dialog.h"

#include "core/money.h"
#include "core/sale/cash_entry.h"
#include "core/sale/promptpay.h"
#include "core/translation.h"
#include "ui/feedback/message_box.h"
#include "ui/widgets/fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace kestrova {

namespace {

// Touched or clicked, never pressed by Enter or Space: a scanner's closing Enter, or a
// bare Enter, adds no part and confirms nothing.
QPushButton* deliberate_button(const QString& object_name, const QString& text, const char* colour, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    // Without auto-default a focused button never becomes the one Enter presses. With no focus the
    // keyboard cannot reach it, so neither Space nor Enter can click it.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(40);
    // With no colour (undo, cancel) the button keeps the default font and look.
    if (colour) {
        button->setFont(sized_font(button->font(), 12, true));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; }"
                                             "QPushButton:disabled { background: #bdc3c7; }")
                                  .arg(QLatin1String(colour)));
    }
    return button;
}

QString part_text(const Tender& part)
{
    // A cash line shows both what counts toward the sale and what was handed over. A part with no
    // recorded amount received shows its amount in that place.
    if (part.method == PaymentType::Cash)
        return t(
            QStringLiteral("split_part_cash"),
            {{"amount", baht_spaced(part.amount)}, {"received", baht_spaced(part.received.value_or(part.amount))}});
    return t(QStringLiteral("split_part_qr"), {{"amount", baht_spaced(part.amount)}});
}

} // namespace

SplitPaymentDialog::SplitPaymentDialog(double total, const ShopSettings& settings, QWidget* parent)
    : QDialog(parent)
    , _total(total)
    , _settings(settings)
{
    setObjectName(QStringLiteral("split_payment_dialog"));
    setWindowTitle(t(QStringLiteral("split_title")));
    setMinimumWidth(440);
    setModal(true);
    _build();
    _refresh();
}

double SplitPaymentDialog::remaining() const
{
    // Summed in satang: a total of 100.00 paid as 33.33 and 66.67 gives 10000 - 3333 - 6667 = 0
    // exactly, so the confirm check's equality with zero holds.
    std::int64_t paid = 0;
    for (const Tender& part : _parts)
        paid += satang(part.amount);
    return double(satang(_total) - paid) / 100.0;
}

void SplitPaymentDialog::_build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("🧾  ") + t(QStringLiteral("split_title")), this);
    heading->setObjectName(QStringLiteral("heading_lbl"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(sized_font(heading->font(), 15, true));
    layout->addWidget(heading);
    auto* total = new QLabel(t(QStringLiteral("pos_total")) + QStringLiteral(":  ") + baht_spaced(_total), this);
    total->setObjectName(QStringLiteral("total_lbl"));
    total->setAlignment(Qt::AlignCenter);
    total->setFont(sized_font(total->font(), 16, true));
    layout->addWidget(total);

    _parts_lbl = new QLabel(this);
    _parts_lbl->setObjectName(QStringLiteral("parts_lbl"));
    _parts_lbl->setWordWrap(true);
    _parts_lbl->setFont(sized_font(_parts_lbl->font(), 12));
    layout->addWidget(_parts_lbl);

    _remaining_lbl = new QLabel(this);
    _remaining_lbl->setObjectName(QStringLiteral("remaining_lbl"));
    _remaining_lbl->setAlignment(Qt::AlignCenter);
    _remaining_lbl->setFont(sized_font(_remaining_lbl->font(), 20, true));
    layout->addWidget(_remaining_lbl);

    auto* caption = new QLabel(t(QStringLiteral("split_amount")), this);
    caption->setObjectName(QStringLiteral("amount_caption_lbl"));
    layout->addWidget(caption);
    _amount_input = new QLineEdit(this);
    _amount_input->setObjectName(QStringLiteral("part_amount_input"));
    _amount_input->setFont(sized_font(_amount_input->font(), 16));
    _amount_input->setMinimumHeight(44);
    _amount_input->setAlignment(Qt::AlignRight);
    // Keeps the typed amount within the length the cash entry rules allow for an amount received.
    _amount_input->setMaxLength(RECEIVED_MAX_LENGTH);
    layout->addWidget(_amount_input);

    auto* add_row = new QHBoxLayout();
    _add_cash_btn = deliberate_button(QStringLiteral("add_cash_part_btn"),
                                      QStringLiteral("💵  ") + t(QStringLiteral("split_add_cash")), "#27ae60", this);
    connect(_add_cash_btn, &QPushButton::clicked, this, &SplitPaymentDialog::_add_cash);
    add_row->addWidget(_add_cash_btn, 1);
    _add_qr_btn = deliberate_button(QStringLiteral("add_qr_part_btn"),
                                    QStringLiteral("📱  ") + t(QStringLiteral("split_add_qr")), "#2980b9", this);
    connect(_add_qr_btn, &QPushButton::clicked, this, &SplitPaymentDialog::_show_promptpay);
    add_row->addWidget(_add_qr_btn, 1);
    layout->addLayout(add_row);

    _qr_caption_lbl = new QLabel(this);
    _qr_caption_lbl->setObjectName(QStringLiteral("part_qr_caption_lbl"));
    _qr_caption_lbl->setAlignment(Qt::AlignCenter);
    _qr_caption_lbl->setFont(sized_font(_qr_caption_lbl->font(), 13, true));
    layout->addWidget(_qr_caption_lbl);
    _qr_lbl = new QLabel(this);
    _qr_lbl->setObjectName(QStringLiteral("part_qr_lbl"));
    _qr_lbl->setAlignment(Qt::AlignCenter);
    layout->addWidget(_qr_lbl);
    _qr_received_btn = deliberate_button(QStringLiteral("part_qr_received_btn"), t(QStringLiteral("split_qr_received")),
                                         "#2980b9", this);
    connect(_qr_received_btn, &QPushButton::clicked, this, &SplitPaymentDialog::_confirm_promptpay);
    layout->addWidget(_qr_received_btn);

    _change_lbl = new QLabel(this);
    _change_lbl->setObjectName(QStringLiteral("change_lbl"));
    _change_lbl->setAlignment(Qt::AlignCenter);
    _change_lbl->setFont(sized_font(_change_lbl->font(), 16, true));
    _change_lbl->setStyleSheet(QStringLiteral("color: #27ae60;"));
    layout->addWidget(_change_lbl);

    _undo_btn = deliberate_button(QStringLiteral("undo_part_btn"), t(QStringLiteral("split_undo")), nullptr, this);
    connect(_undo_btn, &QPushButton::clicked, this, &SplitPaymentDialog::_undo_part);
    layout->addWidget(_undo_btn);
    _confirm_btn
        = deliberate_button(QStringLiteral("confirm_btn"), t(QStringLiteral("pay_confirm_sale")), "#27ae60", this);
    _confirm_btn->setMinimumHeight(48);
    connect(_confirm_btn, &QPushButton::clicked, this, [this] {
        // Checked again here rather than trusting the enabled state, so a click can only confirm
        // parts that cover the total with no code still waiting.
        if (satang(remaining()) == 0 && !_waiting_promptpay)
            emit parts_confirmed(_parts);
    });
    layout->addWidget(_confirm_btn);
    auto* cancel = deliberate_button(QStringLiteral("cancel_btn"), t(QStringLiteral("btn_cancel")), nullptr, this);
    // Cancel may be reached with the keyboard; Escape gives the payment up as well.
    cancel->setFocusPolicy(Qt::StrongFocus);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel);
    // The field starts focused; _refresh, run right after _build, fills it with the whole total
    // and selects it.
    _amount_input->setFocus();
}

std::optional<double> SplitPaymentDialog::_typed_amount()
{
    const std::optional<double> amount = read_received(_amount_input->text());
    // Refuses text that reads as no amount, anything not above zero satang, and anything out of
    // range. The warning names what is left as the amount to type.
    if (!amount || satang(*amount) <= 0 || !amount_in_range(*amount)) {
        MessageBox::warning(this, t(QStringLiteral("split_title")),
                            t(QStringLiteral("split_bad_amount"), {{"amount", baht_spaced(remaining())}}));
        return std::nullopt;
    }
    // Rounded to two decimals so a part never carries more than a satang's precision.
    return round_to(*amount, 2);
}

void SplitPaymentDialog::_add_cash()
{
    // Nothing is added while a code waits or once the total is covered.
    if (_waiting_promptpay || satang(remaining()) <= 0)
        return;
    const std::optional<double> handed = _typed_amount();
    if (!handed)
        return;
    // Cash goes toward what is left; what is handed over beyond it is the change. One
    // drawer takes it all: cash given twice is one cash part.
    const double left = remaining();
    // With 150.00 left and 200.00 handed over, the part is 150.00 received as 200.00, and _refresh
    // shows 50.00 change.
    const double amount = std::min(*handed, left);
    auto cash
        = std::find_if(_parts.begin(), _parts.end(), [](const Tender& p) { return p.method == PaymentType::Cash; });
    if (cash == _parts.end()) {
        _parts.push_back({PaymentType::Cash, amount, *handed});
    } else {
        // A second cash payment adds to the one part. A part of 100.00 received as 100.00, then
        // 60.00 handed with 50.00 left, becomes 150.00 received as 160.00, so the change is 10.00.
        cash->amount = double(satang(cash->amount) + satang(amount)) / 100.0;
        cash->received = double(satang(cash->received.value_or(0.0)) + satang(*handed)) / 100.0;
    }
    _refresh();
}

void SplitPaymentDialog::_show_promptpay()
{
    // The same guard as cash: one code at a time, and only while something is left.
    if (_waiting_promptpay || satang(remaining()) <= 0)
        return;
    const std::optional<double> amount = _typed_amount();
    if (!amount)
        return;
    // A transfer is of its amount exactly: nothing over what is left can be given back.
    if (satang(*amount) > satang(remaining())) {
        MessageBox::warning(this, t(QStringLiteral("split_title")),
                            t(QStringLiteral("split_bad_amount"), {{"amount", baht_spaced(remaining())}}));
        return;
    }
    // With no PromptPay id set there is nothing to build a code for, so no code is shown and
    // nothing waits.
    if (_settings.promptpay_id.isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("split_title")),
                            t(QStringLiteral("pay_id_missing")) + QLatin1Char('\n')
                                + t(QStringLiteral("pay_id_missing_hint")));
        return;
    }
    try {
        const QPixmap code = qr_to_pixmap(_settings.promptpay_id, *amount, 200);
        // A null picture or a thrown error both return before _waiting_promptpay is set. No code
        // then waits, no signal goes out, and the dialog stays as it was.
        if (code.isNull()) {
            MessageBox::warning(this, t(QStringLiteral("split_title")), t(QStringLiteral("pay_qr_fail")));
            return;
        }
        _qr_lbl->setPixmap(code);
        // Kept apart from _parts, so remaining() still counts this amount as owed until the
        // cashier confirms it.
        _waiting_promptpay = *amount;
        emit promptpay_shown(build_payload(_settings.promptpay_id, *amount), *amount);
    } catch (const std::exception& e) {
        MessageBox::warning(this, t(QStringLiteral("split_title")),
                            t(QStringLiteral("pay_qr_error"), {{"error", QString::fromUtf8(e.what())}}));
        return;
    }
    // Reached only when the code is shown. It hides the input and the add buttons and shows the
    // code with its caption.
    _refresh();
}

void SplitPaymentDialog::_confirm_promptpay()
{
    if (!_waiting_promptpay)
        return;
    // Nothing tells the shop that the money arrived: the cashier's click is the confirmation.
    _parts.push_back({PaymentType::PromptPay, *_waiting_promptpay, std::nullopt});
    // Clears the picture and emits promptpay_done, so the customer's display leaves the code.
    _drop_waiting_code();
    _refresh();
}

// Shared by confirming and undoing: either way the code stops waiting and the customer's display
// is told.
void SplitPaymentDialog::_drop_waiting_code()
{
    _waiting_promptpay.reset();
    _qr_lbl->clear();
    emit promptpay_done();
}

void SplitPaymentDialog::_undo_part()
{
    // Undo first withdraws a waiting code and leaves the parts alone. Only with no code waiting
    // does it drop the last part, which removes all merged cash in one step when cash is last.
    if (_waiting_promptpay)
        _drop_waiting_code();
    else if (!_parts.empty())
        _parts.pop_back();
    _refresh();
}

void SplitPaymentDialog::_refresh()
{
    QStringList lines;
    for (std::size_t i = 0; i < _parts.size(); ++i)
        lines << QStringLiteral("%1.  %2").arg(i + 1).arg(part_text(_parts[i]));
    _parts_lbl->setText(lines.join(QLatin1Char('\n')));
    _parts_lbl->setVisible(!lines.isEmpty());

    const double left = remaining();
    _remaining_lbl->setText(t(QStringLiteral("split_remaining"), {{"amount", baht_spaced(left)}}));
    // Red while anything is owed, green at zero. What is left never goes below zero, since cash
    // counts only up to what is left and a code over it is refused.
    _remaining_lbl->setStyleSheet(QStringLiteral("color: %1;").arg(satang(left) > 0 ? "#c0392b" : "#27ae60"));
    const bool waiting = _waiting_promptpay.has_value();
    const bool open = satang(left) > 0 && !waiting;
    _amount_input->setEnabled(open);
    _add_cash_btn->setEnabled(open);
    _add_qr_btn->setEnabled(open);
    // While a code waits, its room is the code's: the dialog stays within a small screen.
    _amount_input->setVisible(!waiting);
    _add_cash_btn->setVisible(!waiting);
    _add_qr_btn->setVisible(!waiting);
    // Looked up by object name, as no member keeps the caption.
    if (auto* caption = findChild<QLabel*>(QStringLiteral("amount_caption_lbl")))
        caption->setVisible(!waiting);
    // Refilled with what is left and selected, so typing replaces it. After a 60.00 code on
    // 100.00, it holds 40.00.
    if (open)
        _amount_input->setText(format_2f(left));
    if (open)
        _amount_input->selectAll();
    _qr_caption_lbl->setVisible(waiting);
    _qr_lbl->setVisible(waiting);
    _qr_received_btn->setVisible(waiting);
    if (waiting)
        _qr_caption_lbl->setText(t(QStringLiteral("split_qr_for"), {{"amount", baht_spaced(*_waiting_promptpay)}}));

    double change = 0.0;
    // Only one cash part can exist, so the change is that part's amount received less its amount.
    for (const Tender& part : _parts) {
        if (part.method == PaymentType::Cash)
            change = double(satang(part.received.value_or(part.amount)) - satang(part.amount)) / 100.0;
    }
    _change_lbl->setText(t(QStringLiteral("pay_change")) + QStringLiteral("  ") + baht_spaced(change));
    // Hidden while there is no change to give.
    _change_lbl->setVisible(change > 0);
    _undo_btn->setEnabled(waiting || !_parts.empty());
    _confirm_btn->setEnabled(satang(left) == 0 && !waiting);
    // The dialog resizes to the controls now shown, as the code and the input take turns.
    adjustSize();
}

} // namespace kestrova
