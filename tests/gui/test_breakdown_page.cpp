// The reports page's "Sales by ..." tab as a person uses it: the tab picked, each way of
// taking the sales apart chosen from the list, the table read, the chart by hour, the shown
// way written to a CSV file, and the texts following a language switch.

#include "core/access/access.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"
#include "ui/reports/reports_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Two sales of today at 7% VAT on top: at 09:15 at the front till, 2 water (10.00, cost 6,
// Drinks) and 1 chips (20.00, cost 12, Snacks) in cash, 42.80; at 14:40 at the back till,
// 1 chips by PromptPay, 21.40. Both by `user`, or with no one signed in.
void two_sales(TestShop& shop, std::optional<std::int64_t> user = std::nullopt)
{
    const std::int64_t water
        = shop.add({.name = "Water", .price = 10.0, .stock = 50, .barcode = "", .category = "Drinks", .cost = 6.0});
    const std::int64_t chips
        = shop.add({.name = "Chips", .price = 20.0, .stock = 50, .barcode = "", .category = "Snacks", .cost = 12.0});
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const std::int64_t morning
        = shop.sale_at(today + " 09:15:00", {{water, 2}, {chips, 1}}, PaymentType::Cash, 0.0, 2.80);
    const std::int64_t afternoon = shop.sale_at(today + " 14:40:00", {{chips, 1}}, PaymentType::PromptPay, 0.0, 1.40);
    const QString who = user ? QString::number(*user) : QStringLiteral("NULL");
    shop.exec(
        QStringLiteral("UPDATE transactions SET till = 'front', user_id = %1 WHERE id = %2").arg(who).arg(morning));
    shop.exec(
        QStringLiteral("UPDATE transactions SET till = 'back', user_id = %1 WHERE id = %2").arg(who).arg(afternoon));
}

// The person clicks the tab's title in the tab bar.
void open_tab(QWidget* page)
{
    auto* tabs = find<QTabWidget>(page, "tabs");
    QVERIFY(tabs);
    const int index = tabs->indexOf(find<QWidget>(page, "breakdown_tab"));
    QVERIFY(index >= 0);
    QVERIFY(tabs->isTabVisible(index));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

// The table as read on the screen: the shown columns of each row joined by " | ", a row of
// an hour without sales left out.
QStringList table_rows(const DataTableView* table)
{
    QStringList rows;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            if (!table->isColumnHidden(column))
                cells << cell(table, row, column);
        }
        if (cells.value(1) != QLatin1String("0"))
            rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

QStringList headers(const DataTableView* table)
{
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            texts << table->model()->headerData(column, Qt::Horizontal).toString();
    }
    return texts;
}

// The person presses Export CSV and names the file; the box that says it is written is answered.
void export_to(QWidget* page, const QString& path)
{
    FileChooser::set_next_path(path);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(page, "breakdown_export"));
}

} // namespace

class TestBreakdownPage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void each_way_read_and_exported_data();
    void each_way_read_and_exported();
    void cashier_sees_no_profit_and_exports_with_the_owner();
    void language_switch_relabels_the_tab();
    void failed_read_shows_nothing_of_it();

private:
    UnexpectedBoxes _stray_boxes;
};

void TestBreakdownPage::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_stray_boxes);
    set_lang(QStringLiteral("th"));
}

