#pragma once
// The settings rows: read as typed settings, written one key or one page at a time.

#include "core/access/actor.h"
#include "core/shop_settings.h"
#include "core/store/records.h"

namespace kestrova {

class SqlDatabase;
class Store;

class SettingsStore {
public:
    explicit SettingsStore(Store& store)
        : _store(store)
    {
    }

    // The stored value of `key`, or `default_value` when no row has that key.
    QString get_setting(const QString& key, const QString& default_value = QString());
    // A value the program keeps for itself (when the last backup was made), never a
    // person's choice: not recorded.
    void set_setting(const QString& key, const QString& value);
    // Exactly the rows of `settings`, keys that no code reads included.
    SettingsMap get_all_settings();

    // The typed settings as stored now.
    ShopSettings load();
    // The same, read within a unit of work that relies on them.
    static ShopSettings read_in(SqlDatabase& db);
    // Writes every pair as one unit of work: all of them are stored, or none, with one
    // audit row of the keys whose value changed. Each key needs what the table of settings
    // says (the language is anyone's, the backups' keys need Backups, the rest Settings).
    void save(const SettingsMap& values, const Actor& actor);

private:
    Store& _store;
};

} // namespace kestrova
