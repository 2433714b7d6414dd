#pragma once
// The one place that decides whether an operation may run: called by each operation that
// changes money, stock, prices, products, users, settings, shifts or documents, inside its
// own unit of work, before it changes anything. Its answer names who the audit row names.

#include "core/access/actor.h"
#include "core/access/permission_refused.h"

namespace kestrova {

class SqlDatabase;

// PINs are on once the store has an active owner.
bool pins_on(SqlDatabase& db);

// With PINs off, everyone may do everything, and the record names the till only. With PINs
// on, `actor` must be an active user of the store, and each of `needs` that the user's role
// may not do must be covered by an unused approval of an active owner, which is then used up.
// Throws PermissionRefused otherwise. The user's role and the approving owner are read from
// the store here, never trusted from the screen.
Authorized authorize(SqlDatabase& db, const Actor& actor, const Permissions& needs = {});

} // namespace kestrova
