/*
 * Drives the reports page through its widgets and checks what a person would read there: the eight
 * figure cards and their colours, the sales and expense listings, the date range and its buttons,
 * both charts, the sale detail and refund dialogs, and the texts after a language switch. Each
 * test builds a TestShop, stores sales, expenses or refunds at fixed times, opens a ReportsScreen
 * on it, sets a range and compares shown texts with figures worked by hand. The helpers below find
 * widgets by object name and turn cards, tables and chart series into plain strings. Box answers
 * are queued with MessageBox::set_next_answer before the click that raises the box.
 */
#include "core/access/access.h"
#include "core/books/books.h"
#include "core/books/cash_count.h"
#include "core/books/refunds.h"
#include "core/sale/receipt.h"
#include "core/store/catalogue.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/expenses_model.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/report_card.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QAbstractItemModelTester>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The colours a profit card's value is painted in: GREEN for zero or more, RED below zero, and
// PLAIN for the cards that do not colour by sign; style() returns the same lower-case "#rrggbb"
// form, so the comparisons are plain string matches.
const QString GREEN = QStringLiteral("#2ecc71");
const QString RED = QStringLiteral("#e74c3c");
const QString PLAIN = QStringLiteral("#2c3e50");
// The fixed day most tests store their sales on, so that their ranges and figures do not depend on
// the day the tests run.
const QDate MAY_1(2024, 5, 1);
// Column numbers of SalesHistoryModel, used with cell(), column() and click_row_button(); VIEW is
// the column whose row button opens the sale's detail dialog.
constexpr int PAYMENT = SalesHistoryModel::Payment;
constexpr int REFUNDED = SalesHistoryModel::Refunded;
constexpr int VIEW = SalesHistoryModel::Actions;

// Object names of the eight report cards, in the order books_equal_figures_worked_by_hand lists
// their values and language_switch_relabels_titles_only lists their titles.
const char* const CARDS[]
    = {"rep_card_revenue",       "rep_card_vat",        "rep_card_cogs",         "rep_card_gross",
       "rep_card_shop_expenses", "rep_card_net_profit", "rep_card_transactions", "rep_card_money_in"};

// Looks up the card by object name, then the label named `part` inside it; the tests use the parts
// "value", "title" and "note".
QLabel* card_label(const QWidget* page, const char* card, const char* part)
{
    // Both names go through QString::fromLatin1, so `card` and `part` must be plain Latin-1 object
    // names.
    return find<QLabel>(find<ReportCard>(page, QString::fromLatin1(card)), QString::fromLatin1(part));
}

QString value(const QWidget* page, const char* card)
{
    // The text exactly as the card shows it, currency sign and grouping included, for example "฿
    // 1,110.00" or "2 · 0".
    return card_label(page, card, "value")->text();
}

// The colour the card's value is painted in.
QString style(const QWidget* page, const char* card)
{
    QLabel* label = card_label(page, card, "value");
    // A style sheet reaches a widget's palette only when the widget is polished; reading the
    // palette before that could give the default colour instead of the card's.
    label->ensurePolished();
    return label->palette().color(label->foregroundRole()).name();
}

DataTableView* sales(const QWidget* page)
{
    // The sales history listing, whose columns are those of SalesHistoryModel.
    return find<DataTableView>(page, "sales_table");
}

DataTableView* expenses(const QWidget* page)
{
    // The listing of the shop's expenses; its last column holds the Delete row button.
    return find<DataTableView>(page, "expenses_table");
}

QDateEdit* date_field(const QWidget* page, const char* name)
{
    // One of the page's date fields: "date_from", "date_to" or "exp_date" for the day of a new
    // expense.
    return find<QDateEdit>(page, QString::fromLatin1(name));
}

void set_range(const QWidget* page, const QDate& from, const QDate& to)
{
    // From is entered before To, and the page reads again after each entry, so for a moment it may
    // hold a range whose From is after its To; from_after_to_shows_nothing shows that such a range
    // lists nothing and raises no box.
    enter_date(date_field(page, "date_from"), from);
    enter_date(date_field(page, "date_to"), to);
}

QStringList headers(const QAbstractItemView* view)
{
    // The header of every column in order, as the view's model gives it for Qt::DisplayRole.
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << view->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

QString first_button_text(const QAbstractItemView* view, int column)
{
    // Assumes the column's delegate is a RowButtonsDelegate holding at least one button; returns
    // only the first button's text.
    return qobject_cast<RowButtonsDelegate*>(view->itemDelegateForColumn(column))->buttons().at(0).text;
}

// The tab title as the tab bar shows it: "&&" is a plain "&", while a single "&" would
// vanish and underline the letter after it.
QString shown_tab_title(const QTabWidget* tabs, int index)
{
    // The raw tab text, which may still carry "&" escapes the tab bar does not show.
    const QString text = tabs->tabText(index);
    // A single "&" before a letter makes a mnemonic, for example "P&L" would give Alt+L and show
    // "PL" with the L underlined; the marker text then fails any comparison with the expected
    // title.
    if (!QKeySequence::mnemonic(text).isEmpty())
        return QStringLiteral("<shortcut in %1>").arg(text);
    // With no mnemonic, every "&&" is shown as one "&": a stored "(P&&L)" reads "(P&L)".
    return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The place of the tab that holds the page named `name`.
int tab_of(const QWidget* page, const char* name)
{
    // The tab's index in the page's tab widget, or -1 when the named widget is not one of its
    // pages.
    return find<QTabWidget>(page, "tabs")->indexOf(find<QWidget>(page, QString::fromLatin1(name)));
}

// Every tab's title in order as the tab bar shows it, a hidden tab's in brackets.
QStringList tab_titles(const QTabWidget* tabs)
{
    QStringList titles;
    for (int index = 0; index < tabs->count(); ++index) {
        // Each title goes through shown_tab_title, so a stray mnemonic also shows up in this list.
        const QString title = shown_tab_title(tabs, index);
        // A hidden tab is still counted and keeps its place; only its brackets tell it apart, as
        // in "[Audit log]" when a cashier is signed in.
        titles << (tabs->isTabVisible(index) ? title : QStringLiteral("[%1]").arg(title));
    }
    return titles;
}

std::int64_t product(TestShop& shop, const QString& name, double price, double cost)
{
    // A stock of 1000 keeps sales from running short and gives round stock checks: three sold and
    // one refunded leave 998, and a void puts the rice back to 1000; the empty barcode keeps the
    // product out of scanning.
    return shop.add({.name = name,
                     .price = price,
                     .stock = 1000,
                     .barcode = "",
                     .category = "General",
                     .cost = cost,
                     .min_stock = 5});
}

// The chart's two lines as a person reads them: "date=revenue/gross" per point.
QStringList chart_points(const QWidget* page)
{
    // Revenue and gross profit are two QLineSeries inside the chart, found by object name.
    auto* chart = find<QChartView>(page, "revenue_chart");
    auto* revenue = find<QLineSeries>(chart->chart(), "revenue");
    auto* gross = find<QLineSeries>(chart->chart(), "gross");
    QStringList points;
    // Walks the revenue series and reads the gross series at the same index, so both must hold one
    // point per day or month.
    for (int i = 0; i < revenue->count(); ++i) {
        // The x value is milliseconds since the epoch turned back into a date; two tea at 20 (cost
        // 12) on May 1 read "2024-05-01=40.00/16.00", since 40 - 24 = 16.
        points << QStringLiteral("%1=%2/%3")
                      .arg(QDateTime::fromMSecsSinceEpoch(qint64(revenue->at(i).x())).date().toString("yyyy-MM-dd"))
                      .arg(revenue->at(i).y(), 0, 'f', 2)
                      .arg(gross->at(i).y(), 0, 'f', 2);
    }
    return points;
}

// The dates under the chart, each with the day of the place it is written at: "label@day".
QStringList axis_days(const QWidget* page)
{
    // The horizontal axis is a QCategoryAxis: each label is placed where its category ends, so
    // endValue() gives the position the label is written at.
    auto* axis
        = qobject_cast<QCategoryAxis*>(find<QChartView>(page, "revenue_chart")->chart()->axes(Qt::Horizontal).at(0));
    QStringList days;
    for (const QString& label : axis->categoriesLabels()) {
        // Example: on a seventeen-day range the second label reads "4 พ.ค.@2024-05-04", a label
        // every third day.
        days << label + "@"
                + QDateTime::fromMSecsSinceEpoch(qint64(axis->endValue(label))).date().toString("yyyy-MM-dd");
    }
    return days;
}

QStringList legend(const QWidget* page)
{
    QStringList names;
    // The names of every series of the revenue chart in order, which the chart shows as its
    // legend.
    for (QAbstractSeries* series : find<QChartView>(page, "revenue_chart")->chart()->series())
        names << series->name();
    return names;
}

// A best-products chart as read from the top: "name=figure" per bar.
QStringList bars(const QWidget* page, const char* chart_name)
{
    QChart* chart = find<QChartView>(page, QString::fromLatin1(chart_name))->chart();
    // The best-products chart holds one horizontal bar series with one bar set; the product names
    // are the categories of its vertical axis.
    auto* series = qobject_cast<QHorizontalBarSeries*>(chart->series().at(0));
    auto* names = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).at(0));
    QStringList read;
    // A horizontal bar chart draws index 0 at the bottom, so the loop runs from the last index
    // down to read the bars from the top: the best product comes first.
    for (int i = series->barSets().at(0)->count() - 1; i >= 0; --i)
        read << QStringLiteral("%1=%2").arg(names->at(i)).arg(series->barSets().at(0)->at(i), 0, 'f', 2);
    return read;
}

