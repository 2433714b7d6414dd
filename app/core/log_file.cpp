#include "core/log_file.h"

#include "core/data/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrova {

namespace {

QMutex log_lock;
QString log_folder;

QString numbered(int n)
{
    return QDir(log_folder)
        .filePath(n == 0 ? QStringLiteral("kestrova.log") : QStringLiteral("kestrova.%1.log").arg(n));
}

} // namespace

void LogFile::open(const QString& folder)
{
    const QMutexLocker locked(&log_lock);
    log_folder = folder;
}

QString LogFile::path()
{
    const QMutexLocker locked(&log_lock);
    return log_folder.isEmpty() ? QString() : numbered(0);
}

void LogFile::rotate()
{
    QFile::remove(numbered(KEPT_FILES));
    for (int n = KEPT_FILES - 1; n >= 0; --n) {
        if (QFileInfo::exists(numbered(n)))
            QFile::rename(numbered(n), numbered(n + 1));
    }
}

void LogFile::append(const QString& line)
{
    const QMutexLocker locked(&log_lock);
    if (log_folder.isEmpty())
        return;
    const QByteArray bytes
        = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line + QLatin1Char('\n'))
              .toUtf8();
    if (QFileInfo(numbered(0)).size() + bytes.size() > MAX_BYTES) {
        rotate();
        // Where the full file cannot be moved aside (a folder that cannot be written), the
        // line is dropped: the log stays within its bound rather than growing without end.
        if (QFileInfo::exists(numbered(0)))
            return;
    }
    QFile file(numbered(0));
    // Each line is opened, written and closed: a file moved or removed meanwhile
    // (a backup, a person tidying up) never leaves the program writing into nothing.
    // The log names products, tills and failures: it is made the owner's alone, and one
    // found open to others is closed to them.
    const bool fresh = !QFileInfo::exists(numbered(0));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner)) {
        if (!fresh && !is_private(numbered(0)))
            make_private_file(numbered(0));
        file.write(bytes);
    }
}

} // namespace kestrova
