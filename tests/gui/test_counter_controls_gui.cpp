// The owner's controls at the counter as a cashier meets them, with PINs on, by keys and
// clicks: a discount the owner approved asked again once the cart changed, the blind X
// report and a cash-out that needs the owner, a receipt printed again as a copy, the
// expense book kept for the owner, the drawer opened without a sale, and amounts typed
// beyond any a shop takes.

#include "core/access/access.h"
#include "core/money.h"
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
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/payment_dialog.h"
#include "ui/shifts/cash_dialog.h"
#include "ui/shifts/close_shift_dialog.h"
#include "ui/shifts/shift_report_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The owner's PIN is entered on the approval prompt one character at a time through buttons named
// pin_digit_ plus that character, so it has to stay made of digits that have such buttons.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");
const QString RICE_CODE = QStringLiteral("8850010");
const QString WATER_CODE = QStringLiteral("8850020");
const QString ICE_CODE = QStringLiteral("8850050");
// Bound in milliseconds for the QTRY waits on the fake printer; output from a print or a drawer
// pulse is awaited, not checked at once.
constexpr int PRINT_WAIT_MS = 5000;

// A shop with Rice at 980, Water at 20 and Ice at 50, a cashier's discount limit of 10, a
// printer in text mode that prints only when asked, the owner Malee and the cashier Nok,
// and the window at its PIN pad.
struct Till {
    // Built in English so the texts compared below match; cleanup sets the language back to th
    // after every test or data row.
    TestShop shop{QStringLiteral("en")};
    // Its address becomes the shop's network printer, so whatever the till sends to print,
    // including a drawer pulse, can be read back from received().
    FakePrinter printer;
    // Declared last, so by C++ member order the window is destroyed before the printer and the
    // shop it was built from.
    std::unique_ptr<MainWindow> window;

    // before_pins runs after the products and printer settings and before the staff and the window
    // exist; tests use it to add tax settings, a past sale or an expense. The default empty
    // function skips it.
    explicit Till(const std::function<void(TestShop&)>& before_pins = {})
    {
        shop.add(NewProduct{QStringLiteral("Rice"), 980, 10, RICE_CODE});
        shop.add(NewProduct{QStringLiteral("Water"), 20, 50, WATER_CODE});
        shop.add(NewProduct{QStringLiteral("Ice"), 50, 50, ICE_CODE});
        // The limit the discount and cash-out tests cross: a discount of 900, and later of 20, are
        // both above 10 and so need the owner.
        shop.set("discount_limit", "10");
        shop.set("printer_kind", "network");
        shop.set("printer_address", printer.address());
        shop.set("printer_mode", "text");
        // With no printing and no drawer pulse after a sale, the printer receives nothing unless a
        // test asks for it, which the empty-printer checks rely on.
        shop.set("print_after_sale", "0");
        shop.set("drawer_on_cash_sale", "0");
        if (before_pins)
            before_pins(shop);
        // Staff go in after before_pins, so a hook can't depend on the owner or cashier existing
        // yet.
        shop.add_staff(OWNER_PIN, CASHIER_PIN);
        window = std::make_unique<MainWindow>(shop.context());
        window->show();
    }

    // Nok picks her name on the list with a click and types her PIN.
    void cashier_signs_in()
    {
        auto* users = find<QListWidget>(window.get(), "pin_users");
        QVERIFY(users && users->isVisible());
        // MatchStartsWith finds the entry even if more text follows the name; exactly one such row
        // must be listed.
        const QList<QListWidgetItem*> nok = users->findItems(QStringLiteral("Nok"), Qt::MatchStartsWith);
        QCOMPARE(nok.size(), 1);
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list widget itself.
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(nok[0]).center());
        auto* pad = find<PinPad>(window.get(), "pin_pad");
        type_as_person(pad, CASHIER_PIN);
        QTest::keyClick(pad, Qt::Key_Return);
        // Sign-in counts as done only once the lock screen is hidden; QTRY allows for it to take a
        // moment.
        QTRY_VERIFY(!find<QWidget>(window.get(), "lock_screen")->isVisible());
    }

    QWidget* page() const { return find<QWidget>(window.get(), "pos_screen"); }
    void press(const char* name) { click(find<QPushButton>(window.get(), QString::fromLatin1(name))); }

    // Everything the fake printer has received since the Till was made, as text.
    QString printed() const { return printed_text(printer.received()); }

    // The record of `action`: "user|approver|detail" per row.
    QString recorded(const QString& action)
    {
        // COALESCE turns a missing user or approver into an empty field, so a cashier-only row
        // reads like "reprint_receipt|Nok|", and no rows at all gives an empty string, which the
        // cancel cases compare against.
        return shop.rows(QStringLiteral("SELECT COALESCE(user_name, ''), COALESCE(approved_by_name, ''), detail"
                                        " FROM audit_log WHERE action = '%1' ORDER BY id")
                             .arg(action));
    }
};

