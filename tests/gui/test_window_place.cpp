// The main window opens maximized the first time, then where it was left on this
// computer; the place is kept in this computer's own settings file, not in the shop's store.

#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/main_window.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The offscreen platform's screen is 800 x 600 unless told otherwise; a window's place is
// brought onto its screen, so the tests here get a counter's 1920 x 1080 screen. Set before
// the application starts, which reads it.
[[maybe_unused]] const bool COUNTER_SCREEN = [] {
    const std::string path
        = (std::filesystem::temp_directory_path() / ("kestrova_counter_screen_" + std::to_string(::getpid()) + ".json"))
              .string();
    std::ofstream(path) << R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(path));
    return true;
}();

} // namespace

class TestWindowPlace : public QObject {
    Q_OBJECT
private slots:
    void window_opens_maximized_then_where_it_was_left();
};

void TestWindowPlace::window_opens_maximized_then_where_it_was_left()
{
    TestShop shop;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("this_computer.ini"));
    const QRect left_at(60, 40, 1100, 700);
    {
        MainWindow window(shop.context());
        window.show_in_place(file);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isMaximized());
        // The cashier makes it smaller and moves it, then closes the program.
        window.showNormal();
        window.setGeometry(left_at);
        QTRY_COMPARE(window.geometry(), left_at);
        QVERIFY(window.close());
    }
    QVERIFY(QFile::exists(file));
    {
        MainWindow window(shop.context());
        window.show_in_place(file);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.isMaximized());
        QTRY_COMPARE(window.geometry(), left_at);
        // Left maximized, it opens maximized.
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(window.close());
    }
    MainWindow window(shop.context());
    window.show_in_place(file);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.isMaximized());
    // The place is this computer's: nothing of it is in the shop's store.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key LIKE '%window%'")),
             QStringLiteral("0"));
}

KESTROVA_TEST_MAIN(TestWindowPlace)
#include "test_window_place.moc"
