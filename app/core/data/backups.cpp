#include "core/data/backups.h"

#include "core/access/authorize.h"
#include "core/console.h"
#include "core/data/private_files.h"
#include "core/data/restore_refused.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/document_numbers.h"
#include "core/store/schema.h"
#include "core/store/settings_store.h"
#include "core/store/sqlite_database.h"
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
const char* const SHOP_TABLES[]
    = {"products", "transactions", "transaction_items", "stock_logs", "settings", "expenses"};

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
        throw RestoreRefused(
            QStringLiteral("%1 is not a sound store: %2").arg(shown_name, QString::fromUtf8(e.what())).toStdString());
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

void record_last_backup(SqlDatabase& db, const QDateTime& at)
{
    db.execute(QStringLiteral("INSERT INTO settings (key, value) VALUES ('last_backup_at', ?)"
                              " ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
               {at.toString(STORED_TIME)});
}

// Who the restored store's record names: the names always, an id only where the restored
// store holds that same user (its ids may belong to other people, or to nobody).
Authorized as_known_in(SqlDatabase& restored, Authorized who)
{
    const auto same_user = [&restored](const std::optional<std::int64_t>& id, const QString& name) {
        return id && restored.scalar_int(QStringLiteral("SELECT 1 FROM users WHERE id = ? AND name = ?"), {*id, name});
    };
    if (!same_user(who.user_id, who.user_name))
        who.user_id.reset();
    if (!same_user(who.approved_by_id, who.approved_by_name))
        who.approved_by_id.reset();
    return who;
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

void Backups::refuse_early(const Actor& actor, const Permissions& needs)
{
    if (actor.approval)
        return;
    _store.read([&](SqlDatabase& db) { authorize(db, actor, needs); });
}

BackupFile Backups::back_up_now(const Actor& actor)
{
    return write_backup(actor);
}

BackupFile Backups::write_backup(const std::optional<Actor>& actor)
{
    require_file_store();
    if (actor)
        refuse_early(*actor, {Permission::Backups});
    const QString target_folder = folder();
    const bool default_place = QDir::cleanPath(target_folder) == QDir::cleanPath(default_folder());
    if (!make_private_path(target_folder))
        throw StoreError(
            StoreError::Kind::Unavailable,
            QStringLiteral("The backup folder %1 cannot be made").arg(native(target_folder)).toStdString());
    // The folder beside the store is the program's own; a folder the shop chose keeps its rights.
    if (default_place)
        make_private_folder(target_folder);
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
    make_private_file(part);
    if (actor) {
        // Asked for by a person: the backup, its time and its record are kept together.
        try {
            _store.write([&](SqlDatabase& db) {
                const Authorized who = authorize(db, *actor, {Permission::Backups});
                if (!QFile::rename(part, path))
                    throw StoreError(StoreError::Kind::Unavailable,
                                     QStringLiteral("The backup %1 cannot be written").arg(native(path)).toStdString());
                record_last_backup(db, now);
                AuditBook::record(db, who, QStringLiteral("backup"), native(path));
            });
        } catch (...) {
            QFile::remove(part);
            QFile::remove(path);
            throw;
        }
    } else {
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
            console_line(QStringLiteral("[Backup] The time of the backup was not recorded: %1")
                             .arg(QString::fromUtf8(e.what())));
        }
    }
    keep_newest(_store.settings().load().backup_keep());
    console_line(QStringLiteral("[Backup] Wrote %1").arg(native(path)));
    return {path, now};
}

void Backups::choose_folder(const QString& folder, const Actor& actor)
{
    _store.settings().save({{QStringLiteral("backup_folder"), folder.isEmpty() ? QString() : QDir::cleanPath(folder)}},
                           actor);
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
    return write_backup(std::nullopt);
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

QString Backups::restore(const QString& file, const Actor& actor)
{
    require_file_store();
    refuse_early(actor, {Permission::Backups});
    const QString here = store_folder();
    const QString staged = QDir(here).filePath(QStringLiteral("restoring.db"));
    struct Cleanup {
        QString path;
        ~Cleanup()
        {
            for (const QString& suffix :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
                QFile::remove(path + suffix);
        }
    } cleanup{staged};
    stage(file, staged);
    check_open_store(staged, native(file));

    // Decided on the current store, which the owner's PIN belongs to; its numbers are read
    // in the same unit, and those kept beside it count too.
    NumberMarks marks = read_marks_file(here);
    bool pins_were_on = false;
    const Authorized who = _store.write([&](SqlDatabase& db) {
        const Authorized authorized = authorize(db, actor, {Permission::Backups});
        marks.raise_to(read_number_marks(db));
        pins_were_on = pins_on(db);
        return authorized;
    });
    const std::optional<QDateTime> last = last_good_backup();
    const QString safety = free_name(here, QStringLiteral("pos-before-restore-") + _clock().toString(STAMP));

    // The staged copy is made what the store will be, then copied in whole: its numbers go
    // on from the current store's, and its record says who restored what. The online copy
    // replaces the store in one write, so these come with it or not at all.
    {
        auto restored = SqliteDatabase::open(staged, SqliteDatabase::Mode::MustExist);
        migrate(*restored);
        {
            UnitOfWork unit(*restored);
            if (pins_were_on && !pins_on(*restored))
                throw RestoreRefused(
                    QStringLiteral("%1 was made before PINs were switched on: restoring it would switch"
                                   " them off. Choose a backup made since.")
                        .arg(native(file))
                        .toStdString());
            lift_numbers(*restored, marks);
            heal_numbers(*restored);
            // The restored store remembers its own, older, last backup; the backups are still there.
            if (last)
                record_last_backup(*restored, *last);
            AuditBook::record(
                *restored, as_known_in(*restored, who), QStringLiteral("restore"),
                QStringLiteral("%1; the store before it is kept as %2").arg(native(file), native(safety)));
            unit.commit();
        }
        restored->handle().exec("PRAGMA journal_mode = DELETE");
    }

    _store.backup_to(safety);
    make_private_file(safety);
    write_marks_file(here, marks);
    _store.restore_from(staged);
    console_line(
        QStringLiteral("[Backup] Restored %1; the store before it is kept as %2").arg(native(file), native(safety)));
    return safety;
}

} // namespace kestrova
