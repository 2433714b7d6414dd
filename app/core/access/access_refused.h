#pragma once
// A PIN that did not let its user in or did not approve an action.

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace kestrova {

class AccessRefused : public std::runtime_error {
public:
    enum class Why {
        WrongPin,
        Locked, // too many wrong PINs; see locked_until
        BadPin, // not 4 to 8 digits
        NoOwner, // no owner to approve, or PINs are off
        WrongCode, // a recovery code that is not the shop's current one
    };

    AccessRefused(Why why, const QString& message, QDateTime locked_until = {})
        : std::runtime_error(message.toStdString())
        , why(why)
        , locked_until(std::move(locked_until))
    {
    }

    Why why;
    QDateTime locked_until; // UTC; for Locked, and for a wrong PIN that locked the user
};

} // namespace kestrova
