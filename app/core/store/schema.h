#pragma once
// The store's tables and their versions. Each version is applied once, in order, at
// start-up, on either engine; a store made by an older version keeps every row.

#include <vector>

namespace kestrova {

class SqlDatabase;

// Brings the store up to the newest version (or to `up_to`, to make a store as an older
// program did) and seeds the settings that are missing.
void migrate(SqlDatabase& db, int up_to = 0);
// The same inside a unit of work the caller holds (moving a shop to a server).
void migrate_within(SqlDatabase& db, int up_to = 0);
// The version this program writes.
int schema_version();
// Every version this program applies, in order (numbers may be left out: each area of the
// program keeps its own).
std::vector<int> schema_versions();

} // namespace kestrova