QString stored_day(const QDate& day, const QString& time)
{
    // The date text as sales and expenses are stored: stored_day(QDate(2024, 5, 1), "12:00:00")
    // gives "2024-05-01 12:00:00".
    return day.toString("yyyy-MM-dd ") + time;
}

void hide_and_show(QWidget* page)
{
    // Hiding and showing again is how the tests make the page show itself anew after its clock was
    // moved, as a person returning to it would.
    page->hide();
    page->show();
    // Waits until the page is on screen again; a failed wait is recorded as a test failure.
    QVERIFY(QTest::qWaitForWindowExposed(page));
}

// Opens the sale of row `row` of the history and its refund dialog, as a person does.
RefundDialog* open_refund(const QWidget* page, int row)
{
    // Clicks the View button of `row`, as a person would, which opens the sale's detail dialog.
    click_row_button(sales(page), row, VIEW);
    auto* detail = shown<TransactionDetailDialog>();
    // Without the detail dialog there is no refund button to click; nullptr lets the caller's
    // QVERIFY fail instead of the test crashing.
    if (!detail)
        return nullptr;
    // The detail dialog stays open under the refund dialog, which is why the tests close or reject
    // both.
    click(find<QPushButton>(detail, "refund_btn"));
    return shown<RefundDialog>();
}

} // namespace

// Each private slot is a test; a slot whose name ends in "_data" fills the table of rows the slot
// of the same name without it then runs once per row, and cleanup runs after every test and every
// row.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    // The figures.
    void range_covers_whole_days_data();
    // Sales at 23:59:59 and 00:00:00 on the edges show whether both ends of the range count as
    // whole days.
    void range_covers_whole_days();
    void from_after_to_shows_nothing();
    void profit_colour_follows_unrounded_sign_data();
    void profit_colour_follows_unrounded_sign();
    void books_equal_figures_worked_by_hand_data();
    void books_equal_figures_worked_by_hand();
    void cost_change_after_a_sale_leaves_its_cost_of_goods();
    void refunds_count_on_their_own_day_and_mark_their_sale();
    void failed_refresh_leaves_page_as_it_was();
    void long_range_lists_its_sales_a_page_at_a_time();
    // The range.
    void dates_follow_the_day_until_a_person_types_one();
    void range_buttons_choose_from_today_data();
    void range_buttons_choose_from_today();
    // Charts.
    void chart_follows_range_refunds_and_language();
    void best_products_follow_range_and_refunds();
    // The sale and its refunds.
    void sale_of_yesterday_shows_its_own_date_and_vat();
    void refund_through_the_dialog_with_keys_and_clicks();
    void void_through_the_dialog();
    void refund_refused_when_another_till_took_it_back_first();
    // Languages.
    void payment_and_view_texts_follow_language_data();
    void payment_and_view_texts_follow_language();
    void language_switch_relabels_titles_only();
    void tab_titles_follow_a_language_switch_data();
    void tab_titles_follow_a_language_switch();
    // The listings.
    void listings_keep_the_rules_of_an_item_model();

private:
    // Its list of seen boxes is compared with an empty list in cleanup.
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestReports::cleanup()
{
    // An answer queued but never used would otherwise answer the first box of the next test.
    MessageBox::set_next_answer(MessageBox::NoButton);
    // A box that appeared without a queued answer is in this list; comparing it with an empty list
    // names the box in the failure.
    QCOMPARE(_stray_boxes.seen, QStringList());
    // Most tests expect the Thai texts a TestShop starts with, and several switch to English along
    // the way.
    set_lang(QStringLiteral("th"));
}

void TestReports::range_covers_whole_days_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("revenue");
    QTest::addColumn<int>("expense_rows");

    // One baht each, so the revenue is the number of units: on May 1 the sales of 1000, 10 and 100
    // make 1,110; April 30 23:59:59 adds 10,000 for the two-day row. The sale and expense at May 2
    // 00:00:00 are never counted.
    QTest::newRow("one day, both ends included")
        << MAY_1 << MAY_1 << QStringList{"2024-05-01 23:59:59", "2024-05-01 12:30:00", "2024-05-01 00:00:00"}
        << "฿ 1,110.00" << 1;
    QTest::newRow("two days") << QDate(2024, 4, 30) << MAY_1
                              << QStringList{"2024-05-01 23:59:59", "2024-05-01 12:30:00", "2024-05-01 00:00:00",
                                             "2024-04-30 23:59:59"}
                              << "฿ 11,110.00" << 1;
    // A day with no sales gives an empty list and zeros, not an error.
    QTest::newRow("day without sales") << QDate(2024, 4, 29) << QDate(2024, 4, 29) << QStringList{} << "฿ 0.00" << 0;
}

void TestReports::range_covers_whole_days()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, dates);
    QFETCH(QString, revenue);
    QFETCH(int, expense_rows);
    // TestShop without a language argument, so the page reads in Thai.
    TestShop shop;
    const std::int64_t baht = product(shop, "One baht", 1, 0);
    // The sales are stored out of time order; the listing still comes back newest first, as the
    // expected dates show.
    shop.sale_at("2024-04-30 23:59:59", {{baht, 10000}});
    shop.sale_at("2024-05-01 00:00:00", {{baht, 1000}});
    shop.sale_at("2024-05-01 23:59:59", {{baht, 10}});
    shop.sale_at("2024-05-01 12:30:00", {{baht, 100}});
    shop.sale_at("2024-05-02 00:00:00", {{baht, 100000}});
    // The expense at 23:59:59 on May 1 is in each range holding that day; the one at May 2
    // 00:00:00 is in none.
    shop.expense_at("2024-05-01 23:59:59", 1, "Rent");
    shop.expense_at("2024-05-02 00:00:00", 2, "Rent");
    ReportsScreen page(shop.context());
    show_page(&page);

    set_range(&page, from, to);

    // Column 1 holds the date and time as stored, newest first.
    QCOMPARE(column(sales(&page), 1), dates);
    QCOMPARE(value(&page, "rep_card_revenue"), revenue);
    // The transactions card reads "sales · refunds": three sales and no refunds read "3 · 0".
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("%1 · 0").arg(dates.size()));
    QCOMPARE(expenses(&page)->model()->rowCount(), expense_rows);
}

