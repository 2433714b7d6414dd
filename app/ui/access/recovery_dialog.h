#pragma once
// A forgotten owner PIN: the recovery code and a new PIN, twice. The code works once; the
// next one is shown when the new PIN is set.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace kestrova {

class Access;

class RecoveryDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecoveryDialog(Access& access, QWidget* parent = nullptr);

signals:
    // The owner is signed in with the new PIN.
    void recovered();

private:
    void _recover();

    Access& _access;
    QLineEdit* _code = nullptr;
    QLineEdit* _pin = nullptr;
    QLineEdit* _pin_again = nullptr;
    QLabel* _message = nullptr;
};

} // namespace kestrova
