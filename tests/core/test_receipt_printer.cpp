// The receipt printer as the till uses it, against a real TCP printer on 127.0.0.1, a real
// file, a real pipe and a real pseudo-terminal: what reaches the printer is read back
// command by command, and a printer that fails gives up in time while the till goes on.

#include "core/printing/column_text.h"
#include "core/printing/cp874.h"
#include "core/printing/device_channel.h"
#include "core/printing/escpos.h"
#include "core/printing/network_address.h"
#include "core/printing/printer_error.h"
#include "core/printing/receipt_image.h"
#include "core/printing/receipt_layout.h"
#include "core/printing/receipt_printer.h"
#include "core/printing/text_fit.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "support/escpos_stream.h"
#include "support/fake_printer.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <optional>

using namespace kestrova;
using kestrova::testing::EscPosCommand;
using kestrova::testing::FakePrinter;
using kestrova::testing::TestShop;
using Kind = EscPosCommand::Kind;

namespace {

// A Thai product name with tone and vowel marks. It is used in the sale, in the tax invoice and in
// the CP874 byte check, so both its drawing and its encoding are tested.
const QString THAI_NAME = QStringLiteral("น้ำดื่มสิงห์ 600 มล.");

// Receipt lines for a Thai sale, built through receipt_lines. The store address is long enough to
// wrap, one item name is long enough to be cut, and the other two items have a short Thai name and
// a Latin one.
std::vector<ReceiptLine> thai_sale()
{
    ShopSettings shop = ShopSettings::defaults();
    shop.store_name = QStringLiteral("ร้านป้าแดง มินิมาร์ท");
    shop.store_address = QStringLiteral("99/9 หมู่ 4 ถนนสุขุมวิท ตำบลบางปูใหม่ อำเภอเมือง จังหวัดสมุทรปราการ 10280");
    shop.tax_enabled = true;
    ReceiptSale sale;
    sale.id = 1042;
    sale.subtotal = 421.0;
    sale.tax = 27.54;
    sale.total = 421.0;
    sale.received = 500.0;
    sale.change_given = 79.0;
    const std::vector<ReceiptItem> items = {
        {THAI_NAME, 12, 7.00, 84.00},
        {QStringLiteral("ข้าวเหนียวมะม่วงน้ำกะทิสดใหม่ทุกวัน ห่อใหญ่พิเศษสำหรับครอบครัว"), 2, 89.00, 178.00},
        {QStringLiteral("Soy sauce"), 1, 159.00, 159.00},
    };
    return receipt_lines(shop, sale, items, QDateTime(QDate(2025, 3, 5), QTime(14, 7)));
}

// Printer settings that point at one place. dots is the paper's printable width, 576 by default,
// and every other field keeps its default.
PrinterSettings printer_at(PrinterKind kind, const QString& address, int dots = 576)
{
    PrinterSettings settings;
    settings.kind = kind;
    settings.address = address;
    settings.paper_dots = dots;
    return settings;
}

#ifdef Q_OS_LINUX
// A pseudo-terminal in raw mode: a character device like a printer's, whose other end
// gathers every byte the till sends to it.
class Terminal {
public:
    // openpty gives both ends: the till opens the port end by its name, and the test reads the
    // controller end.
    Terminal()
    {
        char name[256] = {};
        if (::openpty(&_controller, &_port, name, nullptr, nullptr) != 0)
            qFatal("No pseudo-terminal for the test");
        _port_name = QString::fromLocal8Bit(name);
        // Raw mode turns off the terminal's processing of bytes, so nothing is translated on the
        // way and what is read back can be compared exactly with the network printer's bytes.
        termios raw{};
        ::tcgetattr(_port, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(_port, TCSANOW, &raw);
        // Reading is driven by the event loop: bytes reach received() only while events are
        // processed, which is why the test waits for them with QTRY_COMPARE.
        _readable = std::make_unique<QSocketNotifier>(_controller, QSocketNotifier::Read);
        QObject::connect(_readable.get(), &QSocketNotifier::activated, [this] {
            char chunk[4096];
            // Each notification reads at most 4096 bytes; if more is waiting, the notifier fires
            // again.
            const ssize_t got = ::read(_controller, chunk, sizeof chunk);
            if (got > 0)
                _received.append(chunk, got);
        });
    }
    ~Terminal()
    {
        // The notifier goes first, so it never fires for a descriptor that is already closed.
        _readable.reset();
        ::close(_port);
        ::close(_controller);
    }
    const QString& port_name() const { return _port_name; }
    const QByteArray& received() const { return _received; }

private:
    int _controller = -1;
    int _port = -1;
    QString _port_name;
    QByteArray _received;
    std::unique_ptr<QSocketNotifier> _readable;
};
#endif

// What came of one job, and how the GUI thread fared while it ran.
struct Outcome {
    // The job's result. Its message is also used to report that no result came, or that the result
    // belonged to another job.
    PrintResult result;
    qint64 call_ms = 0; // inside the call that gave the job
    qint64 elapsed_ms = 0; // from giving the job to its result
    qint64 longest_gap_ms = 0; // the longest the GUI thread's event loop went without a tick
    // The number of timer ticks seen, to show that the loop kept running through a long job.
    int ticks = 0;
};

// Gives the job with `give` and runs the event loop until its result comes (10 s at most),
// while a 10 ms timer on this thread notes every tick.
Outcome run_job(ReceiptPrinter& printer, const std::function<std::uint64_t()>& give)
{
    Outcome outcome;
    std::optional<PrintResult> result;
    // The lambda writes to a local variable by reference, so it is disconnected before returning;
    // a later finished signal would otherwise write to a variable that no longer exists.
    const QMetaObject::Connection connection
        = QObject::connect(&printer, &ReceiptPrinter::finished, [&](const PrintResult& r) { result = r; });
    QElapsedTimer clock;
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setInterval(10);
    // Each tick records the time since the previous tick, so a blocked GUI thread shows up as one
    // long gap.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        outcome.longest_gap_ms = std::max(outcome.longest_gap_ms, since_tick.restart());
        ++outcome.ticks;
    });
    ticker.start();
    clock.start();
    since_tick.start();
    // give() hands the job over and returns its id; call_ms shows how long the handover itself
    // took.
    const std::uint64_t job = give();
    outcome.call_ms = clock.elapsed();
    // Waits for events in slices of at most 50 ms, so the 10 s limit is checked even when nothing
    // happens.
    while (!result && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    outcome.elapsed_ms = clock.elapsed();
    // The time since the last tick counts too, in case the loop stalled just before the result
    // came.
    outcome.longest_gap_ms = std::max(outcome.longest_gap_ms, since_tick.elapsed());
    QObject::disconnect(connection);
    if (result) {
        outcome.result = *result;
        // A result that carries another job's id is reported through the message.
        if (result->job != job)
            outcome.result.message = QStringLiteral("the result of another job came back");
    } else {
        outcome.result.message = QStringLiteral("no result within 10 s");
    }
    return outcome;
}

// parse_escpos reports how many leading bytes form whole commands. Leftover bytes only raise a
// warning; the command kinds the tests compare would show anything missing.
std::vector<EscPosCommand> commands_of(const QByteArray& bytes)
{
    qsizetype complete = 0;
    std::vector<EscPosCommand> commands = testing::parse_escpos(bytes, &complete);
    if (complete != bytes.size())
        qWarning("%lld bytes at the end are no whole command", qlonglong(bytes.size() - complete));
    return commands;
}

// The ink of `text` drawn by the test itself at the left edge in `font`: a 1-bit strip as
// wide as the paper, just the rows its ink takes.
QImage own_line(const QString& text, const QFont& font, int dots)
{
    // The page is four font heights tall with the baseline at two, which leaves room for marks
    // above and below the letters.
    QImage page(dots, 4 * font.pixelSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, 2 * font.pixelSize()), text);
    }
    int top = -1;
    int bottom = -1;
    // Finds the first and last rows with any dark pixel. The inner loop stops at the first dark
    // pixel of a row, because one is enough.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    // A null image when the text left no ink; otherwise the inked rows, cropped at full width and
    // converted to dots by ReceiptImage::to_dots.
    return top < 0 ? QImage() : ReceiptImage::to_dots(page.copy(0, top, dots, bottom - top + 1));
}

