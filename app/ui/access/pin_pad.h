#pragma once
// The keypad a PIN is given on: big buttons for a finger on a touch screen (0-9, clear,
// OK), and the keyboard's digits, Backspace and Enter as well. The PIN shows as dots.
//
// A barcode scanned while the pad has the keyboard is no PIN: it must not count as a wrong
// one, or stray scans at the counter would lock the user out. The pad tells them apart by
// what is sent, never by speed alone, since a PIN typed by a quick hand comes as fast as a
// scan: a burst of keys (each within the scanner's 100 ms of the last) that ends in Enter
// and holds more characters than a PIN has (8) or anything but digits is a scan; 4 to 8
// digits are a PIN at any speed. The pad is marked "pin_entry", so that the scan gate
// leaves its keys alone.

#include <QElapsedTimer>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class PinPad : public QWidget {
    Q_OBJECT
public:
    explicit PinPad(QWidget* parent = nullptr);

    QString pin() const;
    void clear();
    // A line under the dots: why the last PIN was refused; empty hides it.
    void set_message(const QString& text);
    void retranslate_ui();

signals:
    // OK or Enter with at least one digit typed.
    void entered(const QString& pin);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _add_digit(QChar digit);
    void _backspace();
    void _confirm();
    // Notes a key's time and what it typed; true while the keys come as a scanner sends them.
    bool _key_in_burst(const QString& text);
    // The burst that `Enter` ends is more than a PIN can be.
    bool _burst_is_a_scan() const;

    QElapsedTimer _last_key;
    int _burst_characters = 0;
    bool _burst_not_digits = false;

    QLineEdit* _dots = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _clear = nullptr;
    QPushButton* _ok = nullptr;
};

} // namespace kestrova
