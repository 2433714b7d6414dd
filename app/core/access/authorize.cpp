/*
 * Decides, inside an operation's own database work, whether its actor may run it, reading the
 * user's role and any approving owner's role from the users table. PINs count as on while one
 * active owner row exists; with them off, only the till is named.
 */
#include "core/access/authorize.h"

#include "core/store/sql_database.h"

namespace kestrova {

namespace {

struct StoredUser {
    QString name;
    Role role = Role::Cashier;
};

std::optional<StoredUser> active_user(SqlDatabase& db, std::int64_t user_id)
{
    // A user who is missing or inactive reads as none, and so is refused as not signed in.
    auto q = db.query(QStringLiteral("SELECT name, role FROM users WHERE id = ? AND active = 1"), {user_id});
    if (!q->next())
        return std::nullopt;
    return StoredUser{q->text(0), role_from_code(q->text(1))};
}

} // namespace

bool pins_on(SqlDatabase& db)
{
    return db.scalar_int(QStringLiteral("SELECT 1 FROM users WHERE role = 'owner' AND active = 1 LIMIT 1")).has_value();
}

Authorized authorize(SqlDatabase& db, const Actor& actor, const Permissions& needs)
{
    Authorized who;
    who.till = actor.till;
    if (!pins_on(db))
        return who;
    const std::optional<StoredUser> user = actor.user_id ? active_user(db, *actor.user_id) : std::nullopt;
    if (!user)
        throw PermissionRefused(PermissionRefused::Why::NotSignedIn, needs,
                                QStringLiteral("Nobody is signed in at this till"));
    who.user_id = actor.user_id;
    who.user_name = user->name;

    Permissions missing;
    // Only the permissions the role lacks are collected, and the approval must cover each of them.
    for (Permission permission : needs) {
        if (!may(user->role, permission))
            missing.push_back(permission);
    }
    if (missing.empty())
        return who;
    const auto refuse = [&] {
        return PermissionRefused(PermissionRefused::Why::NeedsOwner, missing,
                                 QStringLiteral("This needs an owner's approval (%1)").arg(permission_codes(missing)));
    };
    if (!actor.approval || actor.approval->used() || !actor.approval->covers(missing))
        throw refuse();
    const std::optional<StoredUser> owner = active_user(db, actor.approval->owner_id());
    if (!owner || owner->role != Role::Owner)
        throw refuse();
    // use sets a flag shared by every copy of the approval, so no copy can approve again.
    actor.approval->use();
    who.approved_by_id = actor.approval->owner_id();
    who.approved_by_name = owner->name;
    return who;
}

} // namespace kestrova
