// What the customer is shown: the view that follows the sale at the counter, the pole
// display's bytes for each command set (in Thai where the display can show it, English
// where it cannot), those bytes arriving at a real serial device, and the displays'
// configuration as the owner's change on the record.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/display/customer_display.h"
#include "core/display/display_config.h"
#include "core/display/pole_display.h"
#include "core/sale/cart.h"
#include "core/translation.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

using namespace kestrova;
using namespace kestrova::testing;

// Registers the two types with Qt's meta-type system so they can sit in QTest data columns and be
// read back out of a QSignalSpy's QVariant arguments.
Q_DECLARE_METATYPE(kestrova::CustomerView)
Q_DECLARE_METATYPE(kestrova::PoleCommands)

namespace {

// Builds a ProductRow with only id, name, price and a stock of 50 set; every other field keeps its
// default.
ProductRow product(std::int64_t id, const QString& name, double price)
{
    ProductRow row;
    row.id = id;
    row.name = name;
    row.price = price;
    row.stock = 50;
    return row;
}

CustomerView ringing_up(const QString& name, std::int64_t quantity, double price, double payable)
{
    CustomerView view;
    view.state = CustomerView::State::RingingUp;
    view.lines = {{7, name, quantity, price, price * double(quantity)}};
    view.last_line = 0;
    view.payable = payable;
    return view;
}

// The payload only has to be non-empty here; the pole rows built from this view show "Scan to pay"
// and the payable, not the payload.
CustomerView paying_by_promptpay(double amount)
{
    CustomerView view;
    view.state = CustomerView::State::PromptPay;
    view.payload = QStringLiteral("000201");
    view.payable = amount;
    return view;
}

// The payable carries the sale's total. The rows below show the change on a cash sale and "Paid"
// with the amount on a PromptPay one.
CustomerView thanks(PaymentType payment, double total, double paid, double change)
{
    CustomerView view;
    view.state = CustomerView::State::Thanks;
    view.payment = payment;
    view.payable = total;
    view.paid = paid;
    view.change = change;
    return view;
}

// Builds a QByteArray from raw byte values, one char each, so expected code-page bytes can be
// written as numbers beside the ASCII parts of a frame.
QByteArray cp874(std::initializer_list<unsigned char> bytes)
{
    QByteArray out;
    for (unsigned char byte : bytes)
        out += char(byte);
    return out;
}

// Renders a view as one comparable string. The names array is indexed by int(view.state), so it
// relies on the State values running 0 to 3 in this order. Only RingingUp adds its lines, marked
// index and payable, for example "ringing up: Coke x1; marked 0; pay 15"; the other states give
// their name alone, so the tests check their other fields directly.
QString state_of(const CustomerView& view)
{
    const char* const names[] = {"welcome", "ringing up", "PromptPay", "thanks"};
    QString text = QString::fromLatin1(names[int(view.state)]);
    if (view.state == CustomerView::State::RingingUp) {
        QStringList lines;
        for (const CustomerLine& line : view.lines)
            lines << QStringLiteral("%1 x%2").arg(line.name).arg(line.quantity);
        text += QStringLiteral(": %1; marked %2; pay %3")
                    .arg(lines.join(QStringLiteral(", ")))
                    .arg(view.last_line)
                    .arg(view.payable);
    }
    return text;
}

} // namespace

class TestCustomerDisplay : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void view_follows_the_sale();
    void pole_frames_data();
    void pole_frames();
    void pole_bytes_reach_a_serial_device();
    void missing_pole_is_told_once_and_sells_on();
    void configuration_is_the_owners_and_on_the_record_data();
    void configuration_is_the_owners_and_on_the_record();
    void configuration_read_keeps_defaults_for_nonsense();
};

// Runs after each test function and puts the language back to Thai, since some tests switch it to
// English and later ones expect to start in Thai.
void TestCustomerDisplay::cleanup()
{
    set_lang(QStringLiteral("th"));
}

