/*
 * Implements the PIN keypad. On-screen buttons and keyboard keys both add digits to a password
 * field capped at eight, and OK or Enter clears the field and emits entered with what was typed.
 * Every key press first goes through _key_in_burst, which tracks how close together keys arrive
 * and what they typed. An Enter that ends a fast burst of too many characters, or of anything but
 * digits, is taken as a scan and thrown away instead of confirmed. set_message shows or hides the
 * line under the dots.
 */
#include "ui/access/pin_pad.h"

#include "core/sale/barcode_scanner_input.h"
#include "core/translation.h"
#include "ui/widgets/fonts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// The longest PIN there is; more digits are not taken.
constexpr int MAX_DIGITS = 8;

QPushButton* pad_button(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumSize(76, 56);
    button->setFont(sized_font(button->font(), 18, true));
    // The pad keeps the keyboard: a button that took it would swallow the digits typed.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

PinPad::PinPad(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pin_pad"));
    setProperty("pin_entry", true);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    _dots = new QLineEdit(this);
    _dots->setObjectName(QStringLiteral("pin_entry"));
    // Read-only and without focus, the field changes only through _add_digit and _backspace, so
    // every digit passes the eight-digit cap.
    _dots->setReadOnly(true);
    _dots->setFocusPolicy(Qt::NoFocus);
    _dots->setEchoMode(QLineEdit::Password);
    _dots->setAlignment(Qt::AlignCenter);
    _dots->setMinimumHeight(44);
    _dots->setFont(sized_font(_dots->font(), 20, true));
    layout->addWidget(_dots);

    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("pin_message"));
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    _message->setStyleSheet(QStringLiteral("QLabel { color: #c0392b; font-weight: bold; }"));
    // Hidden until set_message gives it text.
    _message->hide();
    layout->addWidget(_message);

    auto* grid = new QGridLayout();
    grid->setSpacing(8);
    for (int digit = 1; digit <= 9; ++digit) {
        QPushButton* button = pad_button(QStringLiteral("pin_digit_%1").arg(digit), this);
        button->setText(QString::number(digit));
        // The digit is captured by value; for 7 the button appends '0' + 7, which is '7'.
        connect(button, &QPushButton::clicked, this, [this, digit] { _add_digit(QChar(u'0' + digit)); });
        // Row and column come from digit - 1: 1 to 3 on row 0, 4 to 6 on row 1, 7 to 9 on row 2;
        // row 3 holds clear, 0 and OK.
        grid->addWidget(button, (digit - 1) / 3, (digit - 1) % 3);
    }
    _clear = pad_button(QStringLiteral("pin_clear"), this);
    // Words, not digits: smaller, so that the longer Thai ones fit.
    _clear->setFont(sized_font(_clear->font(), 13, true));
    connect(_clear, &QPushButton::clicked, this, &PinPad::clear);
    grid->addWidget(_clear, 3, 0);
    QPushButton* zero = pad_button(QStringLiteral("pin_digit_0"), this);
    zero->setText(QStringLiteral("0"));
    connect(zero, &QPushButton::clicked, this, [this] { _add_digit(u'0'); });
    grid->addWidget(zero, 3, 1);
    _ok = pad_button(QStringLiteral("pin_ok"), this);
    _ok->setFont(sized_font(_ok->font(), 13, true));
    _ok->setStyleSheet(QStringLiteral("QPushButton { background: #27ae60; color: white; border-radius: 6px; }"));
    connect(_ok, &QPushButton::clicked, this, &PinPad::_confirm);
    grid->addWidget(_ok, 3, 2);
    layout->addLayout(grid);
    retranslate_ui();
}

QString PinPad::pin() const
{
    return _dots->text();
}

void PinPad::clear()
{
    _dots->clear();
}

void PinPad::set_message(const QString& text)
{
    _message->setText(text);
    _message->setVisible(!text.isEmpty());
}

void PinPad::retranslate_ui()
{
    _clear->setText(t(QStringLiteral("pin_clear")));
    _ok->setText(t(QStringLiteral("pin_ok")));
}

void PinPad::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Runs before the key is handled and for every key, so the burst also counts keys the pad
    // itself does not use.
    const bool burst = _key_in_burst(text);
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') {
        _add_digit(text[0]);
    } else if (event->key() == Qt::Key_Backspace) {
        _backspace();
    } else if (event->key() == Qt::Key_Escape && !pin().isEmpty()) {
        clear();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // For example, thirteen digits arriving as one burst and then Enter count more than eight
        // characters, so they are cleared, not tried; "1234" typed fast and then Enter is
        // confirmed.
        if (burst && _burst_is_a_scan()) {
            clear();
            set_message(t(QStringLiteral("pin_scan_ignored")));
        } else {
            _confirm();
        }
    } else {
        // Other keys go to the base class and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool PinPad::_key_in_burst(const QString& text)
{
    // A key belongs to the burst when it comes within the scanner timeout of the previous key; the
    // first key after a pause starts the count again from zero.
    const bool burst = _last_key.isValid() && _last_key.elapsed() < BarcodeScannerInput::TIMEOUT_MS;
    _last_key.start();
    if (!burst) {
        _burst_characters = 0;
        _burst_not_digits = false;
    }
    // Only a single printable character counts, so Enter, Backspace and other non-printing keys do
    // not add to the burst.
    if (text.size() == 1 && text[0].isPrint()) {
        ++_burst_characters;
        _burst_not_digits = _burst_not_digits || text[0] < u'0' || text[0] > u'9';
    }
    return burst;
}

bool PinPad::_burst_is_a_scan() const
{
    // "12345678" and then Enter in one burst is eight characters, so it is not a scan; a ninth
    // character or any letter makes it one.
    return _burst_characters > MAX_DIGITS || _burst_not_digits;
}

void PinPad::_add_digit(QChar digit)
{
    // Digits after the eighth are dropped without a message.
    if (pin().size() < MAX_DIGITS)
        _dots->setText(pin() + digit);
}

void PinPad::_backspace()
{
    // chopped must not remove more than the text holds, so an empty PIN removes nothing.
    _dots->setText(pin().chopped(pin().isEmpty() ? 0 : 1));
}

void PinPad::_confirm()
{
    // An empty pad sends nothing, so OK with no digits does not reach the receiver.
    if (pin().isEmpty())
        return;
    const QString typed = pin();
    // The pad is cleared before the signal, so the receiver finds it empty and can put its own
    // message under the dots.
    clear();
    emit entered(typed);
}

} // namespace kestrova
