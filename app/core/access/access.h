#pragma once
// Who is at the till and what they may do. PINs are off until the first owner is set up:
// until then everyone may do everything and nothing is recorded, as in a one-person shop.
// Once on, a user signs in with their PIN; a cashier's sensitive action needs an owner's
// PIN given on the spot (approve), and every sensitive action is recorded with its actor.
//
// Lock-out: a user's wrong PINs are counted; the 5th wrong PIN in a row locks the user for
// 1 minute, and each further wrong PIN after a lock has passed doubles it (2, 4, 8, ...
// minutes). While locked, no PIN of that user is checked. A good PIN forgets the count.

#include "core/access/access_refused.h"
#include "core/access/actor.h"
#include "core/access/permission.h"
#include "core/store/records.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrova {

class Store;

class Access {
public:
    using Clock = std::function<QDateTime()>;

    explicit Access(Store& store);

    // The clock lock-outs are measured with (UTC); tests step a clock of their own.
    void set_clock(Clock clock) { _clock = std::move(clock); }
    QDateTime now() const { return _clock(); }

    // True once an owner exists. When the store cannot be read, the last answer stands.
    bool enabled();
    // The signed-in user; none while PINs are off or nobody is signed in.
    const std::optional<UserRow>& current() const { return _current; }
    // What the signed-in user may do alone; everything while PINs are off. For what a screen
    // shows; the store's operations decide for themselves (see authorize).
    bool may(Permission permission);
    // Who does an action now at this till: the signed-in user (none while PINs are off or
    // nobody is signed in), with the owner's approval for it when one was given.
    Actor actor(std::optional<Approval> approval = std::nullopt) const;

    // The first owner, signed in at once. Returns the recovery code, to be shown once.
    QString create_first_owner(const QString& name, const QString& pin);
    // Adding a user, owner or cashier, needs the owner (ManageUsers).
    std::int64_t add_user(const QString& name, Role role, const QString& pin, const Actor& actor);
    // A new PIN for `user_id`. A user changing their own PIN gives their `current_pin`: it
    // is checked here, and a wrong one counts as a wrong PIN of theirs, lock-out and record
    // included (AccessRefused). Without it, or for anyone else's PIN, the change needs the
    // owner: an owner signed in, or an owner's approval given for it, whom the record names.
    void change_pin(std::int64_t user_id, const QString& pin, const Actor& actor,
                    const std::optional<QString>& current_pin = std::nullopt);

    // Signs the user in, or throws AccessRefused (WrongPin, Locked) after recording the failure.
    void sign_in(std::int64_t user_id, const QString& pin);
    void sign_out() { _current.reset(); }

    // The approval of the owner whose PIN this is, for one action that needs `permissions`:
    // the approval is recorded. A wrong PIN counts against every owner it was tried on, is
    // recorded, and throws AccessRefused.
    Approval approve(const QString& owner_pin, const Permissions& permissions);

    // A forgotten owner PIN: the recovery code (works once) sets `new_pin` for the owner it
    // was made for and signs them in. Returns the next recovery code, made for that owner,
    // to be shown once.
    QString recover_owner(const QString& code, const QString& new_pin);

    // How long the `failed_count`-th wrong PIN in a row locks a user (0 below 5).
    static std::chrono::minutes lock_for(std::int64_t failed_count);
    // Until when the user is locked, if that is still ahead of now.
    std::optional<QDateTime> locked_until(const UserRow& user) const;

private:
    static void check_pin_format(const QString& pin);
    // Checks `pin` against the user's own; a wrong one, or any while the user is locked, is
    // stored with its count and lock and recorded as `failed_action`, and throws.
    void check_own_pin(const UserRow& user, const QString& pin, const QString& failed_action);
    std::int64_t failures_after_wrong(const UserRow& user) const;
    QDateTime lock_end(std::int64_t failed_count) const;
    Authorized recorded_as(const std::optional<UserRow>& user) const;

    Store& _store;
    Clock _clock;
    std::optional<UserRow> _current;
    bool _enabled = false;
};

} // namespace kestrova
