/*
 * Keeps the signed-in user and whether PINs are on for this till, checks PINs against their stored
 * hashes, and turns wrong PINs into counts and lock ends that the user book stores and records.
 * sign_in, change_pin and recover_owner read the user row, check it, record the outcome, then
 * re-read the row into _current. approve tries one PIN against every unlocked owner. Every lock
 * check and lock end uses _clock, so a test clock moves all lock-outs at once.
 */
#include "core/access/access.h"

#include "core/access/pin_hash.h"
#include "core/store/audit_book.h"
#include "core/store/store.h"
#include "core/store/user_book.h"

#include <algorithm>

namespace kestrova {

namespace {

// Lock ends are stored as UTC ISO text, the form that locked_until parses back.
QString stored_time(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate);
}

} // namespace

Access::Access(Store& store)
    : _store(store)
    , _clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

bool Access::enabled()
{
    try {
        // Read from the store on each call and cached in _enabled for the times the store cannot
        // be read.
        _enabled = _store.users().has_owner();
    } catch (const StoreError&) {
        // The store is out of reach: no action can be stored either; keep the last answer.
    }
    return _enabled;
}

bool Access::may(Permission permission)
{
    if (!enabled())
        return true;
    // With PINs on and nobody signed in, nothing is allowed.
    return _current && kestrova::may(_current->role, permission);
}

Authorized Access::recorded_as(const std::optional<UserRow>& user) const
{
    Authorized who;
    if (user) {
        who.user_id = user->id;
        who.user_name = user->name;
    }
    who.till = _store.till_name();
    return who;
}

Actor Access::actor(std::optional<Approval> approval) const
{
    Actor actor;
    if (_current) {
        actor.user_id = _current->id;
        actor.user_name = _current->name;
    }
    actor.till = _store.till_name();
    actor.approval = std::move(approval);
    return actor;
}

void Access::check_pin_format(const QString& pin)
{
    if (!PinHash::valid_pin(pin))
        throw AccessRefused(AccessRefused::Why::BadPin, QStringLiteral("A PIN is 4 to 8 digits"));
}

QString Access::create_first_owner(const QString& name, const QString& pin)
{
    // The format is checked before anything is stored. Only hashes of the PIN and the recovery
    // code reach the store, and the plain code is returned once.
    check_pin_format(pin);
    const QString code = PinHash::new_recovery_code();
    const std::int64_t id
        = _store.users().create_first_owner(name, PinHash::hash(pin), PinHash::hash(code), _store.till_name());
    _current = _store.users().get_user(id);
    _enabled = true;
    return code;
}

std::int64_t Access::add_user(const QString& name, Role role, const QString& pin, const Actor& actor)
{
    check_pin_format(pin);
    return _store.users().add_user(name, role, PinHash::hash(pin), actor);
}

void Access::change_pin(std::int64_t user_id, const QString& pin, const Actor& actor,
                        const std::optional<QString>& current_pin)
{
    check_pin_format(pin);
    std::optional<QString> checked_hash;
    // The current PIN is checked only when it is given and the actor is changing their own PIN.
    // Otherwise no PIN is checked here and checked_hash stays empty.
    if (current_pin && actor.user_id && *actor.user_id == user_id) {
        const std::optional<UserRow> user = _store.users().get_user(user_id);
        if (!user || !user->active)
            throw AccessRefused(AccessRefused::Why::WrongPin, QStringLiteral("No such user"));
        check_own_pin(*user, *current_pin, QStringLiteral("pin_change_refused"));
        checked_hash = user->pin_hash;
    }
    _store.users().set_pin_hash(user_id, PinHash::hash(pin), actor, checked_hash);
    // Keeps _current in step with the stored row when the signed-in user's own PIN changed.
    if (_current && _current->id == user_id)
        _current = _store.users().get_user(user_id);
}

std::chrono::minutes Access::lock_for(std::int64_t failed_count)
{
    // E.g. 4 gives 0, 5 gives 1 minute, 6 gives 2 and 7 gives 4; from 21 on it stays at 2^16.
    if (failed_count < 5)
        return std::chrono::minutes(0);
    // Capped so that the doubling cannot overflow; 2^16 minutes is some six weeks.
    return std::chrono::minutes(std::int64_t(1) << std::min<std::int64_t>(failed_count - 5, 16));
}

std::optional<QDateTime> Access::locked_until(const UserRow& user) const
{
    if (!user.locked_until)
        return std::nullopt;
    QDateTime until = QDateTime::fromString(*user.locked_until, Qt::ISODate);
    // A lock end that cannot be parsed, or that lies at or before now, counts as no lock.
    if (!until.isValid() || until <= _clock())
        return std::nullopt;
    return until;
}

std::int64_t Access::failures_after_wrong(const UserRow& user) const
{
    return user.failed_count + 1;
}

QDateTime Access::lock_end(std::int64_t failed_count) const
{
    const auto minutes = lock_for(failed_count);
    // An invalid QDateTime means no lock; e.g. a count of 6 gives now plus 120 seconds.
    return minutes.count() > 0 ? _clock().addSecs(std::int64_t(minutes.count()) * 60) : QDateTime();
}

