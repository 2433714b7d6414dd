#pragma once
// Money put in the drawer or taken out of it: the opening float of a shift, cash in, and
// cash out with its reason. Confirmed only with a click: no Enter and no scanner's burst
// presses its button. It stays open until the store has taken the amount.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class CashDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { OpeningFloat, CashIn, CashOut };

    // `note`, when given, says why the dialog came up (a sale that needs a shift).
    explicit CashDialog(Purpose purpose, const QString& note = QString(), QWidget* parent = nullptr);

    Purpose purpose() const { return _purpose; }

signals:
    // An amount in baht, exact to the satang, and the reason (empty for the float).
    void confirmed(double amount, const QString& reason);

private:
    void _confirm();

    Purpose _purpose;
    QLineEdit* _amount = nullptr;
    QLineEdit* _reason = nullptr;
    QLabel* _error = nullptr;
};

} // namespace kestrova
