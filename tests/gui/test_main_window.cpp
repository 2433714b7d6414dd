/*
 * Checks the main window's sidebar and page stack: the program starts on the sales page, each
 * navigation click leaves exactly one sidebar button checked, and the inventory page reloads from
 * the store only when it is navigated to. The same window is also checked for relabelling after a
 * language switch, for barcode scans reaching the sales cart or being refused inside another
 * page's dialog, for its size limits, and for keeping running when the database file disappears.
 * The helpers look up the sidebar buttons by object name, so every index below means the position
 * in NAV.
 */
#include "core/store/settings_store.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/main_window.h"
#include "ui/widgets/data_table_view.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Index 0 is sales, 1 inventory, 2 reports and 3 settings; the QList<bool> expectations below
// follow this order.
const QStringList NAV = {"nav_sales", "nav_inventory", "nav_reports", "nav_settings"};

QPushButton* nav(const MainWindow& window, int index)
{
    return find<QPushButton>(&window, NAV.at(index));
}

// One flag per sidebar button in NAV order, so {false, true, false, false} means only the
// inventory button is checked.
QList<bool> checked_states(const MainWindow& window)
{
    QList<bool> states;
    for (int i = 0; i < NAV.size(); ++i)
        states << nav(window, i)->isChecked();
    return states;
}

QStringList nav_texts(const MainWindow& window)
{
    QStringList texts;
    for (int i = 0; i < NAV.size(); ++i)
        texts << nav(window, i)->text();
    return texts;
}

// Relies on the window's first QStackedWidget holding the pages; the shown page is told apart by
// its object name.
QString current_page(const MainWindow& window)
{
    return window.findChild<QStackedWidget*>()->currentWidget()->objectName();
}

// Counts the rows in the inventory page's own table, so it gives what the page last read, not what
// the store holds now.
int inventory_rows(const MainWindow& window)
{
    return find<DataTableView>(find<QWidget>(&window, "inventory_screen"), "table")->model()->rowCount();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void starts_on_the_sales_page();
    void navigation_checks_one_button_and_reloads_back_office_pages();
    void sales_and_settings_pages_reload_nothing();
    void language_switch_relabels_the_sidebar();
    void scanner_reaches_the_sales_page_after_start_and_navigation();
    void scan_in_a_dialog_of_another_page_promises_no_cart();
    void size_limits();
    void failing_reload_keeps_the_program_running();
};

void TestMainWindow::starts_on_the_sales_page()
{
    TestShop shop;
    MainWindow window(shop.context());
    QCOMPARE(current_page(window), QStringLiteral("pos_screen"));
    // The default language is Thai, so the sidebar texts below are the Thai labels.
    QCOMPARE(checked_states(window), QList<bool>({true, false, false, false}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kestrova"));
    QCOMPARE(nav_texts(window),
             QStringList({"🛒  การขาย", "📦  คลังสินค้า", "📊  รายงาน", "⚙️  ตั้งค่า"}));
    QCOMPARE(nav(window, 2)->property("nav_key").toString(), QStringLiteral("nav_reports"));
}

void TestMainWindow::navigation_checks_one_button_and_reloads_back_office_pages()
{
    TestShop shop;
    shop.add("Existing", 10);
    MainWindow window(shop.context());
    window.show();
    // The first visit reads the one product; the product added after going back to sales must not
    // show up until the page is visited again.
    click(nav(window, 1));
    QCOMPARE(inventory_rows(window), 1);
    click(nav(window, 0));
    shop.add("Added while away", 10);
    QCOMPARE(inventory_rows(window), 1); // pages show what they last read

    click(nav(window, 1));
    QCOMPARE(current_page(window), QStringLiteral("inventory_screen"));
    QCOMPARE(checked_states(window), QList<bool>({false, true, false, false}));
    QCOMPARE(inventory_rows(window), 2);

    shop.add("Added on the page", 10);
    // Clicking the page already shown still reloads it, which is why the count rises from 2 to 3.
    click(nav(window, 1)); // the current page's button stays checked
    QCOMPARE(checked_states(window), QList<bool>({false, true, false, false}));
    QCOMPARE(inventory_rows(window), 3);

    click(nav(window, 2));
    QCOMPARE(current_page(window), QStringLiteral("reports_screen"));
    QCOMPARE(checked_states(window), QList<bool>({false, false, true, false}));
}

void TestMainWindow::sales_and_settings_pages_reload_nothing()
{
    TestShop shop;
    MainWindow window(shop.context());
    window.show();
    click(nav(window, 1));
    click(nav(window, 0));
    // The inventory page read an empty store on its visit; neither the settings page nor the sales
    // page may reload it, so it still shows 0 rows.
    shop.add("Quietly added", 10);
    click(nav(window, 3));
    QCOMPARE(current_page(window), QStringLiteral("settings_screen"));
    click(nav(window, 0));
    QCOMPARE(current_page(window), QStringLiteral("pos_screen"));
    QCOMPARE(checked_states(window), QList<bool>({true, false, false, false}));
    QCOMPARE(inventory_rows(window), 0);
}

void TestMainWindow::language_switch_relabels_the_sidebar()
{
    TestShop shop;
    MainWindow window(shop.context());
    window.show();
    click(nav(window, 3));
    auto* language = find<QComboBox>(&window, "language");
    QVERIFY(language);
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down); // "English", the item below Thai
    // The choice is stored as soon as the combo box changes, with no separate save step.
    QCOMPARE(shop.store().settings().get_setting("language"), QStringLiteral("en"));
    QCOMPARE(nav_texts(window), QStringList({"🛒  Sales", "📦  Inventory", "📊  Reports", "⚙️  Settings"}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kestrova"));
    // Only one label carries the shop mark, and after the switch it reads in English.
    QStringList marks;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("🏪")))
            marks << label->text();
    }
    QCOMPARE(marks, QStringList({"🏪  POS"}));
    QCOMPARE(checked_states(window), QList<bool>({false, false, false, true}));
}