void TestReports::from_after_to_shows_nothing()
{
    TestShop shop;
    // Gross is 20 on the soap and -10 on the soap bar, 10 in all; with 1000 of expenses the net is
    // -990, which is why the net card starts red.
    shop.sale_at("2024-05-01 10:00:00", {{product(shop, "Soap", 50, 30), 1}});
    shop.sale_at("2024-05-02 10:00:00", {{product(shop, "Soap bar", 20, 30), 1}});
    shop.expense_at("2024-05-01 10:00:00", 500);
    shop.expense_at("2024-05-02 10:00:00", 500);
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, QDate(2024, 5, 2));
    QCOMPARE(sales(&page)->model()->rowCount(), 2);
    QCOMPARE(style(&page, "rep_card_net_profit"), RED);
    // The number of boxes shown so far; it is compared after the change to prove the page said
    // nothing.
    const int boxes = MessageBox::last().count;

    // Moving From to May 3 puts it after To; nothing else is touched.
    enter_date(date_field(&page, "date_from"), QDate(2024, 5, 3));

    for (const char* card : {"rep_card_revenue", "rep_card_vat", "rep_card_cogs", "rep_card_gross",
                             "rep_card_shop_expenses", "rep_card_net_profit"})
        QCOMPARE(value(&page, card), QStringLiteral("฿ 0.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("0 · 0"));
    // With nothing counted, gross and net are zero, and zero is painted green.
    QCOMPARE(style(&page, "rep_card_gross"), GREEN);
    QCOMPARE(style(&page, "rep_card_net_profit"), GREEN);
    QCOMPARE(sales(&page)->model()->rowCount(), 0);
    QCOMPARE(expenses(&page)->model()->rowCount(), 0);
    QCOMPARE(chart_points(&page), QStringList());
    // The range is left as chosen, without a word.
    QCOMPARE(date_field(&page, "date_from")->date(), QDate(2024, 5, 3));
    QCOMPARE(date_field(&page, "date_to")->date(), QDate(2024, 5, 2));
    QCOMPARE(MessageBox::last().count, boxes);
}

void TestReports::profit_colour_follows_unrounded_sign_data()
{
    // One sale of one unit at `price`, bought at `cost`, and the day's shop expenses.
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QList<double>>("spent");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("gross_style");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("net_style");

    // 100 - 1,334.50 = -1,234.50 gross, and with no expenses the net is the same; the second row
    // earns 500 gross and spends 1,734.50, so only the net is below zero.
    QTest::newRow("gross loss") << 100.0 << 1334.5 << QList<double>{} << "฿ -1,234.50" << RED << "฿ -1,234.50" << RED;
    QTest::newRow("net loss on a gross profit")
        << 500.0 << 0.0 << QList<double>{1734.5} << "฿ 500.00" << GREEN << "฿ -1,234.50" << RED;
    // A net of exactly 0.00 is green, whether it comes from expenses equal to the gross or from a
    // price equal to the cost.
    QTest::newRow("exactly zero") << 100.0 << 60.0 << QList<double>{40} << "฿ 40.00" << GREEN << "฿ 0.00" << GREEN;
    QTest::newRow("break-even on goods") << 75.25 << 75.25 << QList<double>{} << "฿ 0.00" << GREEN << "฿ 0.00" << GREEN;
    // 0.1 + 0.2 is a hair above 0.3: the net is negative by far less than half a satang.
    QTest::newRow("tiny negative") << 0.3 << 0.0 << QList<double>{0.1, 0.2} << "฿ 0.30" << GREEN << "฿ -0.00" << RED;
}

void TestReports::profit_colour_follows_unrounded_sign()
{
    QFETCH(double, price);
    QFETCH(double, cost);
    QFETCH(QList<double>, spent);
    QFETCH(QString, gross);
    QFETCH(QString, gross_style);
    QFETCH(QString, net);
    QFETCH(QString, net_style);
    TestShop shop;
    shop.sale_at("2024-05-01 10:00:00", {{product(shop, "Item", price, cost), 1}});
    // Each amount is stored as an expense of its own, so it is the page that adds 0.1 and 0.2 and
    // gets the hair above 0.3.
    for (double amount : spent)
        shop.expense_at("2024-05-01 11:00:00", amount);
    ReportsScreen page(shop.context());
    show_page(&page);

    set_range(&page, MAY_1, MAY_1);

    QCOMPARE(value(&page, "rep_card_gross"), gross);
    QCOMPARE(style(&page, "rep_card_gross"), gross_style);
    QCOMPARE(value(&page, "rep_card_net_profit"), net);
    QCOMPARE(style(&page, "rep_card_net_profit"), net_style);
    // The other figures keep the card's own look.
    QCOMPARE(style(&page, "rep_card_revenue"), PLAIN);
    QCOMPARE(style(&page, "rep_card_shop_expenses"), PLAIN);
}

void TestReports::books_equal_figures_worked_by_hand_data()
{
    // Tea sells at 20 (cost 12), rice at 185 (cost 150). Sale 1: 3 tea, cash, with the
    // discount; sale 2: 1 rice, PromptPay. VAT 7% on or off at each sale. Then maybe a
    // refund of 1 tea of sale 1 in cash, and the void of sale 2 (its money back by
    // PromptPay). A shop expense of 50. Figures worked by hand in each row's comment.
    QTest::addColumn<bool>("vat_first");
    // The discount applies to the first sale only; the second sale is made with none.
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("vat_second");
    QTest::addColumn<bool>("refunds");
    QTest::addColumn<QStringList>("cards"); // the eight cards, in their order
    QTest::addColumn<QString>("point"); // the day's point of the chart

    // 60 + 185 = 245 revenue; cost 36 + 150 = 186; gross 59; net 9.
    QTest::newRow("VAT off, no discount")
        << false << 0.0 << false << false
        << QStringList{"฿ 245.00", "฿ 0.00", "฿ 186.00", "฿ 59.00",
                       "฿ 50.00",  "฿ 9.00", "2 · 0",    "เงินสด ฿ 60.00\nพร้อมเพย์ ฿ 185.00"}
        << "245.00/59.00";
    // 55 + 3.85 VAT = 58.85; 185 + 12.95 = 197.95. Revenue 240 (not 256.80), VAT 16.80.
    QTest::newRow("VAT on, with a discount")
        << true << 5.0 << true << false
        << QStringList{"฿ 240.00", "฿ 16.80", "฿ 186.00", "฿ 54.00",
                       "฿ 50.00",  "฿ 4.00",  "2 · 0",    "เงินสด ฿ 58.85\nพร้อมเพย์ ฿ 197.95"}
        << "240.00/54.00";
    // VAT switched off between the sales: 60 + 4.20 = 64.20 and 185.
    QTest::newRow("VAT on for the first sale only")
        << true << 0.0 << false << false
        << QStringList{"฿ 245.00", "฿ 4.20", "฿ 186.00", "฿ 59.00",
                       "฿ 50.00",  "฿ 9.00", "2 · 0",    "เงินสด ฿ 64.20\nพร้อมเพย์ ฿ 185.00"}
        << "245.00/59.00";
    // The tea back: 20 of 60 is 18.33 of the payable 55 and 1.28 of the VAT 3.85, so
    // 19.61 in cash. The void: 185 + 12.95 back by PromptPay. Revenue 240 - 18.33 - 185
    // = 36.67; VAT 16.80 - 1.28 - 12.95 = 2.57; cost 186 - 12 - 150 = 24; gross 12.67;
    // net -37.33; cash 58.85 - 19.61 = 39.24; PromptPay 0.
    QTest::newRow("VAT on, a discount, a refund and a void")
        << true << 5.0 << true << true << QStringList{"฿ 36.67", "฿ 2.57",   "฿ 24.00", "฿ 12.67",
                                                      "฿ 50.00", "฿ -37.33", "2 · 2",   "เงินสด ฿ 39.24\nพร้อมเพย์ ฿ 0.00"}
        << "36.67/12.67";
}

// The figures of each row are worked out in the comments of its _data rows.
void TestReports::books_equal_figures_worked_by_hand()
{
    QFETCH(bool, vat_first);
    QFETCH(double, discount);
    QFETCH(bool, vat_second);
    QFETCH(bool, refunds);
    QFETCH(QStringList, cards);
    QFETCH(QString, point);
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 20, 12);
    const std::int64_t rice = product(shop, "Rice", 185, 150);
    // The VAT setting is written before each sale, so each sale is made under its own setting, and
    // the row "VAT on for the first sale only" turns it off in between.
    shop.set("tax_enabled", vat_first ? "1" : "0");
    const CompletedSale first = shop.sell({{tea, 3}}, discount);
    shop.set("tax_enabled", vat_second ? "1" : "0");
    const CompletedSale second = shop.sell({{rice, 1}}, 0, PaymentType::PromptPay);
    if (refunds) {
        // Refunds is given the shop's folder as well as its store.
        Refunds desk(shop.store(), QDir(shop.root()));
        NewRefund tea_back;
        tea_back.transaction_id = first.id;
        tea_back.lines = {{shop.store().sales().get_transaction_items(first.id).at(0).id, 1}};
        tea_back.reason = "Broken seal";
        desk.refund(tea_back, shop.store().settings().load(), shop.access().actor());
        // Voids the rice sale whole, the money going back by PromptPay, as it came.
        desk.refund_all(second.id, PaymentType::PromptPay, "Rung up by mistake", shop.store().settings().load(),
                        shop.access().actor());
    }
    // The expense is dated today so the Today button's range holds it along with the two sales,
    // which are made now.
    shop.expense_at(stored_day(QDate::currentDate(), "08:00:00"), 50);
    ReportsScreen page(shop.context());
    show_page(&page);

    // The sales were made just now, so the Today button gives a range that holds them all.
    click(find<QPushButton>(&page, "range_today"));

    QStringList shown;
    for (const char* card : CARDS)
        shown << value(&page, card);
    QCOMPARE(shown, cards);
    // One sale day means one point, with the revenue and gross figures of the row.
    QCOMPARE(chart_points(&page), QStringList{QDate::currentDate().toString("yyyy-MM-dd=") + point});
    // Every line kept the cost it was sold at, so no figure needs the note about today's cost.
    QVERIFY(!card_label(&page, "rep_card_cogs", "note")->isVisible());
}

void TestReports::cost_change_after_a_sale_leaves_its_cost_of_goods()
{
    TestShop shop;
    const std::int64_t rice = product(shop, "Rice", 20, 10);
    shop.sale_at("2024-05-01 10:00:00", {{rice, 3}});
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, MAY_1);
    // Three rice at a cost of 10.
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 30.00"));

    // A new cost applies to what is sold after it; the sale before keeps the cost it had.
    shop.exec(QStringLiteral("UPDATE products SET cost = 12.5 WHERE id = %1").arg(rice));
    shop.sale_at("2024-05-01 18:00:00", {{rice, 1}});
    click(find<QPushButton>(&page, "refresh_button"));

    // 3 × 10 + 1 × 12.50 = 42.50 of cost against 4 × 20 = 80 of revenue, so the gross is 37.50.
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 42.50"));
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 80.00"));
    QCOMPARE(value(&page, "rep_card_gross"), QStringLiteral("฿ 37.50"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("2 · 0"));
    QVERIFY(!card_label(&page, "rep_card_cogs", "note")->isVisible());

    // A sale stored before costs were kept (neither its line nor the sale has one) counts at
    // today's cost, and the card says so.
    shop.exec(QStringLiteral("UPDATE transaction_items SET unit_cost = NULL WHERE id = 1"));
    shop.exec(QStringLiteral("UPDATE transactions SET cost = NULL WHERE id = 1"));
    click(find<QPushButton>(&page, "refresh_button"));
    // Both cost fields are gone, so the first sale counts at today's 12.50: 3 × 12.50 + 12.50 =
    // 50.00.
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 50.00"));
    QVERIFY(card_label(&page, "rep_card_cogs", "note")->isVisible());
    // The note counts the one sale line that had to use today's cost.
    QCOMPARE(card_label(&page, "rep_card_cogs", "note")->text(), QStringLiteral("1 รายการคิดที่ทุนปัจจุบัน"));
}

