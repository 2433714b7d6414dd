#pragma once
// An owner's PIN asked for on the spot, over the cashier's work: no sign-out. A right
// owner PIN approves the one action and closes the dialog; a wrong one is recorded and
// refused, and the dialog stays for another try or Cancel.

#include "core/access/access_refused.h"
#include "core/access/actor.h"
#include "core/access/permission.h"
#include "core/store/records.h"

#include <QDialog>

class QLabel;

namespace kestrova {

class Access;
class PinPad;

class ApprovalDialog : public QDialog {
    Q_OBJECT
public:
    ApprovalDialog(Access& access, Permissions permissions, const QString& what, QWidget* parent = nullptr);

signals:
    void approved(const kestrova::Approval& approval);

private:
    void _try(const QString& pin);

    Access& _access;
    Permissions _permissions;
    PinPad* _pad = nullptr;
};

// What a person is told when a PIN let nobody in or approved nothing.
QString refused_pin_text(const AccessRefused& refused);
// The words for what the permission lets a person do ("open the settings").
QString permission_text(Permission permission);
// The same for several, joined.
QString permissions_text(const Permissions& permissions);

} // namespace kestrova