void TestMainWindow::scanner_reaches_the_sales_page_after_start_and_navigation()
{
    TestShop shop;
    shop.add("Water", 7, 10, "8850123");
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* cart = find<DataTableView>(&window, "cart_table");
    // Two rounds: the quantity in column 2 reads 1 and then 2, so both scans land on one line, and
    // focus after navigation never stays on a sidebar button that would swallow the keys.
    for (int round = 1; round <= 2; ++round) {
        click(nav(window, 1));
        click(nav(window, 0));
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY(!qobject_cast<QPushButton*>(focused)); // never a sidebar button
        scan(nullptr, QStringLiteral("8850123"));
        QCOMPARE(column(cart, 0), QStringList({"Water"}));
        QCOMPARE(cell(cart, 0, 2), QString::number(round));
    }
}

void TestMainWindow::scan_in_a_dialog_of_another_page_promises_no_cart()
{
    TestShop shop("en");
    shop.add("Water", 7, 10, "8850123");
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    click(nav(window, 1));
    click(find<QPushButton>(&window, "add_btn"));
    auto* form = shown<ProductDialog>();
    QVERIFY(form);
    // The form must be the active window before the scan, or the keys would go to the main window
    // instead.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(form), WAIT_MS);
    auto* name = find<QLineEdit>(form, "name");
    click(name);
    QVERIFY(name->hasFocus());

    // Not typed as the product's name; and since no cart is in view, none is promised.
    scan(nullptr, "8850123");
    QCOMPARE(name->text(), QString());
    auto* hint = find<QLabel>(form, "scan_hint");
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("Finish or close this window first"));
    // After the form closes and the sales page is shown, the 100 ms wait gives any held-back scan
    // time to arrive; the cart must still be empty.
    QTest::keyClick(name, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), WAIT_MS);
    click(nav(window, 0));
    QTest::qWait(100);
    QCOMPARE(column(find<DataTableView>(&window, "cart_table"), 0), QStringList());
}

void TestMainWindow::size_limits()
{
    TestShop shop;
    MainWindow window(shop.context());
    // Fits a 1024 x 768 screen with a taskbar.
    QCOMPARE(window.minimumSize(), QSize(1000, 640));
    window.resize(1600, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* sidebar = find<QFrame>(&window, "sidebar");
    QVERIFY(sidebar);
    QCOMPARE(sidebar->width(), 180);
    // A resize below the minimum is clamped to 1000 wide, and the sidebar keeps its fixed 180
    // width.
    window.resize(800, 400);
    QCOMPARE(window.width(), 1000);
    QCOMPARE(sidebar->width(), 180);
}

void TestMainWindow::failing_reload_keeps_the_program_running()
{
    TestShop shop;
    MainWindow window(shop.context());
    window.show();
    click(nav(window, 1));
    click(nav(window, 0));
    // Moving the database file away makes the next reads fail; each ignoreMessage also requires
    // the matching warning to appear, or the test fails.
    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    // A page seen before is read again and keeps what it showed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Navigate\\] .*cannot be found"));
    click(nav(window, 1));
    QCOMPARE(current_page(window), QStringLiteral("inventory_screen"));
    QCOMPARE(checked_states(window), QList<bool>({false, true, false, false}));
    // A page seen for the first time is built all the same.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Reports\\] .*cannot be found"));
    click(nav(window, 2));
    QCOMPARE(current_page(window), QStringLiteral("reports_screen"));
}

KESTROVA_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
