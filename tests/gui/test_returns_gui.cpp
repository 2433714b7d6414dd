// A cashier takes goods back without a receipt at the sales page: the owner's PIN first,
// the goods scanned in at scanner speed, one price agreed lower, a reason typed, and the
// money given back on a click. A scan or a bare Enter never gives money back. On the
// reports page the returns of a range are listed with their total, each one opened and
// its receipt printed again as a copy that is on the record.

#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/store/store.h"
#include "support/escpos_stream.h"
#include "support/fake_printer.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/return_detail_dialog.h"
#include "ui/reports/returns_model.h"
#include "ui/sales/pos_screen.h"
#include "ui/sales/return_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");
const QString KETTLE_CODE = QStringLiteral("8850001000017");
const QString FAN_CODE = QStringLiteral("8850002000014");

// A person typing at a quick, steady pace: keys 80 ms apart into `field` (or whatever has
// the focus).
void type_at_pace(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QWidget* receiver = field ? field : QApplication::focusWidget();
        QVERIFY2(receiver, "nothing has the keyboard focus");
        QTest::keyClicks(receiver, QString(c));
        QTest::qWait(80);
    }
}

// Nok signs in at the PIN pad: her name clicked, her PIN typed. Returns the sales page.
POSScreen* sign_in_cashier(MainWindow& window)
{
    auto* users = find<QListWidget>(&window, "pin_users");
    if (!users)
        return nullptr;
    const QList<QListWidgetItem*> nok = users->findItems(QStringLiteral("Nok"), Qt::MatchStartsWith);
    if (nok.size() != 1)
        return nullptr;
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(nok[0]).center());
    type_as_person(find<QWidget>(&window, "pin_pad"), CASHIER_PIN);
    QTest::keyClick(find<QWidget>(&window, "pin_pad"), Qt::Key_Return);
    auto* page = find<POSScreen>(&window, "pos_screen");
    return page && QTest::qWaitFor([page] { return page->isVisible(); }, WAIT_MS) ? page : nullptr;
}

// The owner gives her PIN on the prompt that asks for it.
bool owner_approves()
{
    auto* prompt = shown<ApprovalDialog>();
    if (!prompt)
        return false;
    press_pin(prompt, OWNER_PIN);
    return QTest::qWaitFor([prompt] { return !is_showing<ApprovalDialog>(); }, WAIT_MS);
}

QStringList return_lines(ReturnDialog* dialog)
{
    auto* table = find<QTableWidget>(dialog, "return_lines");
    QStringList lines;
    for (int row = 0; table && row < table->rowCount(); ++row) {
        auto* units = qobject_cast<QSpinBox*>(table->cellWidget(row, 1));
        auto* price = qobject_cast<QLineEdit*>(table->cellWidget(row, 2));
        lines << QStringLiteral("%1 x%2 @%3")
                     .arg(table->item(row, 0)->text())
                     .arg(units ? units->value() : -1)
                     .arg(price ? price->text() : QString());
    }
    return lines;
}

} // namespace

class TestReturnsGui : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void cashier_takes_goods_back_with_the_owners_pin();
    void scan_or_bare_enter_never_gives_money_back();
    void returns_page_lists_the_range_and_reprints_a_copy_data();
    void returns_page_lists_the_range_and_reprints_a_copy();

private:
    UnexpectedBoxes _boxes;
};

