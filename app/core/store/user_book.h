#pragma once
// The users who may sign in, with the hash of their PIN and their failed attempts, and the
// hash of the owner's recovery code. What a PIN is and when a user is locked is decided by
// Access; this stores it, each change with its audit row in one unit of work.

#include "core/access/actor.h"
#include "core/store/records.h"

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

// A failed attempt to store for one user: the new count and lock.
struct FailedPin {
    std::int64_t user_id = 0;
    std::int64_t failed_count = 0;
    std::optional<QString> locked_until;
};

// The owner's one-time recovery code, as stored: only its hash.
struct RecoveryCode {
    std::int64_t id = 0;
    QString code_hash;
    std::optional<std::int64_t> owner_id; // none only for a code no owner could be found for
};

class UserBook {
public:
    explicit UserBook(Store& store)
        : _store(store)
    {
    }

    // Active users: owners first, then by name.
    std::vector<UserRow> get_users();
    std::optional<UserRow> get_user(std::int64_t user_id);
    bool has_owner();

    // The first owner and the hash of the first recovery code, in one unit. Refused when
    // an owner exists already (set up at another till a moment ago).
    std::int64_t create_first_owner(const QString& name, const QString& pin_hash, const QString& code_hash,
                                    const QString& till);
    // Adding a user needs the owner.
    std::int64_t add_user(const QString& name, Role role, const QString& pin_hash, const Actor& actor);
    // A new PIN for `user_id`, which needs the owner (ManageUsers: an owner signed in, or
    // an owner's approval given for this change, whom the record names). `checked_hash`:
    // the hash the user's own current PIN was just checked against (see Access): the change
    // is then that user's own, needs nobody else, and is stored only while that hash is
    // still the one stored.
    void set_pin_hash(std::int64_t user_id, const QString& pin_hash, const Actor& actor,
                      const std::optional<QString>& checked_hash = std::nullopt);

    // A good PIN: the failures are forgotten; `action` is recorded.
    void record_good_pin(std::int64_t user_id, const Authorized& who, const QString& action, const QString& detail);
    // Wrong PINs: each user's new count and lock, and one audit row.
    void record_failed_pins(const std::vector<FailedPin>& failures, const Authorized& who, const QString& action,
                            const QString& detail);

    // The recovery code not used yet: its row, its hash and the owner it was made for.
    std::optional<RecoveryCode> open_recovery_code();
    // Uses the code `code_id` (refused when it was used meanwhile), gives its owner
    // `owner_id` the new PIN and a new code's hash, made for that owner, all in one unit.
    void recover_owner(std::int64_t code_id, std::int64_t owner_id, const QString& pin_hash,
                       const QString& new_code_hash, const Authorized& who);

private:
    Store& _store;
};

} // namespace kestrova
