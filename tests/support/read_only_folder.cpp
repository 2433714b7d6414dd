#include "support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

namespace kestrova::testing {

namespace {

bool writable(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
    return probe.open();
}

bool chattr(const QString& flag, const QString& folder)
{
    QProcess process;
    process.start(QStringLiteral("chattr"), {flag, folder});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : _folder(folder)
{
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::ExeOther);
    if (writable(folder))
        _immutable = chattr(QStringLiteral("+i"), folder);
    _ok = !writable(folder);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (_immutable)
        chattr(QStringLiteral("-i"), _folder);
    QFile::setPermissions(_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace kestrova::testing
