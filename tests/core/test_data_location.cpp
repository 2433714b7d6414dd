// Where the data lives: beside the program when a store is there or that place can be
// written, in the per-user folder otherwise; receipts under the working folder when it
// can be written, beside the store otherwise. Real folders, made read-only for real.

#include "core/data/data_location.h"
#include "core/store/store.h"
#include "support/read_only_folder.h"
#include "support/test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kestrova;
using namespace kestrova::testing;

class TestDataLocation : public QObject {
    Q_OBJECT
private slots:
    void chooses_the_folders_data();
    void chooses_the_folders();
};

void TestDataLocation::chooses_the_folders_data()
{
    QTest::addColumn<bool>("store_beside"); // data/pos.db exists beside the program
    QTest::addColumn<bool>("data_folder_beside"); // data/ exists beside the program
    QTest::addColumn<bool>("program_writable");
    QTest::addColumn<bool>("working_writable");
    QTest::addColumn<bool>("expect_beside");
    QTest::addColumn<bool>("expect_receipts_in_working");

    QTest::newRow("unpacked into a folder of its own") << false << false << true << true << true << true;
    QTest::newRow("today's store beside the program") << true << true << true << true << true << true;
    QTest::newRow("today's store beside a read-only program") << true << true << false << true << true << true;
    QTest::newRow("writable data folder in a read-only program folder")
        << false << true << false << true << true << true;
    QTest::newRow("installed: nothing can be written beside it") << false << false << false << true << false << true;
    QTest::newRow("installed, started in a read-only folder") << false << false << false << false << false << false;
}

void TestDataLocation::chooses_the_folders()
{
    QFETCH(bool, store_beside);
    QFETCH(bool, data_folder_beside);
    QFETCH(bool, program_writable);
    QFETCH(bool, working_writable);
    QFETCH(bool, expect_beside);
    QFETCH(bool, expect_receipts_in_working);

    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("program"));
    const QString per_user = root.filePath(QStringLiteral("home/.local/share/Varnholt/Kestrova"));
    const QString working = root.filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(working));
    if (data_folder_beside || store_beside)
        QVERIFY(QDir().mkpath(QDir(program).filePath(QStringLiteral("data"))));
    if (store_beside)
        Store::open_sqlite(QDir(program).filePath(QStringLiteral("data/pos.db")))->catalogue();

    std::unique_ptr<ReadOnlyFolder> locked_program;
    std::unique_ptr<ReadOnlyFolder> locked_working;
    if (!program_writable) {
        locked_program = std::make_unique<ReadOnlyFolder>(program);
        if (!locked_program->ok())
            QSKIP("This file system cannot make a folder read-only for this user");
    }
    if (!working_writable) {
        locked_working = std::make_unique<ReadOnlyFolder>(working);
        if (!locked_working->ok())
            QSKIP("This file system cannot make a folder read-only for this user");
    }

    const DataLocation location = DataLocation::choose(program, per_user, working);
    QCOMPARE(location.beside_program(), expect_beside);
    QCOMPARE(location.store_file(),
             expect_beside ? QDir(program).filePath(QStringLiteral("data/pos.db"))
                           : QDir(per_user).filePath(QStringLiteral("pos.db")));
    QCOMPARE(location.data_folder(), QFileInfo(location.store_file()).absolutePath());
    QCOMPARE(location.receipts_base(), expect_receipts_in_working ? working : location.data_folder());

    // The chosen place really takes a store: start-up opens it there.
    location.prepare();
    auto store = Store::open_sqlite(location.store_file());
    QVERIFY(QFileInfo::exists(location.store_file()));
    QCOMPARE(QFileInfo::exists(QDir(per_user).filePath(QStringLiteral("pos.db"))), !expect_beside);
}

KESTROVA_TEST_MAIN(TestDataLocation)
#include "test_data_location.moc"
