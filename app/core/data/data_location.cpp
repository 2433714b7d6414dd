/*
 * Decides where the store file and receipts live, from three folders, and keeps the answer in a
 * value. choose() applies the rule, for_this_program() feeds it this process's folders, and
 * prepare() makes the per-user data folder when that is the choice.
 */
#include "core/data/data_location.h"

#include "core/data/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <stdexcept>

namespace kestrova {

bool DataLocation::can_write_in(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kestrova-write-test-XXXXXX")));
    // The probe file's name gets a unique suffix in place of XXXXXX. QTemporaryFile removes the
    // file when probe goes out of scope, so a successful test leaves nothing behind.
    return probe.open();
}

DataLocation DataLocation::for_this_program()
{
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), QDir::currentPath());
}

DataLocation DataLocation::choose(const QString& program_folder, const QString& per_user_folder,
                                  const QString& working_folder)
{
    DataLocation location;
    const QString beside = QDir(program_folder).filePath(QStringLiteral("data"));
    const QString beside_store = QDir(beside).filePath(QStringLiteral("pos.db"));
    // The store makes the data folder itself when it is missing, so then the program's
    // own folder must take a new folder.
    const bool usable_beside = QFileInfo::exists(beside_store)
        || (QFileInfo(beside).isDir() ? can_write_in(beside) : can_write_in(program_folder));
    // Example: an install in /usr/bin with no data/pos.db and no data folder tests /usr/bin
    // itself. When that probe fails, the store goes to <per-user>/pos.db. With an empty per-user
    // path it stays beside the program anyway.
    location._beside_program = usable_beside || per_user_folder.isEmpty();
    location._store_file
        = location._beside_program ? beside_store : QDir(per_user_folder).filePath(QStringLiteral("pos.db"));

    const QString receipts = QDir(working_folder).filePath(QStringLiteral("receipts"));
    // Same test as for the store: an existing receipts folder must itself be writable, while a
    // missing one needs a writable working folder. Otherwise receipts fall back to the data
    // folder.
    const bool usable_working = QFileInfo(receipts).isDir() ? can_write_in(receipts) : can_write_in(working_folder);
    location._receipts_base = usable_working ? QDir(working_folder).absolutePath() : location.data_folder();
    return location;
}

QString DataLocation::data_folder() const
{
    return QFileInfo(_store_file).absolutePath();
}

void DataLocation::prepare() const
{
    if (_beside_program)
        return;
    if (!QDir().mkpath(data_folder()))
        throw std::runtime_error(QStringLiteral("Cannot create the data folder %1")
                                     .arg(QDir::toNativeSeparators(data_folder()))
                                     .toStdString());
    // Its parents are the system's and the person's; the data folder itself is the owner's alone.
    make_private_folder(data_folder());
}

} // namespace kestrova