void TestReturnsGui::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestReturnsGui::cashier_takes_goods_back_with_the_owners_pin()
{
    TestShop shop(QStringLiteral("en"));
    const std::int64_t kettle
        = shop.add(NewProduct{QStringLiteral("Electric kettle"), 50, 5, KETTLE_CODE, QStringLiteral("General"), 30});
    const std::int64_t fan
        = shop.add(NewProduct{QStringLiteral("Desk fan"), 33, 2, FAN_CODE, QStringLiteral("General"), 20});
    const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
    FakePrinter printer;
    shop.set("printer_kind", "network");
    shop.set("printer_address", printer.address());
    shop.set("print_after_sale", "1");
    shop.set("drawer_on_cash_sale", "1");
    shop.set("drawer_pin", "2");
    MainWindow window(shop.context());
    window.show();
    POSScreen* page = sign_in_cashier(window);
    QVERIFY(page);

    // A cashier may not give money back alone: the owner is asked before anything is scanned.
    click(find<QPushButton>(page, "btn_return"));
    QVERIFY(owner_approves());
    auto* dialog = shown<ReturnDialog>(QStringLiteral("return_dialog"));
    QVERIFY(dialog);

    scan(nullptr, KETTLE_CODE);
    scan(nullptr, FAN_CODE);
    scan(nullptr, KETTLE_CODE);
    QTRY_COMPARE(return_lines(dialog), (QStringList{"Electric kettle x2 @50.00", "Desk fan x1 @33.00"}));
    // The scans went into the return, none into the cart behind it.
    QCOMPARE(cart_lines(page), QStringList());
    auto* give = find<QPushButton>(dialog, "give_back_btn");
    QVERIFY(give);
    QCOMPARE(give->text(), QStringLiteral("Give back ") + baht_spaced(133));

    // The fan came back used: 25.00 is agreed for it.
    auto* fan_price = find<QLineEdit>(dialog, "return_price_1");
    QVERIFY(fan_price);
    retype(fan_price, QStringLiteral("25"));
    QTRY_COMPARE(give->text(), QStringLiteral("Give back ") + baht_spaced(125));
    click(find<QLineEdit>(dialog, "return_reason"));
    type_at_pace(nullptr, QStringLiteral("Gift, unwanted"));
    QCOMPARE(find<QComboBox>(dialog, "return_method")->currentText(), QStringLiteral("CASH"));

    MessageBox::set_next_answer(MessageBox::Ok);
    click(give);
    QTRY_COMPARE(shop.count(QStringLiteral("returns")), 1);
    QTRY_VERIFY(!dialog->isVisible() || !is_showing<ReturnDialog>());
    QTRY_VERIFY(MessageBox::last().text.startsWith(QStringLiteral("Return #1: ") + baht_spaced(125)));

    QCOMPARE(shop.rows("SELECT number, method, subtotal, total, reason, user_id FROM returns"),
             QStringLiteral("1|cash|125|125|Gift, unwanted|%1").arg(staff.cashier));
    QCOMPARE(shop.rows("SELECT product_id, quantity, unit_price, subtotal FROM return_items ORDER BY id"),
             QStringLiteral("%1|2|50|100,%2|1|25|25").arg(kettle).arg(fan));
    QCOMPARE(shop.rows("SELECT id, stock FROM products ORDER BY id"), QStringLiteral("%1|7,%2|3").arg(kettle).arg(fan));
    QCOMPARE(shop.rows("SELECT action, user_name, approved_by_name FROM audit_log"
                       " WHERE action = 'return_without_receipt'"),
             QStringLiteral("return_without_receipt|Nok|Malee"));
    QFile receipt(shop.receipts_dir() + QStringLiteral("/return_1.txt"));
    QVERIFY(receipt.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(receipt.readAll());
    QVERIFY2(text.contains(QStringLiteral("Return #1")) && text.contains(QStringLiteral("  1 x 25.00"))
                 && text.contains(QStringLiteral("Reason:                     Gift, unwanted")),
             qPrintable(text));
    // Printed, and the drawer opened for the cash that went back.
    QTRY_COMPARE_WITH_TIMEOUT(command_kinds(parse_escpos(printer.received())),
                              QStringLiteral("Initialize Raster Feed Cut DrawerPulse StatusRequest"),
                              ReceiptPrinter::TIME_LIMIT_MS + 2000);
    QVERIFY(raster_image(parse_escpos(printer.received())).height() > 100);

    // The approval served that one return: the next asks the owner again.
    click(find<QPushButton>(page, "btn_return"));
    QVERIFY(shown<ApprovalDialog>());
}

void TestReturnsGui::scan_or_bare_enter_never_gives_money_back()
{
    TestShop shop(QStringLiteral("en"));
    shop.add(NewProduct{QStringLiteral("Electric kettle"), 50, 5, KETTLE_CODE, QStringLiteral("General"), 30});
    shop.add(NewProduct{QStringLiteral("Desk fan"), 33, 2, FAN_CODE, QStringLiteral("General"), 20});
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* page = find<POSScreen>(&window, "pos_screen");
    QTRY_VERIFY(page && page->isVisible());

    // PINs off: the dialog opens at once.
    click(find<QPushButton>(page, "btn_return"));
    auto* dialog = shown<ReturnDialog>(QStringLiteral("return_dialog"));
    QVERIFY(dialog);
    QVERIFY(!is_showing<ApprovalDialog>());
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* search = find<QLineEdit>(dialog, "return_search");
    click(search);
    scan(nullptr, KETTLE_CODE);
    QTRY_COMPARE(return_lines(dialog), QStringList{"Electric kettle x1 @50.00"});
    auto* reason = find<QLineEdit>(dialog, "return_reason");
    click(reason);
    type_at_pace(nullptr, QStringLiteral("Dented"));

    // Enter in the reason, a scan while the reason has the focus, Enter on the price and in
    // the search field: each adds a line or nothing, none gives money back.
    QTest::keyClick(reason, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), reason);
    scan(nullptr, FAN_CODE);
    QTRY_COMPARE(return_lines(dialog), (QStringList{"Electric kettle x1 @50.00", "Desk fan x1 @33.00"}));
    QCOMPARE(reason->text(), QStringLiteral("Dented"));
    QTest::keyClick(find<QLineEdit>(dialog, "return_price_0"), Qt::Key_Return);
    QTest::keyClick(search, Qt::Key_Return);
    QTest::keyClick(dialog, Qt::Key_Enter);
    QTest::qWait(100);
    QVERIFY(dialog->isVisible());
    QCOMPARE(shop.count(QStringLiteral("returns")), 0);
    QCOMPARE(shop.rows("SELECT stock FROM products ORDER BY id"), QStringLiteral("5,2"));

    // A person types a name to find the fan and presses Enter: one more unit of its line.
    type_at_pace(search, QStringLiteral("fan"));
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE(return_lines(dialog), (QStringList{"Electric kettle x1 @50.00", "Desk fan x2 @33.00"}));

    // A price that is no amount: no money can go back until it is one.
    auto* give = find<QPushButton>(dialog, "give_back_btn");
    retype(find<QLineEdit>(dialog, "return_price_0"), QStringLiteral("-5"));
    QTRY_VERIFY(!give->isEnabled());
    retype(find<QLineEdit>(dialog, "return_price_0"), QStringLiteral("45"));
    QTRY_VERIFY(give->isEnabled());
    QCOMPARE(give->text(), QStringLiteral("Give back ") + baht_spaced(111));
    // Without a reason the click is refused and nothing is stored.
    retype(reason, QString());
    QTRY_COMPARE(reason->text(), QString());
    MessageBox::set_next_answer(MessageBox::Ok);
    click(give);
    QTRY_COMPARE(MessageBox::last().text, QStringLiteral("A return needs a reason."));
    QCOMPARE(shop.count(QStringLiteral("returns")), 0);

    type_at_pace(reason, QStringLiteral("Dented"));
    find<QComboBox>(dialog, "return_method")->setCurrentIndex(1);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(give);
    QTRY_COMPARE(shop.count(QStringLiteral("returns")), 1);
    QCOMPARE(shop.rows("SELECT number, method, total FROM returns"), QStringLiteral("1|promptpay|111"));
    QCOMPARE(shop.rows("SELECT stock FROM products ORDER BY id"), QStringLiteral("6,4"));
}