// The rows of `image` where `strip` appears exactly, every dot across the width alike.
std::optional<int> find_rows(const QImage& image, const QImage& strip)
{
    // Rows are compared as packed bytes, eight dots to a byte, so the width is taken to be a
    // multiple of 8. The paper widths used here (576, 512 and 384) all are.
    const int row_bytes = image.width() / 8;
    for (int y = 0; y + strip.height() <= image.height(); ++y) {
        bool same = true;
        for (int row = 0; row < strip.height() && same; ++row)
            same = std::memcmp(image.constScanLine(y + row), strip.constScanLine(row), std::size_t(row_bytes)) == 0;
        // Returns the first top row that matches.
        if (same)
            return y;
    }
    return std::nullopt;
}

// The share of inked dots: pixelIndex is 0 or 1 in these dot images, and the ones are counted as
// ink, so 0.25 means a quarter of the dots carry ink.
double ink_share(const QImage& dots)
{
    qint64 ink = 0;
    for (int y = 0; y < dots.height(); ++y) {
        for (int x = 0; x < dots.width(); ++x)
            ink += dots.pixelIndex(x, y);
    }
    return double(ink) / (double(dots.width()) * dots.height());
}

// Scans the columns from the right and returns the first one that holds an inked dot, or -1 for a
// blank image.
int rightmost_ink(const QImage& dots)
{
    for (int x = dots.width() - 1; x >= 0; --x) {
        for (int y = 0; y < dots.height(); ++y) {
            if (dots.pixelIndex(x, y))
                return x;
        }
    }
    return -1;
}

// True when no dot is inked in the columns from `from` (clamped at 0) up to but not including
// `to`.
bool blank_columns(const QImage& dots, int from, int to)
{
    for (int x = std::max(0, from); x < to; ++x) {
        for (int y = 0; y < dots.height(); ++y) {
            if (dots.pixelIndex(x, y))
                return false;
        }
    }
    return true;
}

// An abbreviated tax invoice of a sale of 12 of the Thai product, 5 March 2025 14:07.
std::vector<ReceiptLine> tax_invoice_receipt()
{
    ShopSettings shop = ShopSettings::defaults();
    shop.store_name = QStringLiteral("ร้านป้าแดง มินิมาร์ท");
    shop.tax_enabled = true;
    shop.tax_invoice_mode = true;
    shop.seller_tax_id = QStringLiteral("0105551234567");
    shop.seller_branch = QStringLiteral("00012");
    shop.pos_registration = QStringLiteral("E051234567890");
    ReceiptSale sale;
    sale.id = 88;
    sale.invoice_no = 1234567;
    sale.subtotal = sale.total = 84.0;
    sale.tax = 5.5;
    sale.received = 100.0;
    sale.change_given = 16.0;
    return receipt_lines(shop, sale, {{THAI_NAME, 12, 7.00, 84.00}}, QDateTime(QDate(2025, 3, 5), QTime(14, 7)));
}

