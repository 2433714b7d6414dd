#include "core/backups.h"

#include "core/console.h"
#include "core/restore_refused.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace kestrova {

namespace {

const QString STAMP = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString STORED_TIME = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// "kestrova-2026-05-01_14-30-05.db", or "...-2.db" for a second one in the same second.
const QRegularExpression& backup_name()
{
    static const QRegularExpression name(
        QStringLiteral("^kestrova-(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:-(\\d+))?\\.db$"));
    return name;
}

// The tables every store of this program has, whatever its version.
const char* const SHOP_TABLES[] = {"products", "transactions", "transaction_items", "stock_logs", "settings", "expenses"};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void check_open_store(const QString& copy, const QString& shown_name)
{
    try {
        SQLite::Database db(copy.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement integrity(db, "PRAGMA integrity_check");
        QStringList problems;
        while (integrity.executeStep()) {
            const QString line = QString::fromStdString(integrity.getColumn(0).getString());
            if (line != QLatin1String("ok"))
                problems << line;
        }
        if (!problems.isEmpty())
            throw RestoreRefused(QStringLiteral("%1 is damaged: %2").arg(shown_name, problems.first()).toStdString());
        for (const char* table : SHOP_TABLES) {
            SQLite::Statement found(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
            found.bind(1, table);
            if (!found.executeStep())
                throw RestoreRefused(QStringLiteral("%1 is not a store of this program: it has no table \"%2\"")
                                         .arg(shown_name, QString::fromLatin1(table))
                                         .toStdString());
        }
        // A plain single file from here on, whatever the copied store's log mode was.
        db.exec("PRAGMA journal_mode = DELETE");
    } catch (const SQLite::Exception& e) {
        throw RestoreRefused(QStringLiteral("%1 is not a sound store: %2").arg(shown_name, QString::fromUtf8(e.what())).toStdString());
    }
}

// A copy of a closed backup file to check or restore from, so that neither a check nor a
// restore ever writes to the chosen file, and a USB stick pulled half-way changes nothing.
void stage(const QString& file, const QString& staged)
{
    if (!QFileInfo(file).isFile())
        throw RestoreRefused(QStringLiteral("%1 cannot be found").arg(native(file)).toStdString());
    QFile::remove(staged);
    if (!QFile::copy(file, staged))
        throw RestoreRefused(QStringLiteral("%1 cannot be read").arg(native(file)).toStdString());
    QFile(staged).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

Backups::Backups(Store& store)
    : _store(store)
    , _clock([] { return QDateTime::currentDateTime(); })
{
}

QString Backups::store_folder() const
{
    return QFileInfo(_store.location()).absolutePath();
}

QString Backups::default_folder() const
{
    return QDir(store_folder()).filePath(QStringLiteral("backups"));
}

QString Backups::folder()
{
    const QString chosen = _store.settings().load().backup_folder.trimmed();
    return chosen.isEmpty() ? default_folder() : chosen;
}

QString Backups::free_name(const QString& folder, const QString& stem) const
{
    QString name = stem + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name = stem + QStringLiteral("-%1.db").arg(n);
    return QDir(folder).filePath(name);
}

void Backups::require_file_store() const
{
    if (_store.dialect().name != QLatin1String("SQLite"))
        throw StoreError(StoreError::Kind::Refused,
                         "A store on a server is backed up and restored on the server, not by this program");
}

BackupFile Backups::back_up_now()
{
    require_file_store();
    const QString target_folder = folder();
    if (!QDir().mkpath(target_folder))
        throw StoreError(StoreError::Kind::Unavailable,
                         QStringLiteral("The backup folder %1 cannot be made").arg(native(target_folder)).toStdString());
    // To the second, as the name and the recorded time keep it.
    QDateTime now = _clock();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QString path = free_name(target_folder, QStringLiteral("kestrova-") + now.toString(STAMP));
    // Written under another name and renamed when complete: a file with a backup's
    // name is always a whole backup.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    try {
        _store.backup_to(part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        throw StoreError(StoreError::Kind::Unavailable,
                         QStringLiteral("The backup %1 cannot be written").arg(native(path)).toStdString());
    }
    try {
        _store.settings().set_setting(QStringLiteral("last_backup_at"), now.toString(STORED_TIME));
    } catch (const StoreError& e) {
        // The backup is whole and in the folder, which counts as well; a store too busy
        // to note the time (another till selling) does not undo it.
        console_line(QStringLiteral("[Backup] The time of the backup was not recorded: %1").arg(QString::fromUtf8(e.what())));
    }
    keep_newest(_store.settings().load().backup_keep());
    console_line(QStringLiteral("[Backup] Wrote %1").arg(native(path)));
    return {path, now};
}

std::vector<BackupFile> Backups::list()
{
    struct Found {
        BackupFile file;
        int number;
    };
    std::vector<Found> found;
    const QDir dir(folder());
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = backup_name().match(name);
        if (!match.hasMatch())
            continue;
        const QDateTime taken = QDateTime::fromString(match.captured(1), STAMP);
        if (!taken.isValid())
            continue;
        found.push_back({{dir.filePath(name), taken}, match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.file.taken != b.file.taken ? a.file.taken > b.file.taken : a.number > b.number;
    });
    std::vector<BackupFile> files;
    for (const Found& f : found)
        files.push_back(f.file);
    return files;
}

void Backups::keep_newest(int kept)
{
    const std::vector<BackupFile> files = list();
    for (std::size_t i = std::size_t(std::max(kept, 1)); i < files.size(); ++i) {
        if (!QFile::remove(files[i].path))
            console_line(QStringLiteral("[Backup] Cannot delete the old backup %1").arg(native(files[i].path)));
    }
}

std::optional<QDateTime> Backups::last_good_backup()
{
    std::optional<QDateTime> last;
    const QDateTime recorded = QDateTime::fromString(_store.settings().load().last_backup_at, STORED_TIME);
    if (recorded.isValid())
        last = recorded;
    // The folder may hold newer ones (made by a second till, or before a restore).
    const std::vector<BackupFile> files = list();
    if (!files.empty() && (!last || files.front().taken > *last))
        last = files.front().taken;
    return last;
}

bool Backups::due()
{
    // A store on a server is backed up on the server: no till makes the day's backup.
    if (_store.dialect().name != QLatin1String("SQLite"))
        return false;
    const std::optional<QDateTime> last = last_good_backup();
    return !last || last->date() < _clock().date();
}

bool Backups::overdue()
{
    // Nor does it warn of one: the server's backups are not the program's to watch.
    if (_store.dialect().name != QLatin1String("SQLite"))
        return false;
    const std::optional<QDateTime> last = last_good_backup();
    return !last || *last < _clock().addDays(-STALE_AFTER_DAYS);
}

std::optional<BackupFile> Backups::back_up_if_due()
{
    if (!due())
        return std::nullopt;
    return back_up_now();
}

void Backups::check(const QString& file)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw RestoreRefused("No temporary folder to check the backup in");
    const QString staged = scratch.filePath(QStringLiteral("check.db"));
    stage(file, staged);
    check_open_store(staged, native(file));
}

QString Backups::restore(const QString& file)
{
    require_file_store();
    const QString here = store_folder();
    const QString staged = QDir(here).filePath(QStringLiteral("restoring.db"));
    struct Cleanup {
        QString path;
        ~Cleanup()
        {
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
                QFile::remove(path + suffix);
        }
    } cleanup{staged};
    stage(file, staged);
    check_open_store(staged, native(file));

    const std::optional<QDateTime> last = last_good_backup();
    const QString safety = free_name(here, QStringLiteral("pos-before-restore-") + _clock().toString(STAMP));
    _store.backup_to(safety);
    _store.restore_from(staged);
    // The restored store remembers its own, older, last backup; the backups are still there.
    if (last)
        _store.settings().set_setting(QStringLiteral("last_backup_at"), last->toString(STORED_TIME));
    console_line(QStringLiteral("[Backup] Restored %1; the store before it is kept as %2").arg(native(file), native(safety)));
    return safety;
}

} // namespace kestrova
