#include "core/database.h"
#include "core/receipt.h"
#include "core/translation.h"
#include "support/modal.h"
#include "support/store_fixture.h"
#include "ui/reports.h"
#include "ui/row_buttons_delegate.h"
#include "ui/table_model.h"
#include "ui/transaction_detail_dialog.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace kestrova;
using kestrova::testing::TempStore;

namespace {

const QString GREEN = QStringLiteral("color: #2ecc71; font-size: 16px; font-weight: bold;");
const QString RED = QStringLiteral("color: #e74c3c; font-size: 16px; font-weight: bold;");

std::int64_t add_product(const TempStore& store, const QString& name, double cost)
{
    store.exec(QStringLiteral("INSERT INTO products (name, price, cost, stock) VALUES ('%1', 0, %2, 100)")
                   .arg(name)
                   .arg(cost, 0, 'g', 17));
    return store.scalar(QStringLiteral("SELECT max(id) FROM products")).toLongLong();
}

// A sale stamped at a fixed time, as checkout would have stored it then.
std::int64_t add_sale(const TempStore& store, const QString& date, double total,
                      const QString& payment = QStringLiteral("cash"), double discount = 0, double tax = 0)
{
    store.exec(QStringLiteral("INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type,"
                              " received, change_given, note) VALUES ('%1', %2, %3, %4, %5, '%6', %7, %8, '')")
                   .arg(date)
                   .arg(total + discount - tax, 0, 'g', 17)
                   .arg(discount, 0, 'g', 17)
                   .arg(tax, 0, 'g', 17)
                   .arg(total, 0, 'g', 17)
                   .arg(payment)
                   .arg(total + 100, 0, 'g', 17)
                   .arg(100.0, 0, 'g', 17));
    return store.scalar(QStringLiteral("SELECT max(id) FROM transactions")).toLongLong();
}

void add_line(const TempStore& store, std::int64_t sale, std::int64_t product, int quantity, double unit_price)
{
    store.exec(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                              " subtotal) VALUES (%1, %2, %3, %4, %5)")
                   .arg(sale)
                   .arg(product)
                   .arg(quantity)
                   .arg(unit_price, 0, 'g', 17)
                   .arg(quantity * unit_price, 0, 'g', 17));
}

void add_expense_at(const TempStore& store, const QString& date, double amount,
                    const QString& category = QStringLiteral("Rent"))
{
    store.exec(QStringLiteral("INSERT INTO expenses (date, category, amount, note) VALUES ('%1', '%2', %3, '')")
                   .arg(date, category)
                   .arg(amount, 0, 'g', 17));
}

void set_range(ReportsScreen& screen, const QDate& from, const QDate& to)
{
    screen.date_from->setDate(from);
    screen.date_to->setDate(to);
}

QString cell(const QTableView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

QStringList column_texts(const QTableView* view, int column)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << cell(view, row, column);
    return texts;
}

QStringList headers(const QTableView* view)
{
    QStringList texts;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        texts << view->model()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

void show(ReportsScreen& screen)
{
    screen.resize(1100, 680);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
}

void click_row_button(QTableView* view, RowButtonsDelegate* delegate, int row)
{
    const QModelIndex index = view->model()->index(row, view->model()->columnCount() - 1);
    view->scrollTo(index);
    const QPoint point = delegate->button_rect(view->visualRect(index), 0).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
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

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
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
};

void TestReports::range_covers_whole_days_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("revenue");

    QTest::newRow("one day, both ends included")
        << QDate(2024, 5, 1) << QDate(2024, 5, 1)
        << QStringList{"2024-05-01 23:59:59", "2024-05-01 12:30:00", "2024-05-01 00:00:00"} << "฿ 1,110.00";
    QTest::newRow("two days") << QDate(2024, 4, 30) << QDate(2024, 5, 1)
                              << QStringList{"2024-05-01 23:59:59", "2024-05-01 12:30:00", "2024-05-01 00:00:00",
                                             "2024-04-30 23:59:59"}
                              << "฿ 11,110.00";
    QTest::newRow("day without sales") << QDate(2024, 4, 29) << QDate(2024, 4, 29) << QStringList{} << "฿ 0.00";
}

