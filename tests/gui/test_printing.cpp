// The receipt printer and the cash drawer as the cashier and the owner meet them: the
// receipt after a sale and the drawer on cash, as the settings say; a printer that fails
// keeps the sale, says so on the page and the status line, and holds up nothing; a sale's
// receipt printed again from its detail; the drawer button; the printer's settings saved,
// shown again after a restart, and tried with a test print. The printer is a real TCP
// server on 127.0.0.1 that records what it is sent.

#include "core/printing/receipt_image.h"
#include "core/printing/receipt_printer.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/escpos_stream.h"
#include "support/fake_printer.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QtTest>

#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Long enough for any job the printer gives up on, short enough not to hang a test.
constexpr int PRINT_WAIT_MS = ReceiptPrinter::TIME_LIMIT_MS + 2000;

// Writes the printer settings the shop reads as strings: booleans become "1" or "0" and the pin
// its decimal number. The kind is always network, so `address` is a host:port such as the one a
// FakePrinter reports. The defaults give a receipt after each sale and a drawer pulse on pin 2 for
// cash.
void set_printer(TestShop& shop, const QString& address, bool after_sale = true, bool drawer = true, int pin = 2)
{
    shop.set("printer_kind", "network");
    shop.set("printer_address", address);
    shop.set("print_after_sale", after_sale ? "1" : "0");
    shop.set("drawer_on_cash_sale", drawer ? "1" : "0");
    shop.set("drawer_pin", QString::number(pin));
}

// An address where nothing listens: the connection is refused at once.
QString refusing_address()
{
    // Listening on port 0 of localhost lets the system pick a free port; closing the server right
    // after leaves that port with no listener, so a connection to it is refused instead of
    // waiting.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// One of `product` rung up and paid with `payment` at the amount the dialog offers.
void sell(QWidget* page, const QString& product, const QString& payment)
{
    // One click on the quick button puts one unit in the cart; "cash" picks the cash button and
    // any other payment string picks btn_qr.
    click(quick_button(page, product));
    click(find<QPushButton>(page, payment == QLatin1String("cash") ? "btn_cash" : "btn_qr"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    click(find<QPushButton>(dialog, "confirm_btn"));
    // Waiting until the payment dialog is gone means the sale is finished before the caller counts
    // transactions.
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<PaymentDialog>(), WAIT_MS);
}

QString kinds(const FakePrinter& printer)
{
    // Parses the raw bytes received so far into commands and joins their kinds, giving text such
    // as "Initialize Raster Feed Cut StatusRequest".
    return command_kinds(parse_escpos(printer.received()));
}

// Waits until the printer has been sent `expected` (the command kinds in order).
void expect_kinds(const FakePrinter& printer, const QString& expected)
{
    // Bytes reach the fake printer over TCP in pieces, so the comparison is retried until it
    // matches or PRINT_WAIT_MS runs out; a single check could see half a job.
    QTRY_COMPARE_WITH_TIMEOUT(kinds(printer), expected, PRINT_WAIT_MS);
}

} // namespace

// The test cases run as Qt Test slots; `_boxes` records message boxes that no test expected.
class TestPrinting : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void sale_prints_and_opens_the_drawer_as_set_data();
    void sale_prints_and_opens_the_drawer_as_set();
    void failing_printer_keeps_the_sale_and_says_so_data();
    void failing_printer_keeps_the_sale_and_says_so();
    void reprint_sends_the_receipt_of_the_sale();
    void cash_refund_prints_and_opens_the_drawer();
    void drawer_button_data();
    void drawer_button();
    void printer_settings_are_saved_and_shown_again();
    void test_print_tries_the_form_before_it_is_saved_data();
    void test_print_tries_the_form_before_it_is_saved();
};

// Qt Test calls this after every test function and every data row.
void TestPrinting::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
    // Clears any queued answer a test did not use up, so it cannot answer a box in the next test.
    MessageBox::set_next_answer(MessageBox::NoButton);
}

