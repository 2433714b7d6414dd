/*
 * Lets an owner who forgot the PIN set a new one using the recovery code. OK runs _recover: the
 * two PIN fields must match, then Access::recover_owner takes the code and the new PIN and returns
 * the next recovery code. The dialog is accepted and that code is shown in a message box over the
 * parent, then recovered is emitted. A mismatch or refusal shows its reason in the red line under
 * the form and keeps the dialog open.
 */
#include "ui/access/recovery_dialog.h"

#include "core/access/access.h"
#include "core/translation.h"
#include "ui/access/approval_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrova {

namespace {

QLineEdit* pin_field(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    // Eight matches the PIN pad's longest PIN; the digits-only flag is a hint to input methods.
    field->setMaxLength(8);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

} // namespace

RecoveryDialog::RecoveryDialog(Access& access, QWidget* parent)
    : QDialog(parent)
    , _access(access)
{
    setObjectName(QStringLiteral("recovery_dialog"));
    // The recovery code opens the owner's PIN: typed here, never taken for a scan.
    setProperty("pin_entry", true);
    setWindowTitle(t(QStringLiteral("recovery_title")));
    auto* form = new QFormLayout(this);
    _code = new QLineEdit(this);
    _code->setObjectName(QStringLiteral("recovery_code"));
    // The placeholder only shows the expected shape; the code is passed to recover_owner as typed.
    _code->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX"));
    _pin = pin_field(QStringLiteral("recovery_pin"), this);
    _pin_again = pin_field(QStringLiteral("recovery_pin_again"), this);
    form->addRow(t(QStringLiteral("recovery_code")), _code);
    form->addRow(t(QStringLiteral("users_new_pin")), _pin);
    form->addRow(t(QStringLiteral("users_pin_again")), _pin_again);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("recovery_message"));
    _message->setStyleSheet(QStringLiteral("QLabel { color: #c0392b; font-weight: bold; }"));
    _message->setWordWrap(true);
    form->addRow(_message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("recovery_ok"));
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    buttons->button(QDialogButtonBox::Cancel)->setText(t(QStringLiteral("btn_cancel")));
    connect(buttons, &QDialogButtonBox::accepted, this, &RecoveryDialog::_recover);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void RecoveryDialog::_recover()
{
    // A mismatch is caught before Access is called, and the dialog stays open.
    if (_pin->text() != _pin_again->text()) {
        _message->setText(t(QStringLiteral("users_pins_differ")));
        return;
    }
    QString next;
    try {
        // recover_owner returns the next recovery code, which the person is shown once the dialog
        // has closed.
        next = _access.recover_owner(_code->text(), _pin->text());
    } catch (const AccessRefused& refused) {
        _message->setText(refused_pin_text(refused));
        return;
    } catch (const std::exception& e) {
        report_failure(this, QStringLiteral("Recovery"), QStringLiteral("pin_failed"), e);
        return;
    }
    // Accepted before the message box opens, so the new code appears over the parent widget
    // instead of over this dialog.
    accept();
    MessageBox::information(parentWidget(), t(QStringLiteral("recovery_title")),
                            t(QStringLiteral("recovery_done"), {{"code", next}}));
    // Emitted last; the lock screen treats it as a sign-in.
    emit recovered();
}

} // namespace kestrova
