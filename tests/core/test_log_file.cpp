// The program's log in the data folder: a few files of at most 1 MB, the oldest dropped,
// and a folder that cannot take the log never stopping the program nor letting it grow.

#include "core/log_file.h"
#include "support/read_only_folder.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

QStringList lines_of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The number in "… line 000123 xxxx…".
int number_of(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral(" line (\\d+) "));
    return pattern.match(line).captured(1).toInt();
}

} // namespace

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void rotation_keeps_three_older_files_and_drops_the_oldest();
    void a_log_that_cannot_be_written_stops_nothing_and_stays_bounded_data();
    void a_log_that_cannot_be_written_stops_nothing_and_stays_bounded();
};

void TestLogFile::cleanup()
{
    LogFile::open(QString());
}

void TestLogFile::rotation_keeps_three_older_files_and_drops_the_oldest()
{
    QTemporaryDir folder;
    LogFile::open(folder.path());
    QCOMPARE(LogFile::path(), QDir(folder.path()).filePath("kestrova.log"));

    // Lines of about 1000 bytes, numbered, until the newest of five files has begun:
    // the first file written is rotated out and gone.
    const QString padding(980, QLatin1Char('x'));
    const int per_file = int(LogFile::MAX_BYTES / 1000);
    const int written = 4 * per_file + 10;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    for (int n = 1; n <= written; ++n)
        LogFile::append(QStringLiteral("line %1 %2").arg(n, 6, 10, QLatin1Char('0')).arg(padding));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QDir dir(folder.path());
    QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
             QStringList({"kestrova.1.log", "kestrova.2.log", "kestrova.3.log", "kestrova.log"}));
    // Oldest first: every line from the first kept one to the last, none twice, none missing.
    QList<int> numbers;
    for (const char* name : {"kestrova.3.log", "kestrova.2.log", "kestrova.1.log", "kestrova.log"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QVERIFY2(QFileInfo(path).size() <= LogFile::MAX_BYTES, name);
        for (const QString& line : lines_of(path))
            numbers << number_of(line);
    }
    QVERIFY2(numbers.first() > 1, "the oldest file was not dropped");
    QCOMPARE(numbers.last(), written);
    for (int i = 1; i < numbers.size(); ++i)
        QCOMPARE(numbers[i], numbers[i - 1] + 1);
    // The rotated files were full: each holds about a megabyte.
    QVERIFY(QFileInfo(dir.filePath("kestrova.3.log")).size() > LogFile::MAX_BYTES - 1100);

    // Each line begins with the local time it was written.
    const QString newest = lines_of(dir.filePath("kestrova.log")).last();
    const QDateTime stamp = QDateTime::fromString(newest.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(stamp >= before && stamp <= after, qPrintable(newest.left(40)));
    QCOMPARE(newest.mid(19, 6), QStringLiteral(" line "));
}

void TestLogFile::a_log_that_cannot_be_written_stops_nothing_and_stays_bounded_data()
{
    QTest::addColumn<bool>("folder_exists");
    QTest::addColumn<qint64>("log_size");
    QTest::newRow("the folder is gone") << false << qint64(0);
    QTest::newRow("an unwritable folder holding a full log") << true << qint64(LogFile::MAX_BYTES - 10);
}

void TestLogFile::a_log_that_cannot_be_written_stops_nothing_and_stays_bounded()
{
    QFETCH(bool, folder_exists);
    QFETCH(qint64, log_size);
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath("data");
    if (folder_exists) {
        QVERIFY(QDir(root.path()).mkdir("data"));
        QFile full(QDir(folder).filePath("kestrova.log"));
        QVERIFY(full.open(QIODevice::WriteOnly));
        QVERIFY(full.resize(log_size));
    }
    ReadOnlyFolder read_only(folder_exists ? folder : root.path());
    if (!read_only.ok())
        QSKIP("a folder cannot be made unwritable here");

    LogFile::open(folder);
    LogFile::append(QStringLiteral("[Checkout] The checkout could not start: the disk is gone"));
    LogFile::append(QStringLiteral("[Checkout] The checkout could not start: the disk is gone"));

    QCOMPARE(QFileInfo::exists(folder), folder_exists);
    if (folder_exists) {
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"kestrova.log"}));
        QCOMPARE(QFileInfo(QDir(folder).filePath("kestrova.log")).size(), log_size);
    }
}

KESTROVA_TEST_MAIN(TestLogFile)
#include "test_log_file.moc"
