// Shifts at the screen: opening one with its float, cash taken out with its reason, the X
// report, the blind count and what the till shows only after it, the owner's PIN for a
// drawer that is off, the Z report printed and listed on the reports page, and the first
// sale of a till that keeps shifts asking for one. Worked with keys and clicks.

#include "core/access/access.h"
#include "core/store/shift_book.h"
#include "core/translation.h"
#include "support/escpos_stream.h"
#include "support/fake_printer.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/access/pin_pad.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/z_reports_model.h"
#include "ui/sales/payment_dialog.h"
#include "ui/shifts/cash_dialog.h"
#include "ui/shifts/close_shift_dialog.h"
#include "ui/shifts/shift_report_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Drives the main window through its shift screens the way a cashier would, then checks the result
// in three places: the shop's database rows, the texts the widgets show, and the text a fake
// network printer received. Each test builds a Shop, which adds Tea, sends printing to the fake
// printer in text mode, turns off receipts and the drawer on sale, and shows a MainWindow only
// when asked. Some setup goes straight to the store's shift book (open, move_cash, close), so only
// the step under test goes through the screen. Cleanup clears any scripted message-box answer,
// fails on boxes left open and sets the language to "th".
const QString TEA_CODE = QStringLiteral("8850001");
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// A shop selling Tea at 20.00 with a printer in text mode, so that what it printed reads back.
struct Shop {
    // Built with "en", the language of every text the tests compare against.
    TestShop shop{QStringLiteral("en")};
    FakePrinter printer;
    // Row id returned by shop.add; it stays 0 only until the constructor body runs.
    std::int64_t tea = 0;
    // Empty until show(), so settings and store calls made before it are what the window starts
    // from.
    std::unique_ptr<MainWindow> window;

    Shop()
    {
        tea = shop.add(NewProduct{QStringLiteral("Tea"), 20, 50, TEA_CODE});
        shop.set("printer_kind", "network");
        shop.set("printer_address", printer.address());
        shop.set("printer_mode", "text");
        // Receipts after a sale are off, so the printer's text in these tests comes from the
        // reports pressed or closed.
        shop.set("print_after_sale", "0");
        shop.set("drawer_on_cash_sale", "0");
    }

    // Tests that open shifts or move cash through the store do it before this call.
    void show()
    {
        window = std::make_unique<MainWindow>(shop.context());
        window->show();
        // QVERIFY returns from this helper on failure, not from the test, so a window that never
        // shows fails here while the caller goes on.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QWidget* page() const { return find<QWidget>(window.get(), "pos_screen"); }
    void press(const char* name) { click(find<QPushButton>(window.get(), QString::fromLatin1(name))); }
    // Parses every byte the printer has received since it was made or last cleared and keeps only
    // the Text commands, so a check can match any earlier print too.
    QString printed() const
    {
        QString text;
        for (const EscPosCommand& command : parse_escpos(printer.received())) {
            if (command.kind == EscPosCommand::Kind::Text)
                text += QString::fromLatin1(command.data);
        }
        return text;
    }

    // One Tea in the cart, with its quick button (made again after each sale).
    void ring_up_tea()
    {
        // Polled because the button may not be there yet right after a sale.
        QTRY_VERIFY(quick_button(page(), QStringLiteral("Tea")));
        click(quick_button(page(), QStringLiteral("Tea")));
    }

    // One Tea rung up and paid in cash at the amount offered.
    void sell_tea()
    {
        ring_up_tea();
        press("btn_cash");
        // The cash button is expected to show the payment dialog straight away when a shift is
        // open or the till keeps none.
        auto* payment = shown<PaymentDialog>("payment_dialog");
        QVERIFY(payment);
        click(find<QPushButton>(payment, "confirm_btn"));
        // Waits until the payment is done and its dialog is gone, so the next sale starts from an
        // empty cart.
        QTRY_VERIFY_WITH_TIMEOUT(!is_showing<PaymentDialog>(), WAIT_MS);
    }
};

// Every text the dialog shows, in its labels and fields.
QString shown_texts(const QWidget* dialog)
{
    // Hidden labels are left out, so the blind-count checks see only what the person at the till
    // sees; line edits count whether visible or not.
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible())
            texts << label->text();
    }
    for (const QLineEdit* field : dialog->findChildren<QLineEdit*>())
        texts << field->text();
    return texts.join(QLatin1Char('|'));
}