void TestCustomerDisplay::view_follows_the_sale()
{
    CustomerDisplay display;
    // Counts the changed signals, so the test can prove that showing an unchanged view sends
    // nothing.
    QSignalSpy changes(&display, &CustomerDisplay::changed);
    Cart cart;
    const auto show = [&] { display.show_cart(cart, cart.payable(), std::nullopt); };

    cart.add(product(1, QStringLiteral("Coke"), 15.0));
    show();
    QCOMPARE(state_of(display.view()), QStringLiteral("ringing up: Coke x1; marked 0; pay 15"));
    cart.add(product(2, QStringLiteral("Bread"), 32.0));
    show();
    // Bread is the newest line, index 1, so it is the marked one; the payable is 15 + 32 = 47.
    QCOMPARE(state_of(display.view()), QStringLiteral("ringing up: Coke x1, Bread x1; marked 1; pay 47"));
    // The first product scanned again: its line is the one marked, where it stands.
    cart.add(product(1, QStringLiteral("Coke"), 15.0));
    show();
    QCOMPARE(state_of(display.view()), QStringLiteral("ringing up: Coke x2, Bread x1; marked 0; pay 62"));
    // Shown again as it is: the displays are not sent the same thing twice.
    const int sent = int(changes.count());
    show();
    QCOMPARE(int(changes.count()), sent);
    // A discount marks no other line.
    cart.set_discount(2.0);
    show();
    QCOMPARE(state_of(display.view()), QStringLiteral("ringing up: Coke x2, Bread x1; marked 0; pay 60"));
    QCOMPARE(display.view().discount, 2.0);
    // A line taken away: the marked one stays marked.
    cart.remove(1);
    show();
    // Removing index 1 drops Bread; the payable becomes 2 × 15 − 2 = 28.
    QCOMPARE(state_of(display.view()), QStringLiteral("ringing up: Coke x2; marked 0; pay 28"));

    display.show_promptpay(QStringLiteral("000201payload"), 28.0);
    QCOMPARE(state_of(display.view()), QStringLiteral("PromptPay"));
    QCOMPARE(display.view().payload, QStringLiteral("000201payload"));
    // The payment given up: the cart again, and the code gone with it.
    show();
    QCOMPARE(state_of(display.view()), QStringLiteral("ringing up: Coke x2; marked 0; pay 28"));
    QCOMPARE(display.view().payload, QString());

    // A cash sale of 28 paid with 100 leaves 72 change, which the next show must keep on screen.
    display.show_thanks(PaymentType::Cash, 28.0, 100.0, 72.0);
    cart.clear();
    // The page shows its empty cart after the sale: the change stays before the customer.
    show();
    QCOMPARE(state_of(display.view()), QStringLiteral("thanks"));
    QCOMPARE(display.view().change, 72.0);
    // The next customer's first scan: a new sale, its one line marked.
    cart.add(product(2, QStringLiteral("Bread"), 32.0));
    show();
    QCOMPARE(state_of(display.view()), QStringLiteral("ringing up: Bread x1; marked 0; pay 32"));
    // A cart emptied without a sale (cleared, held): the welcome.
    cart.clear();
    show();
    QCOMPARE(state_of(display.view()), QStringLiteral("welcome"));
    // The last signal's argument is the view itself, so listeners receive exactly what view()
    // returns.
    QCOMPARE(qvariant_cast<CustomerView>(changes.last().at(0)), display.view());
}

