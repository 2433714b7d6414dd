#include "core/receipt.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/data_table_view.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/reports.h"
#include "ui/row_buttons_delegate.h"
#include "ui/transaction_detail_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString GREEN = QStringLiteral("color: #2ecc71; font-size: 16px; font-weight: bold;");
const QString RED = QStringLiteral("color: #e74c3c; font-size: 16px; font-weight: bold;");
const QString PLAIN = QStringLiteral("color: #2c3e50;");
const QDate MAY_1(2024, 5, 1);
constexpr int PAYMENT = 6;
constexpr int VIEW = 7;

const char* const CARDS[] = {"rep_card_revenue", "rep_card_cogs", "rep_card_gross",
                             "rep_card_shop_expenses", "rep_card_net_profit", "rep_card_transactions"};

QLabel* card_label(const QWidget* page, const char* card, const char* part)
{
    return find<QLabel>(find<ReportCard>(page, QString::fromLatin1(card)), QString::fromLatin1(part));
}

QString value(const QWidget* page, const char* card)
{
    return card_label(page, card, "value")->text();
}

QString style(const QWidget* page, const char* card)
{
    return card_label(page, card, "value")->styleSheet();
}

DataTableView* sales(const QWidget* page)
{
    return find<DataTableView>(page, "sales_table");
}

DataTableView* expenses(const QWidget* page)
{
    return find<DataTableView>(page, "expenses_table");
}

void set_range(const QWidget* page, const QDate& from, const QDate& to)
{
    enter_date(find<QDateEdit>(page, "date_from"), from);
    enter_date(find<QDateEdit>(page, "date_to"), to);
}

QStringList headers(const QAbstractItemView* view)
{
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << view->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

QString first_button_text(const QAbstractItemView* view, int column)
{
    return qobject_cast<RowButtonsDelegate*>(view->itemDelegateForColumn(column))->buttons().at(0).text;
}

// The tab title as the tab bar shows it: "&&" is a plain "&", while a single "&" would
// vanish and underline the letter after it.
QString shown_tab_title(const QTabWidget* tabs, int index)
{
    const QString text = tabs->tabText(index);
    if (!QKeySequence::mnemonic(text).isEmpty())
        return QStringLiteral("<shortcut in %1>").arg(text);
    return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Every line of a receipt but the one that carries the time it was built.
QStringList without_date_line(const QString& receipt)
{
    QStringList lines = receipt.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Receipt #")); });
    return lines;
}

std::int64_t product(TestShop& shop, const QString& name, double price, double cost)
{
    return shop.add({.name = name, .price = price, .stock = 1000, .barcode = "", .category = "General", .cost = cost,
                     .min_stock = 5});
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void range_covers_whole_days_data();
    void range_covers_whole_days();
    void from_after_to_shows_nothing();
    void profit_colour_follows_unrounded_sign_data();
    void profit_colour_follows_unrounded_sign();
    void cost_of_goods_at_current_cost();
    void failed_refresh_leaves_page_as_it_was();
    void payment_and_view_texts_follow_language_data();
    void payment_and_view_texts_follow_language();
    void view_button_opens_rebuilt_receipt();
    void language_switch_relabels_titles_only();

private:
    UnexpectedBoxes _stray_boxes;   // a box nobody answered fails the test instead of hanging it
};

void TestReports::cleanup()
{
    MessageBox::setNextAnswer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestReports::range_covers_whole_days_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("revenue");
    QTest::addColumn<int>("expense_rows");

    QTest::newRow("one day, both ends included")
        << MAY_1 << MAY_1 << QStringList{"2024-05-01 23:59:59", "2024-05-01 12:30:00", "2024-05-01 00:00:00"}
        << "฿ 1,110.00" << 1;
    QTest::newRow("two days") << QDate(2024, 4, 30) << MAY_1
                              << QStringList{"2024-05-01 23:59:59", "2024-05-01 12:30:00", "2024-05-01 00:00:00",
                                             "2024-04-30 23:59:59"}
                              << "฿ 11,110.00" << 1;
    QTest::newRow("day without sales") << QDate(2024, 4, 29) << QDate(2024, 4, 29) << QStringList{} << "฿ 0.00" << 0;
}

void TestReports::range_covers_whole_days()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, dates);
    QFETCH(QString, revenue);
    QFETCH(int, expense_rows);
    TestShop shop;
    const std::int64_t baht = product(shop, "One baht", 1, 0);
    shop.sale_at("2024-04-30 23:59:59", {{baht, 10000}});
    shop.sale_at("2024-05-01 00:00:00", {{baht, 1000}});
    shop.sale_at("2024-05-01 23:59:59", {{baht, 10}});
    shop.sale_at("2024-05-01 12:30:00", {{baht, 100}});
    shop.sale_at("2024-05-02 00:00:00", {{baht, 100000}});
    shop.expense_at("2024-05-01 23:59:59", 1, "Rent");
    shop.expense_at("2024-05-02 00:00:00", 2, "Rent");
    ReportsScreen page(shop.context());
    show_page(&page);

    set_range(&page, from, to);

    QCOMPARE(column(sales(&page), 1), dates);
    QCOMPARE(value(&page, "rep_card_revenue"), revenue);
    QCOMPARE(value(&page, "rep_card_transactions"), QString::number(dates.size()));
    QCOMPARE(expenses(&page)->model()->rowCount(), expense_rows);
}