// Quantities in the order of DENOMINATIONS, each typed into its field.
void count_drawer(CloseShiftDialog* dialog, const QList<int>& quantities)
{
    // The list may be shorter than DENOMINATIONS, as {0, 0, 1} is; zeros are skipped, so those
    // fields keep whatever they held.
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        if (quantities[i] == 0)
            continue;
        auto* field = find<QLineEdit>(dialog, CloseShiftDialog::field_name(DENOMINATIONS[std::size_t(i)]));
        QVERIFY(field);
        // Focus goes to each field typed, so after the loop the dialog's focus widget is the last
        // one, which the Enter and scan checks aim at.
        field->setFocus();
        retype(field, QString::number(quantities[i]));
    }
}

QString label_text(const QWidget* dialog, const char* name)
{
    auto* label = find<QLabel>(dialog, QString::fromLatin1(name));
    // A missing label gives a placeholder naming it, so a QCOMPARE fails with a readable message
    // instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

} // namespace

class TestShiftsGui : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void float_and_cash_out_are_confirmed_only_with_a_click();
    void blind_count_then_the_difference_and_the_z_report_data();
    void blind_count_then_the_difference_and_the_z_report();
    void count_that_is_off_needs_the_owner_data();
    void count_that_is_off_needs_the_owner();
    void first_sale_of_a_till_that_keeps_shifts_asks_for_one();

private:
    // Watches for message boxes no test expected; cleanup fails the test if any is left.
    UnexpectedBoxes _stray_boxes;
};

void TestShiftsGui::cleanup()
{
    // Clears any answer scripted for the next message box so it cannot carry into the next test.
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_stray_boxes);
    set_lang(QStringLiteral("th"));
}

void TestShiftsGui::float_and_cash_out_are_confirmed_only_with_a_click()
{
    Shop s;
    s.show();
    QCOMPARE(find<QLabel>(s.window.get(), "shift_state")->text(), QStringLiteral("No shift open"));
    s.press("btn_open_shift");
    auto* opening = shown<CashDialog>("cash_dialog");
    QVERIFY(opening);
    auto* amount = find<QLineEdit>(opening, "cash_amount");
    type_as_person(amount, "1000");
    // Neither a bare Enter nor a scanner's burst opens the shift.
    QTest::keyClick(amount, Qt::Key_Return);
    scan(amount, TEA_CODE);
    // Lets any delayed handling of the burst run before the dialog is checked as still open with
    // the typed amount unchanged.
    QTest::qWait(300);
    QVERIFY(opening->isVisible());
    QCOMPARE(amount->text(), QStringLiteral("1000"));
    // No row in shifts yet: neither the Enter nor the scan opened one.
    QCOMPARE(s.shop.count("shifts"), 0);
    click(find<QPushButton>(opening, "cash_ok"));
    QTRY_VERIFY(!is_showing<CashDialog>());
    // closed_at NULL marks the shift as still open.
    QCOMPARE(s.shop.rows("SELECT opening_float, closed_at FROM shifts"), QStringLiteral("1000|NULL"));
    QVERIFY(find<QLabel>(s.window.get(), "shift_state")->text().startsWith(QStringLiteral("Shift #1")));

    // Cash out without a reason is refused in the dialog, which keeps the amount typed.
    s.press("btn_cash_out");
    auto* cash_out = shown<CashDialog>("cash_dialog");
    QVERIFY(cash_out);
    type_as_person(find<QLineEdit>(cash_out, "cash_amount"), "45.5");
    click(find<QPushButton>(cash_out, "cash_ok"));
    QCOMPARE(find<QLabel>(cash_out, "cash_error")->text(), QStringLiteral("Cash taken out needs a reason."));
    // Refused before anything is stored.
    QCOMPARE(s.shop.count("cash_movements"), 0);
    auto* reason = find<QLineEdit>(cash_out, "cash_reason");
    type_as_person(reason, "Ice");
    QTest::keyClick(reason, Qt::Key_Return);
    // Gives Enter time to act if it would; the count staying 0 shows it confirmed nothing.
    QTest::qWait(100);
    QCOMPARE(s.shop.count("cash_movements"), 0);
    click(find<QPushButton>(cash_out, "cash_ok"));
    QTRY_VERIFY(!is_showing<CashDialog>());
    QCOMPARE(s.shop.rows("SELECT direction, amount, reason FROM cash_movements"), QStringLiteral("out|45.5|Ice"));
}