void TestReports::refunds_count_on_their_own_day_and_mark_their_sale()
{
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 20, 12);
    // Tea at 20 with a cost of 12: one, three, two and four units, 200 of revenue on May 1.
    const std::int64_t untouched = shop.sale_at("2024-05-01 09:00:00", {{tea, 1}});
    const std::int64_t part = shop.sale_at("2024-05-01 10:00:00", {{tea, 3}});
    const std::int64_t whole = shop.sale_at("2024-05-01 11:00:00", {{tea, 2}}, PaymentType::PromptPay);
    const std::int64_t voided = shop.sale_at("2024-05-01 12:00:00", {{tea, 4}});
    RefundBook& book = shop.store().refunds();
    // Each of these sales has one line, the tea, so its first line is the one refunded.
    const auto line_of = [&](std::int64_t sale) { return shop.store().sales().get_transaction_items(sale).at(0).id; };
    const auto refund = [&](std::int64_t sale, std::int64_t units, PaymentType method) {
        NewRefund made;
        made.transaction_id = sale;
        made.lines = {{line_of(sale), units}};
        made.reason = "Returned";
        made.method = method;
        // Saved through the refund book, so each refund is dated when it is saved, today, not on
        // its sale's day.
        book.save_refund(made, shop.access().actor());
    };
    // One of three back; then both of the PromptPay sale's units in two refunds; then all four of
    // the last sale, which counts as a void.
    refund(part, 1, PaymentType::Cash);
    refund(whole, 1, PaymentType::PromptPay);
    refund(whole, 1, PaymentType::Cash); // money back another way than it came
    refund(voided, 4, PaymentType::Cash);
    ReportsScreen page(shop.context());
    show_page(&page);

    // The day of the sales: the sales as they were; their refunds are today's.
    set_range(&page, MAY_1, MAY_1);
    // May 1 keeps all four sales at their full 200; the refunds belong to today.
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 200.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("4 · 0"));
    // Newest first: the 12:00 void leads and the untouched 09:00 sale ends the list.
    QCOMPARE(column(sales(&page), 0),
             (QStringList{QString::number(voided), QString::number(whole), QString::number(part),
                          QString::number(untouched)}));
    // The void, the PromptPay sale refunded in full (40), the part refund (20), and nothing for
    // the untouched sale.
    QCOMPARE(column(sales(&page), REFUNDED), (QStringList{"ยกเลิกบิล", "คืนครบ ฿ 40.00", "คืน ฿ 20.00", ""}));
    // A voided sale stays in the list, struck through.
    QVERIFY(sales(&page)->model()->index(0, SalesHistoryModel::Total).data(Qt::FontRole).value<QFont>().strikeOut());
    // Row 1 is the PromptPay sale, refunded whole but not voided, so it is not struck through.
    QVERIFY(!sales(&page)->model()->index(1, SalesHistoryModel::Total).data(Qt::FontRole).value<QFont>().strikeOut());

    // Today: no sales, four refunds, 140 handed back (120 of it in cash), 7 units back at 12.
    enter_date(date_field(&page, "date_from"), QDate::currentDate());
    enter_date(date_field(&page, "date_to"), QDate::currentDate());
    // 1 + 2 + 4 = 7 units back, 140 of money and 7 × 12 = 84 of cost; cash is 20 + 20 + 80 = 120
    // and PromptPay 20, the 20 paid back in cash for a PromptPay sale counting as cash.
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ -140.00"));
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ -84.00"));
    QCOMPARE(value(&page, "rep_card_gross"), QStringLiteral("฿ -56.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("0 · 4"));
    QCOMPARE(value(&page, "rep_card_money_in"), QStringLiteral("เงินสด ฿ -120.00\nพร้อมเพย์ ฿ -20.00"));
    QCOMPARE(sales(&page)->model()->rowCount(), 0);

    // Both days: the books of the whole.
    enter_date(date_field(&page, "date_from"), MAY_1);
    // Both days together: 200 - 140 = 60 of revenue and 10 × 12 - 84 = 36 of cost, with four sales
    // and four refunds.
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 60.00"));
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 36.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("4 · 4"));
}

void TestReports::failed_refresh_leaves_page_as_it_was()
{
    TestShop shop;
    // A cost of 0 makes the gross equal to the revenue, hence the chart's "70.00/70.00".
    const std::int64_t tea = product(shop, "Tea", 70, 0);
    shop.sale_at("2024-05-01 10:00:00", {{tea, 1}});
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, MAY_1);
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 70.00"));
    // A second sale stored behind the page's back: if the page showed 140 after the failed
    // refresh, part of the reload would have got through.
    shop.sale_at("2024-05-01 11:00:00", {{tea, 1}});
    const int boxes = MessageBox::last().count;

    // With the database file moved away the reload fails; it comes back before the last refresh.
    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    // The warning is expected, so it does not count as an unexpected message in the output.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Reports\\] The reports could not be reloaded: .*cannot be found"));
    // Queued before the click, so the error box the refresh raises is answered with OK instead of
    // waiting for a person.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "refresh_button"));

    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 70.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("1 · 0"));
    QCOMPARE(sales(&page)->model()->rowCount(), 1);
    // The chart keeps its point as well as the cards and the list.
    QCOMPARE(chart_points(&page), QStringList{"2024-05-01=70.00/70.00"});
    // The person pressed Refresh: a box says it did not happen.
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("โหลดรายงานใหม่ไม่สำเร็จ\n")),
             qPrintable(MessageBox::last().text));
    QVERIFY(page.isVisible());

    // With the store back in place the next refresh shows both sales.
    QVERIFY(QFile::rename(shop.db_file() + ".away", shop.db_file()));
    click(find<QPushButton>(&page, "refresh_button"));
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 140.00"));
    QCOMPARE(sales(&page)->model()->rowCount(), 2);
}

// The person goes to the end of the list, as far as it takes them, with Ctrl+End.
void go_to_end(DataTableView* table)
{
    table->setFocus();
    // Each Ctrl+End may bring in more rows; the loop ends when a press adds none, and the bound of
    // ten keeps a list that never stops growing from hanging the test.
    for (int tries = 0; tries < 10; ++tries) {
        const int rows = table->model()->rowCount();
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        // Lets the rows a key press asked for arrive before they are counted.
        QApplication::processEvents();
        if (table->model()->rowCount() == rows)
            return;
    }
}

QStringList listed_ids(const QAbstractItemView* table)
{
    QStringList ids;
    // The Id column of every row now in the model, in the order shown.
    for (int row = 0; row < table->model()->rowCount(); ++row)
        ids << table->model()->index(row, SalesHistoryModel::Id).data().toString();
    return ids;
}

void TestReports::long_range_lists_its_sales_a_page_at_a_time()
{
    TestShop shop;
    // 1,201 sales of ฿10 over May, several in one minute; and one in June, outside the range.
    shop.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1201)"
        " INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type, received, change_given, cost)"
        " SELECT printf('2024-05-%02d %02d:%02d:00', 1 + i % 28, i % 24, i % 7), 10, 0, 0, 10, 'cash', 10, 0, 4 FROM n"));
    // June 1 is outside the range: it must be in neither the figures nor the list.
    shop.exec(QStringLiteral("INSERT INTO transactions (date, subtotal, total, payment_type, cost)"
                             " VALUES ('2024-06-01 09:00:00', 10, 10, 'cash', 4)"));
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, QDate(2024, 5, 31));
    // The figures are those of every sale of the range; the list starts with a page of them.
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("1201 · 0"));
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 12,010.00"));
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 4,804.00"));
    // The cards count all 1,201 sales while the list holds only its first page.
    QCOMPARE(sales(&page)->model()->rowCount(), BooksReport::SALES_PAGE);

    go_to_end(sales(&page));
    QStringList ids = listed_ids(sales(&page));
    QCOMPARE(ids.size(), 1201);
    // No sale is listed twice across the pages.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 1201);
    // The list must follow date then id, newest first; as many sales share a date, the id is what
    // keeps the pages from repeating or skipping one.
    QCOMPARE(ids,
             shop.scalar(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM transactions"
                                        " WHERE date < '2024-06' ORDER BY date DESC, id DESC)"))
                 .split(QLatin1Char(',')));

    // A page that cannot be read ends the list where it is and says so; the next refresh
    // lists from the start again.
    click(find<QPushButton>(&page, "refresh_button"));
    QCOMPARE(sales(&page)->model()->rowCount(), BooksReport::SALES_PAGE);
    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    // The failed page read only logs this warning and shows no box.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Reports\\] The next sales of the list could not be read"));
    const int boxes = MessageBox::last().count;
    go_to_end(sales(&page));
    QCOMPARE(sales(&page)->model()->rowCount(), BooksReport::SALES_PAGE);
    // The list stops at the rows it already has.
    QCOMPARE(MessageBox::last().count, boxes); // scrolling is not an action of its own that failed
    QVERIFY(page.isVisible());
    QVERIFY(QFile::rename(shop.db_file() + ".away", shop.db_file()));
    click(find<QPushButton>(&page, "refresh_button"));
    // With the file back, the list again reaches all 1,201 sales.
    go_to_end(sales(&page));
    QCOMPARE(sales(&page)->model()->rowCount(), 1201);
}

void TestReports::dates_follow_the_day_until_a_person_types_one()
{
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 20, 12);
    const QDate today = QDate::currentDate();
    ReportsScreen page(shop.context());
    show_page(&page);
    // With nothing typed, the range is the last seven days up to today, and a new expense is dated
    // today.
    QCOMPARE(date_field(&page, "date_from")->date(), today.addDays(-7));
    QCOMPARE(date_field(&page, "date_to")->date(), today);
    QCOMPARE(date_field(&page, "exp_date")->date(), today);

    // Past midnight, with the page left open: a sale of the new day, and the page shown again.
    const QDate tomorrow = today.addDays(1);
    // The page's clock is moved to five past midnight of the next day; the sale at 00:01 belongs
    // to that new day.
    page.set_clock([tomorrow] { return QDateTime(tomorrow, QTime(0, 5)); });
    shop.sale_at(stored_day(tomorrow, "00:01:00"), {{tea, 2}});
    hide_and_show(&page);
    QCOMPARE(date_field(&page, "date_from")->date(), tomorrow.addDays(-7));
    QCOMPARE(date_field(&page, "date_to")->date(), tomorrow);
    QCOMPARE(date_field(&page, "exp_date")->date(), tomorrow);
    // The page read again on being shown: the new day's sale is listed and counted, two tea at 20
    // making 40.
    QCOMPARE(column(sales(&page), 1), QStringList{stored_day(tomorrow, "00:01:00")});
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 40.00"));

    // A From typed by a person stays; the untouched To still follows the day.
    enter_date(date_field(&page, "date_from"), today.addDays(-30));
    const QDate after = today.addDays(2);
    page.set_clock([after] { return QDateTime(after, QTime(9, 0)); });
    hide_and_show(&page);
    // The typed From stays, while To, not typed, moves on to the clock's new day.
    QCOMPARE(date_field(&page, "date_from")->date(), today.addDays(-30));
    QCOMPARE(date_field(&page, "date_to")->date(), after);

    // A typed To and a typed expense date stay where the person put them.
    enter_date(date_field(&page, "date_to"), today);
    enter_date(date_field(&page, "exp_date"), today.addDays(-1));
    // The clock moves on once more, a day after `after`.
    page.set_clock([after] { return QDateTime(after.addDays(1), QTime(9, 0)); });
    hide_and_show(&page);
    QCOMPARE(date_field(&page, "date_to")->date(), today);
    QCOMPARE(date_field(&page, "exp_date")->date(), today.addDays(-1));
    click(find<QPushButton>(&page, "refresh_button"));
    QCOMPARE(date_field(&page, "date_to")->date(), today);
    // To stays today while the only sale is tomorrow's, so the list is empty.
    QCOMPARE(sales(&page)->model()->rowCount(), 0);
}

