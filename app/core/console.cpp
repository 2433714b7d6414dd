/*
 * Sends each line both to Qt's log, at info level, and to the log file. A failure goes out as a
 * warning shaped "[tag] action: message".
 */
#include "core/console.h"

#include "core/log_file.h"

#include <QDebug>

namespace kestrova {

void console_line(const QString& line)
{
    qInfo().noquote() << line;
    LogFile::append(line);
}

void console_failure(const QString& tag, const QString& action, const std::exception& error)
{
    const QString line = QStringLiteral("[%1] %2: %3").arg(tag, action, QString::fromUtf8(error.what()));
    qWarning().noquote() << line;
    LogFile::append(line);
}

} // namespace kestrova
