/*
 * Turns a CustomerView into the pole's two 20-column lines, turns those lines into one byte frame
 * of the chosen command set, and sends the frame over a serial port. pole_lines and pole_frame
 * keep no state, and show calls both for each view. _open then reuses the port or builds a new one
 * from the configuration. Every failure goes through _fail, which closes the port and signals only
 * the first failure until a frame is written whole.
 */
#include "core/display/pole_display.h"

#include "core/money.h"
#include "core/sale/quantity.h"
#include "core/printing/column_text.h"
#include "core/printing/cp874.h"
#include "core/translation.h"

#include <QSerialPort>

#include <algorithm>

namespace kestrova {

namespace {

// Falls back to the key itself when the catalogue has no text for it.
QString text_in(const QString& language, const char* key)
{
    const QString* text = catalogue_text(language, QString::fromLatin1(key));
    return text ? *text : QString::fromLatin1(key);
}

QString padded(const QString& text)
{
    // Cuts first, then adds spaces up to the full width counted in printed columns, so a Thai name
    // with marks above its letters still fills exactly 20.
    const QString cut = cut_to_columns(text, POLE_COLUMNS);
    return cut + QString(std::max(0, POLE_COLUMNS - printed_columns(cut)), QLatin1Char(' '));
}

QString centred(const QString& text)
{
    const QString cut = cut_to_columns(text, POLE_COLUMNS);
    // Half the spare columns go before the text and the rest after it: an 8-column text gets 6
    // spaces on each side.
    return padded(QString((POLE_COLUMNS - printed_columns(cut)) / 2, QLatin1Char(' ')) + cut);
}

// `label` on the left, `amount` on the right; the label gives way to the amount.
QString label_and_amount(const QString& label, double amount)
{
    const QString figure = format_money(amount);
    // One column is kept between label and figure. A 7-character figure leaves 12 columns for the
    // label, and the spaces between push the figure to the last column.
    const int room = std::max(0, POLE_COLUMNS - int(figure.size()) - 1);
    const QString left = cut_to_columns(label, room);
    return padded(left + QString(POLE_COLUMNS - printed_columns(left) - int(figure.size()), QLatin1Char(' ')) + figure);
}

// A name as the display can show it.
QString shown_name(const QString& name, const QString& language, bool display_has_thai)
{
    if (display_has_thai)
        return name.simplified();
    QString ascii;
    for (const QChar ch : name) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F)
            ascii += ch;
        else
            ascii += QLatin1Char(' ');
    }
    ascii = ascii.simplified();
    // A name of Thai alone turns into nothing but spaces and is shown as the catalogue's item
    // word; "Cola ขวด" becomes "Cola".
    const bool readable = std::any_of(ascii.begin(), ascii.end(), [](QChar ch) { return ch.isLetterOrNumber(); });
    return readable ? ascii : text_in(language, "cd_item");
}

} // namespace

QString pole_language(const QString& interface_language, bool display_has_thai)
{
    return display_has_thai && interface_language == QLatin1String("th") ? QStringLiteral("th") : QStringLiteral("en");
}

QStringList pole_lines(const CustomerView& view, const QString& language, bool display_has_thai)
{
    switch (view.state) {
    case CustomerView::State::Welcome:
        return {centred(text_in(language, "cd_welcome")), padded(QString())};
    case CustomerView::State::RingingUp: {
        // Uses the marked line when it is in range, else the last line. An empty cart gives -1 and
        // a blank top line.
        const int index = view.last_line >= 0 && view.last_line < int(view.lines.size()) ? view.last_line
                                                                                         : int(view.lines.size()) - 1;
        QString top = padded(QString());
        if (index >= 0) {
            const CustomerLine& line = view.lines[std::size_t(index)];
            QString name = shown_name(line.name, language, display_has_thai);
            // A weighed line leads with its quantity text; a counted line shows "3x " only when
            // there is more than one piece.
            if (line.weighed)
                name = line_quantity_text(line.quantity, true) + QLatin1Char(' ') + name;
            else if (line.quantity > 1)
                name = QStringLiteral("%1x ").arg(line.quantity) + name;
            top = label_and_amount(name, line.amount);
        }
        return {top, label_and_amount(text_in(language, "cd_total"), view.payable)};
    }
    case CustomerView::State::PromptPay:
        return {centred(text_in(language, "cd_pole_scan")),
                label_and_amount(text_in(language, "cd_total"), view.payable)};
    case CustomerView::State::Thanks:
        if (view.payment == PaymentType::Cash)
            return {centred(text_in(language, "cd_thanks")),
                    label_and_amount(text_in(language, "cd_change"), view.change)};
        return {centred(text_in(language, "cd_thanks")), label_and_amount(text_in(language, "cd_paid"), view.paid)};
    }
    return {padded(QString()), padded(QString())};
}