void TestShiftsGui::blind_count_then_the_difference_and_the_z_report_data()
{
    QTest::addColumn<QList<int>>("count"); // 1000 500 100 50 20 | 10 5 2 1 0.50 0.25
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("verdict");
    // Expected: 500 float + 2 Tea 40.00 + 100 in − 45.50 out = 594.50.
    QTest::newRow("balanced") << QList<int>{0, 1, 0, 1, 2, 0, 0, 2, 0, 1, 0} << QStringLiteral("594.50")
                              << QStringLiteral("0.00") << QStringLiteral("The drawer balances.");
    // Same as balanced but the 0.50 coin swapped for 0.25: 500 + 50 + 2×20 + 2×2 + 0.25 = 594.25,
    // so the difference is 594.25 − 594.50 = −0.25.
    QTest::newRow("a 0.25 coin short") << QList<int>{0, 1, 0, 1, 2, 0, 0, 2, 0, 0, 1} << QStringLiteral("594.25")
                                       << QStringLiteral("-0.25") << QStringLiteral("The drawer is short by ฿ 0.25.");
}

void TestShiftsGui::blind_count_then_the_difference_and_the_z_report()
{
    QFETCH(QList<int>, count);
    QFETCH(QString, counted);
    QFETCH(QString, difference);
    QFETCH(QString, verdict);
    Shop s;
    // Shift, cash in and cash out are set up in the store before show(), leaving only the two
    // sales, the reports and the count to the screen.
    s.shop.store().shifts().open(500, s.shop.access().actor());
    s.shop.store().shifts().move_cash(CashDirection::In, 100, QStringLiteral("Change from the bank"),
                                      s.shop.access().actor());
    s.shop.store().shifts().move_cash(CashDirection::Out, 45.5, QStringLiteral("Ice"), s.shop.access().actor());
    s.show();
    s.sell_tea();
    s.sell_tea();

    // The X report at any time, shown and printed.
    s.press("btn_x_report");
    auto* x = shown<ShiftReportDialog>("shift_report_dialog");
    QVERIFY(x);
    const QString x_text = find<QPlainTextEdit>(x, "report_text")->toPlainText();
    for (const char* line :
         {"X REPORT", "Sales \\(2\\) +40\\.00", "Cash out: Ice +-45\\.50", "Expected cash +594\\.50"})
        QVERIFY2(x_text.contains(QRegularExpression(QString::fromUtf8(line))), qPrintable(x_text));
    click(find<QPushButton>(x, "report_print_btn"));
    // Printing reaches the fake printer later, so the text is polled with a longer timeout.
    QTRY_VERIFY_WITH_TIMEOUT(s.printed().contains(QStringLiteral("X REPORT")), WAIT_MS + 3000);
    click(find<QPushButton>(x, "report_close_btn"));
    QTRY_VERIFY(!is_showing<ShiftReportDialog>());

    // The count, blind: nothing the dialog shows gives the expected cash away.
    s.press("btn_close_shift");
    auto* closing = shown<CloseShiftDialog>("close_shift_dialog");
    QVERIFY(closing);
    count_drawer(closing, count);
    // The expected total must not show, unless it is also the counted total, as in the balanced
    // row where "594.50" contains "594.5".
    QVERIFY2(!shown_texts(closing).contains(QStringLiteral("594.5")) || counted == QLatin1String("594.50"),
             qPrintable(shown_texts(closing)));
    QVERIFY(!shown_texts(closing).contains(QStringLiteral("Expected")));
    // The running counted total updates as fields are typed, before anything is confirmed.
    QCOMPARE(label_text(closing, "counted_total"), QStringLiteral("Counted: ฿ ") + counted);
    // A scan or a bare Enter confirms nothing (each a moment after the last key typed, as at a till).
    QTest::qWait(200);
    QTest::keyClick(closing->focusWidget(), Qt::Key_Return);
    QTest::qWait(200);
    scan(closing->focusWidget(), TEA_CODE);
    QTest::qWait(300);
    // The shift is still open after the Enter and the scan, and the total below is unchanged, so
    // neither confirmed nor altered the count.
    QVERIFY(s.shop.store().shifts().open_shift());
    QCOMPARE(label_text(closing, "counted_total"), QStringLiteral("Counted: ฿ ") + counted);

    click(find<QPushButton>(closing, "confirm_count_btn"));
    // Expected cash is only shown after the count is confirmed; polled because the result view
    // appears after the click.
    QTRY_COMPARE(label_text(closing, "result_expected"), QStringLiteral("Expected cash:  ฿ 594.50"));
    QCOMPARE(label_text(closing, "result_counted"), QStringLiteral("Counted cash:  ฿ ") + counted);
    QCOMPARE(label_text(closing, "result_difference"), QStringLiteral("Difference:  ") + difference);
    QCOMPARE(label_text(closing, "result_verdict"), verdict);
    // Closing gives the shift Z number 1 and stores the expected cash 594.5 alongside the counted
    // cash read back below.
    QCOMPARE(s.shop.rows("SELECT z_number, expected_cash FROM shifts"), QStringLiteral("1|594.5"));
    QCOMPARE(s.shop.store().shifts().z_report(1)->counted_cash, std::optional<double>(counted.toDouble()));
    // The Z report went to the printer by itself.
    QTRY_VERIFY_WITH_TIMEOUT(s.printed().contains(QStringLiteral("Z REPORT #1")), WAIT_MS + 3000);
    QVERIFY(s.printed().contains(
        QRegularExpression(QStringLiteral("Difference +") + QRegularExpression::escape(difference))));
    click(find<QPushButton>(closing, "result_close_btn"));
    QTRY_VERIFY(!is_showing<CloseShiftDialog>());
    QCOMPARE(find<QLabel>(s.window.get(), "shift_state")->text(), QStringLiteral("No shift open"));

    // Listed on the reports page, and printed again from there, marked as a reprint.
    s.press("nav_reports");
    auto* tabs = find<QTabWidget>(s.window.get(), "tabs");
    auto* z_tab = find<QWidget>(s.window.get(), "z_reports_tab");
    QVERIFY(tabs && z_tab);
    // Clicks the centre of the Z reports tab on the tab bar, switching pages by mouse as a user
    // would.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(z_tab)).center());
    auto* table = find<DataTableView>(z_tab, "z_reports_table");
    QTRY_COMPARE(column(table, ZReportsModel::Number), QStringList{"1"});
    QCOMPARE(cell(table, 0, ZReportsModel::Expected), QStringLiteral("594.50"));
    QCOMPARE(cell(table, 0, ZReportsModel::Difference), difference);
    // Emptied so the COPY check below sees only the reprint, not the Z report printed at closing.
    s.printer.clear();
    // Button 1 of the Actions cell in row 0 is the one that reprints.
    click_row_button(table, 0, ZReportsModel::Actions, 1);
    QTRY_VERIFY_WITH_TIMEOUT(s.printed().contains(QStringLiteral("COPY")), WAIT_MS + 3000);
    QVERIFY(s.printed().contains(QStringLiteral("Z REPORT #1")));
}