void TestReports::range_covers_whole_days()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, dates);
    QFETCH(QString, revenue);

    TempStore store;
    add_sale(store, QStringLiteral("2024-04-30 23:59:59"), 10000);
    add_sale(store, QStringLiteral("2024-05-01 00:00:00"), 1000);
    add_sale(store, QStringLiteral("2024-05-01 23:59:59"), 10);
    add_sale(store, QStringLiteral("2024-05-01 12:30:00"), 100);
    add_sale(store, QStringLiteral("2024-05-02 00:00:00"), 100000);
    add_expense_at(store, QStringLiteral("2024-05-01 23:59:59"), 1);
    add_expense_at(store, QStringLiteral("2024-05-02 00:00:00"), 2);

    ReportsScreen screen;
    set_range(screen, from, to);

    QCOMPARE(column_texts(screen.sales_table, 1), dates);
    QCOMPARE(screen.card_revenue->value_label->text(), revenue);
    QCOMPARE(screen.card_tx_count->value_label->text(), QString::number(dates.size()));
    const int expenses_in_range = from <= QDate(2024, 5, 1) && to >= QDate(2024, 5, 1) ? 1 : 0;
    QCOMPARE(screen.expenses_model->rowCount(), expenses_in_range);
}

void TestReports::from_after_to_shows_nothing()
{
    TempStore store;
    const std::int64_t product = add_product(store, QStringLiteral("Soap"), 30);
    add_line(store, add_sale(store, QStringLiteral("2024-05-01 10:00:00"), 50), product, 1, 50);
    add_line(store, add_sale(store, QStringLiteral("2024-05-02 10:00:00"), 20), product, 1, 20);
    add_expense_at(store, QStringLiteral("2024-05-01 10:00:00"), 500);
    add_expense_at(store, QStringLiteral("2024-05-02 10:00:00"), 500);

    ReportsScreen screen;
    show(screen);
    set_range(screen, QDate(2024, 5, 1), QDate(2024, 5, 2));
    QCOMPARE(screen.sales_model->rowCount(), 2);
    QCOMPARE(screen.card_net->value_label->styleSheet(), RED);

    screen.date_from->setDate(QDate(2024, 5, 3));

    for (const ReportCard* card : {screen.card_revenue, screen.card_cogs, screen.card_gross, screen.card_extra_exp,
                                   screen.card_net})
        QCOMPARE(card->value_label->text(), QStringLiteral("฿ 0.00"));
    QCOMPARE(screen.card_tx_count->value_label->text(), QStringLiteral("0"));
    QCOMPARE(screen.card_gross->value_label->styleSheet(), GREEN);
    QCOMPARE(screen.card_net->value_label->styleSheet(), GREEN);
    QCOMPARE(screen.sales_model->rowCount(), 0);
    QCOMPARE(screen.expenses_model->rowCount(), 0);
    QCOMPARE(screen.date_from->date(), QDate(2024, 5, 3));
    QCOMPARE(screen.date_to->date(), QDate(2024, 5, 2));
    QTest::qWait(50);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestReports::profit_colour_follows_unrounded_sign_data()
{
    QTest::addColumn<QList<double>>("sales");       // totals of one-day sales
    QTest::addColumn<QList<double>>("costs");       // one unit sold at each cost
    QTest::addColumn<QList<double>>("expenses");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("gross_style");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("net_style");

    QTest::newRow("gross loss") << QList<double>{100} << QList<double>{1334.5} << QList<double>{}
                                << "฿ -1,234.50" << RED << "฿ -1,234.50" << RED;
    QTest::newRow("net loss on a gross profit") << QList<double>{500} << QList<double>{} << QList<double>{1734.5}
                                                << "฿ 500.00" << GREEN << "฿ -1,234.50" << RED;
    QTest::newRow("exactly zero") << QList<double>{100} << QList<double>{60} << QList<double>{40} << "฿ 40.00"
                                  << GREEN << "฿ 0.00" << GREEN;
    QTest::newRow("break-even on goods") << QList<double>{75.25} << QList<double>{75.25} << QList<double>{}
                                         << "฿ 0.00" << GREEN << "฿ 0.00" << GREEN;
    // 0.1 + 0.2 is a hair above 0.3: the net is negative by far less than half a satang.
    QTest::newRow("tiny negative") << QList<double>{0.3} << QList<double>{} << QList<double>{0.1, 0.2} << "฿ 0.30"
                                   << GREEN << "฿ -0.00" << RED;
}

void TestReports::profit_colour_follows_unrounded_sign()
{
    QFETCH(QList<double>, sales);
    QFETCH(QList<double>, costs);
    QFETCH(QList<double>, expenses);
    QFETCH(QString, gross);
    QFETCH(QString, gross_style);
    QFETCH(QString, net);
    QFETCH(QString, net_style);

    TempStore store;
    std::int64_t sale = 0;
    for (double total : sales)
        sale = add_sale(store, QStringLiteral("2024-05-01 10:00:00"), total);
    for (double cost : costs)
        add_line(store, sale, add_product(store, QStringLiteral("Item"), cost), 1, 1);
    for (double amount : expenses)
        add_expense_at(store, QStringLiteral("2024-05-01 11:00:00"), amount);

    ReportsScreen screen;
    set_range(screen, QDate(2024, 5, 1), QDate(2024, 5, 1));

    QCOMPARE(screen.card_gross->value_label->text(), gross);
    QCOMPARE(screen.card_gross->value_label->styleSheet(), gross_style);
    QCOMPARE(screen.card_net->value_label->text(), net);
    QCOMPARE(screen.card_net->value_label->styleSheet(), net_style);
    // The other figures keep the card's own look.
    QCOMPARE(screen.card_revenue->value_label->styleSheet(), QStringLiteral("color: #2c3e50;"));
    QCOMPARE(screen.card_extra_exp->value_label->styleSheet(), QStringLiteral("color: #2c3e50;"));
}

void TestReports::cost_of_goods_at_current_cost()
{
    TempStore store;
    const std::int64_t product = add_product(store, QStringLiteral("Rice"), 10);
    add_line(store, add_sale(store, QStringLiteral("2024-05-01 10:00:00"), 60), product, 3, 20);

    ReportsScreen screen;
    show(screen);
    set_range(screen, QDate(2024, 5, 1), QDate(2024, 5, 1));
    QCOMPARE(screen.card_cogs->value_label->text(), QStringLiteral("฿ 30.00"));

    // A new cost and a sale stored meanwhile show on the next refresh, for past days too.
    store.exec(QStringLiteral("UPDATE products SET cost = 12.5 WHERE id = %1").arg(product));
    add_line(store, add_sale(store, QStringLiteral("2024-05-01 18:00:00"), 20), product, 1, 20);
    QCOMPARE(screen.card_cogs->value_label->text(), QStringLiteral("฿ 30.00"));
    QTest::mouseClick(screen.refresh_button, Qt::LeftButton);

    QCOMPARE(screen.card_cogs->value_label->text(), QStringLiteral("฿ 50.00"));
    QCOMPARE(screen.card_revenue->value_label->text(), QStringLiteral("฿ 80.00"));
    QCOMPARE(screen.card_gross->value_label->text(), QStringLiteral("฿ 30.00"));
    QCOMPARE(screen.card_tx_count->value_label->text(), QStringLiteral("2"));
}

void TestReports::failed_refresh_leaves_page_as_it_was()
{
    TempStore store;
    add_sale(store, QStringLiteral("2024-05-01 10:00:00"), 70);
    ReportsScreen screen;
    show(screen);
    set_range(screen, QDate(2024, 5, 1), QDate(2024, 5, 1));
    QCOMPARE(screen.card_revenue->value_label->text(), QStringLiteral("฿ 70.00"));

    add_sale(store, QStringLiteral("2024-05-01 11:00:00"), 30);
    store.exec(QStringLiteral("DROP TABLE expenses"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Reports\\] .*expenses")));
    QTest::mouseClick(screen.refresh_button, Qt::LeftButton);

    QCOMPARE(screen.card_revenue->value_label->text(), QStringLiteral("฿ 70.00"));
    QCOMPARE(screen.card_tx_count->value_label->text(), QStringLiteral("1"));
    QCOMPARE(screen.sales_model->rowCount(), 1);
    QVERIFY(screen.isVisible());
}

void TestReports::payment_and_view_texts_follow_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("payments");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("header");

    QTest::newRow("English") << "en" << QStringList{"CASH", "PROMPTPAY", "CASH", "CARD"} << "View" << "Payment";
    QTest::newRow("Thai") << "th" << QStringList{"เงินสด", "พร้อมเพย์", "เงินสด", "CARD"} << "ดู"
                          << "ช่องทางชำระ";
}

void TestReports::payment_and_view_texts_follow_language()
{
    QFETCH(QString, language);
    QFETCH(QStringList, payments);
    QFETCH(QString, view);
    QFETCH(QString, header);

    TempStore store;
    set_setting(QStringLiteral("language"), language);
    add_sale(store, QStringLiteral("2024-05-01 13:00:00"), 1, QStringLiteral("card"));
    add_sale(store, QStringLiteral("2024-05-01 12:00:00"), 1, QStringLiteral("Cash"));
    add_sale(store, QStringLiteral("2024-05-01 11:00:00"), 1, QStringLiteral("promptpay"));
    add_sale(store, QStringLiteral("2024-05-01 10:00:00"), 1234567.89, QStringLiteral("cash"), 12.5, 7);

    ReportsScreen screen;
    set_range(screen, QDate(2024, 5, 1), QDate(2024, 5, 1));

    QStringList oldest_first = column_texts(screen.sales_table, 6);
    std::reverse(oldest_first.begin(), oldest_first.end());
    QCOMPARE(oldest_first, payments);
    QCOMPARE(screen.sales_buttons->buttons().size(), std::size_t(1));
    QCOMPARE(screen.sales_buttons->buttons()[0].text, view);
    QCOMPARE(screen.sales_buttons->buttons()[0].background, QColor(QStringLiteral("#3498db")));
    QCOMPARE(screen.sales_model->headerData(6, Qt::Horizontal).toString(), header);
    // The amounts of the oldest sale, as stored.
    const int oldest = screen.sales_model->rowCount() - 1;
    QCOMPARE(cell(screen.sales_table, oldest, 0), QStringLiteral("4"));
    QCOMPARE(cell(screen.sales_table, oldest, 2), QStringLiteral("฿ 1,234,573.39"));
    QCOMPARE(cell(screen.sales_table, oldest, 3), QStringLiteral("฿ 12.50"));
    QCOMPARE(cell(screen.sales_table, oldest, 4), QStringLiteral("฿ 7.00"));
    QCOMPARE(cell(screen.sales_table, oldest, 5), QStringLiteral("฿ 1,234,567.89"));
}

void TestReports::view_button_opens_rebuilt_receipt()
{
    TempStore store;
    set_setting(QStringLiteral("store_name"), QStringLiteral("Corner Shop"));
    set_setting(QStringLiteral("tax_enabled"), QStringLiteral("1"));
    const std::int64_t water = add_product(store, QStringLiteral("Drinking water 600ml"), 4);
    const std::int64_t wafer = add_product(store, QStringLiteral("Chocolate wafer biscuits family pack"), 8);
    const std::int64_t older = add_sale(store, QStringLiteral("2024-05-01 09:00:00"), 53.5, QStringLiteral("cash"),
                                        1.5, 3.5);
    add_line(store, older, water, 2, 7);
    add_line(store, older, wafer, 3, 12.5);
    const std::int64_t newer = add_sale(store, QStringLiteral("2024-05-01 10:00:00"), 20, QStringLiteral("promptpay"));
    add_line(store, newer, water, 1, 20);

    ReportsScreen screen;
    show(screen);
    set_range(screen, QDate(2024, 5, 1), QDate(2024, 5, 1));
    QCOMPARE(cell(screen.sales_table, 1, 0), QString::number(older));

    // What the dialog should show: the stored sale and its lines, with today's settings.
    const std::vector<TransactionRow> sales = get_transactions(QStringLiteral("2024-05-01 09:00:00"),
                                                               QStringLiteral("2024-05-01 09:00:00"));
    QCOMPARE(sales.size(), std::size_t(1));
    std::vector<ReceiptItem> items;
    for (const TransactionItemRow& line : get_transaction_items(older))
        items.push_back({line.name, line.quantity, line.unit_price, line.subtotal});
    const QString expected = build_receipt_text(ReceiptSale::from(sales.front()), items);
    QVERIFY(expected.contains(QStringLiteral("VAT 7%:")));

    bool seen = false;
    QString title;
    QString text;
    QString ok_text;
    QFont font;
    Qt::TextInteractionFlags flags;
    bool cut_off = true;
    testing::when_modal([&](QWidget* widget) {
        auto* dialog = qobject_cast<TransactionDetailDialog*>(widget);
        if (!dialog) {
            widget->close();
            return;
        }
        seen = true;
        title = dialog->windowTitle();
        text = dialog->receipt_label->text();
        font = dialog->receipt_label->font();
        flags = dialog->receipt_label->textInteractionFlags();
        ok_text = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text();
        QTest::qWait(20);
        cut_off = dialog->findChild<QScrollArea*>()->horizontalScrollBar()->isVisible();
        dialog->accept();
    });
    click_row_button(screen.sales_table, screen.sales_buttons, 1);

    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("Transaction #%1 Details").arg(older));
    QCOMPARE(without_date_line(text), without_date_line(expected));
    QVERIFY(text.contains(QStringLiteral("\nReceipt #%1 ").arg(older)));
    QCOMPARE(font.family(), QStringLiteral("Courier New"));
    QCOMPARE(font.pointSize(), 10);
    QVERIFY(flags & Qt::TextSelectableByMouse);
    QVERIFY(!(flags & Qt::TextEditable));
    QCOMPARE(ok_text, QStringLiteral("ตกลง"));
    QVERIFY2(!cut_off, "the receipt's lines do not fit the dialog");
}

