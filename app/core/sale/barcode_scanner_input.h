#pragma once
// Keyboard-wedge scanner capture: a burst of keys close together is one code. On the
// sales page (the page rule): at least three keys no more than 100 ms apart, ended by
// Enter or by 100 ms of silence. Inside a dialog, where a quick person types amounts and
// reasons (the dialog rule): at least six keys, each no more than 30 ms after the last,
// ended by Enter; anything slower, shorter or ended by silence was typed.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace kestrova {

struct ScanRule {
    int min_length = 3;
    int timeout_ms = 100; // the longest gap between two keys of one code
    bool needs_enter = false; // silence ends a burst as typing, never as a code
};

class BarcodeScannerInput : public QObject {
    Q_OBJECT
public:
    static constexpr int MIN_LENGTH = 3;
    static constexpr int TIMEOUT_MS = 100;

    using Rule = ScanRule;
    static constexpr Rule PAGE_RULE{MIN_LENGTH, TIMEOUT_MS, false};
    static constexpr Rule DIALOG_RULE{6, 30, true};

    // `clock` gives monotonic seconds; the default reads the system's monotonic clock.
    explicit BarcodeScannerInput(QObject* parent = nullptr, std::function<double()> clock = {}, Rule rule = PAGE_RULE);

    const Rule& rule() const { return _rule; }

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
    // Judges the keys gathered; `by_enter` when an Enter ended them.
    void _judge(bool by_enter);

    std::function<double()> _clock;
    Rule _rule;
    QString _buffer;
    double _last_key = 0.0;
    QTimer _timer;
};

} // namespace kestrova