void TestCustomerDisplay::pole_frames_data()
{
    QTest::addColumn<CustomerView>("view");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<PoleCommands>("commands");
    QTest::addColumn<bool>("thai");
    QTest::addColumn<QByteArray>("bytes");

    // Every expected frame is a top prefix, a 20-column top line, a bottom prefix and a 20-column
    // bottom line. CD5220 frames also end in a carriage return; the Thai ESC/POS prefix selects
    // code table 26, the one pole_frames passes.
    const QByteArray cd_top("\x1b@\x0c\x1bQA", 6);
    const QByteArray cd_bottom("\r\x1bQB", 4);
    const QByteArray esc_top("\x1b@\x0c\x1f$\x01\x01", 7);
    const QByteArray esc_thai_top("\x1b@\x1bt\x1a\x0c\x1f$\x01\x01", 10);
    const QByteArray esc_bottom("\x1f$\x01\x02", 4);

    // A quantity above 1 is prefixed as "2x"; the name is padded so the line total ends at column
    // 20: 13 + 2 + 5 = 20.
    QTest::newRow("item, CD5220") << ringing_up("Coke 330ml", 2, 15.0, 30.0) << "en" << PoleCommands::CD5220 << false
                                  << cd_top + "2x Coke 330ml  30.00" + cd_bottom + "Total          30.00\r";
    // A quantity of 1 gets no prefix, and amounts take thousands separators: 1234.5 shows as
    // "1,234.50".
    QTest::newRow("item, ESC/POS") << ringing_up("Coke 330ml", 1, 15.0, 1234.5) << "en" << PoleCommands::EscPos << false
                                   << esc_top + "Coke 330ml     15.00" + esc_bottom + "Total       1,234.50";
    QTest::newRow("total while paying by PromptPay, CD5220")
        << paying_by_promptpay(107.0) << "en" << PoleCommands::CD5220 << false
        << cd_top + "    Scan to pay     " + cd_bottom + "Total         107.00\r";
    QTest::newRow("change, ESC/POS") << thanks(PaymentType::Cash, 107.0, 500.0, 393.0) << "en" << PoleCommands::EscPos
                                     << false << esc_top + "     Thank you      " + esc_bottom + "Change        393.00";
    QTest::newRow("PromptPay paid, CD5220")
        << thanks(PaymentType::PromptPay, 107.0, 107.0, 0.0) << "en" << PoleCommands::CD5220 << false
        << cd_top + "     Thank you      " + cd_bottom + "Paid          107.00\r";
    // The largest amount any sale may have still fits beside its label.
    QTest::newRow("change of the largest amount")
        << thanks(PaymentType::Cash, 1.0, 10'000'000.0, 9'999'999.0) << "en" << PoleCommands::EscPos << false
        << esc_top + "     Thank you      " + esc_bottom + "Change  9,999,999.00";

    // Thai in CP874; the vowel and tone marks over a letter take no column.
    QTest::newRow("Thai item, ESC/POS table 26")
        << ringing_up(QStringLiteral("โค้ก"), 1, 15.0, 15.0) << "th" << PoleCommands::EscPos << true
        << esc_thai_top + cp874({0xE2, 0xA4, 0xE9, 0xA1}) + "            15.00" + esc_bottom
            + cp874({0xC2, 0xCD, 0xB4, 0xC3, 0xC7, 0xC1}) + "         15.00";
    // With the Thai table on and a Thai interface, the labels are Thai too, and centred or padded
    // by columns just as the English ones are.
    QTest::newRow("Thai change, CD5220") << thanks(PaymentType::Cash, 50.0, 100.0, 50.0) << "th" << PoleCommands::CD5220
                                         << true
                                         << cd_top + "       " + cp874({0xA2, 0xCD, 0xBA, 0xA4, 0xD8, 0xB3})
            + "        " + cd_bottom + cp874({0xE0, 0xA7, 0xD4, 0xB9, 0xB7, 0xCD, 0xB9}) + "         50.00\r";
    // A long Thai name is cut by columns, never between a letter and its marks.
    QTest::newRow("long Thai name cut") << ringing_up(QStringLiteral("ข้าวหอมมะลิถุงใหญ่"), 1, 120.0, 120.0) << "th"
                                        << PoleCommands::CD5220 << true
                                        << cd_top
            + cp874({0xA2, 0xE9, 0xD2, 0xC7, 0xCB, 0xCD, 0xC1, 0xC1, 0xD0, 0xC5, 0xD4, 0xB6, 0xD8, 0xA7, 0xE3, 0xCB})
            + " 120.00" + cd_bottom + cp874({0xC2, 0xCD, 0xB4, 0xC3, 0xC7, 0xC1}) + "        120.00\r";

    // A display without the Thai table: English, and what a name holds beyond ASCII left out.
    QTest::newRow("Thai interface, no Thai table: English")
        << ringing_up(QStringLiteral("Coke โค้ก"), 1, 15.0, 15.0) << "th" << PoleCommands::CD5220 << false
        << cd_top + "Coke           15.00" + cd_bottom + "Total          15.00\r";
    // Without the Thai table the name loses every non-ASCII character; with nothing left, "Item"
    // stands in its place and the labels are English.
    QTest::newRow("a Thai name alone reads as Item")
        << ringing_up(QStringLiteral("โค้ก"), 3, 5.0, 15.0) << "th" << PoleCommands::EscPos << false
        << esc_top + "3x Item        15.00" + esc_bottom + "Total          15.00";
    // English interface on a Thai display: English texts, Thai names as they are.
    QTest::newRow("English interface, Thai table")
        << ringing_up(QStringLiteral("โค้ก"), 1, 15.0, 15.0) << "en" << PoleCommands::EscPos << true
        << esc_thai_top + cp874({0xE2, 0xA4, 0xE9, 0xA1}) + "            15.00" + esc_bottom + "Total          15.00";
    // The name is cut to fit the price: "Extra Long" (10) + 2 spaces + "1,234.50" (8) = 20
    // columns.
    QTest::newRow("long name cut before the price")
        << ringing_up(QStringLiteral("Extra Long Product Name That Goes On"), 1, 1234.5, 1234.5) << "en"
        << PoleCommands::CD5220 << false << cd_top + "Extra Long  1,234.50" + cd_bottom + "Total       1,234.50\r";
}

