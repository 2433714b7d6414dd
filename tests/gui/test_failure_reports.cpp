// Where a failure is seen: the status line of the main window (the latest one, in the
// language on screen), the log file in the data folder, the last guard around every event,
// and an unreadable VAT rate shown on the settings page and at checkout.

#include "core/log_file.h"
#include "core/store/settings_store.h"
#include "support/gui.h"
#include "support/read_only_folder.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/sales/payment_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>

#include <stdexcept>
#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

QString status_of(const MainWindow& window)
{
    return find<QStatusBar>(&window, "status_line")->currentMessage();
}

void go(MainWindow& window, const char* nav)
{
    click(find<QPushButton>(&window, QString::fromLatin1(nav)));
}

// The language list one step up (English to Thai) or down (Thai to English).
void switch_language(MainWindow& window, Qt::Key arrow)
{
    go(window, "nav_settings");
    auto* language = find<QComboBox>(&window, "language");
    // QVERIFY returns only from this helper when it fails, so the calling test goes on and fails
    // later on its own checks.
    QVERIFY(language);
    // Focus is given first so the arrow key reaches the combo box the way a person's key press
    // would.
    language->setFocus();
    QTest::keyClick(language, arrow);
}

// Gives the folder that holds the store file, e.g. "/tmp/shop/pos.db" gives "/tmp/shop"; the log
// file is looked for there.
QString data_folder(const TestShop& shop)
{
    return QFileInfo(shop.db_file()).absolutePath();
}

