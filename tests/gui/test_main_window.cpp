#include "core/database.h"
#include "core/translation.h"
#include "support/store_fixture.h"
#include "ui/inventory.h"
#include "ui/main_window.h"
#include "ui/pos_screen.h"
#include "ui/table_model.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

using namespace kestrova;
using kestrova::testing::TempStore;

namespace {

QList<bool> checked_states(const MainWindow& window)
{
    QList<bool> states;
    for (QPushButton* button : window.nav_buttons)
        states << button->isChecked();
    return states;
}

int inventory_rows(const MainWindow& window)
{
    return window.inventory_screen->table->model()->rowCount();
}

void add(const QString& name)
{
    ProductData data;
    data.name = name;
    data.stock = 20;
    add_product(data);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void starts_on_the_sales_page();
    void navigation_checks_one_button_and_reloads_back_office_pages();
    void sales_and_settings_pages_reload_nothing();
    void language_switch_relabels_the_sidebar_only();
    void scanner_reaches_the_sales_page_after_start_and_navigation();
    void size_limits();
    void failing_reload_keeps_the_program_running();
};

void TestMainWindow::starts_on_the_sales_page()
{
    TempStore store;
    MainWindow window;
    QCOMPARE(window.stack->count(), 4);
    QCOMPARE(window.stack->currentIndex(), 0);
    QCOMPARE(checked_states(window), QList<bool>({true, false, false, false}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kestrova"));
    QStringList texts;
    for (QPushButton* button : window.nav_buttons)
        texts << button->text();
    QCOMPARE(texts, QStringList({"🛒  การขาย", "📦  คลังสินค้า", "📊  รายงาน", "⚙️  ตั้งค่า"}));
    QCOMPARE(window.nav_buttons[2]->property("nav_key").toString(), QStringLiteral("nav_reports"));
}

void TestMainWindow::navigation_checks_one_button_and_reloads_back_office_pages()
{
    TempStore store;
    add("Existing");
    MainWindow window;
    window.show();
    QCOMPARE(inventory_rows(window), 1);
    add("Added while away");
    QCOMPARE(inventory_rows(window), 1);   // pages show what they last read

    QTest::mouseClick(window.nav_buttons[1], Qt::LeftButton);
    QCOMPARE(window.stack->currentIndex(), 1);
    QCOMPARE(checked_states(window), QList<bool>({false, true, false, false}));
    QCOMPARE(inventory_rows(window), 2);

    add("Added on the page");
    QTest::mouseClick(window.nav_buttons[1], Qt::LeftButton);   // the current page's button stays checked
    QCOMPARE(checked_states(window), QList<bool>({false, true, false, false}));
    QCOMPARE(inventory_rows(window), 3);

    QTest::mouseClick(window.nav_buttons[2], Qt::LeftButton);
    QCOMPARE(window.stack->currentIndex(), 2);
    QCOMPARE(checked_states(window), QList<bool>({false, false, true, false}));
}

void TestMainWindow::sales_and_settings_pages_reload_nothing()
{
    TempStore store;
    MainWindow window;
    window.show();
    add("Quietly added");
    QTest::mouseClick(window.nav_buttons[3], Qt::LeftButton);
    QCOMPARE(window.stack->currentIndex(), 3);
    QTest::mouseClick(window.nav_buttons[0], Qt::LeftButton);
    QCOMPARE(window.stack->currentIndex(), 0);
    QCOMPARE(checked_states(window), QList<bool>({true, false, false, false}));
    QCOMPARE(inventory_rows(window), 0);
}

void TestMainWindow::language_switch_relabels_the_sidebar_only()
{
    TempStore store;
    MainWindow window;
    set_lang(QStringLiteral("en"));
    QStringList texts;
    for (QPushButton* button : window.nav_buttons)
        texts << button->text();
    QCOMPARE(texts, QStringList({"🛒  Sales", "📦  Inventory", "📊  Reports", "⚙️  Settings"}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kestrova"));
    QStringList marks;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("POS")))
            marks << label->text();
    }
    QCOMPARE(marks, QStringList({"🏪  POS"}));
    QCOMPARE(checked_states(window), QList<bool>({true, false, false, false}));
}

void TestMainWindow::scanner_reaches_the_sales_page_after_start_and_navigation()
{
    TempStore store;
    ProductData water;
    water.name = "Water";
    water.barcode = QStringLiteral("8850123");
    water.stock = 10;
    add_product(water);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.nav_buttons[1], Qt::LeftButton);
    QTest::mouseClick(window.nav_buttons[0], Qt::LeftButton);
    for (int round = 1; round <= 2; ++round) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY(!window.nav_buttons.front()->isAncestorOf(focused) && focused != window.nav_buttons.front());
        QTest::keyClicks(focused, QStringLiteral("8850123"));
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(window.pos_screen->cart.size(), std::size_t(1));
        QCOMPARE(window.pos_screen->cart.front().quantity, round);
    }
}

void TestMainWindow::size_limits()
{
    TempStore store;
    MainWindow window;
    QCOMPARE(window.minimumSize(), QSize(1100, 680));
    window.resize(1600, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* sidebar = window.findChild<QFrame*>(QStringLiteral("sidebar"));
    QVERIFY(sidebar);
    QCOMPARE(sidebar->width(), 180);
    window.resize(800, 400);
    QCOMPARE(window.width(), 1100);
    QCOMPARE(sidebar->width(), 180);
}

void TestMainWindow::failing_reload_keeps_the_program_running()
{
    TempStore store;
    MainWindow window;
    window.show();
    set_db_path(store.root() + QStringLiteral("/gone/data/pos.db"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Navigate\\] .*parent folder does not exist"));
    QTest::mouseClick(window.nav_buttons[1], Qt::LeftButton);
    QCOMPARE(window.stack->currentIndex(), 1);
    QCOMPARE(checked_states(window), QList<bool>({false, true, false, false}));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