// The owner's prompt that came up: the PIN given on its pad's buttons, or the prompt cancelled.
void answer_owner_prompt(const QString& answer)
{
    // QVERIFY2 in a void helper returns from it on failure, leaving the test to fail at its next
    // step.
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY2(prompt, "no owner's prompt came up");
    // "cancel" is the only answer treated as a word; any other answer is read as the PIN's digits.
    if (answer == QLatin1String("cancel")) {
        click(find<QPushButton>(prompt, "approval_cancel"));
    } else {
        // The PIN goes in by mouse on the prompt's own buttons, not by key presses.
        for (const QChar digit : answer)
            click(find<QPushButton>(prompt, QStringLiteral("pin_digit_") + digit));
        click(find<QPushButton>(prompt, "pin_ok"));
    }
    // Waiting until no prompt shows lets the caller's next check see the screen after the prompt's
    // answer has been acted on.
    QTRY_VERIFY(!is_showing<ApprovalDialog>());
}

QString report_text(const ShiftReportDialog* dialog)
{
    // Assumes the dialog holds a report_text field; a missing one would be a null pointer here.
    return find<QPlainTextEdit>(dialog, "report_text")->toPlainText();
}

} // namespace

// QtTest runs the private slots in order; each _data slot supplies rows for the slot of the same
// name without the suffix, and cleanup runs after each row.
class TestCounterControlsGui : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void discount_approved_for_one_cart_is_asked_again_at_payment_data();
    void discount_approved_for_one_cart_is_asked_again_at_payment();
    void cash_out_needs_the_owner_and_the_x_report_is_blind_data();
    void cash_out_needs_the_owner_and_the_x_report_is_blind();
    void receipt_printed_again_is_a_copy_on_the_record_data();
    void receipt_printed_again_is_a_copy_on_the_record();
    void expense_book_is_shown_to_a_cashier_only_with_the_owner();
    void drawer_without_a_sale_needs_the_owner_data();
    void drawer_without_a_sale_needs_the_owner();
    void amounts_beyond_any_sale_are_refused_as_typed_data();
    void amounts_beyond_any_sale_are_refused_as_typed();

private:
    // Checked in cleanup, so a message box that a test left open fails that test.
    UnexpectedBoxes _stray_boxes;
};

void TestCounterControlsGui::cleanup()
{
    // Clears any answer a test queued but never used, so it can't answer a box in the next test.
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_stray_boxes);
    set_lang(QStringLiteral("th"));
}

void TestCounterControlsGui::discount_approved_for_one_cart_is_asked_again_at_payment_data()
{
    QTest::addColumn<QString>("answer"); // at the owner's prompt that payment brings up
    QTest::newRow("owner approves the discount as it now stands") << OWNER_PIN;
    QTest::newRow("owner's prompt cancelled: nothing stored") << QStringLiteral("cancel");
}

