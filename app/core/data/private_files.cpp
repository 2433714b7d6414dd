/*
 * Keeps the shop's files to their owner on Unix, through the umask and mode changes. On other
 * systems nothing is changed, and the mode functions return true.
 */
#include "core/data/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kestrova {

namespace {

// 0600 for files. Folders add the owner's execute bit, giving 0700, so the owner can enter them.
constexpr QFileDevice::Permissions OWNER_FILE = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OWNER_FOLDER = OWNER_FILE | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OTHERS = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

// A umask of 077 strips every group and other bit from what this process creates later. Files made
// before the call keep their modes.
void restrict_new_files()
{
#ifdef Q_OS_UNIX
    ::umask(077);
#endif
}

bool make_private_file(const QString& path)
{
#ifdef Q_OS_UNIX
    if (!QFileInfo(path).isFile())
        return false;
    return QFile::setPermissions(path, OWNER_FILE);
#else
    Q_UNUSED(path);
    return true;
#endif
}

bool make_private_folder(const QString& path)
{
#ifdef Q_OS_UNIX
    if (!QFileInfo(path).isDir())
        return false;
    return QFile::setPermissions(path, OWNER_FOLDER);
#else
    Q_UNUSED(path);
    return true;
#endif
}

bool make_private_path(const QString& folder)
{
    const bool existed = QFileInfo(folder).isDir();
    if (!existed && !QDir().mkpath(folder))
        return false;
    // A folder the shop chose that was already there (a synced folder, a stick) keeps its
    // own rights; one made here is the owner's.
    if (!existed)
        make_private_folder(folder);
    return true;
}

bool is_private(const QString& path)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    // A path that does not exist counts as not private.
    return info.exists() && (info.permissions() & OTHERS) == 0;
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace kestrova