void TestReports::range_buttons_choose_from_today_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("sales");
    // A sale on each day from Sunday 28 April 2024 to Sunday 19 May.
    QTest::newRow("today") << QDate(2024, 5, 15) << "range_today" << QDate(2024, 5, 15) << 1;
    // A week starts on Monday: Wednesday 15 May gives 13 to 15, three days; Sunday 19 May gives
    // the whole week 13 to 19, seven; Monday 29 April gives that day alone.
    QTest::newRow("this week, from Monday") << QDate(2024, 5, 15) << "range_week" << QDate(2024, 5, 13) << 3;
    QTest::newRow("this week on a Sunday") << QDate(2024, 5, 19) << "range_week" << QDate(2024, 5, 13) << 7;
    QTest::newRow("this week on a Monday") << QDate(2024, 4, 29) << "range_week" << QDate(2024, 4, 29) << 1;
    // A month runs from its first day: 1 to 15 May holds 15 sales.
    QTest::newRow("this month") << QDate(2024, 5, 15) << "range_month" << MAY_1 << 15;
    QTest::newRow("this month on its first day") << MAY_1 << "range_month" << MAY_1 << 1;
}

void TestReports::range_buttons_choose_from_today()
{
    QFETCH(QDate, today);
    QFETCH(QString, button);
    QFETCH(QDate, from);
    QFETCH(int, sales);
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 1, 0);
    for (QDate day(2024, 4, 28); day <= QDate(2024, 5, 19); day = day.addDays(1))
        shop.sale_at(stored_day(day, "12:00:00"), {{tea, 1}});
    ReportsScreen page(shop.context());
    // The clock is set before the page is first shown, so even the first range is worked from the
    // chosen day.
    page.set_clock([today] { return QDateTime(today, QTime(10, 0)); });
    show_page(&page);

    // The button sets both dates, To always being the clock's day.
    click(find<QPushButton>(&page, button));

    QCOMPARE(date_field(&page, "date_from")->date(), from);
    QCOMPARE(date_field(&page, "date_to")->date(), today);
    // The row's `sales` count fetched above hides the helper of the same name, so the helper is
    // reached through the global scope.
    QCOMPARE(::sales(&page)->model()->rowCount(), sales);
    // The choice follows the day: shown again a day later, it is that day's.
    const QDate next = today.addDays(1);
    page.set_clock([next] { return QDateTime(next, QTime(10, 0)); });
    hide_and_show(&page);
    QCOMPARE(date_field(&page, "date_to")->date(), next);
    // Only the Today choice is checked for its From after the move.
    if (button == QLatin1String("range_today"))
        QCOMPARE(date_field(&page, "date_from")->date(), next);
}

void TestReports::chart_follows_range_refunds_and_language()
{
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 20, 12);
    // Tea at 20 with a cost of 12, so each unit adds 20 of revenue and 8 of gross: May 1 reads
    // 40/16 and May 3, with 5 + 1 units, 120/48.
    shop.sale_at("2024-05-01 10:00:00", {{tea, 2}});
    shop.sale_at("2024-05-03 10:00:00", {{tea, 5}}, PaymentType::PromptPay);
    shop.sale_at("2024-05-03 11:00:00", {{tea, 1}});
    // Outside the first ranges; in the May-to-August range it is August's 200/80.
    shop.sale_at("2024-08-20 10:00:00", {{tea, 10}});
    ReportsScreen page(shop.context());
    show_page(&page);

    // A day each, with the days without sales at 0.
    set_range(&page, MAY_1, QDate(2024, 5, 3));
    // May 2 has no sale but still has its point at zero.
    QCOMPARE(chart_points(&page),
             (QStringList{"2024-05-01=40.00/16.00", "2024-05-02=0.00/0.00", "2024-05-03=120.00/48.00"}));
    QCOMPARE(legend(&page), (QStringList{"รายได้ก่อน VAT ต่อวัน", "กำไรขั้นต้น ต่อวัน"}));
    QCOMPARE(axis_days(&page), (QStringList{"1 พ.ค.@2024-05-01", "2 พ.ค.@2024-05-02", "3 พ.ค.@2024-05-03"}));
    // Seventeen days: a date under every third point, each on its own day.
    enter_date(date_field(&page, "date_to"), QDate(2024, 5, 17));
    QCOMPARE(axis_days(&page),
             (QStringList{"1 พ.ค.@2024-05-01", "4 พ.ค.@2024-05-04", "7 พ.ค.@2024-05-07", "10 พ.ค.@2024-05-10",
                          "13 พ.ค.@2024-05-13", "16 พ.ค.@2024-05-16"}));

    // Beyond about three months, a month each.
    enter_date(date_field(&page, "date_to"), QDate(2024, 8, 31));
    // Each point is the first of its month: May sums 40 + 120 = 160 of revenue and 16 + 48 = 64 of
    // gross.
    QCOMPARE(chart_points(&page),
             (QStringList{"2024-05-01=160.00/64.00", "2024-06-01=0.00/0.00", "2024-07-01=0.00/0.00",
                          "2024-08-01=200.00/80.00"}));
    QCOMPARE(legend(&page), (QStringList{"รายได้ก่อน VAT ต่อเดือน", "กำไรขั้นต้น ต่อเดือน"}));
    QCOMPARE(
        axis_days(&page),
        (QStringList{"พ.ค. 2024@2024-05-01", "มิ.ย. 2024@2024-06-01", "ก.ค. 2024@2024-07-01", "ส.ค. 2024@2024-08-01"}));

    // A refund counts on its own day: today's point goes below zero.
    NewRefund refund;
    // Sale 2 is the five tea of May 3, and its only line has id 2; all five go back.
    refund.transaction_id = 2;
    refund.lines = {{2, 5}};
    refund.reason = "Expired";
    shop.store().refunds().save_refund(refund, shop.access().actor());
    const QDate today = QDate::currentDate();
    enter_date(date_field(&page, "date_from"), today);
    enter_date(date_field(&page, "date_to"), today);
    // The refund is today's: 5 × 20 = 100 of revenue and 5 × 8 = 40 of gross below zero.
    QCOMPARE(chart_points(&page), QStringList{today.toString("yyyy-MM-dd") + "=-100.00/-40.00"});

    // The language: the legend in English at once.
    shop.set("language", "en");
    set_lang(QStringLiteral("en"));
    QCOMPARE(legend(&page), (QStringList{"Revenue before VAT per day", "Gross profit per day"}));
    // The date under the axis uses the English short month form.
    QCOMPARE(axis_days(&page), QStringList{today.toString("d MMM") + "@" + today.toString("yyyy-MM-dd")});
}

void TestReports::best_products_follow_range_and_refunds()
{
    TestShop shop;
    // Eleven products: the eleventh best is left out. Revenue and profit rank differently.
    std::vector<std::int64_t> ids;
    for (int i = 1; i <= 11; ++i)
        ids.push_back(product(shop, QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), 10.0 * i, 9.0 * i));
    const std::int64_t margin = product(shop, "Good margin", 50, 5);
    for (std::size_t i = 0; i < ids.size(); ++i)
        shop.sale_at("2024-05-01 10:00:00", {{ids[i], 1}});
    shop.sale_at("2024-05-02 10:00:00", {{margin, 1}});
    // The hundred Item 01 sold in June count only once the range reaches past May.
    shop.sale_at("2024-06-01 10:00:00", {{ids[0], 100}});
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, QDate(2024, 5, 31));
    auto* tabs = find<QTabWidget>(&page, "tabs");
    const int best = tabs->indexOf(find<QWidget>(&page, "best_products_tab"));
    // The tab is chosen by a click on its place in the tab bar, as a person would.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(best).center());
    QCOMPARE(tabs->currentIndex(), best);

    // Items 11 to 5, Good margin and items 4 and 3: ten bars; Items 01 and 02, at 10 and 20, fall
    // outside them.
    QCOMPARE(bars(&page, "best_by_revenue"),
             (QStringList{"Item 11=110.00", "Item 10=100.00", "Item 09=90.00", "Item 08=80.00", "Item 07=70.00",
                          "Item 06=60.00", "Item 05=50.00", "Good margin=50.00", "Item 04=40.00", "Item 03=30.00"}));
    QCOMPARE(bars(&page, "best_by_gross").first(), QStringLiteral("Good margin=45.00"));
    QCOMPARE(bars(&page, "best_by_gross").size(), 10);

    // The best product refunded whole today drops out of a range that holds today.
    NewRefund refund;
    // Sale 11 is Item 11's sale, made eleventh, and its only line has id 11.
    refund.transaction_id = 11;
    refund.lines = {{11, 1}};
    refund.reason = "Faulty";
    shop.store().refunds().save_refund(refund, shop.access().actor());
    enter_date(date_field(&page, "date_to"), QDate::currentDate());
    // The range now holds June: Item 01 sold 1 + 100 at 10, 1,010 in all, and leads, while Item
    // 11, refunded whole, no longer makes the ten.
    QCOMPARE(bars(&page, "best_by_revenue").first(), QStringLiteral("Item 01=1010.00"));
    QCOMPARE(bars(&page, "best_by_revenue").last(), QStringLiteral("Item 03=30.00"));
    QVERIFY(!bars(&page, "best_by_revenue").join(',').contains(QStringLiteral("Item 11")));
}