void TestCounterControlsGui::discount_approved_for_one_cart_is_asked_again_at_payment()
{
    QFETCH(QString, answer);
    Till till;
    till.cashier_signs_in();
    QWidget* page = till.page();
    scan(nullptr, RICE_CODE);
    scan(nullptr, WATER_CODE);
    // Rice 980 plus Water 20 makes the 1,000 cart the discount is taken from.
    QTRY_COMPARE(cart_lines(page), (QStringList{"Rice x1", "Water x1"}));
    // 900 off the 1,000 cart, approved by the owner on the spot.
    enter_discount(page, "900");
    answer_owner_prompt(OWNER_PIN);
    // Subtotal, discount and total: 1,000 minus 900 leaves 100.
    QCOMPARE(totals(page), (QStringList{baht_spaced(1000), baht_spaced(900), baht_spaced(100)}));
    auto* note = find<QLabel>(page, "discount_note");
    // Hidden because the owner has just approved this discount on this cart.
    QVERIFY(!note->isVisible());

    // The customer puts the rice back: the discount comes down to the 20 left, and the
    // page says the owner approves it again.
    click_row_button(find<DataTableView>(page, "cart_table"), 0, CartModel::Remove);
    QTRY_COMPARE(cart_lines(page), QStringList{"Water x1"});
    // The discount can't exceed the 20 left, so it falls to 20 and the total to 0; 20 is still
    // above the limit of 10.
    QCOMPARE(totals(page), (QStringList{baht_spaced(20), baht_spaced(20), baht_spaced(0)}));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(),
             QStringLiteral("The discount of ฿\u00A020.00 is above your limit of ฿\u00A010.00:"
                            " the owner approves it at payment."));

    till.press("btn_cash");
    auto* payment = shown<PaymentDialog>("payment_dialog");
    QVERIFY(payment);
    click(find<QPushButton>(payment, "confirm_btn"));
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    // The prompt must name both the discount and the sale it is on, 20 off 20.
    QVERIFY2(find<QLabel>(prompt, "approval_text")
                 ->text()
                 .contains(QStringLiteral("a discount of ฿ 20.00 on a sale of ฿ 20.00")),
             qPrintable(find<QLabel>(prompt, "approval_text")->text()));
    answer_owner_prompt(answer);
    if (answer == QLatin1String("cancel")) {
        // The payment stays open with what was typed; the cart and its discount stay.
        QVERIFY(payment->isVisible());
        // Cancelling the prompt stores no sale.
        QCOMPARE(till.shop.count("transactions"), 0);
        click(find<QPushButton>(payment, "cancel_btn"));
        QTRY_VERIFY(!is_showing<PaymentDialog>());
        QCOMPARE(cart_lines(page), QStringList{"Water x1"});
        // No record of the discount either.
        QCOMPARE(till.recorded("discount_above_limit"), QString());
        return;
    }
    QTRY_VERIFY(!is_showing<PaymentDialog>());
    // Subtotal, discount, total, and 1 for a sale stored with its cashier.
    QCOMPARE(till.shop.rows("SELECT subtotal, discount, total, user_id IS NOT NULL FROM transactions"),
             QStringLiteral("20|20|0|1"));
    // The discount's record names the cashier and the owner of the second approval.
    QCOMPARE(till.recorded("discount_above_limit"), QStringLiteral("Nok|Malee|sale #1: 20.00 off 20.00"));
    QVERIFY(cart_lines(page).isEmpty());
    // The note goes with the cart it was about.
    QVERIFY(!note->isVisible());
}

void TestCounterControlsGui::cash_out_needs_the_owner_and_the_x_report_is_blind_data()
{
    QTest::addColumn<QString>("answer"); // at the owner's prompt of the cash-out
    QTest::newRow("owner approves the cash-out") << OWNER_PIN;
    QTest::newRow("owner's prompt cancelled") << QStringLiteral("cancel");
}