void TestBreakdownPage::each_way_read_and_exported_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("file");
    // Drinks: the water, 20.00 of the morning sale's 40.00; Snacks: its chips and the afternoon's.
    QTest::newRow("category") << "Category"
                              << QStringList{"Drinks | 1 | ฿20.00 | ฿1.40 | ฿8.00",
                                             "Snacks | 2 | ฿40.00 | ฿2.80 | ฿16.00"}
                              << QStringList{"category,sales,revenue_before_vat,vat,gross_profit",
                                             "Drinks,1,20.00,1.40,8.00", "Snacks,2,40.00,2.80,16.00"};
    QTest::newRow("cashier") << "Cashier" << QStringList{"No one signed in | 2 | ฿60.00 | ฿4.20 | ฿24.00"}
                             << QStringList{"cashier,sales,revenue_before_vat,vat,gross_profit",
                                            "No one signed in,2,60.00,4.20,24.00"};
    // The file keeps all 24 hours; the screen's rows of hours without sales are left out here.
    QStringList hours{"hour,sales,revenue_before_vat,vat,gross_profit"};
    for (int hour = 0; hour < 24; ++hour) {
        const QString name = QStringLiteral("%1:00–%1:59").arg(hour, 2, 10, QLatin1Char('0'));
        hours << (hour == 9        ? name + ",1,40.00,2.80,16.00"
                      : hour == 14 ? name + ",1,20.00,1.40,8.00"
                                   : name + ",0,0.00,0.00,0.00");
    }
    QTest::newRow("hour") << "Hour of the day"
                          << QStringList{"09:00–09:59 | 1 | ฿40.00 | ฿2.80 | ฿16.00",
                                         "14:00–14:59 | 1 | ฿20.00 | ฿1.40 | ฿8.00"}
                          << hours;
    // A way of payment has no gross profit: neither the table nor the file shows one.
    QTest::newRow("payment") << "Way of payment"
                             << QStringList{"Cash | 1 | ฿40.00 | ฿2.80", "PromptPay | 1 | ฿20.00 | ฿1.40"}
                             << QStringList{"payment,sales,revenue_before_vat,vat", "Cash,1,40.00,2.80",
                                            "PromptPay,1,20.00,1.40"};
    QTest::newRow("till") << "Till"
                          << QStringList{"back | 1 | ฿20.00 | ฿1.40 | ฿8.00", "front | 1 | ฿40.00 | ฿2.80 | ฿16.00"}
                          << QStringList{"till,sales,revenue_before_vat,vat,gross_profit", "back,1,20.00,1.40,8.00",
                                         "front,1,40.00,2.80,16.00"};
}

void TestBreakdownPage::each_way_read_and_exported()
{
    QFETCH(QString, way);
    QFETCH(QStringList, table);
    QFETCH(QStringList, file);
    TestShop shop(QStringLiteral("en"));
    two_sales(shop);
    ReportsScreen page(shop.context());
    show_page(&page);
    open_tab(&page);

    choose(find<QComboBox>(&page, "breakdown_by"), way);
    auto* view = find<DataTableView>(&page, "breakdown_table");
    QCOMPARE(table_rows(view), table);
    QCOMPARE(headers(view).first(), way);
    // Only the hours are charted, one bar an hour.
    auto* chart = find<QChartView>(&page, "breakdown_chart");
    QCOMPARE(chart->isVisible(), way == QLatin1String("Hour of the day"));
    if (chart->isVisible()) {
        QCOMPARE(view->model()->rowCount(), 24);
        auto* series = qobject_cast<QBarSeries*>(chart->chart()->series().value(0));
        QVERIFY(series);
        QBarSet* set = series->barSets().value(0);
        QCOMPARE(set->count(), 24);
        QCOMPARE(set->at(9), 40.0);
        QCOMPARE(set->at(14), 20.0);
        QCOMPARE(set->at(10), 0.0);
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("breakdown.csv"));
    export_to(&page, path);
    QCOMPARE(csv_file_lines(path), file);
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("Rows written: %1\n%2").arg(file.size() - 1).arg(QDir::toNativeSeparators(path)));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'export'")),
             QStringLiteral("1"));
}

void TestBreakdownPage::cashier_sees_no_profit_and_exports_with_the_owner()
{
    TestShop shop(QStringLiteral("en"));
    const TestShop::Staff staff = shop.add_staff(QStringLiteral("1234"), QStringLiteral("5678"));
    two_sales(shop, staff.cashier);
    shop.access().sign_in(staff.cashier, QStringLiteral("5678"));
    ReportsScreen page(shop.context());
    show_page(&page);
    open_tab(&page);

    choose(find<QComboBox>(&page, "breakdown_by"), QStringLiteral("Cashier"));
    auto* view = find<DataTableView>(&page, "breakdown_table");
    QCOMPARE(headers(view), (QStringList{"Cashier", "Sales", "Revenue before VAT", "VAT"}));
    QCOMPARE(table_rows(view), QStringList{"Nok | 2 | ฿60.00 | ฿4.20"});

    // The figures leave the shop only with the owner's PIN, and without the profit.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("by_cashier.csv"));
    FileChooser::set_next_path(path);
    click(find<QPushButton>(&page, "breakdown_export"));
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    MessageBox::set_next_answer(MessageBox::Ok);
    press_pin(prompt, QStringLiteral("1234"));
    QTRY_VERIFY(!is_showing<ApprovalDialog>());
    QCOMPARE(csv_file_lines(path), (QStringList{"cashier,sales,revenue_before_vat,vat", "Nok,2,60.00,4.20"}));
    QCOMPARE(
        shop.rows(QStringLiteral("SELECT a.action, u.name, o.name FROM audit_log a JOIN users u ON u.id = a.user_id"
                                 " JOIN users o ON o.id = a.approved_by_id WHERE a.action = 'export'")),
        QStringLiteral("export|Nok|Malee"));
}

