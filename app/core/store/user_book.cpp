/*
 * Reads and changes the shop's users and the owner's recovery codes through the Store: reads go
 * through _store.read, and changes through _store.write, which also writes their audit row with
 * AuditBook in the same unit. Where a change depends on what is stored, it uses a guarded UPDATE
 * and checks the affected-row count, and refuses with StoreError::Refused when that count is not
 * 1. Permission checks run through authorize inside the same write, so the check and the change
 * see one state of the store.
 */
#include "core/store/user_book.h"

#include "core/access/authorize.h"
#include "core/access/permission.h"
#include "core/store/audit_book.h"
#include "core/store/store.h"

namespace kestrova {

namespace {

// read_user reads these columns by position 0 to 7, so a column added here must also be read at
// the matching index there.
const QString USER_COLUMNS = QStringLiteral("id, name, role, pin_hash, failed_count, locked_until, active, created_at");

// The active column is stored as an integer, and any nonzero value reads as true; locked_until may
// be null, hence optional_text.
UserRow read_user(const SqlCursor& q)
{
    UserRow row;
    row.id = q.int64(0);
    row.name = q.text(1);
    row.role = role_from_code(q.text(2));
    row.pin_hash = q.text(3);
    row.failed_count = q.int64(4);
    row.locked_until = q.optional_text(5);
    row.active = q.int64(6) != 0;
    row.created_at = q.text(7);
    return row;
}

// The name is trimmed before it is stored, and the callers trim it the same way when they record
// it, so the audit row matches the row. RETURNING id gives the new row's id from the same
// statement.
std::int64_t insert_user(SqlDatabase& db, const QString& name, Role role, const QString& pin_hash)
{
    return *db.scalar_int(QStringLiteral("INSERT INTO users (name, role, pin_hash) VALUES (?, ?, ?) RETURNING id"),
                          {name.trimmed(), role_code(role), pin_hash});
}

void insert_recovery_code(SqlDatabase& db, const QString& code_hash, std::int64_t owner_id)
{
    db.execute(QStringLiteral("INSERT INTO recovery_codes (code_hash, owner_id) VALUES (?, ?)"), {code_hash, owner_id});
}

} // namespace

std::vector<UserRow> UserBook::get_users()
{
    return _store.read([&](SqlDatabase& db) {
        // role = 'owner' is true for owners, and true sorts after false, so DESC brings owners
        // first; ties go by name, then by id, so two users with the same name keep a fixed order.
        auto q = db.query(QStringLiteral("SELECT ") + USER_COLUMNS
                          + QStringLiteral(" FROM users WHERE active = 1 ORDER BY role = 'owner' DESC, name, id"));
        std::vector<UserRow> rows;
        while (q->next())
            rows.push_back(read_user(*q));
        return rows;
    });
}

std::optional<UserRow> UserBook::get_user(std::int64_t user_id)
{
    return _store.read([&](SqlDatabase& db) -> std::optional<UserRow> {
        auto q = db.query(QStringLiteral("SELECT ") + USER_COLUMNS + QStringLiteral(" FROM users WHERE id = ?"),
                          {user_id});
        // An unknown id gives nothing; an inactive user is still returned here, unlike in
        // get_users.
        if (!q->next())
            return std::nullopt;
        return read_user(*q);
    });
}

bool UserBook::has_owner()
{
    return _store.read([&](SqlDatabase& db) {
        return db.scalar_int(QStringLiteral("SELECT COUNT(*) FROM users WHERE role = 'owner' AND active = 1"))
                   .value_or(0)
            > 0;
    });
}

std::int64_t UserBook::create_first_owner(const QString& name, const QString& pin_hash, const QString& code_hash,
                                          const QString& till)
{
    return _store.write([&](SqlDatabase& db) {
        // The owner count is taken again inside the write rather than through has_owner, so the
        // check and the insert see the same store.
        if (db.scalar_int(QStringLiteral("SELECT COUNT(*) FROM users WHERE role = 'owner' AND active = 1")).value_or(0)
            > 0)
            throw StoreError(StoreError::Kind::Refused, "The shop has an owner already");
        const std::int64_t id = insert_user(db, name, Role::Owner, pin_hash);
        insert_recovery_code(db, code_hash, id);
        // No one was signed in to authorize this, so the audit row is made out to the new owner's
        // own id, trimmed name and till.
        AuditBook::record(db, Authorized{id, name.trimmed(), {}, {}, till}, QStringLiteral("owner_created"),
                          name.trimmed());
        return id;
    });
}

std::int64_t UserBook::add_user(const QString& name, Role role, const QString& pin_hash, const Actor& actor)
{
    return _store.write([&](SqlDatabase& db) {
        const Authorized who = authorize(db, actor, {Permission::ManageUsers});
        const std::int64_t id = insert_user(db, name, role, pin_hash);
        AuditBook::record(db, who, QStringLiteral("user_added"),
                          QStringLiteral("%1 (%2)").arg(name.trimmed(), role_code(role)));
        return id;
    });
}

void UserBook::set_pin_hash(std::int64_t user_id, const QString& pin_hash, const Actor& actor,
                            const std::optional<QString>& checked_hash)
{
    _store.write([&](SqlDatabase& db) {
        // Being signed in as the user is not enough to set their PIN: a till left signed in
        // would give the PIN away to whoever comes by.
        const bool own = checked_hash && actor.user_id && *actor.user_id == user_id;
        // A change to one's own PIN asks for no permission, but authorize still runs and gives the
        // Authorized that the audit row records.
        const Authorized who = authorize(db, actor, own ? Permissions{} : Permissions{Permission::ManageUsers});
        auto q = db.query(QStringLiteral("SELECT name FROM users WHERE id = ? AND active = 1"), {user_id});
        if (!q->next())
            throw StoreError(StoreError::Kind::Refused, "No such user");
        const QString name = q->text(0);
        const QString update
            = QStringLiteral("UPDATE users SET pin_hash = ?, failed_count = 0, locked_until = NULL WHERE id = ?");
        // For an own change, the extra pin_hash condition matches no row once the stored hash is
        // no longer the one that was checked, so 0 rows change and the change is refused. Both
        // forms clear the failure count and the lock.
        const std::int64_t changed = own
            ? db.execute(update + QStringLiteral(" AND pin_hash = ?"), {pin_hash, user_id, *checked_hash})
            : db.execute(update, {pin_hash, user_id});
        if (changed != 1)
            throw StoreError(StoreError::Kind::Refused, "The PIN was changed meanwhile; nothing was stored");
        AuditBook::record(db, who, QStringLiteral("pin_changed"), name);
    });
}

void UserBook::record_good_pin(std::int64_t user_id, const Authorized& who, const QString& action,
                               const QString& detail)
{
    _store.write([&](SqlDatabase& db) {
        // The guard skips the update when there is nothing to clear, so an ordinary sign-in
        // changes no user row; the audit row is written either way.
        db.execute(QStringLiteral("UPDATE users SET failed_count = 0, locked_until = NULL WHERE id = ?"
                                  " AND (failed_count <> 0 OR locked_until IS NOT NULL)"),
                   {user_id});
        AuditBook::record(db, who, action, detail);
    });
}

void UserBook::record_failed_pins(const std::vector<FailedPin>& failures, const Authorized& who, const QString& action,
                                  const QString& detail)
{
    _store.write([&](SqlDatabase& db) {
        for (const FailedPin& failure : failures) {
            // Each count and lock is stored as given, overwriting the old values rather than
            // adding to them; one audit row covers the whole batch.
            db.execute(QStringLiteral("UPDATE users SET failed_count = ?, locked_until = ? WHERE id = ?"),
                       {failure.failed_count, sql_optional(failure.locked_until), failure.user_id});
        }
        AuditBook::record(db, who, action, detail);
    });
}

std::optional<RecoveryCode> UserBook::open_recovery_code()
{
    return _store.read([&](SqlDatabase& db) -> std::optional<RecoveryCode> {
        // Only the newest unused code is returned: the rows are ordered by id, descending, with a
        // limit of one.
        auto q = db.query(QStringLiteral(
            "SELECT id, code_hash, owner_id FROM recovery_codes WHERE used_at IS NULL ORDER BY id DESC LIMIT 1"));
        if (!q->next())
            return std::nullopt;
        RecoveryCode code{q->int64(0), q->text(1), std::nullopt};
        if (!q->is_null(2))
            code.owner_id = q->int64(2);
        return code;
    });
}

void UserBook::recover_owner(std::int64_t code_id, std::int64_t owner_id, const QString& pin_hash,
                             const QString& new_code_hash, const Authorized& who)
{
    _store.write([&](SqlDatabase& db) {
        // The dialect turns {now} into the engine's own time expression. The used_at IS NULL guard
        // lets a code be used only once: a second use of the same id updates 0 rows and is
        // refused.
        const std::int64_t used
            = db.execute(db.dialect().sql(QStringLiteral(
                             "UPDATE recovery_codes SET used_at = {now} WHERE id = ? AND used_at IS NULL")),
                         {code_id});
        if (used != 1)
            throw StoreError(StoreError::Kind::Refused, "The recovery code has been used already");
        const std::int64_t reset
            = db.execute(QStringLiteral("UPDATE users SET pin_hash = ?, failed_count = 0, locked_until = NULL"
                                        " WHERE id = ? AND role = 'owner' AND active = 1"),
                         {pin_hash, owner_id});
        // The target must still be an active owner; otherwise the recovery is refused inside the
        // same write that marked the code used.
        if (reset != 1)
            throw StoreError(StoreError::Kind::Refused, "The owner this recovery code was made for is no owner now");
        // The replacement code is made for the same owner; being the newest unused code, it is the
        // one open_recovery_code returns next.
        insert_recovery_code(db, new_code_hash, owner_id);
        AuditBook::record(db, who, QStringLiteral("owner_pin_recovered"), who.user_name);
    });
}

} // namespace kestrova
