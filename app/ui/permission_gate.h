#pragma once
// The one way a screen does what a cashier may not do alone: at once when the signed-in
// user may (or PINs are off), else after an owner's PIN given on the spot.

#include "core/permission.h"
#include "core/store/records.h"

#include <functional>
#include <optional>

class QWidget;

namespace kestrova {

class Access;

// Runs `action` with the approving owner (none when no approval was needed), or, when an
// approval is needed, opens the owner-PIN prompt and runs it once an owner approves. A
// cancelled or refused approval runs nothing. `what` names the action for the prompt;
// empty: the permission's own words.
// `refused`, when given, runs when the prompt is cancelled.
void with_permission(QWidget* parent, Access& access, Permission permission,
                     std::function<void(const std::optional<UserRow>& approver)> action, const QString& what = QString(),
                     std::function<void()> refused = {});

} // namespace kestrova
