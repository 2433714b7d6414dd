#pragma once
// Puts the cart aside: an optional note (the customer's name, "back with the wallet"),
// confirmed only with a click, so that neither a bare Enter nor a scanner's closing Enter
// holds a cart by accident.

#include <QDialog>

class QLineEdit;

namespace kestrova {

class HoldDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int NOTE_MAX_LENGTH = 80;

    explicit HoldDialog(const QString& summary, QWidget* parent = nullptr);

signals:
    void hold_confirmed(const QString& note);

private:
    QLineEdit* _note = nullptr;
};

} // namespace kestrova