void TestCustomerDisplay::pole_frames()
{
    QFETCH(CustomerView, view);
    QFETCH(QString, interface);
    QFETCH(PoleCommands, commands);
    QFETCH(bool, thai);
    QFETCH(QByteArray, bytes);
    // pole_language picks the texts' language from the interface language and whether the display
    // has the Thai table; pole_lines lays out the two lines and pole_frame encodes them for the
    // command set with code table 26. Comparing hex shows a failing row byte by byte.
    const QByteArray frame = pole_frame(pole_lines(view, pole_language(interface, thai), thai), commands, thai, 26);
    QCOMPARE(frame.toHex(' '), bytes.toHex(' '));
}

// The pole writes to the slave side of a pseudo-terminal, opened by its path, and the test reads
// what arrives at the master side.
void TestCustomerDisplay::pole_bytes_reach_a_serial_device()
{
#ifndef Q_OS_UNIX
    QSKIP("Pseudo-terminals are a Unix device");
#else
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    const auto close_master = qScopeGuard([master] { ::close(master); });
    QCOMPARE(grantpt(master), 0);
    QCOMPARE(unlockpt(master), 0);
    const QString device = QString::fromLocal8Bit(ptsname(master));
    // Non-blocking, so read returns at once when nothing is waiting and the loop below can poll
    // instead of hanging.
    QVERIFY(fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) == 0);
    // Polls for up to 3 seconds until the expected number of bytes has come, processing events
    // between reads so the pole's own writes can go out; it may return fewer bytes, which the
    // comparison then reports.
    const auto received = [master](qsizetype expected) {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        while (bytes.size() < expected && clock.elapsed() < 3000) {
            QCoreApplication::processEvents();
            char buffer[256];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0)
                bytes.append(buffer, got);
            else
                QTest::qWait(5);
        }
        return bytes;
    };

    // English, so the frames match the ASCII texts expected below.
    set_lang(QStringLiteral("en"));
    DisplayConfig config;
    config.pole_on = true;
    config.pole_port = device;
    config.pole_commands = PoleCommands::CD5220;
    PoleDisplay pole(config);
    QSignalSpy failures(&pole, &PoleDisplay::failed);
    const QByteArray top("\x1b@\x0c\x1bQA", 6);
    const QByteArray bottom("\r\x1bQB", 4);

    pole.show(ringing_up(QStringLiteral("Bread"), 1, 32.0, 32.0));
    const QByteArray item = top + "Bread          32.00" + bottom + "Total          32.00\r";
    QCOMPARE(received(item.size()).toHex(' '), item.toHex(' '));
    pole.show(paying_by_promptpay(64.5));
    const QByteArray total = top + "    Scan to pay     " + bottom + "Total          64.50\r";
    QCOMPARE(received(total.size()).toHex(' '), total.toHex(' '));
    pole.show(thanks(PaymentType::Cash, 64.5, 100.0, 35.5));
    const QByteArray change = top + "     Thank you      " + bottom + "Change         35.50\r";
    QCOMPARE(received(change.size()).toHex(' '), change.toHex(' '));
    // Every frame arrived without the pole reporting a failure.
    QCOMPARE(failures.count(), 0);
#endif
}

void TestCustomerDisplay::missing_pole_is_told_once_and_sells_on()
{
    DisplayConfig config;
    config.pole_on = true;
    // A name in the temporary folder carrying this process's id, which no device or file is
    // expected to have.
    config.pole_port = QDir::temp().filePath(QStringLiteral("no-such-pole-%1").arg(QCoreApplication::applicationPid()));
    PoleDisplay pole(config);
    QSignalSpy failures(&pole, &PoleDisplay::failed);
    for (int scan = 1; scan <= 5; ++scan)
        pole.show(ringing_up(QStringLiteral("Bread"), scan, 32.0, 32.0 * scan));
    // Five shows to a port that cannot be opened raise failed only once, and its message names the
    // port.
    QCOMPARE(failures.count(), 1);
    QVERIFY2(failures.first().at(0).toString().contains(config.pole_port),
             qPrintable(failures.first().at(0).toString()));
}

void TestCustomerDisplay::configuration_is_the_owners_and_on_the_record_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("outcome");
    // Each row gives who acts, the outcome expected from save, and the audit row's user and
    // approver names joined by "|"; an empty string means no audit row at all.
    QTest::addColumn<QString>("recorded"); // user|approved by
    for (Engine engine : ENGINES) {
        // With PINs off no users exist, so the recorded names are both empty.
        engine_row(engine, "PINs off") << "PINs off"
                                       << "done"
                                       << "|";
        engine_row(engine, "owner") << "owner"
                                    << "done"
                                    << "Malee|";
        engine_row(engine, "cashier alone") << "cashier"
                                            << "needs owner: settings"
                                            << "";
        engine_row(engine, "cashier, owner approves") << "cashier + settings"
                                                      << "done"
                                                      << "Nok|Malee";
        engine_row(engine, "nobody signed in") << "nobody"
                                               << "not signed in"
                                               << "";
    }
}