QByteArray pole_frame(const QStringList& lines, PoleCommands commands, bool thai, int code_table)
{
    // A missing line reads as empty, so a list of fewer than two lines still makes a full frame.
    const QByteArray top = to_cp874(lines.value(0));
    const QByteArray bottom = to_cp874(lines.value(1));
    QByteArray out("\x1b\x40", 2); // initialise
    // The CD5220 frame ignores thai and code_table. Only the ESC/POS frame chooses a character
    // table, and only when thai is set.
    if (commands == PoleCommands::CD5220) {
        // The Thai table of such a display is chosen on the display itself.
        out += '\x0c'; // clear
        out += QByteArray("\x1bQA", 3) + top + '\r';
        out += QByteArray("\x1bQB", 3) + bottom + '\r';
        return out;
    }
    if (thai)
        out += QByteArray("\x1bt", 2) + char(std::clamp(code_table, 0, 255));
    out += '\x0c'; // clear
    out += QByteArray("\x1f$\x01\x01", 4) + top;
    out += QByteArray("\x1f$\x01\x02", 4) + bottom;
    return out;
}

PoleDisplay::PoleDisplay(const DisplayConfig& config, QObject* parent)
    : QObject(parent)
    , _config(config)
{
}

PoleDisplay::~PoleDisplay()
{
    delete _port.data();
}

void PoleDisplay::show(const CustomerView& view)
{
    const QString language = pole_language(get_lang(), _config.pole_thai);
    const QByteArray frame = pole_frame(pole_lines(view, language, _config.pole_thai), _config.pole_commands,
                                        _config.pole_thai, _config.pole_code_table);
    // When the port cannot be opened the frame is dropped; _open has already reported the failure.
    if (!_open())
        return;
    // Written without waiting: the bytes go out while the cashier goes on scanning.
    if (_port->write(frame) != frame.size()) {
        _fail(
            QStringLiteral("Cannot write to the pole display at %1: %2").arg(_config.pole_port, _port->errorString()));
        return;
    }
    // A frame written whole means the pole answers again, so the next failure will be told.
    _failing = false;
}

bool PoleDisplay::_open()
{
    // The port is kept while it is open and without error; otherwise it is thrown away and built
    // again from the configuration.
    if (_port && _port->isOpen() && _port->error() == QSerialPort::NoError)
        return true;
    delete _port.data();
    _port = new QSerialPort(_config.pole_port, this);
    _port->setBaudRate(_config.pole_baud);
    _port->setDataBits(QSerialPort::Data8);
    _port->setParity(QSerialPort::NoParity);
    _port->setStopBits(QSerialPort::OneStop);
    _port->setFlowControl(QSerialPort::NoFlowControl);
    // A pole unplugged while open is noticed by the port: the next frame opens it again.
    connect(_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Timeouts are not treated as failures.
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
            _fail(QStringLiteral("The pole display at %1 failed: %2").arg(_config.pole_port, _port->errorString()));
    });
    if (_port->open(QIODevice::WriteOnly))
        return true;
    _fail(QStringLiteral("Cannot open the pole display at %1: %2").arg(_config.pole_port, _port->errorString()));
    return false;
}

void PoleDisplay::_fail(const QString& message)
{
    // The port is closed even when the failure was already told, so the next show goes through
    // _open again.
    if (_port && _port->isOpen())
        _port->close();
    if (_failing)
        return;
    _failing = true;
    emit failed(message);
}

} // namespace kestrova