void TestPrinting::sale_prints_and_opens_the_drawer_as_set_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<bool>("after_sale");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<int>("pin");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("pulse_pin"); // ESC p's first parameter: 0 for pin 2, 1 for pin 5; -1: no pulse

    // Every job ends by asking the printer how it is.
    const QString receipt = QStringLiteral("Initialize Raster Feed Cut");
    // The leading space lets it join the other kinds directly; for the first row the expected text
    // is "Initialize Raster Feed Cut DrawerPulse StatusRequest".
    const QString status = QStringLiteral(" StatusRequest");
    QTest::newRow("cash: receipt, then drawer")
        << "cash" << true << true << 2 << receipt + " DrawerPulse" + status << 0;
    QTest::newRow("cash, drawer on pin 5") << "cash" << true << true << 5 << receipt + " DrawerPulse" + status << 1;
    QTest::newRow("PromptPay: no drawer") << "promptpay" << true << true << 2 << receipt + status << -1;
    QTest::newRow("cash, drawer off") << "cash" << true << false << 2 << receipt + status << -1;
    // With the receipt off, a cash sale still sends the pulse, wrapped only in Initialize and the
    // status request.
    QTest::newRow("cash, no receipt: drawer alone")
        << "cash" << false << true << 2 << "Initialize DrawerPulse" + status << 0;
    // An empty expectation means no connection at all, checked in the early-return branch of the
    // test.
    QTest::newRow("both off: nothing sent") << "cash" << false << false << 2 << "" << -1;
}

void TestPrinting::sale_prints_and_opens_the_drawer_as_set()
{
    QFETCH(QString, payment);
    QFETCH(bool, after_sale);
    QFETCH(bool, drawer);
    QFETCH(int, pin);
    QFETCH(QString, sent);
    QFETCH(int, pulse_pin);
    FakePrinter printer;
    TestShop shop;
    shop.set("promptpay_id", "0812345678");
    set_printer(shop, printer.address(), after_sale, drawer, pin);
    shop.add("น้ำดื่ม", 7.0, 10);
    POSScreen page(shop.context());
    show_page(&page);

    sell(&page, "น้ำดื่ม", payment);
    QCOMPARE(shop.count("transactions"), 1);
    // Nothing may be queued; the 300 ms wait gives a late connection time to show before the count
    // is checked.
    if (sent.isEmpty()) {
        QCOMPARE(shop.printer().pending(), 0);
        QTest::qWait(300);
        QCOMPARE(printer.connections(), 0);
        return;
    }
    expect_kinds(printer, sent);
    const std::vector<EscPosCommand> commands = parse_escpos(printer.received());
    if (after_sale) {
        // The settings set no paper width, so the receipt must come out 576 dots wide; more than
        // 200 rows shows a real receipt rather than a blank strip.
        const QImage image = raster_image(commands);
        QCOMPARE(image.width(), 576);
        QVERIFY(image.height() > 200);
    }
    // Rows that expect -1 send no DrawerPulse, so the comparison never runs for them; every pulse
    // that is sent must carry the pin the row expects.
    for (const EscPosCommand& command : commands) {
        if (command.kind == EscPosCommand::Kind::DrawerPulse)
            QCOMPARE(int(command.params.at(0)), pulse_pin);
    }
    // A receipt that prints leaves no notice on the page.
    QCOMPARE(page_notice(&page), QString());
}

void TestPrinting::failing_printer_keeps_the_sale_and_says_so_data()
{
    QTest::addColumn<bool>("never_reads");
    QTest::newRow("connection refused") << false;
    QTest::newRow("takes the connection, never reads") << true;
}

