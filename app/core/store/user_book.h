#pragma once
// The users who may sign in, with the hash of their PIN and their failed attempts, and the
// hash of the owner's recovery code. What a PIN is and when a user is locked is decided by
// Access; this stores it, each change with its audit row in one unit of work.

#include "core/actor.h"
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
    // A user's own PIN, or another's with the owner.
    void set_pin_hash(std::int64_t user_id, const QString& pin_hash, const Actor& actor);

    // A good PIN: the failures are forgotten; `action` is recorded.
    void record_good_pin(std::int64_t user_id, const Authorized& who, const QString& action, const QString& detail);
    // Wrong PINs: each user's new count and lock, and one audit row.
    void record_failed_pins(const std::vector<FailedPin>& failures, const Authorized& who, const QString& action,
                            const QString& detail);

    // The recovery code not used yet: its row id and hash.
    std::optional<std::pair<std::int64_t, QString>> open_recovery_code();
    // Uses the code `code_id` (refused when it was used meanwhile), gives the owner the new
    // PIN and the shop the new code's hash, all in one unit.
    void recover_owner(std::int64_t code_id, std::int64_t owner_id, const QString& pin_hash,
                       const QString& new_code_hash, const Authorized& who);

private:
    Store& _store;
};

} // namespace kestrova