// Gives an empty list when the log is missing or cannot be opened, which is how the read-only test
// can show nothing was written; SkipEmptyParts drops the empty piece after the final newline, so
// "a\nb\n" gives two lines.
QStringList log_lines(const TestShop& shop)
{
    QFile file(QDir(data_folder(shop)).filePath("kestrova.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// _boxes collects message boxes that no test answered, and cleanup checks that none are left.
class TestFailureReports : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void status_line_shows_the_latest_failure_in_the_language_on_screen();
    void a_failure_reaches_the_log_in_the_data_folder();
    void a_log_folder_that_cannot_be_written_stops_nothing();
    void an_exception_from_a_click_is_reported_and_the_program_goes_on_data();
    void an_exception_from_a_click_is_reported_and_the_program_goes_on();
    void unreadable_vat_rate_is_shown_on_settings_and_at_checkout();
};

void TestFailureReports::cleanup()
{
    // Resets what single tests change: the log folder that two tests open, and any box answer set
    // in advance and not used.
    LogFile::open(QString());
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestFailureReports::status_line_shows_the_latest_failure_in_the_language_on_screen()
{
    TestShop shop("en");
    shop.add("Cola", 15.0);
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Visiting two pages while the store is present sets the baseline: with no failure yet, the
    // status line is empty.
    go(window, "nav_inventory");
    go(window, "nav_sales");
    QCOMPARE(status_of(window), QString());

    // Moving the store file away makes every later read fail, just as a drive going missing would.
    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    go(window, "nav_inventory");
    // Only a part of the message is checked here, because the reports failure that comes next must
    // replace it.
    QVERIFY2(status_of(window).contains("The page could not be reloaded."), qPrintable(status_of(window)));
    // The reports page, built now, cannot read its figures: the later failure is the one shown.
    go(window, "nav_reports");
    // The first group captures the HH:mm time of the failure; ".*pos\.db" accepts whatever folder
    // the test shop lives in.
    const QRegularExpression english(QStringLiteral(
        R"(^⚠  (\d\d:\d\d)  The reports could not be reloaded\. The shop's data file cannot be reached)"
        R"( \(moved away, or on a drive that is not there\)\. \(The store file .*pos\.db cannot be found\)$)"));
    const QRegularExpressionMatch shown = english.match(status_of(window));
    QVERIFY2(shown.hasMatch(), qPrintable(status_of(window)));
    const QString time = shown.captured(1);
    // The time must be within two minutes of now, which allows for the clock passing a minute
    // boundary during the test.
    QVERIFY(qAbs(QTime::fromString(time, "HH:mm").secsTo(QTime::currentTime())) < 120);

    // Switched to Thai once the store is back: the same failure, said in Thai, at its own time.
    QVERIFY(QFile::rename(shop.db_file() + ".away", shop.db_file()));
    switch_language(window, Qt::Key_Up);
    QCOMPARE(shop.store().settings().get_setting("language"), QStringLiteral("th"));
    QVERIFY2(status_of(window).startsWith(QStringLiteral("⚠  ") + time + QStringLiteral("  ")),
             qPrintable(status_of(window)));
    QVERIFY2(status_of(window).contains(QStringLiteral("โหลดรายงานใหม่ไม่สำเร็จ เข้าถึงไฟล์ข้อมูลร้านไม่ได้")),
             qPrintable(status_of(window)));
    // Only the headline is translated: the cause in parentheses keeps its English wording.
    QVERIFY2(status_of(window).endsWith(QStringLiteral("cannot be found)")), qPrintable(status_of(window)));
    switch_language(window, Qt::Key_Down);
    // Switching back gives the full English pattern again, with the time unchanged.
    QVERIFY(english.match(status_of(window)).hasMatch());

    // A window with no failure of its own shows none after a switch, though one is remembered.
    MainWindow fresh(shop.context());
    fresh.show();
    switch_language(fresh, Qt::Key_Up);
    QCOMPARE(status_of(fresh), QString());
}

void TestFailureReports::a_failure_reaches_the_log_in_the_data_folder()
{
    TestShop shop("en");
    shop.add("Cola", 15.0, 10, "8850001");
    // The log is opened in the data folder before the failure so that the failure can be written
    // there.
    LogFile::open(data_folder(shop));
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    scan(nullptr, QStringLiteral("8850001"));

    // The issue's case: the data file moved away while the program runs, then Cash.
    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    // Declares the console warning the checkout must print; QtTest also fails the test if that
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[Checkout\] The checkout could not start: )"));
    // One second of margin on each side, because the log stamp has whole seconds: a click at
    // 10:00:00.6 gives a lower bound of 09:59:59.6, and a stamp of 10:00:00 still falls inside.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The failure box is answered in advance so its modal loop does not block the click.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&window, "btn_cash"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QStringList lines = log_lines(shop);
    QVERIFY(!lines.isEmpty());
    const QRegularExpressionMatch line
        = QRegularExpression(
              QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) \[Checkout\] The checkout could not start:)"
                             R"( The store file .*pos\.db cannot be found$)"))
              .match(lines.last());
    // The newest line is the one checked, so lines written earlier do not matter.
    QVERIFY2(line.hasMatch(), qPrintable(lines.last()));
    const QDateTime stamp = QDateTime::fromString(line.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(stamp >= before && stamp <= after);
    // A failed checkout leaves the cart as it was.
    QCOMPARE(cart_lines(&window), QStringList({"Cola x1"}));
}

void TestFailureReports::a_log_folder_that_cannot_be_written_stops_nothing()
{
    TestShop shop("en");
    shop.add("Cola", 15.0, 10, "8850001");
    // An unreadable VAT rate makes the checkout fail while the store file itself can still be
    // reached.
    shop.set("tax_rate", "abc");
    LogFile::open(data_folder(shop));
    ReadOnlyFolder read_only(data_folder(shop));
    // Without an unwritable folder the test would prove nothing, so it is skipped rather than
    // passed.
    if (!read_only.ok())
        QSKIP("the data folder cannot be made unwritable here");
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    scan(nullptr, QStringLiteral("8850001"));

    // A failure is still told on the screen and on the console.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[Checkout\] The checkout could not start: )"));
    // The count is taken before the click, so the +1 check afterwards proves that exactly one box
    // was shown.
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&window, "btn_cash"));
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QVERIFY(status_of(window).contains("The checkout could not start."));

    // And the open store still takes a sale.
    shop.set("tax_rate", "7");
    click(find<QPushButton>(&window, "btn_cash"));
    auto* dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    click(find<QPushButton>(dialog, "confirm_btn"));
    QCOMPARE(shop.count("transactions"), 1);
    // The log file was never created, yet the failure report and the sale both went through.
    QVERIFY(!QFileInfo::exists(QDir(data_folder(shop)).filePath("kestrova.log")));
}