void TestReports::language_switch_relabels_titles_only()
{
    TempStore store;
    add_sale(store, QStringLiteral("2024-05-01 10:00:00"), 10);
    add_expense_at(store, QStringLiteral("2024-05-01 10:00:00"), 5);
    ReportsScreen screen;
    set_range(screen, QDate(2024, 5, 1), QDate(2024, 5, 1));
    const QStringList sales_headers = headers(screen.sales_table);
    const QStringList expense_headers = headers(screen.expenses_table);
    QCOMPARE(sales_headers.at(1), QStringLiteral("วันที่/เวลา"));
    QCOMPARE(screen.card_net->title_label->text(), QStringLiteral("📊 กำไรสุทธิ"));
    QCOMPARE(shown_tab_title(screen.tabs, 0), QStringLiteral("📊 กำไร - ขาดทุน (P&L)"));

    set_lang(QStringLiteral("en"));

    QCOMPARE(shown_tab_title(screen.tabs, 0), QStringLiteral("📊 Profit & Loss (กำไร - ขาดทุน)"));
    QCOMPARE(shown_tab_title(screen.tabs, 1), QStringLiteral("💸 Manage Expenses (บันทึกรายจ่าย)"));
    const QStringList titles{screen.card_revenue->title_label->text(), screen.card_cogs->title_label->text(),
                             screen.card_gross->title_label->text(),   screen.card_extra_exp->title_label->text(),
                             screen.card_net->title_label->text(),     screen.card_tx_count->title_label->text()};
    QCOMPARE(titles, (QStringList{"🪙 Sales Revenue (รายรับ)", "📦 Cost of Goods (ต้นทุนสินค้า)",
                                  "📈 Gross Profit (กำไรขั้นต้น)", "📉 Shop Expenses (รายจ่ายร้าน)",
                                  "📊 Net Profit (กำไรสุทธิ)", "🧾 Transactions (บิล)"}));
    // The rows are read again in the new language.
    QCOMPARE(cell(screen.sales_table, 0, 6), QStringLiteral("CASH"));
    QCOMPARE(screen.sales_buttons->buttons()[0].text, QStringLiteral("View"));
    QCOMPARE(screen.expense_buttons->buttons()[0].text, QStringLiteral("Delete"));
    // Everything else keeps the language the page was built in.
    QCOMPARE(screen.refresh_button->text(), QStringLiteral("🔄 รีเฟรช"));
    QCOMPARE(headers(screen.sales_table), sales_headers);
    QCOMPARE(headers(screen.expenses_table), expense_headers);
    QStringList labels;
    for (const QLabel* label : screen.findChildren<QLabel*>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("จากวันที่:")));
    QVERIFY(labels.contains(QStringLiteral("ประวัติการทำรายการขาย")));
    QVERIFY(!labels.contains(QStringLiteral("From:")));
}

QTEST_MAIN(TestReports)
#include "test_reports.moc"