void TestCustomerDisplay::configuration_is_the_owners_and_on_the_record()
{
    QFETCH(Engine, engine);
    QFETCH(QString, who);
    QFETCH(QString, outcome);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const QString folder = shop.context().data_folder;
    Access& access = shop.access();
    std::optional<Approval> approval;
    // Every case but "PINs off" creates the owner Malee and the cashier Nok, then signs out, so
    // "nobody" stays signed out.
    if (who != QLatin1String("PINs off")) {
        access.create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
        access.add_user(QStringLiteral("Nok"), Role::Cashier, QStringLiteral("1357"), access.actor());
        access.sign_out();
        if (who == QLatin1String("owner"))
            access.sign_in(shop.scalar("SELECT id FROM users WHERE name = 'Malee'").toLongLong(),
                           QStringLiteral("4821"));
        else if (who.startsWith(QLatin1String("cashier")))
            access.sign_in(shop.scalar("SELECT id FROM users WHERE name = 'Nok'").toLongLong(), QStringLiteral("1357"));
        // The owner's PIN approves the Settings permission for the signed-in cashier;
        // actor(approval) below carries that approval into the save.
        if (who == QLatin1String("cashier + settings"))
            approval = access.approve(QStringLiteral("4821"), {Permission::Settings});
    }
    const int rows_before = shop.count(QStringLiteral("audit_log"));
    DisplayConfig config;
    config.window_on = true;
    config.screen = QStringLiteral("HDMI-1");
    config.pole_on = true;
    config.pole_port = QStringLiteral("/dev/ttyUSB0");
    config.pole_commands = PoleCommands::EscPos;

    QString result = QStringLiteral("done");
    try {
        // save checks the actor; a refusal throws PermissionRefused and is turned into the outcome
        // text: "not signed in", or "needs owner: " with the missing permission codes.
        config.save(folder, shop.store(), access.actor(approval));
    } catch (const PermissionRefused& e) {
        result = e.why == PermissionRefused::Why::NotSignedIn
            ? QStringLiteral("not signed in")
            : QStringLiteral("needs owner: ") + permission_codes(e.permissions);
    }
    QCOMPARE(result, outcome);
    const bool done = outcome == QLatin1String("done");
    // A refused save leaves no file, so read returns the defaults; a saved one reads back equal to
    // what was written.
    QCOMPARE(DisplayConfig::read(folder), done ? config : DisplayConfig());
    QCOMPARE(QFile::exists(DisplayConfig::file_in(folder)), done);
    const QString record
        = QStringLiteral("SELECT COALESCE(user_name, '') || '|' || COALESCE(approved_by_name, '') || '|' || detail"
                         " FROM audit_log WHERE action = 'customer_display_change'");
    // The audit detail lists each changed field as old → new, with the defaults (off, empty,
    // cd5220) as the old values.
    QCOMPARE(shop.rows(record),
             done ? recorded
                     + QStringLiteral("|customer window: \"off\" → \"on\"; screen: \"\" → \"HDMI-1\"; pole display:"
                                      " \"off\" → \"on\"; pole port: \"\" → \"/dev/ttyUSB0\"; pole commands:"
                                      " \"cd5220\" → \"escpos\"")
                  : QString());
    // A successful save adds exactly one audit row; a refused one adds none.
    QCOMPARE(shop.count(QStringLiteral("audit_log")), rows_before + (done ? 1 : 0));
}

void TestCustomerDisplay::configuration_read_keeps_defaults_for_nonsense()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // The block closes the file before it is read back. Baud 12345, commands "morse" and code
        // table 300 are invalid values that the read must set aside.
        QFile file(DisplayConfig::file_in(folder.path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[pole]\non=true\nport=COM3\nbaud=12345\ncommands=morse\ncode_table=300\n");
    }
    const DisplayConfig read = DisplayConfig::read(folder.path());
    QCOMPARE(read.pole_on, true);
    QCOMPARE(read.pole_port, QStringLiteral("COM3"));
    // Each invalid value falls back to its default (baud 9600, CD5220, table 26), while the valid
    // on and port are kept and the absent window setting stays false.
    QCOMPARE(read.pole_baud, 9600);
    QCOMPARE(int(read.pole_commands), int(PoleCommands::CD5220));
    QCOMPARE(read.pole_code_table, 26);
    QCOMPARE(read.window_on, false);
}

KESTROVA_TEST_MAIN(TestCustomerDisplay)
#include "test_customer_display.moc"