void TestReports::sale_of_yesterday_shows_its_own_date_and_vat()
{
    TestShop shop;
    shop.set("store_name", "Corner Shop");
    shop.set("tax_enabled", "1");
    const std::int64_t water = product(shop, "Drinking water 600ml", 7, 4);
    const std::int64_t wafer = product(shop, "Chocolate wafer biscuits family pack", 12.5, 8);
    // 2 × 7 + 3 × 12.50 = 51.50, less 1.50 = 50.00; VAT at 7% is 3.50 and the total 53.50.
    const std::int64_t sale = shop.sell({{water, 2}, {wafer, 3}}, 1.5).id;
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(18, 42, 7));
    // The only sale is moved to yesterday 18:42:07.
    shop.exec(QStringLiteral("UPDATE transactions SET date = '%1'").arg(yesterday.toString("yyyy-MM-dd HH:mm:ss")));
    // Since then: VAT switched off and a new rate; the shop renamed.
    shop.set("tax_enabled", "0");
    shop.set("tax_rate", "10");
    shop.set("store_name", "Corner Shop II");
    ReportsScreen page(shop.context());
    show_page(&page);

    click_row_button(sales(&page), 0, VIEW);
    QPointer<TransactionDetailDialog> dialog = shown<TransactionDetailDialog>();
    QVERIFY(dialog);
    const QString receipt = find<QLabel>(dialog, "receipt_label")->text();
    const QStringList lines = receipt.split('\n');
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Transaction #%1 Details").arg(sale));
    // "Receipt #n" padded to 26 then the 16-character date makes 42 characters, as do the VAT line
    // (7 + 31 + 4) and the TOTAL line (6 + 27 + 9).
    QCOMPARE(lines.at(3),
             QStringLiteral("Receipt #%1").arg(sale).leftJustified(26) + yesterday.toString("dd/MM/yyyy HH:mm"));
    QVERIFY(lines.contains(QStringLiteral("VAT 7%:") + QString(31, ' ') + "3.50"));
    QVERIFY(lines.contains(QStringLiteral("TOTAL:") + QString(27, ' ') + "53.50 THB"));
    // The shop's details are today's, and the dialog says so.
    QVERIFY(lines.at(1).contains(QStringLiteral("Corner Shop II")));
    // The note tells that the shop details on the receipt are today's.
    QVERIFY(find<QLabel>(dialog, "detail_note")->isVisible());
    QCOMPARE(find<QLabel>(dialog, "detail_note")->text(), t("rep_detail_note"));
    QVERIFY(!find<QLabel>(dialog, "old_vat_note"));
    QVERIFY(!find<QLabel>(dialog, "refunds_label"));
    // The same as the file written at the counter, but for the shop's name.
    QCOMPARE(
        QString(receipt).replace("Corner Shop II", "Corner Shop").remove(' '),
        shop.receipt_text(sale)
            .replace(QRegularExpression("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"), yesterday.toString("dd/MM/yyyy HH:mm"))
            .remove(' '));
    QCOMPARE(receipt.count('\n'), shop.receipt_text(sale).count('\n'));
    // A fixed-width font keeps the padded columns of the receipt in line.
    QCOMPARE(find<QLabel>(dialog, "receipt_label")->font().family(), QStringLiteral("Courier New"));
    // Gives the dialog time to lay itself out before the scroll bar is checked.
    QTest::qWait(20);
    QVERIFY2(!dialog->findChild<QScrollArea*>()->horizontalScrollBar()->isVisible(),
             "the receipt's lines do not fit the dialog");
    click(find<QPushButton>(dialog, "ok_btn"));
    QTRY_VERIFY(!dialog);

    // A sale stored before rates were kept: its VAT line follows today's setting (off now).
    shop.exec("UPDATE transactions SET tax_rate = NULL");
    click_row_button(sales(&page), 0, VIEW);
    dialog = shown<TransactionDetailDialog>();
    QVERIFY(dialog);
    QVERIFY(!find<QLabel>(dialog, "receipt_label")->text().contains("VAT"));
    QVERIFY(find<QLabel>(dialog, "old_vat_note")->isVisible());
    dialog->accept();
    QTRY_VERIFY(!dialog);
}

void TestReports::refund_through_the_dialog_with_keys_and_clicks()
{
    TestShop shop;
    shop.set("tax_enabled", "1");
    const std::int64_t tea = product(shop, "Tea", 20, 12);
    const std::int64_t rice = product(shop, "Rice", 185, 150);
    // 60 + 185 = 245, less 5: 240 payable, 16.80 VAT, 256.80 paid in cash.
    const std::int64_t sale = shop.sell({{tea, 3}, {rice, 1}}, 5).id;
    ReportsScreen page(shop.context());
    // Records every refund_made signal the page sends.
    QSignalSpy made(&page, &ReportsScreen::refund_made);
    show_page(&page);
    RefundDialog* dialog = open_refund(&page, 0);
    QVERIFY(dialog);
    QPointer<RefundDialog> watched = dialog;
    QPointer<TransactionDetailDialog> detail = shown<TransactionDetailDialog>();
    auto* tea_back = find<QSpinBox>(dialog, "qty_0");
    auto* rice_back = find<QSpinBox>(dialog, "qty_1");
    // At most what was sold can be taken back: three tea and one rice.
    QCOMPARE(tea_back->maximum(), 3);
    QCOMPARE(rice_back->maximum(), 1);
    QTRY_VERIFY(tea_back->hasFocus());
    // The sale was paid in cash, so cash is the method offered first.
    QCOMPARE(find<QComboBox>(dialog, "refund_method")->currentText(), QStringLiteral("เงินสด"));
    auto* refund_button = find<QPushButton>(dialog, "refund_btn");

    // Nothing chosen, then no reason: each is asked for, and nothing is stored.
    int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    refund_button->setFocus();
    // Space on the focused button presses it just as a click does.
    QTest::keyClick(refund_button, Qt::Key_Space);
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().text, t("refund_nothing"));
    // The spin box's maximum is 3, so typing 5 leaves it at 0.
    retype(tea_back, "5"); // more than is left cannot be typed
    QCOMPARE(tea_back->value(), 0);
    retype(tea_back, "1");
    QCOMPARE(tea_back->value(), 1);
    // One tea is 20 of the 245 before the discount: 20 × 240 / 245 = 19.59 of the payable and 20 ×
    // 16.80 / 245 = 1.37 of VAT, 20.96 in all.
    QCOMPARE(find<QLabel>(dialog, "refund_amount")->text(), QStringLiteral("ยอดที่ต้องคืน: ฿ 20.96 (VAT ฿ 1.37)"));
    QCOMPARE(find<QLabel>(dialog, "refund_kind")->text(), t("refund_kind_part"));
    MessageBox::set_next_answer(MessageBox::Ok);
    click(refund_button);
    QCOMPARE(MessageBox::last().count, boxes + 2);
    QCOMPARE(MessageBox::last().text, t("refund_no_reason"));
    QCOMPARE(shop.count("refunds"), 0);

    // The reason typed; Enter in it pays nothing back.
    auto* reason = find<QLineEdit>(dialog, "refund_reason");
    click(reason);
    QTest::keyClicks(reason, "Broken seal");
    boxes = MessageBox::last().count;
    // Return in the reason field raises no box and keeps the dialog open, so nothing was refunded.
    QTest::keyClick(reason, Qt::Key_Return);
    QCOMPARE(MessageBox::last().count, boxes);
    QVERIFY(dialog->isVisible());
    choose(find<QComboBox>(dialog, "refund_method"), QStringLiteral("พร้อมเพย์"));

    // Two answers queued in order: Yes for the question before the refund, then OK for the box
    // saying it is done.
    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    refund_button->setFocus();
    QTest::keyClick(refund_button, Qt::Key_Space);

    // 20 of 245: 19.59 of the payable and 1.37 of the VAT, back by PromptPay.
    QCOMPARE(shop.scalar("SELECT transaction_id || ' ' || kind || ' ' || total || ' ' || tax || ' ' || method || ' '"
                         " || reason FROM refunds"),
             QStringLiteral("%1 refund 20.96 1.37 promptpay Broken seal").arg(sale));
    QCOMPARE(shop.scalar("SELECT product_id || ' ' || quantity || ' ' || amount FROM refund_items"),
             QStringLiteral("%1 1 19.59").arg(tea));
    // 1000 - 3 sold + 1 back = 998.
    QCOMPARE(shop.store().catalogue().get_product_by_id(tea)->stock, 998);
    QCOMPARE(made.count(), 1);
    // The signal's first argument carries the CompletedRefund, here the shop's first refund.
    QCOMPARE(made.at(0).at(0).value<CompletedRefund>().refund.id, std::int64_t(1));
    QVERIFY(QFile::exists(QDir(shop.root()).filePath("receipts/refund_1.txt")));
    QCOMPARE(MessageBox::last().title, t("refund_done_title"));
    QVERIFY2(MessageBox::last().text.contains(QDir::toNativeSeparators("receipts/refund_1.txt")),
             qPrintable(MessageBox::last().text));
    QVERIFY2(MessageBox::last().text.contains("฿ 20.96"), qPrintable(MessageBox::last().text));
    // Both dialogs close on their own once the refund is made.
    QTRY_VERIFY(!watched);
    QTRY_VERIFY(!detail);
    // The history marks the sale; the sale itself is as it was.
    QCOMPARE(cell(sales(&page), 0, REFUNDED), QStringLiteral("คืน ฿ 20.96"));
    // Column 5, the sale's total, still shows the 256.80 paid.
    QCOMPARE(cell(sales(&page), 0, 5), QStringLiteral("฿ 256.80"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("1 · 1"));

    // Opened again: the refund listed, and only what is left can be taken back.
    dialog = open_refund(&page, 0);
    QVERIFY(dialog);
    // Two tea are left to refund after one came back.
    QCOMPARE(find<QSpinBox>(dialog, "qty_0")->maximum(), 2);
    QVERIFY(find<QLabel>(shown<TransactionDetailDialog>(), "refunds_label")->text().contains("Broken seal"));
    click(find<QPushButton>(dialog, "cancel_btn"));
    // The refund dialog was cancelled; the detail dialog under it is closed here.
    shown<TransactionDetailDialog>()->reject();
}

