#pragma once
// The two ways a screen meets what a cashier may not do alone. The store's operations
// decide who may change what (see authorize): a screen runs them as the one signed in and,
// when one is refused for want of an owner, asks an owner's PIN for that one action and
// runs it again. What only shows figures is gated here, on the screen.

#include "core/access/actor.h"
#include "core/access/permission.h"

#include <QString>

#include <functional>

class QWidget;

namespace kestrova {

class Access;
class PermissionRefused;

// What an action is called when it fails: the console's tag, the catalogue key of what
// failed (the box's first line), and the words for the owner's prompt (empty: the words of
// the permissions the store asked for).
struct ActionNames {
    QString tag;
    QString failed_key;
    QString what;
};

// Opens the owner-PIN prompt for `permissions` (named by `what`, or by the permissions'
// own words); `approved` runs with the approval once an owner gave it, `refused` (when
// given) when the prompt is cancelled.
void ask_owner(QWidget* parent, Access& access, const Permissions& permissions, const QString& what,
               std::function<void(const Approval&)> approved, std::function<void()> refused = {});

// For a screen that reports its own failures: when `refusal` asks for an owner, opens the
// prompt and, once an owner approves, runs `again` with who is signed in and that approval.
// Returns false, doing nothing, for any other refusal (the caller reports it).
bool ask_owner_for(const PermissionRefused& refusal, QWidget* parent, Access& access,
                   std::function<void(const Actor&)> again, std::function<void()> refused = {});

// Runs `action` with who is signed in at this till, inside the one guard. When the store
// refuses it with NeedsOwner, opens the owner-PIN prompt for what it refused and, once an
// owner approves, runs `action` once more with that approval: the approval serves that
// one try. A cancelled prompt runs `refused`, when given; any other failure is reported,
// then `failed` runs, when given (to ask again for what was typed).
void act(QWidget* parent, Access& access, const ActionNames& names, std::function<void(const Actor&)> action,
         std::function<void()> refused = {}, std::function<void()> failed = {});

// For what a screen only shows: runs `show` at once when the signed-in user may (or PINs
// are off), else after an owner's PIN given on the spot. A cancelled prompt runs `refused`.
void with_permission(QWidget* parent, Access& access, Permission permission, std::function<void()> show,
                     const QString& what = QString(), std::function<void()> refused = {});

} // namespace kestrova