// Whether the position falls between two graphemes of the text, so that a cut there never splits a
// letter from its marks.
bool at_grapheme_boundary(const QString& text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace

class TestReceiptPrinter : public QObject {
    Q_OBJECT
private slots:
    void image_receipt_arrives_whole_data();
    void image_receipt_arrives_whole();
    void amounts_end_at_the_right_edge_data();
    void amounts_end_at_the_right_edge();
    void names_are_cut_between_letters_data();
    void names_are_cut_between_letters();
    void long_centred_lines_wrap_whole();
    void text_mode_sends_the_code_page_and_cp874_data();
    void text_mode_sends_the_code_page_and_cp874();
    void tax_invoice_particulars_are_printed();
    void tax_invoice_particulars_are_on_the_printed_image();
    void cut_and_drawer_pulse_come_in_order_data();
    void cut_and_drawer_pulse_come_in_order();
    void after_a_sale_the_settings_decide_data();
    void after_a_sale_the_settings_decide();
    void every_way_to_the_printer_carries_the_same_bytes();
    void device_that_is_no_printer_is_never_written_data();
    void device_that_is_no_printer_is_never_written();
    void windows_printer_paths_name_a_port_or_a_share_data();
    void windows_printer_paths_name_a_port_or_a_share();
    void failing_printer_gives_up_in_time_and_a_retry_prints_data();
    void failing_printer_gives_up_in_time_and_a_retry_prints();
    void closing_while_a_printer_hangs_returns_in_time();
    void printer_settings_read_from_the_store_data();
    void printer_settings_read_from_the_store();
    void network_addresses_data();
    void network_addresses();
};

// Three paper widths in dots, for 80 mm and 58 mm printers.
void TestReceiptPrinter::image_receipt_arrives_whole_data()
{
    QTest::addColumn<int>("dots");
    QTest::newRow("80 mm, 576 dots") << 576;
    QTest::newRow("80 mm, 512 dots") << 512;
    QTest::newRow("58 mm, 384 dots") << 384;
}

// In image mode the whole receipt goes out as raster bands, and the bands put back together are
// exactly the image ReceiptImage::render draws for those lines.
void TestReceiptPrinter::image_receipt_arrives_whole()
{
    QFETCH(int, dots);
    FakePrinter fake;
    ReceiptPrinter printer;
    const PrinterSettings settings = printer_at(PrinterKind::Network, fake.address(), dots);
    const std::vector<ReceiptLine> lines = thai_sale();

    const Outcome outcome = run_job(printer, [&] { return printer.print_receipt(settings, lines); });
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));

    const std::vector<EscPosCommand> commands = commands_of(fake.received());
    QCOMPARE(testing::command_kinds(commands), QStringLiteral("Initialize Raster Feed Cut StatusRequest"));
    for (const EscPosCommand& command : commands) {
        if (command.kind != Kind::Raster)
            continue;
        // Each row of a band takes dots/8 bytes; 576 dots give 72 bytes a row.
        QCOMPARE(command.row_bytes, dots / 8);
        QCOMPARE(command.data.size(), qsizetype(command.row_bytes) * command.rows);
        QVERIFY(command.data.size() <= escpos::BAND_BYTES); // what a small printer buffers
    }

    const QImage printed = testing::raster_image(commands);
    QCOMPARE(printed.width(), dots);
    QCOMPARE(printed, ReceiptImage::render(lines, dots));
    const double ink = ink_share(printed);
    // A plausible amount of ink rules out a blank or a solid black receipt.
    QVERIFY2(ink > 0.02 && ink < 0.4, qPrintable(QString::number(ink)));

    // The Thai name, drawn here by the test in the receipt's font from the left edge, is on
    // the paper dot for dot, its vowels and tone marks with it, and nothing else on its rows.
    const QImage name = own_line(THAI_NAME, ReceiptLayout(dots).font(), dots);
    QVERIFY(!name.isNull());
    QVERIFY2(find_rows(printed, name), "the Thai name is not on the receipt as the font draws it");
}

// Left texts that challenge the layout, at both paper widths: stacked Thai marks, a name too long
// for the line, nothing at all, and an emoji.
void TestReceiptPrinter::amounts_end_at_the_right_edge_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<QString>("left");
    const QString long_thai = QStringLiteral("ข้าวเหนียวมะม่วงน้ำกะทิสดใหม่ทุกวัน ห่อใหญ่พิเศษ ปั้นขลิบไส้ไก่ ญี่ปุ่น");
    for (const int dots : {576, 384}) {
        QTest::addRow("%d, Thai with marks", dots) << dots << QStringLiteral("  ปั้น ญี่ปุ่น ฐู น้ำ x 2");
        QTest::addRow("%d, Thai cut short", dots) << dots << long_thai;
        QTest::addRow("%d, nothing", dots) << dots << QString();
        QTest::addRow("%d, emoji", dots) << dots << QStringLiteral("🍜 ก๋วยเตี๋ยว");
    }
}

// Renders the same amount beside different left texts and compares the amount's columns with those
// drawn beside a plain Latin left text.
void TestReceiptPrinter::amounts_end_at_the_right_edge()
{
    QFETCH(int, dots);
    QFETCH(QString, left);
    const QString amount = QStringLiteral("1,234.50");
    const QImage english = ReceiptImage::render({ReceiptLine::left_right(QStringLiteral("  2 x 7.00"), amount)}, dots);
    const QImage line = ReceiptImage::render({ReceiptLine::left_right(left, amount)}, dots);
    // Marks above or below the letters must not change the line's height.
    QCOMPARE(line.size(), english.size());

    const QFontMetricsF metrics(ReceiptLayout(dots).font());
    // The amount starts where its width, rounded up, ends at the right edge. For example, an
    // amount 80.3 dots wide on 576 dots starts at column 495.
    const int amount_from = dots - int(std::ceil(metrics.horizontalAdvance(amount)));
    // The amount's dots are the same whatever stands on the left, and reach the edge.
    QCOMPARE(line.copy(amount_from, 0, dots - amount_from, line.height()),
             english.copy(amount_from, 0, dots - amount_from, english.height()));
    // The amount's ink reaches to within three dots of the edge.
    QVERIFY2(rightmost_ink(line) >= dots - 3, qPrintable(QString::number(rightmost_ink(line))));
    // A name too long for the line stops a blank short of the amount.
    const int gap = int(metrics.horizontalAdvance(QLatin1Char(' ')));
    QVERIFY(blank_columns(line, amount_from - gap + 1, amount_from));
}

void TestReceiptPrinter::names_are_cut_between_letters_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Thai, stacked marks") << QStringLiteral("น้ำดื่มปั้นขลิบไส้ไก่ญี่ปุ่นกุ้งแม่น้ำ");
    QTest::newRow("Thai and Latin") << QStringLiteral("Pepsi เป๊ปซี่ ไม่มีน้ำตาล 1.5 ลิตร");
    QTest::newRow("leading vowels") << QStringLiteral("ไก่ไข่เเแโใไเก่แก้");
    QTest::newRow("combining Latin") << QStringLiteral("Cafe\u0301 cre\u0300me bru\u0302le\u0301e");
}

