/*
 * Runs screen actions through the owner-PIN prompt when the signed-in user lacks a permission.
 * ask_owner is the shared step: it opens a self-deleting ApprovalDialog and ties the approved and
 * rejected callbacks to it. ask_owner_for and act call it after a NeedsOwner refusal thrown by an
 * action. with_permission calls it after Access::may says no.
 */
#include "ui/access/permission_gate.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "ui/access/approval_dialog.h"
#include "ui/feedback/user_action.h"

#include <memory>
#include <optional>

namespace kestrova {

void ask_owner(QWidget* parent, Access& access, const Permissions& permissions, const QString& what,
               std::function<void(const Approval&)> approved, std::function<void()> refused)
{
    auto* dialog
        = new ApprovalDialog(access, permissions, what.isEmpty() ? permissions_text(permissions) : what, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is the context object, so these callbacks are disconnected once it closes and
    // deletes itself.
    QObject::connect(dialog, &ApprovalDialog::approved, dialog, std::move(approved));
    if (refused)
        QObject::connect(dialog, &QDialog::rejected, dialog, std::move(refused));
    dialog->open();
}

bool ask_owner_for(const PermissionRefused& refusal, QWidget* parent, Access& access,
                   std::function<void(const Actor&)> again, std::function<void()> refused)
{
    if (refusal.why != PermissionRefused::Why::NeedsOwner)
        return false;
    ask_owner(
        parent, access, refusal.permissions, QString(),
        [&access, again = std::move(again)](const Approval& approval) { again(access.actor(approval)); },
        std::move(refused));
    return true;
}

void act(QWidget* parent, Access& access, const ActionNames& names, std::function<void(const Actor&)> action,
         std::function<void()> refused, std::function<void()> failed)
{
    std::optional<Permissions> needed;
    // The first try runs as the signed-in user. A NeedsOwner refusal is caught and noted instead
    // of reported; any other exception reaches run_action.
    const bool done = run_action(parent, names.tag, names.failed_key, [&] {
        try {
            action(access.actor());
        } catch (const PermissionRefused& refusal) {
            if (refusal.why != PermissionRefused::Why::NeedsOwner)
                throw;
            needed = refusal.permissions;
        }
    });
    // run_action already reported the failure; failed lets the screen ask again.
    if (!done) {
        if (failed)
            failed();
        return;
    }
    // Nothing was noted, so the action finished on the first try.
    if (!needed)
        return;
    ask_owner(
        parent, access, *needed, names.what,
        [parent, &access, names, action = std::move(action), failed](const Approval& approval) {
            if (!run_action(parent, names.tag, names.failed_key, [&] { action(access.actor(approval)); }) && failed)
                failed();
        },
        std::move(refused));
}

void with_permission(QWidget* parent, Access& access, Permission permission, std::function<void()> show,
                     const QString& what, std::function<void()> refused)
{
    if (access.may(permission)) {
        show();
        return;
    }
    ask_owner(
        parent, access, {permission}, what, [show = std::move(show)](const Approval&) { show(); }, std::move(refused));
}

} // namespace kestrova
