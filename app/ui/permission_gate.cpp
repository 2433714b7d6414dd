/*
 * Runs an action straight away when the signed-in user holds the permission, and otherwise only
 * after an ApprovalDialog reports an owner's approval.
 */
#include "ui/permission_gate.h"

#include "core/access.h"
#include "ui/approval_dialog.h"

namespace kestrova {

void with_permission(QWidget* parent, Access& access, Permission permission,
                     std::function<void(const std::optional<UserRow>& approver)> action, const QString& what,
                     std::function<void()> refused)
{
    if (access.may(permission)) {
        action(std::nullopt);
        return;
    }
    auto* dialog = new ApprovalDialog(access, permission, what.isEmpty() ? permission_text(permission) : what, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &ApprovalDialog::approved, dialog,
                     [action = std::move(action)](const UserRow& owner) { action(owner); });
    if (refused)
        QObject::connect(dialog, &QDialog::rejected, dialog, std::move(refused));
    // open() returns at once, so with_permission returns before any approval. The dialog deletes
    // itself on close, taking its connections with it.
    dialog->open();
}

} // namespace kestrova
