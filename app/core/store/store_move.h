#pragma once
// Moving a shop from its SQLite file to a PostgreSQL server, for a shop that grows to
// several tills: every table is copied, ids kept, into an empty database, in one
// transaction; then each table's row count and the sums of its money columns are
// compared with the file's before it is committed. A database that holds anything is
// refused, so a shop's server store is never mixed with another.

#include "core/access/actor.h"
#include "core/store/postgres_database.h"

#include <QString>

#include <vector>

namespace kestrova {

struct MovedTable {
    QString name;
    std::int64_t rows = 0;
    double money = 0.0; // the sum of its money columns, as checked on both sides
};

class StoreMove {
public:
    // Copies the store file `sqlite_file` (first brought up to this program's version)
    // into the empty database `target`, done by `actor`. It is the owner's: it takes the
    // whole shop, PIN hashes and buyers' tax IDs included, off this computer as a backup
    // does (Backups), and the till is pointed at it next (Settings). The move is recorded
    // in the copy, in the unit of work that stores it, and in the file. Throws
    // PermissionRefused, or StoreError: Refused for a target that is not empty, Other when
    // the copy does not add up (nothing is then committed).
    static std::vector<MovedTable> to_postgres(const QString& sqlite_file, const PostgresConfig& target,
                                               const Actor& actor);
    // What the move asks of its actor.
    static Permissions needs();
};

} // namespace kestrova