// Every width from nothing to the whole name: the cut is a start of the name, ends between
// graphemes (น้ำ is one: a consonant, a tone mark and SARA AM), fits, leaves no leading
// vowel without its consonant, and is the longest that does.
void TestReceiptPrinter::names_are_cut_between_letters()
{
    QFETCH(QString, name);
    const QFontMetricsF metrics(ReceiptLayout(576).font());
    const qreal whole = metrics.horizontalAdvance(name);
    // Widths step by one dot from 0 to just past the whole name, so every possible cut point is
    // reached.
    for (qreal width = 0; width <= whole + 1; width += 1) {
        const QString cut = cut_to_width(name, metrics, width);
        const QString at = QStringLiteral("width %1: \"%2\"").arg(width).arg(cut);
        QVERIFY2(name.startsWith(cut), qPrintable(at));
        QVERIFY2(at_grapheme_boundary(name, cut.size()), qPrintable(at));
        QVERIFY2(metrics.horizontalAdvance(cut) <= width, qPrintable(at));
        // U+0E40 to U+0E44 are the Thai vowels written before their consonant; a cut that ends in
        // one would print it alone.
        QVERIFY2(cut.isEmpty() || !(cut.back().unicode() >= 0x0E40 && cut.back().unicode() <= 0x0E44), qPrintable(at));
        // The longest-cut check is skipped when the next character is a blank or a leading vowel,
        // since the cut may stop before those even though the next grapheme would still fit.
        if (cut.size() < name.size() && !name.at(cut.size()).isSpace()
            && !(name.at(cut.size()).unicode() >= 0x0E40 && name.at(cut.size()).unicode() <= 0x0E44)) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
            finder.setPosition(cut.size());
            const qsizetype next = finder.toNextBoundary();
            // Adding the next grapheme must overflow the width, which shows the cut is the longest
            // that fits.
            QVERIFY2(metrics.horizontalAdvance(name.left(next)) > width, qPrintable(at));
        }
    }
    // At exactly its own width the name is kept whole.
    QCOMPARE(cut_to_width(name, metrics, whole), name);

    // The same in the printer's own columns: a tone mark takes none, SARA AM one.
    QCOMPARE(printed_columns(QStringLiteral("น้ำ")), 2);
    // cut_to_columns gets the same checks in printer columns, from 0 up to the name's full column
    // count.
    for (int columns = 0; columns <= printed_columns(name); ++columns) {
        const QString cut = cut_to_columns(name, columns);
        QVERIFY(name.startsWith(cut));
        QVERIFY(at_grapheme_boundary(name, cut.size()));
        QVERIFY(printed_columns(cut) <= columns);
    }
}

// Wraps a long Thai address at both paper widths and checks that the lines fit, start on grapheme
// boundaries and together give back the whole address.
void TestReceiptPrinter::long_centred_lines_wrap_whole()
{
    const QString address = QStringLiteral("99/9 หมู่ 4 ถนนสุขุมวิท ตำบลบางปูใหม่ อำเภอเมือง จังหวัดสมุทรปราการ 10280");
    for (const int dots : {576, 384}) {
        const QFontMetricsF metrics(ReceiptLayout(dots).font());
        const QStringList lines = wrap_to_width(address, metrics, dots);
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('|'))));
        QString joined;
        for (const QString& line : lines) {
            QVERIFY2(metrics.horizontalAdvance(line) <= dots, qPrintable(line));
            // indexOf finds where the line starts in the address, and that start must not fall
            // inside a grapheme.
            QVERIFY(at_grapheme_boundary(address, address.indexOf(line)));
            joined += line;
        }
        // Nothing lost or doubled: the lines give the address back, less the blanks at the breaks.
        QCOMPARE(joined.remove(QLatin1Char(' ')), QString(address).remove(QLatin1Char(' ')));
    }
}

// Each row gives the code page number sent to the printer, the paper width in dots and the text
// columns expected for it: 48 for 576 dots, 42 for 512 and 32 for 384.
void TestReceiptPrinter::text_mode_sends_the_code_page_and_cp874_data()
{
    QTest::addColumn<int>("code_page");
    QTest::addColumn<int>("dots");
    QTest::addColumn<int>("columns");
    QTest::newRow("Thai 18, 80 mm") << 26 << 576 << 48;
    QTest::newRow("Thai 11, 80 mm 42 columns") << 21 << 512 << 42;
    QTest::newRow("a clone's table 255, 58 mm") << 255 << 384 << 32;
}

// In text mode the printer gets a code page command, then the receipt as CP874 text whose lines
// fit its columns.
void TestReceiptPrinter::text_mode_sends_the_code_page_and_cp874()
{
    QFETCH(int, code_page);
    QFETCH(int, dots);
    QFETCH(int, columns);
    FakePrinter fake;
    ReceiptPrinter printer;
    PrinterSettings settings = printer_at(PrinterKind::Network, fake.address(), dots);
    settings.mode = PrintMode::Text;
    settings.code_page = code_page;

    const Outcome outcome = run_job(printer, [&] { return printer.print_receipt(settings, thai_sale()); });
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));
    const std::vector<EscPosCommand> commands = commands_of(fake.received());
    QCOMPARE(testing::command_kinds(commands), QStringLiteral("Initialize CodePage Text Feed Cut StatusRequest"));
    // The code page command carries the number as its single parameter byte.
    QCOMPARE(commands[1].params, QByteArray(1, char(code_page)));

    const QByteArray text = commands[2].data;
    // The expected bytes of the Thai name; the blanks and digits between its parts are plain
    // ASCII.
    const QByteArray name_bytes
        = QByteArray::fromHex("b9e9d3b4d7e8c1cad4a7cbec") + " 600 " + QByteArray::fromHex("c1c52e");
    QCOMPARE(to_cp874(THAI_NAME), name_bytes);
    QStringEncoder tis620("TIS-620");
    // Compared with the platform's TIS-620 encoder only where one exists.
    if (tis620.isValid())
        QCOMPARE(QByteArray(tis620(THAI_NAME)), name_bytes);
    // The name stands on a line of its own, with a newline on each side.
    QVERIFY(text.contains('\n' + name_bytes + '\n'));

    // Read back as the printer reads it: every line within its columns, amounts at the end.
    const QStringList printed = testing::cp874_text(text).split(QLatin1Char('\n'));
    for (const QString& line : printed)
        QVERIFY2(printed_columns(line) <= columns, qPrintable(line));
    const auto amount_line = std::find_if(printed.begin(), printed.end(), [](const QString& line) {
        return line.startsWith(QLatin1String("  12 x 7.00"));
    });
    QVERIFY(amount_line != printed.end());
    // The amount line fills the columns exactly, so the amount ends at the last column.
    QCOMPARE(printed_columns(*amount_line), columns);
    QVERIFY(amount_line->endsWith(QLatin1String(" 84.00")));
}