void TestCounterControlsGui::cash_out_needs_the_owner_and_the_x_report_is_blind()
{
    QFETCH(QString, answer);
    Till till;
    till.cashier_signs_in();
    // Nok opens her shift with 100 and sells Ice for 50 in cash.
    till.press("btn_open_shift");
    auto* opening = shown<CashDialog>("cash_dialog");
    QVERIFY(opening);
    type_as_person(find<QLineEdit>(opening, "cash_amount"), "100");
    click(find<QPushButton>(opening, "cash_ok"));
    QTRY_VERIFY(!is_showing<CashDialog>());
    // The Ice quick button may appear only after the shift opens, hence the wait before clicking
    // it.
    QTRY_VERIFY(quick_button(till.page(), QStringLiteral("Ice")));
    click(quick_button(till.page(), QStringLiteral("Ice")));
    QTRY_COMPARE(cart_lines(till.page()), QStringList{"Ice x1"});
    till.press("btn_cash");
    auto* payment = shown<PaymentDialog>("payment_dialog");
    QVERIFY(payment);
    click(find<QPushButton>(payment, "confirm_btn"));
    QTRY_VERIFY(!is_showing<PaymentDialog>());

    // Her X report counts the sale but keeps the drawer's money to the owner.
    till.press("btn_x_report");
    auto* blind = shown<ShiftReportDialog>("shift_report_dialog");
    QVERIFY(blind);
    const QString blind_text = report_text(blind);
    // 100 opening float plus the 50 cash sale makes 150 expected in the drawer; neither that sum
    // nor the sale's 50 may appear in the cashier's view.
    QVERIFY2(!blind_text.contains(QStringLiteral("Expected")) && !blind_text.contains(QStringLiteral("150.00"))
                 && !blind_text.contains(QStringLiteral("50.00")),
             qPrintable(blind_text));
    QVERIFY(blind_text.contains(QStringLiteral("for the owner")));
    // The owner, at her side, gives a PIN to see it whole.
    const QPointer<ShiftReportDialog> first = blind;
    click(find<QPushButton>(blind, "x_owner_btn"));
    answer_owner_prompt(OWNER_PIN);
    QTRY_VERIFY(!first);
    // A new report dialog, under the same object name, replaces the blind one once the owner's PIN
    // is given.
    auto* whole = shown<ShiftReportDialog>("shift_report_dialog");
    QVERIFY(whole);
    // QTRY allows the full report's text to be filled in after the dialog shows.
    QTRY_VERIFY(report_text(whole).contains(QStringLiteral("Expected cash")));
    QVERIFY(report_text(whole).contains(QStringLiteral("150.00")));
    click(find<QPushButton>(whole, "report_close_btn"));
    QTRY_VERIFY(!is_showing<ShiftReportDialog>());

    // The 50 taken out for "ice" is the owner's to allow: the limit is 0.
    till.press("btn_cash_out");
    auto* cash_out = shown<CashDialog>("cash_dialog");
    QVERIFY(cash_out);
    QCOMPARE(find<QLabel>(cash_out, "cash_note")->text(),
             QStringLiteral("Taking out more than ฿ 0.00 needs the owner's PIN."));
    type_as_person(find<QLineEdit>(cash_out, "cash_amount"), "50");
    // The click moves focus to the reason field before typing into it.
    click(find<QLineEdit>(cash_out, "cash_reason"));
    type_as_person(find<QLineEdit>(cash_out, "cash_reason"), "ice");
    click(find<QPushButton>(cash_out, "cash_ok"));
    answer_owner_prompt(answer);
    if (answer == QLatin1String("cancel")) {
        // Nothing taken out; the dialog keeps what was typed.
        QVERIFY(cash_out->isVisible());
        // The typed amount survives the cancelled prompt, so the cashier can try again.
        QCOMPARE(find<QLineEdit>(cash_out, "cash_amount")->text(), QStringLiteral("50"));
        QCOMPARE(till.shop.count("cash_movements"), 0);
        QCOMPARE(till.recorded("cash_out"), QString());
        click(find<QPushButton>(cash_out, "cash_cancel"));
        QTRY_VERIFY(!is_showing<CashDialog>());
        return;
    }
    QTRY_VERIFY(!is_showing<CashDialog>());
    // Direction, amount, reason and the cashier who took the money out.
    QCOMPARE(till.shop.rows("SELECT direction, amount, reason, user_name FROM cash_movements"),
             QStringLiteral("out|50|ice|Nok"));
    // The record names the shift, the amount, the reason and the limit that made approval
    // necessary.
    QCOMPARE(till.recorded("cash_out"), QStringLiteral("Nok|Malee|shift #1: 50.00 (ice), above the limit of 0.00"));
}

void TestCounterControlsGui::receipt_printed_again_is_a_copy_on_the_record_data()
{
    QTest::addColumn<bool>("tax_invoice"); // the sale's receipt is an abbreviated tax invoice
    QTest::addColumn<QString>("answer"); // at the owner's prompt, when one comes up
    QTest::addColumn<QString>("recorded"); // action|user|approver
    // A plain receipt needs no prompt, so the answer is empty and the record names the cashier
    // with no approver.
    QTest::newRow("receipt: the cashier alone") << false << QString() << "reprint_receipt|Nok|";
    QTest::newRow("tax invoice: the owner approves") << true << OWNER_PIN << "reprint_tax_invoice|Nok|Malee";
    // An empty record means neither a reprint nor a print is expected.
    QTest::newRow("tax invoice: prompt cancelled") << true << QStringLiteral("cancel") << "";
}