void TestPrinting::failing_printer_keeps_the_sale_and_says_so()
{
    QFETCH(bool, never_reads);
    // Both rows construct this printer, but only the never-reads row points the settings at it;
    // the other row uses a refused address.
    FakePrinter silent(FakePrinter::Behaviour::NeverReads);
    TestShop shop("en");
    set_printer(shop, never_reads ? silent.address() : refusing_address());
    shop.add("Water", 7.0, 10);
    shop.add("Tea", 20.0, 10);
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* page = find<QWidget>(&window, "pos_screen");

    // Started before the sale, so the elapsed time bounds everything from payment to the notice.
    QElapsedTimer clock;
    clock.start();
    sell(page, "Water", "cash");
    QCOMPARE(shop.count("transactions"), 1);
    // The next customer is rung up while the printer is still being waited for.
    QTRY_VERIFY_WITH_TIMEOUT(quick_button(page, "Tea"), WAIT_MS);
    // A printer that accepts the connection but never reads keeps the job queued at this point.
    if (never_reads)
        QCOMPARE(shop.printer().pending(), 1);
    click(quick_button(page, "Tea"));
    QCOMPARE(cart_lines(page), QStringList({"Tea x1"}));

    // The notice must come within the printer's time limit plus one second of the payment.
    QTRY_VERIFY_WITH_TIMEOUT(!page_notice(page).isEmpty(), PRINT_WAIT_MS);
    QVERIFY2(clock.elapsed() <= ReceiptPrinter::TIME_LIMIT_MS + 1000, qPrintable(QString::number(clock.elapsed())));
    // Only the start and end are fixed; the reason between them depends on how the connection
    // failed.
    QVERIFY2(page_notice(page).startsWith(QStringLiteral("⚠  The receipt of sale #1 did not print: ")),
             qPrintable(page_notice(page)));
    QVERIFY(page_notice(page).endsWith(QStringLiteral("The sale is stored; print it again from Reports.")));
    const QString status = find<QStatusBar>(&window, "status_line")->currentMessage();
    QVERIFY2(status.contains(QStringLiteral("The receipt did not print.")), qPrintable(status));
    // The cart of the next customer is still there, and can be paid.
    QCOMPARE(cart_lines(page), QStringList({"Tea x1"}));
    // Turning printing and the drawer off keeps the second sale from starting another job at the
    // broken printer.
    shop.set("print_after_sale", "0");
    shop.set("drawer_on_cash_sale", "0");
    click(find<QPushButton>(page, "btn_cash"));
    QVERIFY(shown<PaymentDialog>("payment_dialog"));
    click(find<QPushButton>(shown<PaymentDialog>("payment_dialog"), "confirm_btn"));
    QTRY_COMPARE_WITH_TIMEOUT(shop.count("transactions"), 2, WAIT_MS);

    // Once the printer works again, the first sale's receipt prints from the reports page.
    FakePrinter mended;
    // The same settings are rewritten to point at a working printer; the reprint below must reach
    // it.
    set_printer(shop, mended.address());
    click(find<QPushButton>(&window, "nav_reports"));
    auto* reports = find<ReportsScreen>(&window, "reports_screen");
    QVERIFY(reports);
    auto* table = find<DataTableView>(reports, "sales_table");
    // Row 1 must hold sale 1, the failed one, with the second sale in row 0.
    QCOMPARE(cell(table, 1, SalesHistoryModel::Id), QStringLiteral("1"));
    click_row_button(table, 1, SalesHistoryModel::Actions);
    auto* detail = shown<TransactionDetailDialog>("transaction_detail_dialog");
    QVERIFY(detail);
    click(find<QPushButton>(detail, "print_btn"));
    // A reprint sends the receipt alone, with no drawer pulse even though the drawer setting is
    // on.
    expect_kinds(mended, QStringLiteral("Initialize Raster Feed Cut StatusRequest"));
    // Accepting closes the dialog before the test ends, so no box is left open.
    detail->accept();
}