// The abbreviated tax invoice in text mode on 58 mm paper: once blanks are trimmed and collapsed,
// each particular must appear as a whole line.
void TestReceiptPrinter::tax_invoice_particulars_are_printed()
{
    FakePrinter fake;
    ReceiptPrinter printer;
    PrinterSettings settings = printer_at(PrinterKind::Network, fake.address(), 384);
    settings.mode = PrintMode::Text;
    const std::vector<ReceiptLine> lines = tax_invoice_receipt();

    const Outcome outcome = run_job(printer, [&] { return printer.print_receipt(settings, lines); });
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));
    const std::vector<EscPosCommand> commands = commands_of(fake.received());
    QCOMPARE(testing::command_kinds(commands), QStringLiteral("Initialize CodePage Text Feed Cut StatusRequest"));
    // Read back as the printer reads it, on 58 mm paper: each particular on a line of its own.
    QStringList printed = testing::cp874_text(commands[2].data).split(QLatin1Char('\n'));
    for (QString& line : printed)
        line = line.simplified();
    for (const char* particular :
         {"ใบกำกับภาษีอย่างย่อ", "TAX INVOICE (ABB)", "Tax ID: 0105551234567", "Branch: 00012",
          "POS Reg. No.: E051234567890", "Tax invoice No.: 1234567", "ราคารวมภาษีมูลค่าเพิ่มแล้ว", "(VAT included)"})
        QVERIFY2(printed.contains(QString::fromUtf8(particular)), qPrintable(particular + ("\n" + printed.join('\n'))));
    // The date may share its line with other text, so it is also searched for anywhere in the
    // printed text.
    QVERIFY(printed.contains(QStringLiteral("05/03/2025 14:07"))
            || printed.join('\n').contains(QStringLiteral("05/03/2025 14:07")));
}

// The same particulars in image mode, found on the printed raster.
void TestReceiptPrinter::tax_invoice_particulars_are_on_the_printed_image()
{
    constexpr int dots = 384;
    FakePrinter fake;
    ReceiptPrinter printer;
    const PrinterSettings settings = printer_at(PrinterKind::Network, fake.address(), dots);
    const std::vector<ReceiptLine> lines = tax_invoice_receipt();

    const Outcome outcome = run_job(printer, [&] { return printer.print_receipt(settings, lines); });
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));
    const QImage printed = testing::raster_image(commands_of(fake.received()));
    // Each particular, drawn alone as the receipt draws that line, is on the paper dot for
    // dot across the whole width: the title, the seller, the machine, the number, the date,
    // and that the prices include VAT.
    const QStringList particulars
        = {"ใบกำกับภาษีอย่างย่อ", "TAX INVOICE (ABB)",    "Tax ID:",       "Branch:", "POS Reg. No.:", "Tax invoice No.:",
           "Receipt #88",     "ราคารวมภาษีมูลค่าเพิ่มแล้ว", "(VAT included)"};
    int found = 0;
    // Only lines whose left text is one of the particulars are checked, and the number of lines
    // checked must come out equal to the list's size.
    for (const ReceiptLine& line : lines) {
        if (!particulars.contains(line.left))
            continue;
        QImage alone = ReceiptImage::render({line}, dots);
        // top starts past the last row and bottom at -1, so an image without ink leaves bottom
        // below top and fails the check.
        int top = alone.height();
        int bottom = -1;
        const int row_bytes = alone.width() / 8;
        for (int y = 0; y < alone.height(); ++y) {
            const uchar* row = alone.constScanLine(y);
            // A row has ink when any of its packed bytes is not zero.
            if (std::any_of(row, row + row_bytes, [](uchar byte) { return byte != 0; })) {
                top = std::min(top, y);
                bottom = y;
            }
        }
        QVERIFY2(bottom >= top, qPrintable(line.left));
        QVERIFY2(find_rows(printed, alone.copy(0, top, alone.width(), bottom - top + 1)), qPrintable(line.left));
        ++found;
    }
    QCOMPARE(found, particulars.size());
}

// Each row gives the job, the print mode, the drawer pin, the command kinds expected and the
// pulse's parameters. In every row the cut comes before the drawer pulse, and a receipt without
// the drawer sends no pulse.
void TestReceiptPrinter::cut_and_drawer_pulse_come_in_order_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<PrintMode>("mode");
    QTest::addColumn<int>("pin");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QByteArray>("pulse");
    const QString receipt_then_drawer = QStringLiteral("Initialize Raster Feed Cut DrawerPulse StatusRequest");
    QTest::newRow("cash sale, pin 2") << "receipt+drawer" << PrintMode::Image << 2 << receipt_then_drawer
                                      << QByteArray::fromHex("0019fa");
    // Pins 2 and 5 give different pulse parameters.
    QTest::newRow("cash sale, pin 5") << "receipt+drawer" << PrintMode::Image << 5 << receipt_then_drawer
                                      << QByteArray::fromHex("0119fa");
    QTest::newRow("cash sale, text mode")
        << "receipt+drawer" << PrintMode::Text << 2 << "Initialize CodePage Text Feed Cut DrawerPulse StatusRequest"
        << QByteArray::fromHex("0019fa");
    QTest::newRow("receipt alone") << "receipt" << PrintMode::Image << 2 << "Initialize Raster Feed Cut StatusRequest"
                                   << QByteArray();
    QTest::newRow("drawer alone") << "drawer" << PrintMode::Image << 5 << "Initialize DrawerPulse StatusRequest"
                                  << QByteArray::fromHex("0119fa");
    QTest::newRow("test page") << "test page" << PrintMode::Image << 2 << "Initialize Raster Feed Cut StatusRequest"
                               << QByteArray();
}

// Gives one of three kinds of job, then checks the order of the commands, the pulse for the pin,
// and that the last feed is at least 3 lines.
void TestReceiptPrinter::cut_and_drawer_pulse_come_in_order()
{
    QFETCH(QString, job);
    QFETCH(PrintMode, mode);
    QFETCH(int, pin);
    QFETCH(QString, kinds);
    QFETCH(QByteArray, pulse);
    FakePrinter fake;
    ReceiptPrinter printer;
    PrinterSettings settings = printer_at(PrinterKind::Network, fake.address());
    settings.mode = mode;
    settings.drawer_pin = pin;

    const Outcome outcome = run_job(printer, [&] {
        if (job == QLatin1String("drawer"))
            return printer.open_drawer(settings);
        if (job == QLatin1String("test page"))
            return printer.print_test_page(settings);
        // The third argument asks for the drawer along with the receipt; it is set when the job's
        // name ends in "drawer".
        return printer.print_receipt(settings, thai_sale(), job.endsWith(QLatin1String("drawer")));
    });
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));
    const std::vector<EscPosCommand> commands = commands_of(fake.received());
    QCOMPARE(testing::command_kinds(commands), kinds);
    for (const EscPosCommand& command : commands) {
        if (command.kind == Kind::DrawerPulse)
            QCOMPARE(command.params, pulse);
        if (command.kind == Kind::Feed)
            QVERIFY(uchar(command.params.at(0)) >= 3); // the last line gets past the cutter
    }
    // The test page must carry a Thai sample line exactly as the font draws it.
    if (job == QLatin1String("test page")) {
        const QImage printed = testing::raster_image(commands);
        QVERIFY(
            find_rows(printed, own_line(QStringLiteral("ภาษาไทย: น้ำดื่ม ปั้นขี้ ญี่ปุ่น ฤๅษี"), ReceiptLayout(576).font(), 576)));
    }
}