void TestCounterControlsGui::receipt_printed_again_is_a_copy_on_the_record()
{
    QFETCH(bool, tax_invoice);
    QFETCH(QString, answer);
    QFETCH(QString, recorded);
    // The lambda captures tax_invoice by reference; the tax settings go in before the sale, so the
    // sale is made under them.
    Till till([&](TestShop& shop) {
        if (tax_invoice) {
            shop.set("tax_enabled", "1");
            shop.set("tax_invoice_mode", "1");
            shop.set("seller_tax_id", "0105551234567");
            shop.set("pos_registration", "E051234567890");
        }
        // A single sale of two Water, so it is row 0 of the sales table and number 1 on the
        // receipt.
        shop.sell({{shop.scalar("SELECT id FROM products WHERE name = 'Water'").toLongLong(), 2}});
    });
    till.cashier_signs_in();
    till.press("nav_reports");
    QWidget* reports = find<QWidget>(till.window.get(), "reports_screen");
    click_row_button(find<DataTableView>(reports, "sales_table"), 0, SalesHistoryModel::Actions);
    auto* detail = shown<TransactionDetailDialog>();
    QVERIFY(detail);
    click(find<QPushButton>(detail, "print_btn"));
    // An empty answer means no prompt is expected for this row.
    if (!answer.isEmpty())
        answer_owner_prompt(answer);
    if (recorded.isEmpty()) {
        // Absence can't be awaited with QTRY, so a fixed pause gives any print time to arrive
        // before the printer is checked for nothing.
        QTest::qWait(300);
        QVERIFY(till.printer.received().isEmpty());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(till.printed().contains(QStringLiteral("Receipt #1")), PRINT_WAIT_MS);
        // Printed again, the receipt carries the copy mark.
        QVERIFY2(till.printed().contains(QStringLiteral("สำเนา / COPY")), qPrintable(till.printed()));
    }
    QCOMPARE(till.shop.rows("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, '') FROM audit_log"
                            " WHERE action LIKE 'reprint%'"),
             recorded);
    click(find<QPushButton>(detail, "ok_btn"));
    QTRY_VERIFY(!is_showing<TransactionDetailDialog>());
}

void TestCounterControlsGui::expense_book_is_shown_to_a_cashier_only_with_the_owner()
{
    Till till([](TestShop& shop) {
        // Dated today at 08:00 in the database's date-time form: 1,500 under Rent with the note
        // Shop rent, the text looked for in column 4.
        shop.expense_at(QDate::currentDate().toString("yyyy-MM-dd") + " 08:00:00", 1500, "Rent", "Shop rent");
    });
    till.cashier_signs_in();
    till.press("nav_reports");
    QWidget* reports = find<QWidget>(till.window.get(), "reports_screen");
    auto* tabs = find<QTabWidget>(reports, "tabs");
    const int expenses = tabs->indexOf(find<QWidget>(reports, "expenses_tab"));
    // The tab is clicked on the tab bar, not set by index, so the switch goes through the mouse as
    // a cashier would make it.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(expenses).center());
    QCOMPARE(tabs->currentIndex(), expenses);
    auto* table = find<DataTableView>(reports, "expenses_table");
    auto* locked = find<QWidget>(reports, "expenses_locked");
    QVERIFY(locked);
    QVERIFY(!table->isVisible());
    QVERIFY(locked->isVisible());
    // While locked the table holds no rows at all, not just hidden ones.
    QCOMPARE(table->model()->rowCount(), 0);

    click(find<QPushButton>(reports, "show_expenses"));
    answer_owner_prompt(OWNER_PIN);
    QTRY_VERIFY(table->isVisible());
    // Column 4 holds the expense's note.
    QCOMPARE(column(table, 4), QStringList{"Shop rent"});
    QVERIFY(!locked->isVisible());
}

void TestCounterControlsGui::drawer_without_a_sale_needs_the_owner_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("recorded");
    // The drawer opened without a sale is recorded with the cashier, the owner and the detail "no
    // sale".
    QTest::newRow("owner approves") << OWNER_PIN << "Nok|Malee|no sale";
    QTest::newRow("owner's prompt cancelled") << QStringLiteral("cancel") << "";
}