void TestPrinting::reprint_sends_the_receipt_of_the_sale()
{
    FakePrinter printer;
    TestShop shop;
    // The drawer is off, so every job here is a receipt only.
    set_printer(shop, printer.address(), true, false);
    shop.add("ข้าวหอมมะลิ 5 กก.", 185.0, 10);
    shop.add("Tea", 20.0, 10);
    POSScreen page(shop.context());
    show_page(&page);
    sell(&page, "ข้าวหอมมะลิ 5 กก.", "cash");
    expect_kinds(printer, QStringLiteral("Initialize Raster Feed Cut StatusRequest"));
    // Kept to compare against the reprint dot for dot.
    const QImage first = raster_image(parse_escpos(printer.received()));
    // Clearing makes the next wait see only the next job's bytes.
    printer.clear();
    QTRY_VERIFY_WITH_TIMEOUT(quick_button(&page, "Tea"), WAIT_MS);
    sell(&page, "Tea", "cash"); // a newer sale, so the reprint is not simply the last one
    expect_kinds(printer, QStringLiteral("Initialize Raster Feed Cut StatusRequest"));
    printer.clear();

    ReportsScreen reports(shop.context());
    show_page(&reports);
    auto* table = find<DataTableView>(&reports, "sales_table");
    QCOMPARE(cell(table, 1, SalesHistoryModel::Id), QStringLiteral("1"));
    click_row_button(table, 1, SalesHistoryModel::Actions);
    auto* detail = shown<TransactionDetailDialog>("transaction_detail_dialog");
    QVERIFY(detail);
    click(find<QPushButton>(detail, "print_btn"));
    // Again, and without opening the drawer: the same picture, dot for dot, with one band
    // more, where the copy says it is one.
    expect_kinds(printer, QStringLiteral("Initialize Raster Feed Cut StatusRequest"));
    const QImage again = raster_image(parse_escpos(printer.received()));
    QCOMPARE(again.width(), first.width());
    // The extra rows of the reprint; for example, a 900-row original and a 940-row reprint give a
    // band of 40.
    const int band = again.height() - first.height();
    QVERIFY2(band > 0, qPrintable(QString::number(band)));
    // Reads one scanline as packed bytes, one bit per dot, so a 576-dot row gives 72 bytes.
    const auto row = [](const QImage& image, int y) {
        return QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() / 8);
    };
    // `split` stops at the first row where the two pictures differ, the top of the inserted band.
    int split = 0;
    while (split < first.height() && row(first, split) == row(again, split))
        ++split;
    // Every original row from `split` down must appear `band` rows lower in the reprint; with a
    // band of 40, original row 300 must equal reprint row 340.
    for (int y = split; y < first.height(); ++y)
        QVERIFY2(row(again, y + band) == row(first, y), qPrintable(QStringLiteral("row %1 of the original").arg(y)));
    // The band holds the mark, drawn as the receipt draws that line.
    const QImage mark = ReceiptImage::render({copy_mark()}, first.width());
    // Finds the first and last rows of the mark that hold any dot; all-zero rows are blank margin
    // that could match anywhere.
    int top = mark.height();
    int bottom = -1;
    for (int y = 0; y < mark.height(); ++y) {
        if (row(mark, y) != QByteArray(mark.width() / 8, '\0')) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    // The rendered mark must hold at least one dot, or the search below would prove nothing.
    QVERIFY(bottom >= top);
    bool found = false;
    // The search starts up to one mark height above `split`, because blank rows of the band can
    // match the original and push `split` below the mark's top; the inked part must end inside the
    // band.
    for (int y = std::max(0, split - mark.height()); !found && y + (bottom - top) < split + band; ++y) {
        found = true;
        // Compares only the inked rows of the mark, from `top` to `bottom`, against consecutive
        // rows of the reprint.
        for (int r = top; found && r <= bottom; ++r)
            found = row(again, y + r - top) == row(mark, r);
    }
    QVERIFY2(found, "no copy mark in the reprint");
    detail->accept();
}

