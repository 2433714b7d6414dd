/*
 * Starts lock_holder from the test program's folder and talks to it through its standard input and
 * output. The constructor waits for it to print "held", release() sends "release" and expects
 * "released" with exit code 0, and crash() kills it. Every failure throws with the helper's
 * standard error appended.
 */
#include "support/other_programs.h"

#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

namespace kestrova::testing {

namespace {

void fail(const QString& what, QProcess& process)
{
    throw std::runtime_error(QStringLiteral("lock_holder: %1 (%2)")
                                 .arg(what, QString::fromLocal8Bit(process.readAllStandardError()).trimmed())
                                 .toStdString());
}

} // namespace

QString tool_path(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

HeldLock::HeldLock(const QString& db_file)
{
    _process.start(tool_path(QStringLiteral("lock_holder")), {db_file});
    if (!_process.waitForStarted(10000))
        fail(_process.errorString(), _process);
    // Reading waits until a whole line is there, and each wait is bounded by 10 s.
    while (!_process.canReadLine()) {
        if (!_process.waitForReadyRead(10000))
            fail(QStringLiteral("it did not take the lock"), _process);
    }
    if (_process.readLine().trimmed() != "held")
        fail(QStringLiteral("it did not take the lock"), _process);
}

HeldLock::~HeldLock()
{
    // A helper that was neither released nor crashed is killed here, so it never outlives the
    // test.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(10000);
    }
}

void HeldLock::release()
{
    _process.write("release\n");
    _process.closeWriteChannel();
    if (!_process.waitForFinished(10000))
        fail(QStringLiteral("it did not end when released"), _process);
    if (_process.readAll().trimmed() != "released" || _process.exitCode() != 0)
        fail(QStringLiteral("it did not roll back"), _process);
}

void HeldLock::crash()
{
    _process.kill();
    if (!_process.waitForFinished(10000))
        fail(QStringLiteral("it did not die"), _process);
}

} // namespace kestrova::testing
