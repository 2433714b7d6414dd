#include "core/sale/barcode_scanner_input.h"

#include <QElapsedTimer>

namespace kestrova {

namespace {

double monotonic_seconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

BarcodeScannerInput::BarcodeScannerInput(QObject* parent, std::function<double()> clock, Rule rule)
    : QObject(parent)
    , _clock(clock ? std::move(clock) : std::function<double()>(monotonic_seconds))
    , _rule(rule)
    , _timer(this)
{
    // A child of the capture, so that its settings can be looked up by name.
    _timer.setObjectName(QStringLiteral("flush_timer"));
    _timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early and cut a slow scanner's code in two.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &BarcodeScannerInput::_flush);
}

void BarcodeScannerInput::key_pressed(const QString& text, int key)
{
    const double now = _clock();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The timer of the last key still runs; it will flush an empty buffer. An Enter
        // long after the last key ends no code: the keys before it were typed.
        const bool late = now - _last_key > _rule.timeout_ms / 1000.0;
        _judge(!late);
        return;
    }
    // A gap longer than the timeout starts a new code. The silence timer normally ended
    // the last one already; when the event loop was too busy for it, end it now.
    if (now - _last_key > _rule.timeout_ms / 1000.0 && !_buffer.isEmpty())
        _flush();
    _last_key = now;
    _buffer += text;
    _timer.start(_rule.timeout_ms);
}

void BarcodeScannerInput::_flush()
{
    _judge(false);
}

void BarcodeScannerInput::_judge(bool by_enter)
{
    const QString typed = _buffer;
    const QString code = _buffer.trimmed();
    _buffer.clear();
    const bool ended_right = by_enter || !_rule.needs_enter;
    if (ended_right && code.toStdU32String().size() >= std::size_t(_rule.min_length))
        emit barcode_scanned(code);
    else
        emit not_a_code(typed);
}

void BarcodeScannerInput::reset()
{
    _buffer.clear();
    _timer.stop();
}

} // namespace kestrova
