#pragma once
// The settings rows: read as typed settings, written one key or one page at a time.

#include "core/shop_settings.h"
#include "core/store/records.h"

namespace kestrova {

class Store;

class SettingsStore {
public:
    explicit SettingsStore(Store& store)
        : _store(store)
    {
    }

    // The stored value of `key`, or `default_value` when no row has that key.
    QString get_setting(const QString& key, const QString& default_value = QString());
    void set_setting(const QString& key, const QString& value);
    // Exactly the rows of `settings`, keys that no code reads included.
    SettingsMap get_all_settings();

    // The typed settings as stored now.
    ShopSettings load();
    // Writes every pair as one unit of work: all of them are stored, or none. With an
    // actor (PINs on), the keys whose value changed are recorded in the audit log in it.
    void save(const SettingsMap& values, const std::optional<Actor>& actor = std::nullopt);

private:
    Store& _store;
};

} // namespace kestrova