void TestPrinting::cash_refund_prints_and_opens_the_drawer()
{
    FakePrinter printer;
    TestShop shop;
    set_printer(shop, printer.address(), true, true);
    // `add` returns the product's id, used to build the sale's lines.
    const std::int64_t tea = shop.add("Tea", 20.0, 10);
    // A sale of two dated today at 09:00, so it is row 0 of the sales table on the reports page.
    shop.sale_at(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:00:00")), {{tea, 2}});
    ReportsScreen reports(shop.context());
    show_page(&reports);

    click_row_button(find<DataTableView>(&reports, "sales_table"), 0, SalesHistoryModel::Actions);
    auto* detail = shown<TransactionDetailDialog>("transaction_detail_dialog");
    QVERIFY(detail);
    click(find<QPushButton>(detail, "refund_btn"));
    auto* dialog = shown<RefundDialog>();
    QVERIFY(dialog);
    // Refunds one of the two units sold.
    retype(find<QSpinBox>(dialog, "qty_0"), "1");
    auto* reason = find<QLineEdit>(dialog, "refund_reason");
    click(reason);
    type_as_person(reason, QStringLiteral("Dented"));
    // Queued answers are used in order, one per box the refund raises.
    MessageBox::set_next_answer(MessageBox::Yes); // the amount and the way it goes back
    MessageBox::set_next_answer(MessageBox::Ok); // the refund's number and its receipt
    click(find<QPushButton>(dialog, "refund_btn"));

    QTRY_COMPARE_WITH_TIMEOUT(shop.count("refunds"), 1, WAIT_MS);
    // The money goes back from the drawer, after its receipt is printed and cut.
    expect_kinds(printer, QStringLiteral("Initialize Raster Feed Cut DrawerPulse StatusRequest"));
    // The refund receipt must be a real picture, taller than 100 rows.
    QVERIFY(raster_image(parse_escpos(printer.received())).height() > 100);
}

void TestPrinting::drawer_button_data()
{
    QTest::addColumn<bool>("printer_set");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("notice");
    // An empty notice means the page shows nothing after a pulse that was sent.
    QTest::newRow("printer set up") << true << "Initialize DrawerPulse StatusRequest"
                                    << "";
    QTest::newRow("no printer") << false << ""
                                << "⚠  The cash drawer did not open: ";
}

void TestPrinting::drawer_button()
{
    QFETCH(bool, printer_set);
    QFETCH(QString, sent);
    QFETCH(QString, notice);
    FakePrinter printer;
    TestShop shop("en");
    // Without this call the shop has no printer kind set, and the button must fail without
    // connecting anywhere.
    if (printer_set)
        set_printer(shop, printer.address(), true, false);
    shop.add("Water", 7.0, 10);
    POSScreen page(shop.context());
    show_page(&page);
    // One item in the cart, to show afterwards that the drawer leaves it alone.
    click(quick_button(&page, "Water"));

    click(find<QPushButton>(&page, "btn_drawer"));
    // The queue empties either way: the job was sent or it failed.
    QTRY_COMPARE_WITH_TIMEOUT(shop.printer().pending(), 0, PRINT_WAIT_MS);
    if (!sent.isEmpty())
        expect_kinds(printer, sent);
    QCOMPARE(printer.connections(), printer_set ? 1 : 0);
    // Compares only the notice's start; with an empty expected notice `left(0)` is always empty,
    // so the next check needs the whole notice to be empty.
    QCOMPARE(page_notice(&page).left(notice.size()), notice);
    if (notice.isEmpty())
        QCOMPARE(page_notice(&page), QString());
    // Opening the drawer sells nothing and keeps the cart.
    QCOMPARE(shop.count("transactions"), 0);
    QCOMPARE(cart_lines(&page), QStringList({"Water x1"}));
}

void TestPrinting::printer_settings_are_saved_and_shown_again()
{
    TestShop shop("en");
    {
        SettingsScreen page(shop.context());
        show_page(&page);
        choose(find<QComboBox>(&page, "printer_kind"), "Serial port");
        retype(find<QLineEdit>(&page, "printer_address"), "/dev/ttyUSB0");
        choose(find<QComboBox>(&page, "printer_baud"), "19200");
        choose(find<QComboBox>(&page, "printer_paper"), "58 mm (384 dots)");
        choose(find<QComboBox>(&page, "printer_mode"), "Text in the printer's font");
        retype(find<QSpinBox>(&page, "printer_code_page"), "21");
        find<QCheckBox>(&page, "print_after_sale")->setFocus();
        // Space on the focused box toggles it; its start state is checked, since the saved value
        // is "0".
        QTest::keyClick(find<QCheckBox>(&page, "print_after_sale"), Qt::Key_Space);
        choose(find<QComboBox>(&page, "drawer_pin"), "Pin 5");
        // Queued for the box that confirms the save.
        MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(&page, "save_btn"));
        QCOMPARE(MessageBox::last().text, QStringLiteral("Settings saved successfully."));
    }
    // The shown choices map to stored values: "Serial port" to serial, "58 mm (384 dots)" to 384,
    // the text mode to text; drawer_on_cash_sale keeps its "1" because it is never touched.
    const QStringList keys
        = {"printer_kind",      "printer_address",  "printer_baud_rate",   "printer_paper_dots", "printer_mode",
           "printer_code_page", "print_after_sale", "drawer_on_cash_sale", "drawer_pin"};
    const QStringList expected = {"serial", "/dev/ttyUSB0", "19200", "384", "text", "21", "0", "1", "5"};
    QStringList stored;
    for (const QString& key : keys)
        stored << shop.store().settings().get_setting(key);
    QCOMPARE(stored, expected);

    // After a restart the new page can only show what was stored.
    shop.restart();
    SettingsScreen again(shop.context());
    show_page(&again);
    QStringList shown_again;
    for (const char* name : {"printer_kind", "printer_baud", "printer_paper", "printer_mode", "drawer_pin"})
        shown_again << find<QComboBox>(&again, name)->currentText();
    shown_again << find<QLineEdit>(&again, "printer_address")->text()
                << find<QSpinBox>(&again, "printer_code_page")->text();
    shown_again << QString::number(find<QCheckBox>(&again, "print_after_sale")->isChecked())
                << QString::number(find<QCheckBox>(&again, "drawer_on_cash_sale")->isChecked());
    QCOMPARE(shown_again,
             QStringList({"Serial port", "19200", "58 mm (384 dots)", "Text in the printer's font", "Pin 5",
                          "/dev/ttyUSB0", "ESC t 21", "0", "1"}));
    // What only a serial printer reads can be edited only for one; the code page only in text mode.
    QVERIFY(find<QComboBox>(&again, "printer_baud")->isEnabled());
    QVERIFY(find<QSpinBox>(&again, "printer_code_page")->isEnabled());
    // Switching to network and image mode must disable both fields again.
    choose(find<QComboBox>(&again, "printer_kind"), "Network (LAN / Wi-Fi)");
    choose(find<QComboBox>(&again, "printer_mode"), "Image (Thai always right)");
    QVERIFY(!find<QComboBox>(&again, "printer_baud")->isEnabled());
    QVERIFY(!find<QSpinBox>(&again, "printer_code_page")->isEnabled());
}