void TestReports::from_after_to_shows_nothing()
{
    TestShop shop;
    shop.sale_at("2024-05-01 10:00:00", {{product(shop, "Soap", 50, 30), 1}});
    shop.sale_at("2024-05-02 10:00:00", {{product(shop, "Soap bar", 20, 30), 1}});
    shop.expense_at("2024-05-01 10:00:00", 500);
    shop.expense_at("2024-05-02 10:00:00", 500);
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, QDate(2024, 5, 2));
    QCOMPARE(sales(&page)->model()->rowCount(), 2);
    QCOMPARE(style(&page, "rep_card_net_profit"), RED);
    const int boxes = MessageBox::last().count;

    enter_date(find<QDateEdit>(&page, "date_from"), QDate(2024, 5, 3));

    for (const char* card : {"rep_card_revenue", "rep_card_cogs", "rep_card_gross", "rep_card_shop_expenses",
                             "rep_card_net_profit"})
        QCOMPARE(value(&page, card), QStringLiteral("฿ 0.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("0"));
    QCOMPARE(style(&page, "rep_card_gross"), GREEN);
    QCOMPARE(style(&page, "rep_card_net_profit"), GREEN);
    QCOMPARE(sales(&page)->model()->rowCount(), 0);
    QCOMPARE(expenses(&page)->model()->rowCount(), 0);
    // The range is left as chosen, without a word.
    QCOMPARE(find<QDateEdit>(&page, "date_from")->date(), QDate(2024, 5, 3));
    QCOMPARE(find<QDateEdit>(&page, "date_to")->date(), QDate(2024, 5, 2));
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

    QTest::newRow("gross loss") << 100.0 << 1334.5 << QList<double>{} << "฿ -1,234.50" << RED << "฿ -1,234.50" << RED;
    QTest::newRow("net loss on a gross profit")
        << 500.0 << 0.0 << QList<double>{1734.5} << "฿ 500.00" << GREEN << "฿ -1,234.50" << RED;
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

void TestReports::cost_of_goods_at_current_cost()
{
    TestShop shop;
    const std::int64_t rice = product(shop, "Rice", 20, 10);
    shop.sale_at("2024-05-01 10:00:00", {{rice, 3}});
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, MAY_1);
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 30.00"));

    // A new cost and a sale stored meanwhile show on the next refresh, for past days too.
    shop.exec(QStringLiteral("UPDATE products SET cost = 12.5 WHERE id = %1").arg(rice));
    shop.sale_at("2024-05-01 18:00:00", {{rice, 1}});
    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 30.00"));
    click(find<QPushButton>(&page, "refresh_button"));

    QCOMPARE(value(&page, "rep_card_cogs"), QStringLiteral("฿ 50.00"));
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 80.00"));
    QCOMPARE(value(&page, "rep_card_gross"), QStringLiteral("฿ 30.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("2"));
}

void TestReports::failed_refresh_leaves_page_as_it_was()
{
    TestShop shop;
    const std::int64_t tea = product(shop, "Tea", 70, 0);
    shop.sale_at("2024-05-01 10:00:00", {{tea, 1}});
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, MAY_1);
    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 70.00"));
    shop.sale_at("2024-05-01 11:00:00", {{tea, 1}});
    const int boxes = MessageBox::last().count;

    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Reports\\] The reports could not be reloaded: .*cannot be found"));
    MessageBox::setNextAnswer(MessageBox::Ok);
    click(find<QPushButton>(&page, "refresh_button"));

    QCOMPARE(value(&page, "rep_card_revenue"), QStringLiteral("฿ 70.00"));
    QCOMPARE(value(&page, "rep_card_transactions"), QStringLiteral("1"));
    QCOMPARE(sales(&page)->model()->rowCount(), 1);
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

void TestReports::payment_and_view_texts_follow_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("payments");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("header");

    QTest::newRow("English") << "en" << QStringList{"CASH", "PROMPTPAY", "CASH", "CARD"} << "View" << "Payment";
    QTest::newRow("Thai") << "th" << QStringList{"เงินสด", "พร้อมเพย์", "เงินสด", "CARD"} << "ดู" << "ช่องทางชำระ";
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
    shop.sale_at("2024-05-01 10:00:00", {{product(shop, "Big", 1234573.39, 0), 1}}, PaymentType::Cash, 12.5, 7);
    // Codes this program does not write, as another program might have stored them.
    shop.exec(QStringLiteral("UPDATE transactions SET payment_type = 'card' WHERE id = %1").arg(card));
    shop.exec(QStringLiteral("UPDATE transactions SET payment_type = 'Cash' WHERE id = %1").arg(capitalised));
    ReportsScreen page(shop.context());
    show_page(&page);

    set_range(&page, MAY_1, MAY_1);

    QStringList oldest_first = column(sales(&page), PAYMENT);
    std::reverse(oldest_first.begin(), oldest_first.end());
    QCOMPARE(oldest_first, payments);
    auto* buttons = qobject_cast<RowButtonsDelegate*>(sales(&page)->itemDelegateForColumn(VIEW));
    QCOMPARE(buttons->buttons().size(), std::size_t(1));
    QCOMPARE(buttons->buttons()[0].text, view);
    QCOMPARE(buttons->buttons()[0].background, QColor(QStringLiteral("#3498db")));
    QCOMPARE(headers(sales(&page)).at(PAYMENT), header);
    // The amounts of the oldest sale, as stored.
    QStringList oldest;
    for (int c = 0; c < PAYMENT; ++c)
        oldest << cell(sales(&page), 3, c);
    QCOMPARE(oldest, (QStringList{"4", "2024-05-01 10:00:00", "฿ 1,234,573.39", "฿ 12.50", "฿ 7.00",
                                  "฿ 1,234,567.89"}));
}

void TestReports::view_button_opens_rebuilt_receipt()
{
    TestShop shop;
    shop.set("store_name", "Corner Shop");
    shop.set("tax_enabled", "1");
    const std::int64_t water = product(shop, "Drinking water 600ml", 7, 4);
    const std::int64_t wafer = product(shop, "Chocolate wafer biscuits family pack", 12.5, 8);
    const std::int64_t older = shop.sale_at("2024-05-01 09:00:00", {{water, 2}, {wafer, 3}}, PaymentType::Cash, 1.5, 3.5);
    shop.sale_at("2024-05-01 10:00:00", {{water, 1}}, PaymentType::PromptPay);
    ReportsScreen page(shop.context());
    show_page(&page);
    set_range(&page, MAY_1, MAY_1);
    QCOMPARE(cell(sales(&page), 1, 0), QString::number(older));

    // What the dialog should show: the stored sale and its lines, with today's settings.
    const std::vector<TransactionRow> stored = shop.store().sales().get_transactions(
        {QStringLiteral("2024-05-01 09:00:00"), QStringLiteral("2024-05-01 09:00:00")});
    QCOMPARE(stored.size(), std::size_t(1));
    std::vector<ReceiptItem> items;
    for (const TransactionItemRow& line : shop.store().sales().get_transaction_items(older))
        items.push_back({line.name, line.quantity, line.unit_price, line.subtotal});
    const QString expected = build_receipt_text(shop.store().settings().load(), ReceiptSale::from(stored.front()),
                                                items, QDateTime::currentDateTime());
    QVERIFY(expected.contains(QStringLiteral("VAT 7%:")));

    click_row_button(sales(&page), 1, VIEW);
    QPointer<TransactionDetailDialog> dialog = shown<TransactionDetailDialog>();
    QVERIFY(dialog);
    auto* receipt = find<QLabel>(dialog, "receipt_label");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Transaction #%1 Details").arg(older));
    QCOMPARE(without_date_line(receipt->text()), without_date_line(expected));
    QVERIFY(receipt->text().contains(QStringLiteral("\nReceipt #%1 ").arg(older)));
    QCOMPARE(receipt->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(receipt->font().pointSize(), 10);
    QVERIFY(receipt->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(!(receipt->textInteractionFlags() & Qt::TextEditable));
    QTest::qWait(20);
    QVERIFY2(!dialog->findChild<QScrollArea*>()->horizontalScrollBar()->isVisible(),
             "the receipt's lines do not fit the dialog");
    auto* ok = find<QPushButton>(dialog, "ok_btn");
    QCOMPARE(ok->text(), QStringLiteral("ตกลง"));
    click(ok);
    QTRY_VERIFY(!dialog);
}

void TestReports::language_switch_relabels_titles_only()
{
    TestShop shop;
    shop.sale_at("2024-05-01 10:00:00", {{product(shop, "Tea", 10, 0), 1}});
    shop.expense_at("2024-05-01 10:00:00", 5);
    MainWindow window(shop.context());
    window.show();
    click(find<QPushButton>(&window, "nav_reports"));
    const QWidget* page = find<QWidget>(&window, "reports_screen");
    set_range(page, MAY_1, MAY_1);
    const QStringList sales_headers = headers(sales(page));
    const QStringList expense_headers = headers(expenses(page));
    auto* tabs = find<QTabWidget>(page, "tabs");
    QCOMPARE(sales_headers.at(1), QStringLiteral("วันที่/เวลา"));
    QCOMPARE(card_label(page, "rep_card_net_profit", "title")->text(), QStringLiteral("📊 กำไรสุทธิ"));
    QCOMPARE(shown_tab_title(tabs, 0), QStringLiteral("📊 กำไร - ขาดทุน (P&L)"));

    click(find<QPushButton>(&window, "nav_settings"));
    choose(find<QComboBox>(&window, "language"), "English");
    click(find<QPushButton>(&window, "nav_reports"));

    QCOMPARE(shown_tab_title(tabs, 0), QStringLiteral("📊 Profit & Loss (กำไร - ขาดทุน)"));
    QCOMPARE(shown_tab_title(tabs, 1), QStringLiteral("💸 Manage Expenses (บันทึกรายจ่าย)"));
    QStringList titles;
    for (const char* card : CARDS)
        titles << card_label(page, card, "title")->text();
    QCOMPARE(titles, (QStringList{"🪙 Sales Revenue (รายรับ)", "📦 Cost of Goods (ต้นทุนสินค้า)",
                                  "📈 Gross Profit (กำไรขั้นต้น)", "📉 Shop Expenses (รายจ่ายร้าน)",
                                  "📊 Net Profit (กำไรสุทธิ)", "🧾 Transactions (บิล)"}));
    // The rows are read again in the new language.
    QCOMPARE(cell(sales(page), 0, PAYMENT), QStringLiteral("CASH"));
    QCOMPARE(first_button_text(sales(page), VIEW), QStringLiteral("View"));
    QCOMPARE(first_button_text(expenses(page), 5), QStringLiteral("Delete"));
    // Everything else keeps the language the page was built in.
    QCOMPARE(find<QPushButton>(page, "refresh_button")->text(), QStringLiteral("🔄 รีเฟรช"));
    QCOMPARE(headers(sales(page)), sales_headers);
    QCOMPARE(headers(expenses(page)), expense_headers);
    QStringList labels;
    for (const QLabel* label : page->findChildren<QLabel*>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("จากวันที่:")));
    QVERIFY(labels.contains(QStringLiteral("ประวัติการทำรายการขาย")));
    QVERIFY(!labels.contains(QStringLiteral("From:")));
}

KESTROVA_TEST_MAIN(TestReports)
#include "test_reports.moc"
