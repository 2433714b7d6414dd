#pragma once
// Keyboard-wedge scanner capture: a burst of keys no more than 100 ms apart, ended by
// Enter or by 100 ms of silence, is one code.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace kestrova {

class BarcodeScannerInput : public QObject {
    Q_OBJECT
public:
    static constexpr int MIN_LENGTH = 3;
    static constexpr int TIMEOUT_MS = 100;

    // `clock` gives monotonic seconds; the default reads the system's monotonic clock.
    explicit BarcodeScannerInput(QObject* parent = nullptr, std::function<double()> clock = {});

    void key_pressed(const QString& text, int key);
    void _flush();
    // Forgets the keys gathered so far without judging them (a person took over).
    void reset();
    bool gathering() const { return !_buffer.isEmpty(); }

signals:
    void barcode_scanned(const QString& code);
    // The keys gathered were too few to be a code: a person typed them.
    void not_a_code(const QString& typed);

private:
    std::function<double()> _clock;
    QString _buffer;
    double _last_key = 0.0;
    QTimer _timer;
};

} // namespace kestrova
