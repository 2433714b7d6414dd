#pragma once
// A failure of the shop's store, with what kind of failure it is, so that a person can
// be told what to do ("close the other program", "plug the drive back in").

#include <stdexcept>
#include <string>

namespace kestrova {

class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Unavailable, // the file or server cannot be reached (moved, unplugged, connection lost)
        Busy, // another program holds the store's write lock
        ReadOnly, // the store may be read but not written
        Full, // the disk is full
        Damaged, // the file is not a store, or it is corrupt
        Refused, // a rule of the store refused the change (a barcode already taken)
        Other,
    };

    // Where the store is: what "cannot be reached" means differs.
    enum class Place { File, Server };

    StoreError(Kind kind, const std::string& message, Place place = Place::File, bool commit_unconfirmed = false)
        : std::runtime_error(message)
        , _kind(kind)
        , _place(place)
        , _commit_unconfirmed(commit_unconfirmed)
    {
    }

    Kind kind() const { return _kind; }
    Place place() const { return _place; }
    // The connection was lost while the store committed: the work may be stored or not,
    // and only reading the store again can tell.
    bool commit_unconfirmed() const { return _commit_unconfirmed; }
    // A connection that met this failure is not used again.
    bool breaks_connection() const { return _kind == Kind::Unavailable || _kind == Kind::Damaged; }

private:
    Kind _kind;
    Place _place = Place::File;
    bool _commit_unconfirmed = false;
};

} // namespace kestrova