void TestBreakdownPage::language_switch_relabels_the_tab()
{
    TestShop shop(QStringLiteral("th"));
    set_lang(QStringLiteral("th"));
    two_sales(shop);
    ReportsScreen page(shop.context());
    show_page(&page);
    open_tab(&page);
    auto* tabs = find<QTabWidget>(&page, "tabs");
    auto* by = find<QComboBox>(&page, "breakdown_by");
    auto* view = find<DataTableView>(&page, "breakdown_table");
    auto* export_button = find<QPushButton>(&page, "breakdown_export");
    choose(by, QStringLiteral("พนักงานขาย"));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("🧮 ยอดขายแยกตาม..."));
    QCOMPARE(headers(view), (QStringList{"พนักงานขาย", "จำนวนบิล", "รายได้ก่อน VAT", "VAT", "กำไรขั้นต้น"}));
    QCOMPARE(table_rows(view), QStringList{"ไม่ได้ลงชื่อเข้าใช้ | 2 | ฿60.00 | ฿4.20 | ฿24.00"});
    QCOMPARE(export_button->text(), QStringLiteral("ส่งออก CSV"));

    set_lang(QStringLiteral("en"));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("🧮 Sales by ..."));
    QCOMPARE(by->currentText(), QStringLiteral("Cashier"));
    QCOMPARE(headers(view), (QStringList{"Cashier", "Sales", "Revenue before VAT", "VAT", "Gross profit"}));
    QCOMPARE(table_rows(view), QStringList{"No one signed in | 2 | ฿60.00 | ฿4.20 | ฿24.00"});
    QCOMPARE(export_button->text(), QStringLiteral("Export CSV"));
    QCOMPARE(find<QChartView>(&page, "breakdown_chart")->chart()->title(),
             QStringLiteral("Revenue before VAT by hour"));

    // A day without sales chosen while the tab is in front: nothing of today stays.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    enter_date(find<QDateEdit>(&page, "date_from"), yesterday);
    enter_date(find<QDateEdit>(&page, "date_to"), yesterday);
    QCOMPARE(view->model()->rowCount(), 0);
}

void TestBreakdownPage::failed_read_shows_nothing_of_it()
{
    TestShop shop(QStringLiteral("en"));
    two_sales(shop);
    ReportsScreen page(shop.context());
    show_page(&page);
    open_tab(&page);
    auto* view = find<DataTableView>(&page, "breakdown_table");
    auto* export_button = find<QPushButton>(&page, "breakdown_export");
    const QStringList shown = table_rows(view);
    QCOMPARE(shown.size(), 2);
    // Only this tab reads the products' categories.
    shop.exec(QStringLiteral("ALTER TABLE products RENAME COLUMN category TO shelf"));

    // Read with the page while in front: the page stays as it was, as every tab does.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "refresh_button"));
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("The reports could not be reloaded")),
             qPrintable(MessageBox::last().text));
    QCOMPARE(table_rows(view), shown);

    // Read once looked at, after the page was read without it: empty, and nothing to export.
    auto* tabs = find<QTabWidget>(&page, "tabs");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    click(find<QPushButton>(&page, "refresh_button"));
    MessageBox::set_next_answer(MessageBox::Ok);
    open_tab(&page);
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("The sales by group could not be read.")),
             qPrintable(MessageBox::last().text));
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(!export_button->isEnabled());
}

KESTROVA_TEST_MAIN(TestBreakdownPage)
#include "test_breakdown_page.moc"
