#pragma once
// An operation the one doing it may not do now. The screen that asked turns NeedsOwner
// into the owner's PIN prompt for `permissions` and asks again with that approval.

#include "core/access/permission.h"

#include <QString>

#include <stdexcept>

namespace kestrova {

class PermissionRefused : public std::runtime_error {
public:
    enum class Why {
        NotSignedIn, // PINs are on and nobody is signed in at this till (or the user is gone)
        NeedsOwner, // the user's role may not; an owner's approval for `permissions` would do
    };

    PermissionRefused(Why why, Permissions permissions, const QString& message)
        : std::runtime_error(message.toStdString())
        , why(why)
        , permissions(std::move(permissions))
    {
    }

    Why why;
    Permissions permissions;
};

} // namespace kestrova