// Each row gives the two after-sale settings, whether the sale was paid in cash, and the commands
// expected. The drawer is pulsed only for a cash sale with its setting on, and no job is made when
// there is nothing to do.
void TestReceiptPrinter::after_a_sale_the_settings_decide_data()
{
    QTest::addColumn<bool>("print_after_sale");
    QTest::addColumn<bool>("drawer_on_cash_sale");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<QString>("kinds"); // empty: no job at all
    QTest::newRow("cash, both on") << true << true << true << "Initialize Raster Feed Cut DrawerPulse StatusRequest";
    QTest::newRow("PromptPay, both on") << true << true << false << "Initialize Raster Feed Cut StatusRequest";
    QTest::newRow("cash, drawer off") << true << false << true << "Initialize Raster Feed Cut StatusRequest";
    QTest::newRow("cash, printing off") << false << true << true << "Initialize DrawerPulse StatusRequest";
    QTest::newRow("PromptPay, printing off") << false << true << false << QString();
    QTest::newRow("cash, both off") << false << false << true << QString();
}

void TestReceiptPrinter::after_a_sale_the_settings_decide()
{
    QFETCH(bool, print_after_sale);
    QFETCH(bool, drawer_on_cash_sale);
    QFETCH(bool, cash);
    QFETCH(QString, kinds);
    FakePrinter fake;
    ReceiptPrinter printer;
    PrinterSettings settings = printer_at(PrinterKind::Network, fake.address());
    settings.print_after_sale = print_after_sale;
    settings.drawer_on_cash_sale = drawer_on_cash_sale;

    // No job: after_sale returns 0, nothing is queued, and after 100 ms the printer has still had
    // no connection.
    if (kinds.isEmpty()) {
        QCOMPARE(printer.after_sale(settings, thai_sale(), cash), std::uint64_t(0));
        QCOMPARE(printer.pending(), 0);
        QTest::qWait(100);
        QCOMPARE(fake.connections(), 0);
        return;
    }
    const Outcome outcome = run_job(printer, [&] { return printer.after_sale(settings, thai_sale(), cash); });
    QVERIFY2(outcome.result.ok, qPrintable(outcome.result.message));
    QCOMPARE(testing::command_kinds(commands_of(fake.received())), kinds);

    // Without a printer set up a sale prints nothing and opens nothing.
    QCOMPARE(printer.after_sale(PrinterSettings{}, thai_sale(), true), std::uint64_t(0));
    const Outcome none = run_job(printer, [&] { return printer.open_drawer(PrinterSettings{}); });
    QVERIFY(!none.result.ok);
    QCOMPARE(none.result.message, QStringLiteral("No receipt printer is set up"));
    QCOMPARE(fake.connections(), 1);
}

// The network printer, a device file and a serial port are sent the same commands; only the
// network printer is also asked for its status.
void TestReceiptPrinter::every_way_to_the_printer_carries_the_same_bytes()
{
    const std::vector<ReceiptLine> lines = thai_sale();
    FakePrinter fake;
    ReceiptPrinter printer;
    QVERIFY(run_job(printer, [&] {
                return printer.print_receipt(printer_at(PrinterKind::Network, fake.address()), lines, true);
            }).result.ok);
    // The network printer's bytes, less the last three, which the check above finds there and
    // which the other ways do not send.
    QByteArray expected = fake.received();
    QVERIFY(expected.endsWith(QByteArray::fromHex("100401")));
    expected.chop(3);

#ifdef Q_OS_LINUX
    // A pseudo-terminal stands in for the USB printer's device and for the serial cable;
    // this end reads what the till sends.
    for (const PrinterKind kind : {PrinterKind::Device, PrinterKind::Serial}) {
        Terminal printer_end;
        PrinterSettings settings = printer_at(kind, printer_end.port_name());
        settings.baud_rate = 115200;
        const Outcome sent = run_job(printer, [&] { return printer.print_receipt(settings, lines, true); });
        QVERIFY2(sent.result.ok, qPrintable(sent.result.message));
        // The bytes come in through the terminal's notifier, so the test waits up to 3 s with the
        // event loop running before comparing them.
        QTRY_COMPARE_WITH_TIMEOUT(printer_end.received().size(), expected.size(), 3000);
        QCOMPARE(printer_end.received(), expected);
    }
#endif
}

// Paths that exist but are no printer: the shop's database file, an ordinary file and a folder.
void TestReceiptPrinter::device_that_is_no_printer_is_never_written_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("the shop's own store") << "store";
    QTest::newRow("an ordinary file") << "file";
    QTest::newRow("a folder") << "folder";
}

