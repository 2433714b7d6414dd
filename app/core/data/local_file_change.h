#pragma once
// A change of one of this computer's own files beside the store (the till's store.ini, its
// displays' settings): the person's right to make it is decided in the store, and the file
// and its audit row are kept together or not at all.

#include <QString>

#include <functional>
#include <initializer_list>

namespace kestrova {

struct Actor;
class Store;

// One field of such a file, as it was and as it is to be.
struct FieldChange {
    const char* name;
    QString before;
    QString after;
};

// `name: "before" → "after"` for each field that differs, joined by "; "; "" when none does.
QString describe_changes(std::initializer_list<FieldChange> fields);

// Writes the file at `path` through `write` inside one unit of work of `store` that first
// authorizes `actor` for the settings and records `action` with `changes`. When the unit of
// work is not stored, the file is put back as it was (or removed if it was not there).
// Throws what the store or `write` throws; std::runtime_error when the file cannot be read.
void save_with_record(Store& store, const Actor& actor, const QString& path, const QString& action,
                      const QString& changes, const std::function<void()>& write);

} // namespace kestrova