void TestCounterControlsGui::drawer_without_a_sale_needs_the_owner()
{
    QFETCH(QString, answer);
    QFETCH(QString, recorded);
    Till till;
    till.cashier_signs_in();
    till.press("btn_drawer");
    answer_owner_prompt(answer);
    // Checked before the printer, since the record doesn't depend on any printer output.
    QCOMPARE(till.recorded("open_drawer"), recorded);
    if (recorded.isEmpty()) {
        QTest::qWait(300);
        QVERIFY(till.printer.received().isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        command_kinds(parse_escpos(till.printer.received())).contains(QStringLiteral("DrawerPulse")), PRINT_WAIT_MS);
}

void TestCounterControlsGui::amounts_beyond_any_sale_are_refused_as_typed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said"); // what the till says
    // The most any amount may be, as the till shows it in each refusal.
    const QString most = QStringLiteral("฿ 10,000,000.00");
    // The fault: any number of digits went in, and a change of 1e+23 was stored.
    QTest::newRow("cash received, 24 digits") << "cash received" << QString(24, QLatin1Char('9'))
                                              << QStringLiteral("Cash received can be at most ") + most + ".";
    QTest::newRow("cash received, a satang above the most")
        << "cash received"
        << "10000000.01" << QStringLiteral("Cash received can be at most ") + most + ".";
    QTest::newRow("opening float") << "float"
                                   << "20000000" << QStringLiteral("Enter an amount of at most ") + most + ".";
    QTest::newRow("drawer count") << "count"
                                  << "10000"
                                  << QStringLiteral("The count comes to more than ") + most
            + ": check the numbers of notes and coins.";
}

void TestCounterControlsGui::amounts_beyond_any_sale_are_refused_as_typed()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    Till till;
    till.cashier_signs_in();
    if (field == QLatin1String("cash received")) {
        scan(nullptr, WATER_CODE);
        QTRY_COMPARE(cart_lines(till.page()), QStringList{"Water x1"});
        till.press("btn_cash");
        auto* payment = shown<PaymentDialog>("payment_dialog");
        QVERIFY(payment);
        auto* received = find<QLineEdit>(payment, "recv_input");
        retype(received, typed);
        // However much was typed, the field keeps at most 16 characters.
        QVERIFY(received->text().size() <= 16);
        // The refusal comes up as a message box; Ok is queued to answer it, and last() gives its
        // text.
        MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(payment, "confirm_btn"));
        QCOMPARE(MessageBox::last().text, said);
        QCOMPARE(till.shop.count("transactions"), 0);
        // Typed again within reason, the sale goes through with its change.
        retype(received, "100");
        click(find<QPushButton>(payment, "confirm_btn"));
        QTRY_VERIFY(!is_showing<PaymentDialog>());
        // Water costs 20, so 100 received leaves 80 change.
        QCOMPARE(till.shop.rows("SELECT received, change_given FROM transactions"), QStringLiteral("100|80"));
        return;
    }
    // The float and count rows both start by opening a shift.
    till.press("btn_open_shift");
    auto* opening = shown<CashDialog>("cash_dialog");
    QVERIFY(opening);
    if (field == QLatin1String("float")) {
        type_as_person(find<QLineEdit>(opening, "cash_amount"), typed);
        click(find<QPushButton>(opening, "cash_ok"));
        QCOMPARE(find<QLabel>(opening, "cash_error")->text(), said);
        QVERIFY(opening->isVisible());
        QCOMPARE(till.shop.count("shifts"), 0);
        click(find<QPushButton>(opening, "cash_cancel"));
        QTRY_VERIFY(!is_showing<CashDialog>());
        return;
    }
    // Opened with 0, so the count at closing is all that counts toward the limit.
    type_as_person(find<QLineEdit>(opening, "cash_amount"), "0");
    click(find<QPushButton>(opening, "cash_ok"));
    QTRY_VERIFY(!is_showing<CashDialog>());
    till.press("btn_close_shift");
    auto* closing = shown<CloseShiftDialog>("close_shift_dialog");
    QVERIFY(closing);
    // Ten thousand 1,000 notes, the most the field takes, and one 500 note more.
    auto* thousands = find<QLineEdit>(closing, "count_1000");
    thousands->setFocus();
    // The extra 9 is refused, so the field holds 10000 as typed, the most it takes.
    type_as_person(thousands, typed + QStringLiteral("9"));
    QCOMPARE(thousands->text(), typed);
    auto* five_hundreds = find<QLineEdit>(closing, "count_500");
    five_hundreds->setFocus();
    type_as_person(five_hundreds, "1");
    click(find<QPushButton>(closing, "confirm_count_btn"));
    QCOMPARE(find<QLabel>(closing, "count_error")->text(), said);
    QVERIFY(find<QLabel>(closing, "count_error")->isVisible());
    // The refused count leaves the one shift still open.
    QCOMPARE(till.shop.scalar("SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL"), QStringLiteral("1"));
    click(find<QPushButton>(closing, "count_cancel_btn"));
    QTRY_VERIFY(!is_showing<CloseShiftDialog>());
}

KESTROVA_TEST_MAIN(TestCounterControlsGui)
#include "test_counter_controls_gui.moc"