// The job fails with exactly the message device_printer_fault gives for the path, and the path's
// bytes, read before and after, are unchanged.
void TestReceiptPrinter::device_that_is_no_printer_is_never_written()
{
    QFETCH(QString, what);
    TestShop shop;
    shop.add(QStringLiteral("Rice"), 20);
    QTemporaryDir dir;
    // By default the path is the shop's own database file.
    QString path = shop.db_file();
    if (what == QLatin1String("file")) {
        path = dir.filePath(QStringLiteral("lp0"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the shop's notes\n");
    } else if (what == QLatin1String("folder")) {
        path = dir.path();
    }
    const auto bytes_of = [](const QString& file_path) {
        QFile file(file_path);
        // A path that cannot be opened for reading, such as the folder, reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes_of(path);

    QVERIFY(device_printer_fault(path).has_value());
    ReceiptPrinter printer;
    const Outcome outcome = run_job(
        printer, [&] { return printer.print_receipt(printer_at(PrinterKind::Device, path), thai_sale(), true); });
    QVERIFY(!outcome.result.ok);
    QCOMPARE(outcome.result.message, *device_printer_fault(path));
    QVERIFY2(outcome.result.message.contains(what == QLatin1String("folder")
                                                 ? QStringLiteral("is a folder, not a printer's device")
                                                 : QStringLiteral("is an ordinary file, not a printer's device")),
             qPrintable(outcome.result.message));
    QCOMPARE(bytes_of(path), before);
    // The store still holds its single product.
    if (what == QLatin1String("store"))
        QCOMPARE(shop.count(QStringLiteral("products")), 1);
}

// Which Windows paths count as a printer: serial, parallel and USB port names in either letter
// case, a port under the device prefix, and a share with one name after the host. Files, a drive,
// port 0, a port followed by more path and the empty string do not count.
void TestReceiptPrinter::windows_printer_paths_name_a_port_or_a_share_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("printer");
    QTest::newRow("a serial port") << "COM1" << true;
    QTest::newRow("a port in small letters") << "com12" << true;
    QTest::newRow("a port under the device prefix") << "\\\\.\\COM3" << true;
    QTest::newRow("a parallel port") << "LPT1" << true;
    QTest::newRow("a USB printer port") << "USB001" << true;
    QTest::newRow("a shared printer") << "\\\\shop-pc\\EPSON TM-T82" << true;
    QTest::newRow("a printer shared by address") << "\\\\192.168.1.20\\receipts" << true;
    QTest::newRow("the store") << "C:\\Users\\shop\\AppData\\Roaming\\Kestrova\\pos.db" << false;
    QTest::newRow("a file on a share") << "\\\\shop-pc\\data\\pos.db" << false;
    QTest::newRow("a file in the working folder") << "receipt.txt" << false;
    QTest::newRow("a drive under the device prefix") << "\\\\.\\C:" << false;
    QTest::newRow("port 0") << "COM0" << false;
    QTest::newRow("a port with more after it") << "COM1\\x" << false;
    QTest::newRow("nothing") << "" << false;
}

void TestReceiptPrinter::windows_printer_paths_name_a_port_or_a_share()
{
    QFETCH(QString, path);
    QFETCH(bool, printer);
    QCOMPARE(is_windows_printer_path(path), printer);
}

// Ways a printer can fail, each with the exact message expected; %1 is filled in from the
// settings' where().
void TestReceiptPrinter::failing_printer_gives_up_in_time_and_a_retry_prints_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("message"); // "%1" is the printer's address
    QTest::newRow("takes the connection, never reads") << "never reads"
                                                       << "The printer at %1 did not answer";
    QTest::newRow("refuses the connection") << "refuses"
                                            << "The printer at %1 refused the connection";
    QTest::newRow("offline") << "offline"
                             << "The printer at %1 is offline: check its paper and its cover";
    QTest::newRow("no such device file") << "missing device"
                                         << "Cannot open %1: No such file or directory";
    QTest::newRow("no address") << "bad address"
                                << "\"%1\" is not a printer address (host or host:port)";
#ifdef Q_OS_LINUX
    QTest::newRow("device nobody listens on") << "unplugged device"
                                              << "Cannot open %1: No such device or address";
    QTest::newRow("device that never takes the bytes") << "stuck device"
                                                       << "The printer at %1 did not answer";
#endif
}

// For each way to fail, the job ends with its message within 3.5 s while the GUI thread keeps
// running, and afterwards the same till prints again to a working printer.
void TestReceiptPrinter::failing_printer_gives_up_in_time_and_a_retry_prints()
{
    QFETCH(QString, printer);
    QFETCH(QString, message);
    const std::vector<ReceiptLine> lines = thai_sale();
    FakePrinter working;
    ReceiptPrinter till;
    const PrinterSettings works = printer_at(PrinterKind::Network, working.address());
    // A first receipt to the working printer gives the bytes the retry must repeat; clear() then
    // empties its buffer for the retry.
    QVERIFY(run_job(till, [&] { return till.print_receipt(works, lines, true); }).result.ok);
    const QByteArray printed_before = working.received();
    working.clear();

    QTemporaryDir dir;
    std::unique_ptr<FakePrinter> failing;
    PrinterSettings settings;
    int reader = -1;
    if (printer == QLatin1String("never reads") || printer == QLatin1String("offline")) {
        failing = std::make_unique<FakePrinter>(
            printer == QLatin1String("offline") ? FakePrinter::Behaviour::Offline : FakePrinter::Behaviour::NeverReads);
        settings = printer_at(PrinterKind::Network, failing->address());
    } else if (printer == QLatin1String("refuses")) {
        // The server only finds a free port. It goes out of scope at the end of this block, so
        // nothing listens there when the job connects.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        settings = printer_at(PrinterKind::Network, QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()));
    } else if (printer == QLatin1String("missing device")) {
        // A device path under a folder that does not exist.
        settings = printer_at(PrinterKind::Device, dir.filePath(QStringLiteral("usb/lp0")));
    } else if (printer == QLatin1String("bad address")) {
        // A port that is not a number makes the address unreadable.
        settings = printer_at(PrinterKind::Network, QStringLiteral("192.168.1.50:printer"));
    } else {
#ifdef Q_OS_LINUX
        // A pipe is a device file that takes bytes only while someone reads them.
        const QString fifo = dir.filePath(QStringLiteral("lp0"));
        // In the unplugged case nobody opens the pipe for reading, and the job's open fails with
        // the message given in the data row.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        if (printer == QLatin1String("stuck device")) {
            // In the stuck case a reader holds the pipe open but never reads, and the pipe's
            // buffer is shrunk to 4096 bytes, so the receipt cannot all go in.
            reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
            ::fcntl(reader, F_SETPIPE_SZ, 4096);
        }
        settings = printer_at(PrinterKind::Device, fifo);
#endif
    }
    const Outcome outcome = run_job(till, [&] { return till.print_receipt(settings, lines, true); });
    // The reader is closed only after the job has given up.
    if (reader >= 0)
        ::close(reader);
    QVERIFY(!outcome.result.ok);
    QCOMPARE(outcome.result.message, message.arg(settings.where()));
    // Under 3.5 s from handing over the job to its failure.
    QVERIFY2(outcome.elapsed_ms < 3500, qPrintable(QString::number(outcome.elapsed_ms)));
    // The till went on: the job was only handed over, and the event loop kept ticking (a
    // till that waited on the printer would stand still for the whole job).
    QVERIFY2(outcome.call_ms < 500, qPrintable(QString::number(outcome.call_ms)));
    // No gap of a second or more between ticks.
    QVERIFY2(outcome.longest_gap_ms < 1000, qPrintable(QString::number(outcome.longest_gap_ms)));
    // At one tick per 10 ms a free loop gives elapsed/10 ticks, and more than a quarter of that is
    // required; for example, more than 50 ticks in 2000 ms.
    if (outcome.elapsed_ms > 1000)
        QVERIFY2(outcome.ticks > outcome.elapsed_ms / 40, qPrintable(QString::number(outcome.ticks)));

    // Printed again once a working printer is there: the same receipt, byte for byte.
    const Outcome retry = run_job(till, [&] { return till.print_receipt(works, lines, true); });
    QVERIFY2(retry.result.ok, qPrintable(retry.result.message));
    // working.received() holds only the retry's bytes, because the buffer was cleared after the
    // first job.
    QCOMPARE(working.received(), printed_before);
}