void TestFailureReports::an_exception_from_a_click_is_reported_and_the_program_goes_on_data()
{
    // "standard" picks between throwing a std::runtime_error, whose message is expected in the
    // report, and throwing an int, which is expected to be reported as "unknown failure".
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("said");
    QTest::newRow("a standard exception") << true << "the printer cable is out";
    QTest::newRow("anything else thrown") << false << "unknown failure";
}

void TestFailureReports::an_exception_from_a_click_is_reported_and_the_program_goes_on()
{
    QFETCH(bool, standard);
    QFETCH(QString, said);
    TestShop shop("en");
    MainWindow window(shop.context());
    // A button whose first click fails outside of any action's own guard.
    auto* button = new QPushButton(QStringLiteral("Print"), &window);
    button->setGeometry(0, 0, 120, 40);
    int clicks = 0;
    // The handler throws only on the first click; the second click proves that the window still
    // delivers events after the exception.
    connect(button, &QPushButton::clicked, button, [&clicks, standard] {
        if (++clicks > 1)
            return;
        if (standard)
            throw std::runtime_error("the printer cable is out");
        throw 42;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The exact console warning is built from the row's expected text.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("[Program] The action could not be completed: " + said));
    click(button);
    QCOMPARE(clicks, 1);
    // The status line ends with the general message and the cause in parentheses.
    QVERIFY2(status_of(window).endsWith("The action could not be completed. (" + said + ")"),
             qPrintable(status_of(window)));
    click(button);
    QCOMPARE(clicks, 2);
    // The rest of the window answers too.
    go(window, "nav_inventory");
    // Navigation still works after the exception, so the guard left the window usable.
    QVERIFY(find<QWidget>(&window, "inventory_screen")->isVisible());
}

void TestFailureReports::unreadable_vat_rate_is_shown_on_settings_and_at_checkout()
{
    TestShop shop("en");
    shop.add("Cola", 15.0, 10, "8850001");
    shop.set("tax_rate", "abc");
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    scan(nullptr, QStringLiteral("8850001"));

    // Checkout refuses to take money at a rate nobody can read, and says where to mend it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[Checkout\] The checkout could not start: )"));
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&window, "btn_cash"));
    // The box gives the guidance on the first line and the cause on the second.
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("The VAT rate setting cannot be read; correct it in Settings"
                            "\nThe VAT rate \"abc\" is not a number"));
    QVERIFY2(
        status_of(window).endsWith(QStringLiteral("The checkout could not start. The VAT rate setting cannot be read;"
                                                  " correct it in Settings (The VAT rate \"abc\" is not a number)")),
        qPrintable(status_of(window)));
    // No payment dialog opens, so no money can be taken at the unreadable rate.
    QVERIFY(!is_showing<PaymentDialog>());
    QCOMPARE(cart_lines(&window), QStringList({"Cola x1"}));

    go(window, "nav_settings");
    auto* warning = find<QLabel>(&window, "tax_rate_warning");
    QVERIFY(warning);
    QVERIFY(warning->isVisible());
    // The page shows 7.00 % in place of the stored value and tells the user that saving will
    // replace it.
    QCOMPARE(warning->text(),
             QStringLiteral("⚠  The stored VAT rate \"abc\" cannot be read, so sales cannot be checked"
                            " out; 7.00 % is shown. Save to store a rate that can be read."));
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&window, "save_btn"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("Settings saved successfully."));
    QVERIFY(!warning->isVisible());
    // The rate is stored as "7.0" while the page shows "7.00 %", so the stored format differs from
    // the shown one.
    QCOMPARE(shop.store().settings().get_setting("tax_rate"), QStringLiteral("7.0"));

    go(window, "nav_sales");
    click(find<QPushButton>(&window, "btn_cash"));
    auto* dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    // With the rate repaired, checkout opens and its total equals the one Cola's 15.0 price.
    QCOMPARE(dialog->total(), 15.0);
    click(find<QPushButton>(dialog, "confirm_btn"));
    QCOMPARE(shop.count("transactions"), 1);
}

KESTROVA_TEST_MAIN(TestFailureReports)
#include "test_failure_reports.moc"