void TestReports::void_through_the_dialog()
{
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 20, 12);
    const std::int64_t rice = product(shop, "Rice", 185, 150);
    const std::int64_t sale = shop.sell({{tea, 3}, {rice, 1}}, 0, PaymentType::PromptPay).id;
    ReportsScreen page(shop.context());
    show_page(&page);
    RefundDialog* dialog = open_refund(&page, 0);
    QVERIFY(dialog);
    // The money goes back the way it came.
    QCOMPARE(find<QComboBox>(dialog, "refund_method")->currentText(), QStringLiteral("พร้อมเพย์"));

    click(find<QPushButton>(dialog, "all_btn"));
    QCOMPARE(find<QSpinBox>(dialog, "qty_0")->value(), 3);
    QCOMPARE(find<QSpinBox>(dialog, "qty_1")->value(), 1);
    // Taking back every unit makes it a void, not a part refund.
    QCOMPARE(find<QLabel>(dialog, "refund_kind")->text(), t("refund_kind_void"));
    // VAT was off at the sale, so the 245 holds no VAT.
    QCOMPARE(find<QLabel>(dialog, "refund_amount")->text(), QStringLiteral("ยอดที่ต้องคืน: ฿ 245.00 (VAT ฿ 0.00)"));
    click(find<QLineEdit>(dialog, "refund_reason"));
    QTest::keyClicks(find<QLineEdit>(dialog, "refund_reason"), "Rung up twice");
    // Asked once more, and not confirmed: nothing happens.
    MessageBox::set_next_answer(MessageBox::No);
    click(find<QPushButton>(dialog, "refund_btn"));
    QCOMPARE(shop.count("refunds"), 0);
    QVERIFY(dialog->isVisible());
    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "refund_btn"));

    QCOMPARE(shop.scalar("SELECT kind || ' ' || total || ' ' || units_left || ' ' || method FROM refunds"),
             QStringLiteral("void 245.0 0 promptpay"));
    QCOMPARE(MessageBox::last().text.section(' ', 0, 0), QStringLiteral("ยกเลิกบิล"));
    QCOMPARE(cell(sales(&page), 0, REFUNDED), QStringLiteral("ยกเลิกบิล"));
    // The rice sold is back in stock.
    QCOMPARE(shop.store().catalogue().get_product_by_id(rice)->stock, 1000);
    // Nothing is left to refund.
    click_row_button(sales(&page), 0, VIEW);
    auto* detail = shown<TransactionDetailDialog>();
    QVERIFY(detail);
    // With nothing left to refund, the detail dialog's refund button is disabled.
    QVERIFY(!find<QPushButton>(detail, "refund_btn")->isEnabled());
    QVERIFY(find<QLabel>(detail, "refunds_label")->text().contains(QStringLiteral("ยกเลิกบิล #1")));
    QCOMPARE(detail->sale_id(), sale);
    detail->reject();
}

void TestReports::refund_refused_when_another_till_took_it_back_first()
{
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 20, 12);
    shop.sell({{tea, 3}});
    ReportsScreen page(shop.context());
    show_page(&page);
    RefundDialog* dialog = open_refund(&page, 0);
    QVERIFY(dialog);
    // All three tea chosen, which a refund saved meanwhile makes too many.
    retype(find<QSpinBox>(dialog, "qty_0"), "3");
    click(find<QLineEdit>(dialog, "refund_reason"));
    QTest::keyClicks(find<QLineEdit>(dialog, "refund_reason"), "Leaking");
    // Meanwhile another till takes two back.
    NewRefund other;
    other.transaction_id = 1;
    // The sale's only line, id 1: two of its three tea.
    other.lines = {{1, 2}};
    other.reason = "Other till";
    shop.store().refunds().save_refund(other, shop.access().actor());

    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    // The refusal is logged with this warning, which the test expects.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Refund\\] The refund could not be made: Only 1 of"));
    click(find<QPushButton>(dialog, "refund_btn"));

    QCOMPARE(MessageBox::last().title, t("refund_refused_title"));
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("คืน \"Tea\" ได้อีกเพียง 1 ชิ้น (ขาย 3 คืนไปแล้ว 2) แต่ขอคืน 3 ชิ้น ยังไม่ได้คืนเงิน"));
    // Only the other till's refund is stored.
    QCOMPARE(shop.count("refunds"), 1);
    // 1000 - 3 sold + 2 taken back by the other till = 999.
    QCOMPARE(shop.store().catalogue().get_product_by_id(tea)->stock, 999);
    // The dialog keeps what was chosen, to be corrected.
    QVERIFY(dialog->isVisible());
    QCOMPARE(find<QLineEdit>(dialog, "refund_reason")->text(), QStringLiteral("Leaking"));
    dialog->reject();
    shown<TransactionDetailDialog>()->reject();
}

void TestReports::payment_and_view_texts_follow_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("payments");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("header");

    QTest::newRow("English") << "en" << QStringList{"CASH", "PROMPTPAY", "CASH", "CARD"} << "View"
                             << "Payment";
    QTest::newRow("Thai") << "th" << QStringList{"เงินสด", "พร้อมเพย์", "เงินสด", "CARD"} << "ดู"
                          << "ช่องทางชำระ";
}

void TestReports::payment_and_view_texts_follow_language()
{
    QFETCH(QString, language);
    QFETCH(QStringList, payments);
    QFETCH(QString, view);
    QFETCH(QString, header);
    TestShop shop(language);
    const std::int64_t one = product(shop, "One", 1, 0);
    const std::int64_t card = shop.sale_at("2024-05-01 13:00:00", {{one, 1}});
    const std::int64_t capitalised = shop.sale_at("2024-05-01 12:00:00", {{one, 1}});
    shop.sale_at("2024-05-01 11:00:00", {{one, 1}}, PaymentType::PromptPay);
    // Discount 12.50 and tax 7 on 1,234,573.39 give a total of 1,234,567.89, large enough to show
    // the digit grouping.
    shop.sale_at("2024-05-01 10:00:00", {{product(shop, "Big", 1234573.39, 0), 1}}, PaymentType::Cash, 12.5, 7);
    // Codes this program does not write, as another program might have stored them.
    shop.exec(QStringLiteral("UPDATE transactions SET payment_type = 'card' WHERE id = %1").arg(card));
    shop.exec(QStringLiteral("UPDATE transactions SET payment_type = 'Cash' WHERE id = %1").arg(capitalised));
    ReportsScreen page(shop.context());
    show_page(&page);

    set_range(&page, MAY_1, MAY_1);

    // Newest first on the page, so the reverse lists the sales oldest first, in the order the row
    // expects.
    QStringList oldest_first = column(sales(&page), PAYMENT);
    std::reverse(oldest_first.begin(), oldest_first.end());
    QCOMPARE(oldest_first, payments);
    auto* buttons = qobject_cast<RowButtonsDelegate*>(sales(&page)->itemDelegateForColumn(VIEW));
    QCOMPARE(buttons->buttons().size(), std::size_t(1));
    QCOMPARE(buttons->buttons()[0].text, view);
    QCOMPARE(buttons->buttons()[0].background, QColor(QStringLiteral("#3498db")));
    // The Payment column's header is in the language the shop was built in.
    QCOMPARE(headers(sales(&page)).at(PAYMENT), header);
    // The amounts of the oldest sale, as stored.
    QStringList oldest;
    // The columns before Payment: id, date, subtotal, discount, tax and total.
    for (int c = 0; c < PAYMENT; ++c)
        oldest << cell(sales(&page), 3, c);
    QCOMPARE(oldest,
             (QStringList{"4", "2024-05-01 10:00:00", "฿ 1,234,573.39", "฿ 12.50", "฿ 7.00", "฿ 1,234,567.89"}));
    // The card drawer: cash as any letter case, PromptPay, and a code of neither counted in neither.
    QCOMPARE(value(&page, "rep_card_money_in").split('\n').at(0).section(' ', -1), QStringLiteral("1,234,568.89"));
}