// Destroying the printer while one job is stuck on a silent printer and another waits must return
// within 3.5 s, and neither job may report a result.
void TestReceiptPrinter::closing_while_a_printer_hangs_returns_in_time()
{
    FakePrinter silent(FakePrinter::Behaviour::NeverReads);
    auto printer = std::make_unique<ReceiptPrinter>();
    const PrinterSettings settings = printer_at(PrinterKind::Network, silent.address());
    QSignalSpy finished(printer.get(), &ReceiptPrinter::finished);
    printer->print_receipt(settings, thai_sale(), true);
    printer->open_drawer(settings); // waits behind the receipt, and is dropped
    QCOMPARE(printer->pending(), 2);
    // The wait lets the first job start and get stuck before the printer is destroyed.
    QTest::qWait(100);
    QElapsedTimer clock;
    clock.start();
    printer.reset();
    QVERIFY2(clock.elapsed() < 3500, qPrintable(QString::number(clock.elapsed())));
    QCoreApplication::processEvents();
    // Events are processed after the destruction, so a late finished signal would be counted; the
    // count must stay at zero.
    QCOMPARE(finished.count(), 0);
}

// Each row gives stored key=value texts and the PrinterSettings they must load as.
void TestReceiptPrinter::printer_settings_read_from_the_store_data()
{
    QTest::addColumn<QStringList>("stored"); // key=value pairs
    QTest::addColumn<PrinterSettings>("expected");

    QTest::newRow("a new shop: no printer") << QStringList{} << PrinterSettings{};

    PrinterSettings set_up;
    set_up.kind = PrinterKind::Network;
    set_up.address = QStringLiteral("192.168.1.50:9100");
    set_up.paper_dots = 384;
    set_up.mode = PrintMode::Text;
    set_up.code_page = 21;
    set_up.baud_rate = 19200;
    set_up.print_after_sale = false;
    set_up.drawer_on_cash_sale = false;
    set_up.drawer_pin = 5;
    // The blanks around the address are trimmed.
    QTest::newRow("everything set") << QStringList{"printer_kind=network",
                                                   "printer_address= 192.168.1.50:9100 ",
                                                   "printer_paper_dots=384",
                                                   "printer_mode=text",
                                                   "printer_code_page=21",
                                                   "printer_baud_rate=19200",
                                                   "print_after_sale=0",
                                                   "drawer_on_cash_sale=0",
                                                   "drawer_pin=5"}
                                    << set_up;

    PrinterSettings fallback;
    fallback.address = QStringLiteral("COM3");
    fallback.print_after_sale = false;
    // Texts that mean nothing leave the defaults in place, except print_after_sale, where "yes"
    // reads as off; the address is taken as written.
    QTest::newRow("texts that mean nothing read as the defaults")
        << QStringList{"printer_kind=laser",   "printer_address=COM3",  "printer_paper_dots=580",
                       "printer_mode=braille", "printer_code_page=300", "printer_baud_rate=fast",
                       "print_after_sale=yes", "drawer_on_cash_sale=1", "drawer_pin=7"}
        << fallback;

    PrinterSettings usb;
    usb.kind = PrinterKind::Device;
    usb.address = QStringLiteral("/dev/usb/lp0");
    usb.paper_dots = 512;
    // Letter case and blanks around the values are ignored.
    QTest::newRow("letter case and blanks") << QStringList{"printer_kind= Device", "printer_address=/dev/usb/lp0",
                                                           "printer_paper_dots= 512", "printer_mode=IMAGE"}
                                            << usb;
}

// Stores the pairs and loads them, then saves a change in stored form, restarts the shop and loads
// again.
void TestReceiptPrinter::printer_settings_read_from_the_store()
{
    QFETCH(QStringList, stored);
    QFETCH(PrinterSettings, expected);
    testing::TestShop shop;
    for (const QString& pair : stored)
        shop.set(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const ShopSettings loaded = shop.store().settings().load();
    QCOMPARE(loaded.printer, expected);

    // Saved in their stored form and read again, they come back the same.
    ShopSettings changed = loaded;
    changed.printer.kind = PrinterKind::Serial;
    changed.printer.drawer_pin = 5;
    // Only the printer keys are saved, in their stored text form, under the shop's current actor.
    shop.store().settings().save(changed.stored_form(printer_setting_keys()), shop.access().actor());
    // The second load comes after a restart of the shop.
    shop.restart();
    QCOMPARE(shop.store().settings().load().printer, changed.printer);
}

// Typed addresses and the normalized form each should take; an empty expected form means parse
// must throw PrinterError.
void TestReceiptPrinter::network_addresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address"); // empty: refused
    // A missing port becomes 9100, and blanks around the text are trimmed.
    QTest::newRow("address alone") << "192.168.1.50"
                                   << "192.168.1.50:9100";
    QTest::newRow("with a port") << " 192.168.1.50:9101 "
                                 << "192.168.1.50:9101";
    QTest::newRow("a name") << "printer.local"
                            << "printer.local:9100";
    QTest::newRow("IPv6 in brackets") << "[fe80::1]:9100"
                                      << "[fe80::1]:9100";
    // A bare IPv6 address gets brackets so that its port can follow.
    QTest::newRow("IPv6 bare") << "fe80::1"
                               << "[fe80::1]:9100";
    QTest::newRow("empty") << ""
                           << "";
    // Port 0, a port above 65535, a port that is no number, an unclosed bracket and a blank inside
    // are all refused.
    QTest::newRow("port 0") << "10.0.0.5:0"
                            << "";
    QTest::newRow("port too big") << "10.0.0.5:65536"
                                  << "";
    QTest::newRow("port no number") << "10.0.0.5:nine"
                                    << "";
    QTest::newRow("unclosed bracket") << "[fe80::1:9100"
                                      << "";
    QTest::newRow("blank inside") << "192.168.1 .50"
                                  << "";
}

void TestReceiptPrinter::network_addresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    if (address.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(PrinterError, NetworkAddress::parse(typed));
        return;
    }
    QCOMPARE(NetworkAddress::parse(typed).text(), address);
}

// Runs the test class through the project's own main.
KESTROVA_TEST_MAIN(TestReceiptPrinter)
#include "test_receipt_printer.moc"
