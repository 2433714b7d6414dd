/*
 * Keeps the shop's settings rows and reads and writes them through the Store's read and write
 * units. Single keys are read and written unrecorded, while save sets a whole page as one
 * authorized, audited unit. save first compares every pair with its stored value and builds the
 * change list. It then authorizes with the permissions gathered for all the keys, upserts every
 * pair and records one audit row.
 */
#include "core/store/settings_store.h"

#include "core/access/authorize.h"
#include "core/store/audit_book.h"
#include "core/store/store.h"

#include <QStringList>

#include <algorithm>

namespace kestrova {

namespace {

// Relies on `key` being unique in `settings`: a second write of the same key replaces the value
// rather than adding a row.
void upsert(SqlDatabase& db, const QString& key, const QString& value)
{
    db.execute(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"
                              " ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
               {key, value});
}

// What the table of settings says each key needs, once each.
Permissions needed_for(const SettingsMap& values)
{
    // Each permission is added only once, so a page of several backup keys asks for Backups a
    // single time.
    Permissions needs;
    const auto need = [&needs](Permission permission) {
        if (std::find(needs.begin(), needs.end(), permission) == needs.end())
            needs.push_back(permission);
    };
    for (const auto& [key, value] : values) {
        // A key for which needed_to_change gives nothing adds no permission, so it needs only what
        // authorize asks of anyone.
        if (const std::optional<Permission> needs = needed_to_change(key))
            need(*needs);
    }
    return needs;
}

} // namespace

QString SettingsStore::get_setting(const QString& key, const QString& default_value)
{
    return _store.read([&](SqlDatabase& db) {
        auto q = db.query(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
        // Only the first matching row is read; with no row the default comes back, even when it is
        // empty.
        return q->next() ? q->text(0) : default_value;
    });
}

void SettingsStore::set_setting(const QString& key, const QString& value)
{
    _store.write([&](SqlDatabase& db) { upsert(db, key, value); });
}

SettingsMap SettingsStore::get_all_settings()
{
    return _store.read([&](SqlDatabase& db) {
        auto q = db.query(QStringLiteral("SELECT key, value FROM settings"));
        SettingsMap settings;
        while (q->next())
            settings[q->text(0)] = q->text(1);
        return settings;
    });
}

ShopSettings SettingsStore::load()
{
    return ShopSettings::from(get_all_settings());
}

// Uses the caller's connection and opens no unit of its own, so it sees what that unit has written
// so far.
ShopSettings SettingsStore::read_in(SqlDatabase& db)
{
    auto q = db.query(QStringLiteral("SELECT key, value FROM settings"));
    SettingsMap settings;
    while (q->next())
        settings[q->text(0)] = q->text(1);
    return ShopSettings::from(settings);
}

void SettingsStore::save(const SettingsMap& values, const Actor& actor)
{
    _store.write([&](SqlDatabase& db) {
        QStringList changes;
        for (const auto& [key, value] : values) {
            auto q = db.query(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
            // A missing row and a NULL value both count as no value, so writing any value to such
            // a key, an empty one included, is a change.
            const std::optional<QString> before = q->next() ? q->optional_text(0) : std::nullopt;
            // For example, `language` stored as "en" and saved as "th" adds `language: "en" →
            // "th"`.
            if (!before || *before != value)
                changes << QStringLiteral("%1: \"%2\" → \"%3\"").arg(key, before.value_or(QString()), value);
        }
        // With nothing changed, nobody is authorized and nothing is written or recorded, so saving
        // an unchanged page never refuses anyone.
        if (changes.isEmpty())
            return;
        // The permissions come from every key of the page, the unchanged ones included.
        const Authorized who = authorize(db, actor, needed_for(values));
        for (const auto& [key, value] : values)
            upsert(db, key, value);
        AuditBook::record(db, who, QStringLiteral("settings_change"), changes.join(QStringLiteral("; ")));
    });
}

} // namespace kestrova