void TestReports::language_switch_relabels_titles_only()
{
    TestShop shop;
    shop.sale_at("2024-05-01 10:00:00", {{product(shop, "Tea", 10, 0), 1}});
    shop.expense_at("2024-05-01 10:00:00", 5);
    // The main window, so the language is switched through the settings page as a person would.
    MainWindow window(shop.context());
    window.show();
    click(find<QPushButton>(&window, "nav_reports"));
    const QWidget* page = find<QWidget>(&window, "reports_screen");
    set_range(page, MAY_1, MAY_1);
    // Headers read before the switch, to prove later they stay Thai.
    const QStringList sales_headers = headers(sales(page));
    const QStringList expense_headers = headers(expenses(page));
    auto* tabs = find<QTabWidget>(page, "tabs");
    QCOMPARE(sales_headers.at(1), QStringLiteral("วันที่/เวลา"));
    QCOMPARE(card_label(page, "rep_card_net_profit", "title")->text(), QStringLiteral("📊 กำไรสุทธิ"));
    QCOMPARE(card_label(page, "rep_card_revenue", "title")->text(),
             QStringLiteral("🪙 รายได้ก่อน VAT"));
    QCOMPARE(shown_tab_title(tabs, tab_of(page, "profit_loss_tab")), QStringLiteral("📊 กำไร - ขาดทุน (P&L)"));

    click(find<QPushButton>(&window, "nav_settings"));
    // Choosing English in the settings, then going back to the reports page.
    choose(find<QComboBox>(&window, "language"), "English");
    click(find<QPushButton>(&window, "nav_reports"));

    QCOMPARE(shown_tab_title(tabs, tab_of(page, "profit_loss_tab")), QStringLiteral("📊 Profit & Loss (กำไร - ขาดทุน)"));
    QCOMPARE(shown_tab_title(tabs, tab_of(page, "expenses_tab")), QStringLiteral("💸 Manage Expenses (บันทึกรายจ่าย)"));
    QCOMPARE(shown_tab_title(tabs, tab_of(page, "best_products_tab")), QStringLiteral("🏆 Best Products (สินค้าขายดี)"));
    QStringList titles;
    for (const char* card : CARDS)
        titles << card_label(page, card, "title")->text();
    QCOMPARE(titles,
             (QStringList{"🪙 Revenue before VAT (รายได้)", "🧮 VAT collected (ภาษีขาย)",
                          "📦 Cost of Goods (ต้นทุนสินค้า)", "📈 Gross Profit (กำไรขั้นต้น)", "📉 Shop Expenses (รายจ่ายร้าน)",
                          "📊 Net Profit (กำไรสุทธิ)", "🧾 Sales · Refunds (บิล)",
                          "💵 Cash · PromptPay (net of refunds)"}));
    // The rows, the cards' values and the charts are read again in the new language.
    QCOMPARE(cell(sales(page), 0, PAYMENT), QStringLiteral("CASH"));
    QCOMPARE(first_button_text(sales(page), VIEW), QStringLiteral("View"));
    QCOMPARE(first_button_text(expenses(page), ExpensesModel::Actions), QStringLiteral("Delete"));
    // Only the card titles and values, the row texts, the row buttons and the charts take the new
    // language.
    QCOMPARE(value(page, "rep_card_money_in"), QStringLiteral("Cash ฿ 10.00\nPromptPay ฿ 0.00"));
    QCOMPARE(legend(page).at(0), QStringLiteral("Revenue before VAT per day"));
    QCOMPARE(find<QChartView>(page, "best_by_gross")->chart()->title(), QStringLiteral("Top 10 by gross profit"));
    // Everything else keeps the language the page was built in.
    QCOMPARE(find<QPushButton>(page, "refresh_button")->text(), QStringLiteral("🔄 รีเฟรช"));
    QCOMPARE(headers(sales(page)), sales_headers);
    QCOMPARE(headers(expenses(page)), expense_headers);
    QStringList labels;
    for (const QLabel* label : page->findChildren<QLabel*>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("จากวันที่:")));
    QVERIFY(labels.contains(QStringLiteral("ประวัติการทำรายการขาย")));
    // The From label keeps its Thai text too.
    QVERIFY(!labels.contains(QStringLiteral("From:")));
}

void TestReports::tab_titles_follow_a_language_switch_data()
{
    // An empty `who` makes no owner, so PINs are off.
    QTest::addColumn<QString>("who"); // at the till: nobody with PINs off, the cashier or the owner
    QTest::addColumn<QStringList>("thai");
    QTest::addColumn<QStringList>("english");
    const QStringList thai{"📊 กำไร - ขาดทุน (P&L)", "💸 บันทึกรายจ่ายร้าน", "🏆 สินค้าขายดี", "🧮 ยอดขายแยกตาม...",
                           "📑 รายงานภาษีขาย", "🧾 รายงาน Z", "↩ รับคืนสินค้า"};
    const QStringList english{"📊 Profit & Loss (กำไร - ขาดทุน)", "💸 Manage Expenses (บันทึกรายจ่าย)",
                              "🏆 Best Products (สินค้าขายดี)",   "🧮 Sales by ...",
                              "📑 Output tax",                     "🧾 Z reports",
                              "↩ Returns"};
    // The Z reports and the returns are every user's; the record of changes is the owner's alone.
    QTest::newRow("PINs off") << QString() << thai + QStringList{"[บันทึกการใช้งาน]"}
                              << english + QStringList{"[Audit log]"};
    QTest::newRow("the cashier") << "cashier" << thai + QStringList{"[บันทึกการใช้งาน]"}
                                 << english + QStringList{"[Audit log]"};
    // Only for the owner is the audit log tab shown, so its title has no brackets.
    QTest::newRow("the owner") << "owner" << thai + QStringList{"บันทึกการใช้งาน"} << english + QStringList{"Audit log"};
}

void TestReports::tab_titles_follow_a_language_switch()
{
    QFETCH(QString, who);
    QFETCH(QStringList, thai);
    QFETCH(QStringList, english);
    TestShop shop;
    if (!who.isEmpty()) {
        shop.access().create_first_owner(QStringLiteral("Malee"), QStringLiteral("1234"));
        if (who == QLatin1String("cashier")) {
            // The cashier is added by the owner, then signed in in the owner's place.
            const std::int64_t nok = shop.access().add_user(QStringLiteral("Nok"), Role::Cashier,
                                                            QStringLiteral("5678"), shop.access().actor());
            shop.access().sign_out();
            shop.access().sign_in(nok, QStringLiteral("5678"));
        }
    }
    ReportsScreen page(shop.context());
    show_page(&page);
    auto* tabs = find<QTabWidget>(&page, "tabs");
    QCOMPARE(tab_titles(tabs), thai);

    // Switching to English and back checks that the titles follow each way, hidden tabs included.
    set_lang(QStringLiteral("en"));
    QCOMPARE(tab_titles(tabs), english);
    set_lang(QStringLiteral("th"));
    QCOMPARE(tab_titles(tabs), thai);
}

// Each listing of the page keeps the rules of an item model through what a person does
// with it: the first page of sales, the pages after it, a language switch, another range.
void TestReports::listings_keep_the_rules_of_an_item_model()
{
    TestShop shop;
    // With an owner, the audit tab is shown and has rows to hold.
    shop.access().create_first_owner(QStringLiteral("Malee"), QStringLiteral("1234")); // the record shows
    // 510 sales of 10 in May at day 1 + i % 28 and hour i % 24, with no sale lines.
    shop.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 510)"
        " INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type, received, change_given, cost)"
        " SELECT printf('2024-05-%02d %02d:00:00', 1 + i % 28, i % 24), 10, 0, 0, 10, 'cash', 10, 0, 4 FROM n"));
    shop.expense_at("2024-05-02 10:00:00", 5);
    // A shift opened with 100 and closed gives one Z report and entries in the audit log.
    shop.store().shifts().open(100, shop.access().actor());
    shop.store().shifts().close(CashCount(), shop.access().actor());

    ReportsScreen page(shop.context());
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    // A tester on every listing's model, attached before the page is shown, so every change from
    // the first fill on is checked; the QtTest mode turns any broken rule into a test failure.
    for (const char* table : {"sales_table", "expenses_table", "audit_table", "z_reports_table", "breakdown_table"})
        testers.push_back(
            std::make_unique<QAbstractItemModelTester>(find<DataTableView>(&page, QString::fromLatin1(table))->model(),
                                                       QAbstractItemModelTester::FailureReportingMode::QtTest));
    // The row count of the listing named `table`.
    const auto rows = [&page](const char* table) {
        return find<DataTableView>(&page, QString::fromLatin1(table))->model()->rowCount();
    };
    show_page(&page);
    set_range(&page, MAY_1, QDate(2024, 5, 31));
    QCOMPARE(rows("sales_table"), BooksReport::SALES_PAGE);
    QCOMPARE(rows("expenses_table"), 1);
    QCOMPARE(rows("z_reports_table"), 1);
    // The owner's creation and the shift's opening and closing are each logged, so at least three
    // rows.
    QVERIFY(rows("audit_table") >= 3); // the owner made, the shift opened and closed

    go_to_end(sales(&page));
    // Paging through takes the listing to all 510 sales.
    QCOMPARE(rows("sales_table"), 510);
    QTest::keyClick(sales(&page), Qt::Key_Home, Qt::ControlModifier);
    set_lang(QStringLiteral("en"));
    // After the language switch, the sales list is back on its first page.
    QCOMPARE(rows("sales_table"), BooksReport::SALES_PAGE);
    // The sales by group are read once their tab is looked at: the sales' one category, as
    // they have no lines.
    QCOMPARE(rows("breakdown_table"), 0);
    find<QTabWidget>(&page, "tabs")->setCurrentIndex(tab_of(&page, "breakdown_tab"));
    // One category holds all 510 sales, as they have no lines.
    QCOMPARE(rows("breakdown_table"), 1);
    set_range(&page, QDate(2024, 6, 1), QDate(2024, 6, 30));
    QCOMPARE(rows("sales_table"), 0);
    QCOMPARE(rows("expenses_table"), 0);
    // The Z report list keeps its one row across the range change.
    QCOMPARE(rows("z_reports_table"), 1);
    QCOMPARE(rows("breakdown_table"), 0);
}

KESTROVA_TEST_MAIN(TestReports)
#include "test_reports.moc"