void Access::check_own_pin(const UserRow& user, const QString& pin, const QString& failed_action)
{
    const Authorized who = recorded_as(user);
    if (const auto until = locked_until(user)) {
        // While the user is locked the PIN is not checked. The empty list leaves the stored count
        // and lock as they are, so only the attempt is recorded.
        _store.users().record_failed_pins({}, who, failed_action, QStringLiteral("locked"));
        throw AccessRefused(AccessRefused::Why::Locked, QStringLiteral("%1 is locked").arg(user.name), *until);
    }
    if (!PinHash::verify(user.pin_hash, pin)) {
        const std::int64_t failures = failures_after_wrong(user);
        const QDateTime until = lock_end(failures);
        // Stores the new count and, when this failure starts a lock, its end.
        _store.users().record_failed_pins(
            {{user.id, failures, until.isValid() ? std::optional<QString>(stored_time(until)) : std::nullopt}}, who,
            failed_action, QStringLiteral("wrong PIN (%1 in a row)").arg(failures));
        // Locked only when this failure started a lock; until is then its end, and invalid
        // otherwise.
        throw AccessRefused(until.isValid() ? AccessRefused::Why::Locked : AccessRefused::Why::WrongPin,
                            QStringLiteral("Wrong PIN"), until);
    }
}

void Access::sign_in(std::int64_t user_id, const QString& pin)
{
    const std::optional<UserRow> user = _store.users().get_user(user_id);
    // A missing or inactive user is refused like a wrong PIN.
    if (!user || !user->active)
        throw AccessRefused(AccessRefused::Why::WrongPin, QStringLiteral("No such user"));
    check_own_pin(*user, pin, QStringLiteral("sign_in_failed"));
    const Authorized who = recorded_as(user);
    _store.users().record_good_pin(user->id, who, QStringLiteral("sign_in"), QString());
    _current = _store.users().get_user(user->id);
}

Approval Access::approve(const QString& owner_pin, const Permissions& permissions)
{
    const QString what = permission_codes(permissions);
    std::vector<UserRow> owners;
    std::optional<QDateTime> earliest_unlock;
    // Locked owners are left out and never checked, but the earliest of their lock ends is kept.
    for (UserRow& user : _store.users().get_users()) {
        if (user.role != Role::Owner)
            continue;
        if (const auto until = locked_until(user)) {
            earliest_unlock = earliest_unlock ? std::min(*earliest_unlock, *until) : *until;
            continue;
        }
        owners.push_back(std::move(user));
    }
    const Authorized who = recorded_as(_current);
    // No owner at all gives NoOwner. Owners who are all locked give Locked, with the first unlock.
    if (owners.empty()) {
        if (!earliest_unlock)
            throw AccessRefused(AccessRefused::Why::NoOwner, QStringLiteral("No owner can approve"));
        _store.users().record_failed_pins({}, who, QStringLiteral("approval_refused"),
                                          what + QStringLiteral(": locked"));
        throw AccessRefused(AccessRefused::Why::Locked, QStringLiteral("The owner is locked"), *earliest_unlock);
    }
    for (const UserRow& owner : owners) {
        // The first owner whose hash matches approves; the record names the signed-in user and
        // that owner.
        if (PinHash::verify(owner.pin_hash, owner_pin)) {
            Authorized approved = who;
            approved.approved_by_id = owner.id;
            approved.approved_by_name = owner.name;
            _store.users().record_good_pin(owner.id, approved, QStringLiteral("approval"), what);
            return Approval(owner.id, owner.name, permissions);
        }
    }
    std::vector<FailedPin> failures;
    QDateTime lock;
    // No owner matched, so the PIN counts as wrong for every unlocked owner. E.g. counts 4 and 6
    // become 5 and 7, locking them for 1 and 4 minutes; lock is the earlier end, now plus 1
    // minute.
    for (const UserRow& owner : owners) {
        const std::int64_t count = failures_after_wrong(owner);
        const QDateTime until = lock_end(count);
        if (until.isValid())
            lock = lock.isValid() ? std::min(lock, until) : until;
        failures.push_back(
            {owner.id, count, until.isValid() ? std::optional<QString>(stored_time(until)) : std::nullopt});
    }
    _store.users().record_failed_pins(failures, who, QStringLiteral("approval_refused"),
                                      what + QStringLiteral(": wrong PIN"));
    throw AccessRefused(AccessRefused::Why::WrongPin, QStringLiteral("Wrong owner PIN"), lock);
}

QString Access::recover_owner(const QString& code, const QString& new_pin)
{
    check_pin_format(new_pin);
    const std::optional<RecoveryCode> open = _store.users().open_recovery_code();
    // The typed code is brought to the form it was made in before checking. A missing open code is
    // refused and recorded the same way as a wrong one, with no user named.
    if (!open || !PinHash::verify(open->code_hash, PinHash::normalised_code(code))) {
        _store.audit().add(recorded_as(std::nullopt), QStringLiteral("recovery_failed"), QString());
        throw AccessRefused(AccessRefused::Why::WrongCode, QStringLiteral("Wrong recovery code"));
    }
    // The code is its owner's: it never sets the PIN of another owner.
    const std::optional<UserRow> owner = open->owner_id ? _store.users().get_user(*open->owner_id) : std::nullopt;
    // The code names the owner it was made for, and that user must still be an active owner.
    if (!owner || !owner->active || owner->role != Role::Owner)
        throw AccessRefused(AccessRefused::Why::NoOwner,
                            QStringLiteral("The owner this code was made for is no owner now"));
    const QString next = PinHash::new_recovery_code();
    // The store gets only the code's id, the owner and hashes; the plain next code is returned
    // once.
    _store.users().recover_owner(open->id, owner->id, PinHash::hash(new_pin), PinHash::hash(next), recorded_as(owner));
    _current = _store.users().get_user(owner->id);
    return next;
}

} // namespace kestrova
