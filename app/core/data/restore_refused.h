#pragma once
// A file offered for restoring that is not a sound store of this program: damaged, not
// a database at all, or a database without the shop's tables. The current store is
// untouched when this is thrown.

#include <stdexcept>
#include <string>

namespace kestrova {

class RestoreRefused : public std::runtime_error {
public:
    explicit RestoreRefused(const std::string& why)
        : std::runtime_error(why)
    {
    }
};

} // namespace kestrova
