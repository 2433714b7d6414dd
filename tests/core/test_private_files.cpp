// On Unix the shop's files are its user's alone, as they hold PIN hashes, buyers' tax IDs
// and every sale: the data folder, the store with its log and index, the numbers noted
// beside it, the backups and their folder, the safety copy of a restore, the log file,
// the receipts and their folder. Ones found open to others (left by an older program, or
// copied in) are closed to them when the program opens or writes them.

#include "core/data/backups.h"
#include "core/data/private_files.h"
#include "core/log_file.h"
#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace kestrova;
using namespace kestrova::testing;

namespace {

#ifdef Q_OS_UNIX
// "0600", "0755": the file's mode as ls shows it in numbers.
QString mode_of(const QString& path)
{
    struct stat found { };
    if (::stat(QFile::encodeName(path).constData(), &found) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1").arg(found.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

void set_mode(const QString& path, mode_t mode)
{
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode) == 0, qPrintable(path));
}

// The umask a desktop session usually gives: new files readable by everyone.
class Umask {
public:
    explicit Umask(mode_t mask)
        : _before(::umask(mask))
    {
    }
    ~Umask() { ::umask(_before); }

private:
    mode_t _before;
};
#endif

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT
private slots:
    void shop_files_are_the_owners_alone();
    void files_made_after_start_up_are_the_owners_alone();
};

void TestPrivateFiles::shop_files_are_the_owners_alone()
{
#ifndef Q_OS_UNIX
    QSKIP("A Windows program's per-user folders are private already");
#else
    const Umask open_to_all(022);
    TestShop shop(QStringLiteral("en"));
    const QString data = QFileInfo(shop.db_file()).absolutePath();
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 20);
    shop.sell({{rice, 1}});
    // What an older program, or a copy, left open to others.
    shop.close();
    set_mode(data, 0755);
    set_mode(shop.receipts_dir(), 0755);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(shop.db_file() + suffix))
            set_mode(shop.db_file() + suffix, 0644);
    }
    const QString log = QDir(data).filePath(QStringLiteral("kestrova.log"));
    QFile old_log(log);
    QVERIFY(old_log.open(QIODevice::WriteOnly));
    old_log.close();
    set_mode(log, 0644);
    shop.restart();

    // A sale (its receipt), a backup, a restore (its safety copy) and a line of the log.
    shop.sell({{rice, 1}});
    Backups backups(shop.store());
    const QString backup = backups.back_up_now(shop.access().actor()).path;
    const QString safety = backups.restore(backup, shop.access().actor());
    LogFile::open(data);
    LogFile::append(QStringLiteral("[Test] a line"));
    LogFile::open(QString());

    const QStringList paths = {data,
                               shop.db_file(),
                               shop.db_file() + QStringLiteral("-wal"),
                               shop.db_file() + QStringLiteral("-shm"),
                               QDir(data).filePath(QStringLiteral("numbers.ini")),
                               shop.receipts_dir(),
                               QDir(shop.receipts_dir()).filePath(QStringLiteral("receipt_1.txt")),
                               QDir(shop.receipts_dir()).filePath(QStringLiteral("receipt_2.txt")),
                               backups.folder(),
                               backup,
                               safety,
                               log};
    QStringList modes;
    QStringList expected;
    for (const QString& path : paths) {
        const QString name = QDir(shop.root()).relativeFilePath(path);
        modes << name + QLatin1Char(' ') + mode_of(path);
        expected << name + (QFileInfo(path).isDir() ? QStringLiteral(" 0700") : QStringLiteral(" 0600"));
    }
    QCOMPARE(modes, expected);
#endif
}

void TestPrivateFiles::files_made_after_start_up_are_the_owners_alone()
{
#ifndef Q_OS_UNIX
    QSKIP("A Windows program's per-user folders are private already");
#else
    const Umask open_to_all(022);
    QTemporaryDir dir;
    // Start-up sets the mask once: whatever is made later, by this program or a library
    // it uses, is closed to others from the moment it exists.
    restrict_new_files();
    const QString folder = dir.filePath(QStringLiteral("made"));
    QVERIFY(QDir().mkdir(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("plain.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(mode_of(folder), QStringLiteral("0700"));
    QCOMPARE(mode_of(file.fileName()), QStringLiteral("0600"));
#endif
}

KESTROVA_TEST_MAIN(TestPrivateFiles)
#include "test_private_files.moc"