void TestPrinting::test_print_tries_the_form_before_it_is_saved_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("box");
    QTest::newRow("printer answers") << true << "The test page was sent to the printer.";
    QTest::newRow("connection refused") << false << "The test page did not print.\n";
}

void TestPrinting::test_print_tries_the_form_before_it_is_saved()
{
    QFETCH(bool, reachable);
    QFETCH(QString, box);
    FakePrinter printer;
    TestShop shop("en");
    SettingsScreen page(shop.context());
    show_page(&page);
    auto* test_print = find<QPushButton>(&page, "test_print_btn");
    // The button stays disabled while the printer kind is none.
    QVERIFY(!test_print->isEnabled()); // no printer chosen yet
    choose(find<QComboBox>(&page, "printer_kind"), "Network (LAN / Wi-Fi)");
    // The form is filled but never saved before the test print.
    retype(find<QLineEdit>(&page, "printer_address"), reachable ? printer.address() : refusing_address());

    // The count of boxes shown so far; the test waits for exactly one more.
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(test_print);
    // The result comes as a box after the attempt, so the wait covers the whole time limit.
    QTRY_COMPARE_WITH_TIMEOUT(MessageBox::last().count, boxes + 1, PRINT_WAIT_MS);
    QVERIFY2(MessageBox::last().text.startsWith(box), qPrintable(MessageBox::last().text));
    if (reachable) {
        // Only the start is checked; a test page must reach the printer and decode to a picture.
        QTRY_VERIFY_WITH_TIMEOUT(kinds(printer).startsWith(QStringLiteral("Initialize")), PRINT_WAIT_MS);
        QVERIFY(!raster_image(parse_escpos(printer.received())).isNull());
    }
    // Trying is not saving.
    QCOMPARE(shop.store().settings().get_setting("printer_kind"), QStringLiteral("none"));
    // The button stays enabled because the form still names a network printer.
    QVERIFY(test_print->isEnabled());
}

// Builds the program's main function that runs the TestPrinting cases.
KESTROVA_TEST_MAIN(TestPrinting)
#include "test_printing.moc"