void TestShiftsGui::count_that_is_off_needs_the_owner_data()
{
    QTest::addColumn<bool>("off");
    QTest::addColumn<QString>("answer"); // at the owner's prompt
    QTest::addColumn<QString>("stored"); // z_number, approved_by_name; "" when not closed
    QTest::newRow("balanced: no owner asked") << false << QString() << QStringLiteral("1|NULL");
    QTest::newRow("off, owner approves") << true << OWNER_PIN << QStringLiteral("1|Malee");
    QTest::newRow("off, wrong PIN") << true << QStringLiteral("0000") << QStringLiteral("NULL|NULL");
    QTest::newRow("off, cancelled") << true << QStringLiteral("cancel") << QStringLiteral("NULL|NULL");
}

void TestShiftsGui::count_that_is_off_needs_the_owner()
{
    QFETCH(bool, off);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    Shop s;
    // After signing out, the window opens on the lock screen with its user list and PIN pad.
    s.shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
    s.shop.access().add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, s.shop.access().actor());
    s.shop.access().sign_out();
    s.show();
    // Nok signs in at the PIN pad and opens the shift with 100.
    auto* users = find<QListWidget>(s.window.get(), "pin_users");
    QVERIFY(users);
    // Exactly one entry may start with "Nok", so the click below picks the cashier and no one
    // else.
    const QList<QListWidgetItem*> nok = users->findItems(QStringLiteral("Nok"), Qt::MatchStartsWith);
    QCOMPARE(nok.size(), 1);
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(nok[0]).center());
    auto* pad = find<PinPad>(s.window.get(), "pin_pad");
    type_as_person(pad, CASHIER_PIN);
    QTest::keyClick(pad, Qt::Key_Return);
    QTRY_VERIFY(!find<QWidget>(s.window.get(), "lock_screen")->isVisible());
    s.press("btn_open_shift");
    auto* opening = shown<CashDialog>("cash_dialog");
    QVERIFY(opening);
    type_as_person(find<QLineEdit>(opening, "cash_amount"), "100");
    click(find<QPushButton>(opening, "cash_ok"));
    QTRY_VERIFY(!is_showing<CashDialog>());
    QCOMPARE(s.shop.rows("SELECT user_name FROM shifts"), QStringLiteral("Nok"));

    s.press("btn_close_shift");
    auto* closing = shown<CloseShiftDialog>("close_shift_dialog");
    QVERIFY(closing);
    // Off: 4×20 + 10 + 5 + 2×2 + 0.25 = 99.25 against 100 expected, a −0.75 difference; balanced:
    // one 100 note, which is exactly the float.
    count_drawer(closing, off ? QList<int>{0, 0, 0, 0, 4, 1, 1, 2, 0, 0, 1} : QList<int>{0, 0, 1});
    click(find<QPushButton>(closing, "confirm_count_btn"));
    if (off) {
        auto* approval = shown<ApprovalDialog>("approval_dialog");
        QVERIFY(approval);
        if (answer == QLatin1String("cancel")) {
            click(find<QPushButton>(approval, "approval_cancel"));
        } else {
            // The owner's PIN is entered on the approval dialog's own digit buttons, one click per
            // digit.
            for (const QChar digit : answer)
                click(find<QPushButton>(approval, QStringLiteral("pin_digit_") + digit));
            click(find<QPushButton>(approval, "pin_ok"));
            // A wrong PIN keeps the dialog open with a message; it is then cancelled, so the shift
            // stays open as in the cancel row.
            if (answer != OWNER_PIN) {
                QTRY_COMPARE(find<QLabel>(approval, "pin_message")->text(), QStringLiteral("Wrong PIN. Try again."));
                click(find<QPushButton>(approval, "approval_cancel"));
            }
        }
        QTRY_VERIFY(!is_showing<ApprovalDialog>());
    }
    QTRY_COMPARE(s.shop.rows("SELECT z_number, approved_by_name FROM shifts"), stored);
    // A NULL z_number means the shift was not closed.
    if (stored.startsWith(QLatin1String("NULL"))) {
        // Not closed: the count stays as typed, to be counted again or approved later.
        QVERIFY(closing->isVisible());
        QCOMPARE(label_text(closing, "counted_total"), QStringLiteral("Counted: ฿ 99.25"));
        QVERIFY(!shown_texts(closing).contains(QStringLiteral("Expected")));
        click(find<QPushButton>(closing, "count_cancel_btn"));
    } else {
        QTRY_VERIFY(label_text(closing, "result_difference").startsWith(QStringLiteral("Difference:  ")));
        QCOMPARE(label_text(closing, "result_difference"),
                 QStringLiteral("Difference:  ") + (off ? QStringLiteral("-0.75") : QStringLiteral("0.00")));
        // COALESCE turns a missing approver into "", so a close without approval reads "Nok:".
        QCOMPARE(s.shop.scalar("SELECT user_name || ':' || COALESCE(approved_by_name, '') FROM audit_log"
                               " WHERE action = 'close_shift'"),
                 off ? QStringLiteral("Nok:Malee") : QStringLiteral("Nok:"));
        click(find<QPushButton>(closing, "result_close_btn"));
    }
    QTRY_VERIFY(!is_showing<CloseShiftDialog>());
}

