#pragma once
// The shop's backups: whole copies of the store made with SQLite's online backup (never a
// file copy, so a backup taken while a sale is being stored is still a sound store),
// written to a chosen folder (a USB stick, a synced folder) under names that carry the
// date and time, the newest N kept. One is made automatically at the first start of a
// day; "back up now" makes one at any time. Restoring checks the chosen file first,
// keeps a safety copy of the current store, then replaces the store whole. Making a
// backup on request and restoring one are the owner's (Permission::Backups), each with
// its audit row; a restore's row is written into the restored store, as part of it.
// A restore never sets the shop's numbers back: the restored store goes on after the
// highest sale, refund, invoice and Z numbers the replaced store ever gave.
//
// Settings: backup_folder (empty: "backups" beside the store), backup_keep (default 14),
// last_backup_at (the time of the last good backup, "yyyy-MM-dd HH:mm:ss").

#include "core/access/actor.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kestrova {

class Store;

struct BackupFile {
    QString path;
    QDateTime taken; // local time, from the file's name
};

class Backups {
public:
    static constexpr int STALE_AFTER_DAYS = 2;

    explicit Backups(Store& store);

    // The clock that names backups and decides whether one is due; tests set their own.
    void set_clock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

    // The chosen folder, or "backups" beside the store when none is chosen.
    QString folder();
    QString default_folder() const;

    // Writes a backup now for `actor`, then deletes the oldest beyond the number kept and
    // records the time as the last good backup, with its audit row. Throws PermissionRefused
    // (before anything is copied when the actor brings no approval), StoreError when it
    // cannot be written (the folder is missing or read-only, the disk is full); no
    // half-written file is left, and no file is left without its record.
    BackupFile back_up_now(const Actor& actor);
    // The day's backup, made by the program itself when none has been made yet today;
    // nothing otherwise.
    std::optional<BackupFile> back_up_if_due();
    // Stores `folder` as where backups are written (empty: the default), for `actor`.
    void choose_folder(const QString& folder, const Actor& actor);
    bool due();
    // The later of the recorded time and the newest backup in the folder; nothing when
    // there has never been one.
    std::optional<QDateTime> last_good_backup();
    // True when no backup is younger than STALE_AFTER_DAYS days (the sales page warns).
    // A store on a server is never due nor overdue: it is backed up on the server.
    bool overdue();
    // The backups in the folder, newest first. Other files there are never touched.
    std::vector<BackupFile> list();

    // Throws RestoreRefused unless `file` is a sound store of this program: it passes
    // PRAGMA integrity_check and holds the shop's tables. `file` itself is not changed.
    static void check(const QString& file);
    // Replaces the store by the backup `file` for `actor`: checks it, keeps a safety copy
    // of the current store beside it (made with the online backup), then replaces the
    // store whole and reopens it. The restored store carries, as part of the replacement,
    // its audit row and the replaced store's highest numbers. A backup without an owner is
    // refused while the current store has PINs on: restoring it would switch them off.
    // Returns the safety copy's path. When the file is refused (RestoreRefused, or
    // PermissionRefused) or anything fails, the current store is as it was.
    QString restore(const QString& file, const Actor& actor);

private:
    void require_file_store() const;
    // Refuses at once an actor that brings no approval and would be refused, so that a
    // long copy is not made for nothing; an approval is used by the operation itself.
    void refuse_early(const Actor& actor, const Permissions& needs);
    BackupFile write_backup(const std::optional<Actor>& actor);
    QString store_folder() const;
    QString free_name(const QString& folder, const QString& stem) const;
    void keep_newest(int kept);

    Store& _store;
    std::function<QDateTime()> _clock;
};

} // namespace kestrova
