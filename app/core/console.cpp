#include "core/console.h"

#include <QDebug>

namespace kestrova {

void console_line(const QString& line)
{
    qInfo().noquote() << line;
}

void console_failure(const QString& tag, const QString& action, const std::exception& error)
{
    qWarning().noquote() << QStringLiteral("[%1] %2: %3").arg(tag, action, QString::fromUtf8(error.what()));
}

} // namespace kestrova
