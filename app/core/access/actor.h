#pragma once
// Who does an action, as the store's operations are given it: the signed-in user (none
// while PINs are off, or while nobody is signed in), the till it is done at, and the owner's
// approval given on the spot for it. Each operation decides with these whether it may run
// (see authorize) and names them in its audit row.

#include "core/access/permission.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrova {

class Access;

// An owner's PIN given on the spot for one action. Only Access makes one, once the PIN
// was checked; the first operation that relies on it uses it up, so that it approves one
// action and never a second, even when its copies are kept.
class Approval {
public:
    std::int64_t owner_id() const { return _owner_id; }
    const QString& owner_name() const { return _owner_name; }
    const Permissions& permissions() const { return _permissions; }
    // It approves each of `needed`.
    bool covers(const Permissions& needed) const;
    bool used() const { return *_used; }
    void use() const { *_used = true; }

private:
    friend class Access;
    Approval(std::int64_t owner_id, QString owner_name, Permissions permissions)
        : _owner_id(owner_id)
        , _owner_name(std::move(owner_name))
        , _permissions(std::move(permissions))
        , _used(std::make_shared<bool>(false))
    {
    }

    std::int64_t _owner_id = 0;
    QString _owner_name;
    Permissions _permissions;
    std::shared_ptr<bool> _used;
};

struct Actor {
    std::optional<std::int64_t> user_id;
    QString user_name;
    QString till;
    std::optional<Approval> approval;
};

// Who an operation's record names once it was let through: the user (read from the store
// in the operation's own unit of work), the owner whose approval it used, and the till.
struct Authorized {
    std::optional<std::int64_t> user_id;
    QString user_name;
    std::optional<std::int64_t> approved_by_id;
    QString approved_by_name;
    QString till;
};

inline bool Approval::covers(const Permissions& needed) const
{
    for (Permission permission : needed) {
        if (std::find(_permissions.begin(), _permissions.end(), permission) == _permissions.end())
            return false;
    }
    return true;
}

} // namespace kestrova
