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

BarcodeScannerInput::BarcodeScannerInput(QObject* parent, std::function<double()> clock)
    : QObject(parent)
    , _clock(clock ? std::move(clock) : std::function<double()>(monotonic_seconds))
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
        // The timer of the last key still runs; it will flush an empty buffer.
        _flush();
        return;
    }
    // A gap longer than the timeout starts a new code. The silence timer normally ended
    // the last one already; when the event loop was too busy for it, end it now.
    if (now - _last_key > TIMEOUT_MS / 1000.0 && !_buffer.isEmpty())
        _flush();
    _last_key = now;
    _buffer += text;
    _timer.start(TIMEOUT_MS);
}

void BarcodeScannerInput::_flush()
{
    const QString typed = _buffer;
    const QString code = _buffer.trimmed();
    _buffer.clear();
    if (code.toStdU32String().size() >= MIN_LENGTH)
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