void TestShiftsGui::first_sale_of_a_till_that_keeps_shifts_asks_for_one()
{
    Shop s;
    // A till that has never kept shifts sells as it always did.
    s.show();
    s.sell_tea();
    // With no shift ever kept, the sale is stored with no shift.
    QCOMPARE(s.shop.rows("SELECT shift_id FROM transactions"), QStringLiteral("NULL"));
    // Once it keeps them, the first sale with none open asks for the float, then goes on.
    s.shop.store().shifts().open(0, s.shop.access().actor());
    // Opening and closing a shift straight in the store makes this a till that keeps shifts, with
    // none open.
    s.shop.store().shifts().close({}, s.shop.access().actor());
    s.ring_up_tea();
    s.press("btn_cash");
    auto* opening = shown<CashDialog>("cash_dialog");
    QVERIFY(opening);
    // The float is asked for before the payment dialog shows.
    QVERIFY(!is_showing<PaymentDialog>());
    QVERIFY(
        find<QLabel>(opening, "cash_note")->text().startsWith(QStringLiteral("Open a shift before the first sale")));
    type_as_person(find<QLineEdit>(opening, "cash_amount"), "300");
    click(find<QPushButton>(opening, "cash_ok"));
    // Once the float is confirmed, the payment goes on without pressing the cash button again.
    auto* payment = shown<PaymentDialog>("payment_dialog");
    QVERIFY(payment);
    click(find<QPushButton>(payment, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<PaymentDialog>(), WAIT_MS);
    // Sale 1 came before any shift; sale 2 belongs to shift 2, the one just opened, since shift 1
    // was opened and closed in the store.
    QCOMPARE(s.shop.rows("SELECT id, shift_id FROM transactions ORDER BY id"), QStringLiteral("1|NULL,2|2"));
    // 300 float + one Tea at 20.00 = 320.
    QCOMPARE(s.shop.store().shifts().open_shift()->figures.expected_cash(), 320.0);

    // Cancelling the float leaves the cart and asks again at the next payment.
    s.shop.store().shifts().close({}, s.shop.access().actor());
    s.ring_up_tea();
    // The QR button asks for the float too, not only the cash button.
    s.press("btn_qr");
    auto* again = shown<CashDialog>("cash_dialog");
    QVERIFY(again);
    click(find<QPushButton>(again, "cash_cancel"));
    QTRY_VERIFY(!is_showing<CashDialog>());
    QVERIFY(!is_showing<PaymentDialog>());
    QCOMPARE(cart_lines(s.page()), QStringList{"Tea x1"});
    // The cancelled float stored no sale: still the two earlier transactions.
    QCOMPARE(s.shop.count("transactions"), 2);
}

KESTROVA_TEST_MAIN(TestShiftsGui)
#include "test_shifts_gui.moc"