void TestReturnsGui::returns_page_lists_the_range_and_reprints_a_copy_data()
{
    QTest::addColumn<QString>("who"); // at the till
    QTest::newRow("the owner") << "Malee";
    // A copy of a return's receipt is no tax invoice: the cashier prints it as a sale's.
    QTest::newRow("the cashier alone") << "Nok";
}

void TestReturnsGui::returns_page_lists_the_range_and_reprints_a_copy()
{
    QFETCH(QString, who);
    TestShop shop(QStringLiteral("en"));
    shop.store().set_till_name(QStringLiteral("Front till"));
    const std::int64_t kettle
        = shop.add(NewProduct{QStringLiteral("Electric kettle"), 50, 5, KETTLE_CODE, QStringLiteral("General"), 30});
    const std::int64_t fan
        = shop.add(NewProduct{QStringLiteral("Desk fan"), 33, 2, FAN_CODE, QStringLiteral("General"), 20});
    const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
    FakePrinter printer;
    shop.set("printer_kind", "network");
    shop.set("printer_address", printer.address());
    shop.set("printer_mode", "text");
    shop.return_at(QStringLiteral("2026-03-01 00:00:00"), {{kettle, 2, 45.0}}, PaymentType::Cash,
                   QStringLiteral("Dented box"), staff.owner);
    shop.return_at(QStringLiteral("2026-03-08 23:59:59"), {{fan, 1, 25.0}, {kettle, 1, 50.0}}, PaymentType::PromptPay,
                   QStringLiteral("Wrong colour"), staff.owner);
    shop.return_at(QStringLiteral("2026-03-09 00:00:00"), {{kettle, 1, 50.0}}, PaymentType::Cash,
                   QStringLiteral("Next day"), staff.owner);
    shop.return_at(QStringLiteral("2026-02-28 23:59:59"), {{kettle, 1, 50.0}}, PaymentType::Cash,
                   QStringLiteral("Day before"), staff.owner);
    shop.access().sign_in(who == QLatin1String("Nok") ? staff.cashier : staff.owner,
                          who == QLatin1String("Nok") ? CASHIER_PIN : OWNER_PIN);

    ReportsScreen page(shop.context());
    show_page(&page);
    enter_date(find<QDateEdit>(&page, "date_from"), QDate(2026, 3, 1));
    enter_date(find<QDateEdit>(&page, "date_to"), QDate(2026, 3, 8));
    auto* tabs = find<QTabWidget>(&page, "tabs");
    const int index = tabs->indexOf(find<QWidget>(&page, "returns_tab"));
    QVERIFY(index >= 0);
    QVERIFY(tabs->isTabVisible(index));
    QCOMPARE(tabs->tabText(index), QStringLiteral("↩ Returns"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    auto* table = find<DataTableView>(&page, "returns_table");
    QTRY_VERIFY(table->isVisible());

    // The two of the range's whole days, newest first; the days either side are not in it.
    QCOMPARE(table->model()->rowCount(), 2);
    const QStringList newest
        = {"2", "2026-03-08 23:59:59", "Malee", "Front till", "PROMPTPAY", "2", "75.00", "Wrong colour"};
    const QStringList oldest = {"1", "2026-03-01 00:00:00", "Malee", "Front till", "CASH", "1", "90.00", "Dented box"};
    for (int c = ReturnsModel::Number; c <= ReturnsModel::Reason; ++c) {
        QCOMPARE(cell(table, 0, c), newest.at(c));
        QCOMPARE(cell(table, 1, c), oldest.at(c));
    }
    QCOMPARE(find<QLabel>(&page, "returns_total")->text(),
             QStringLiteral("Returns in the range: 2 · Handed back: ") + baht_spaced(165));

    // The newest opened with a double-click: its lines, and its receipt printed again.
    const QRect reason = table->visualRect(table->model()->index(0, ReturnsModel::Reason));
    // A double-click as the mouse sends it: the first press and release, then the second.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, reason.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, reason.center());
    auto* detail = shown<ReturnDetailDialog>(QStringLiteral("return_detail_dialog"));
    QVERIFY(detail);
    QCOMPARE(detail->windowTitle(), QStringLiteral("Return #2"));
    auto* lines = find<DataTableView>(detail, "return_lines_table");
    QCOMPARE(column(lines, ReturnLinesModel::Product), (QStringList{"Desk fan", "Electric kettle"}));
    QCOMPARE(column(lines, ReturnLinesModel::Units), (QStringList{"1", "1"}));
    QCOMPARE(column(lines, ReturnLinesModel::Amount), (QStringList{"25.00", "50.00"}));
    QCOMPARE(find<QLabel>(detail, "return_detail_total")->text(), baht_spaced(75));
    QCOMPARE(find<QLabel>(detail, "return_detail_reason")->text(), QStringLiteral("Wrong colour"));
    const QString stock = shop.rows("SELECT id, stock FROM products ORDER BY id");
    click(find<QPushButton>(detail, "return_reprint_btn"));
    QVERIFY(!is_showing<ApprovalDialog>());
    QTRY_VERIFY_WITH_TIMEOUT(printed_text(printer.received()).contains(QStringLiteral("Return #2")),
                             ReceiptPrinter::TIME_LIMIT_MS + 2000);
    const QString text = printed_text(printer.received());
    QVERIFY2(text.contains(QStringLiteral("COPY")) && text.contains(QStringLiteral("Wrong colour"))
                 && text.contains(QStringLiteral("  1 x 25.00")) && !text.contains(QStringLiteral("Return #1")),
             qPrintable(text));
    // Printed once, and once on the record, in the name of who was at the till; nothing else moved.
    QCOMPARE(text.count(QStringLiteral("COPY")), 1);
    QCOMPARE(shop.rows("SELECT action, detail, user_name, COALESCE(approved_by_name, ''), till FROM audit_log"
                       " WHERE action LIKE 'reprint%'"),
             QStringLiteral("reprint_return|return #2|%1||Front till").arg(who));
    QCOMPARE(shop.rows("SELECT id, stock FROM products ORDER BY id"), stock);
    QCOMPARE(shop.count(QStringLiteral("returns")), 4);
    click(find<QPushButton>(detail, "return_close_btn"));
    QTRY_VERIFY(!is_showing<ReturnDetailDialog>());
}

KESTROVA_TEST_MAIN(TestReturnsGui)
#include "test_returns_gui.moc"
