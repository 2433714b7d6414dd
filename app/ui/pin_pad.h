#pragma once
// The keypad a PIN is given on: big buttons for a finger on a touch screen (0-9, clear,
// OK), and the keyboard's digits, Backspace and Enter as well. The PIN shows as dots.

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

    QLineEdit* _dots = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _clear = nullptr;
    QPushButton* _ok = nullptr;
};

} // namespace kestrova
