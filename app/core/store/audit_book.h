#pragma once
// The record of what was changed: who did what, when, at which till, and which owner
// approved it. Rows are only ever added; the store itself refuses to change or delete one.

#include "core/access/actor.h"
#include "core/store/records.h"

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

class AuditBook {
public:
    explicit AuditBook(Store& store)
        : _store(store)
    {
    }

    // Adds a row inside a unit of work that is already open: the action's own, so that
    // the action and its record are stored together or not at all.
    static void record(SqlDatabase& db, const Authorized& who, const QString& action, const QString& detail);
    // A row of its own, for what is no store write (a refused approval, a PIN pad's use).
    void add(const Authorized& who, const QString& action, const QString& detail);

    // The newest `limit` rows, newest first.
    std::vector<AuditRow> get_entries(int limit = 1000);

private:
    Store& _store;
};

} // namespace kestrova
