/*
 * Tests the plain-text receipt. build_receipt_text lays out a receipt WIDTH columns wide from
 * ShopSettings, a ReceiptSale and its ReceiptItems at a fixed time, and the tests check it line by
 * line against strings built from rule and spaces. The line helpers _center, _left_right and _line
 * are also checked on their own, with widths counted in code points. Further tests check how sale
 * records convert into ReceiptSale and how a receipt is saved: the text goes under a receipts
 * folder of the given base directory, gets a fresh name when its name is taken, and a
 * std::runtime_error naming the path is thrown when the write cannot be done.
 */
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace kestrova;
using kestrova::testing::TestShop;
using kestrova::testing::WAIT_MS;

namespace {

// The moment every receipt here is built at. Receipts show it as day/month/year and hours:minutes,
// so the seconds never reach the text.
const QDateTime kBuilt(QDate(2025, 3, 5), QTime(14, 7, 42));

// A run of n blanks, used to spell out the exact padding each expected line must have.
QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A full-width rule of c. WIDTH is the receipt's column count, which these tests expect to be 42
// (an empty centred line is spaces(42)).
QString rule(char c)
{
    return QString(WIDTH, QLatin1Char(c));
}

// Settings with every text the receipt shows set here and the rest taken from
// ShopSettings::defaults(). An empty address or phone drops its header line, and rate is passed on
// as the raw stored text so that unreadable rates can be tested.
ShopSettings shop(const QString& address, const QString& phone, bool vat, const QString& rate = QStringLiteral("7"))
{
    ShopSettings settings = ShopSettings::defaults();
    settings.store_name = QStringLiteral("My Store");
    settings.store_address = address;
    settings.store_phone = phone;
    settings.receipt_footer = QStringLiteral("Thank you!");
    settings.tax_enabled = vat;
    settings.tax_rate_text = rate;
    return settings;
}

ReceiptSale worked_sale()
{
    ReceiptSale sale;
    sale.id = 12;
    sale.payment_type = QStringLiteral("cash");
    sale.subtotal = 51.50;
    sale.discount = 1.50;
    sale.tax = 3.50;
    sale.total = 53.50;
    sale.received = 100.00;
    sale.change_given = 46.50;
    return sale;
}

// Each row is name, quantity, unit price and line total (2 x 7.00 = 14.00, 3 x 12.50 = 37.50). The
// second name has 36 characters, so the receipt must cut it.
std::vector<ReceiptItem> worked_items()
{
    return {{QStringLiteral("Drinking water 600ml"), 2, 7.00, 14.00},
            {QStringLiteral("Chocolate wafer biscuits family pack"), 3, 12.50, 37.50}};
}

// Splitting keeps empty pieces, so the blank feed lines at the end and the empty piece after the
// last newline show up as empty strings.
QStringList lines_of(const QString& text)
{
    return text.split(QLatin1Char('\n'));
}

// Counts Unicode code points rather than UTF-16 units. An emoji outside the basic plane is 2 in
// QString::size() but 1 here, which is how these tests expect the receipt to measure names.
qsizetype code_points(const QString& text)
{
    return qsizetype(text.toStdU32String().size());
}

// Makes `path` the working directory until the end of the scope.
class WorkingDirectory {
public:
    // The old directory is read before the change, so the destructor can put it back.
    explicit WorkingDirectory(const QString& path)
        : _previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    // Restores the directory on every exit from the scope, including a failed QCOMPARE, which
    // returns early from the test.
    ~WorkingDirectory() { QDir::setCurrent(_previous); }

private:
    QString _previous;
};

} // namespace

class TestReceipt : public QObject {
    Q_OBJECT
private slots:
    void worked_example_line_by_line();
    void promptpay_sale_has_no_cash_lines();
    void optional_lines_data();
    void optional_lines();
    void item_names_are_cut_by_code_point_data();
    void item_names_are_cut_by_code_point();
    void centred_lines_data();
    void centred_lines();
    void left_right_lines_data();
    void left_right_lines();
    void store_details_and_missing_id();
    void absent_settings_use_their_fallbacks();
    void tax_rate_that_is_no_number_stops_the_receipt_data();
    void tax_rate_that_is_no_number_stops_the_receipt();
    void sale_records_convert();
    void saving_creates_the_folder_and_never_writes_over_a_file();
    void saving_fails_with_the_path_named();
};

// Checks the whole receipt of a cash sale with VAT, from the top rule to the final feed, against
// hand-built lines. Every padded line sums to 42, for example "Receipt #12" (11) + 15 blanks + the
// date and time (16).
void TestReceipt::worked_example_line_by_line()
{
    const ShopSettings settings = shop(QStringLiteral("12 Market Street"), QStringLiteral("0812345678"), true);
    const QString text = build_receipt_text(settings, worked_sale(), worked_items(), kBuilt);

    // Centred lines split the spare columns with the odd one after the text. "My Store" leaves 34
    // columns, so 17 go on each side; the 15-character phone line leaves 27, so 13 go before and
    // 14 after. The long item name keeps its first 22 characters.
    const QStringList expected = {
        rule('='),
        spaces(17) + "My Store" + spaces(17),
        spaces(13) + "12 Market Street" + spaces(13),
        spaces(13) + "Tel: 0812345678" + spaces(14),
        rule('='),
        "Receipt #12" + spaces(15) + "05/03/2025 14:07",
        "Payment:" + spaces(30) + "CASH",
        rule('-'),
        "Drinking water 600ml",
        "  2 x 7.00" + spaces(27) + "14.00",
        "Chocolate wafer biscui",
        "  3 x 12.50" + spaces(26) + "37.50",
        rule('-'),
        "Subtotal:" + spaces(28) + "51.50",
        "Discount:" + spaces(28) + "-1.50",
        "VAT 7%:" + spaces(31) + "3.50",
        rule('-'),
        "TOTAL:" + spaces(27) + "53.50 THB",
        "Received:" + spaces(27) + "100.00",
        "Change:" + spaces(30) + "46.50",
        rule('='),
        spaces(16) + "Thank you!" + spaces(16),
        rule('='),
        "",
        "",
        "",
        "", // after the last line break
    };
    const QStringList actual = lines_of(text);
    // Lines are compared one at a time first, so a failure names the first line that differs
    // instead of dumping the whole text.
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    // The count then catches lines added or lost at the end, which the loop above cannot see.
    QCOMPARE(actual.size(), expected.size());
    // Finally the text as a whole, so the test pins down the exact string, newlines included.
    QCOMPARE(text, expected.join(QLatin1Char('\n')));
}

// A PromptPay sale prints its payment type in capitals but no Received or Change lines, even
// though the sale still carries those amounts.
void TestReceipt::promptpay_sale_has_no_cash_lines()
{
    const ShopSettings settings = shop(QString(), QString(), true);
    ReceiptSale sale = worked_sale();
    sale.payment_type = QStringLiteral("promptpay");
    const QStringList lines = lines_of(build_receipt_text(settings, sale, worked_items(), kBuilt));
    // The payment line is at index 4 because an empty address and phone leave only the name
    // between the two top rules; "PROMPTPAY" has 9 characters, so 8 + 25 + 9 = 42.
    QCOMPARE(lines.at(4), "Payment:" + spaces(25) + "PROMPTPAY");
    QVERIFY(lines.contains("TOTAL:" + spaces(27) + "53.50 THB"));
    for (const QString& line : lines) {
        QVERIFY2(!line.startsWith(QLatin1String("Received:")), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("Change:")), qPrintable(line));
    }
    // The type is compared upper-cased: "Cash" as stored by hand is still cash.
    sale.payment_type = QStringLiteral("Cash");
    const QString cash = build_receipt_text(settings, sale, worked_items(), kBuilt);
    // Matching up to the newline shows that CASH ends the line, as in the cash layout.
    QVERIFY(cash.contains("Payment:" + spaces(30) + "CASH\n"));
    QVERIFY(cash.contains("Received:" + spaces(27) + "100.00\n"));
}

// Each row gives the VAT switch and rate as stored texts, the sale's discount and tax, and the
// lines expected between Subtotal and the next rule. A discount line appears only when the
// discount is not zero. A VAT line appears only when the switch reads "1" (both "0" and "true"
// read as off) and the tax is not zero.
void TestReceipt::optional_lines_data()
{
    QTest::addColumn<QString>("tax_enabled");
    QTest::addColumn<QString>("tax_rate");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("tax");
    QTest::addColumn<QString>("discount_line"); // empty: no such line
    QTest::addColumn<QString>("vat_line");
    // The expected lines, padded to 42: 9 + 28 + 5 for the discount and 7 + 31 + 4 for the VAT.
    const QString d = "Discount:" + spaces(28) + "-1.50";
    const QString v7 = "VAT 7%:" + spaces(31) + "3.50";
    QTest::newRow("both") << "1"
                          << "7" << 1.5 << 3.5 << d << v7;
    QTest::newRow("no discount") << "1"
                                 << "7" << 0.0 << 3.5 << "" << v7;
    QTest::newRow("VAT disabled now, tax stored") << "0"
                                                  << "7" << 1.5 << 3.5 << d << "";
    QTest::newRow("VAT flag other than 1 is off") << "true"
                                                  << "7" << 1.5 << 3.5 << d << "";
    QTest::newRow("tax of 0") << "1"
                              << "7" << 1.5 << 0.0 << d << "";
    // The rate is shown as a whole number rounded half to even: 7.5 gives 8 and 6.5 gives 6. The
    // next row also shows that blanks around the stored text are ignored.
    QTest::newRow("rate 7.5 halves to even") << "1"
                                             << "7.5" << 0.0 << 3.5 << ""
                                             << "VAT 8%:" + spaces(31) + "3.50";
    QTest::newRow("rate 6.5 halves to even") << "1"
                                             << " 6.5 " << 0.0 << 3.5 << ""
                                             << "VAT 6%:" + spaces(31) + "3.50";
    // Amounts take thousands separators, and the padding shrinks to match: "VAT 10%:" (8) + 26 +
    // "1,234.50" (8) = 42.
    QTest::newRow("rate 10") << "1"
                             << "10" << 0.0 << 1234.5 << ""
                             << "VAT 10%:" + spaces(26) + "1,234.50";
    // "Discount:" (9) + 20 + "-1,234,567.89" (13) = 42. VAT is off in this row, so no VAT line
    // follows.
    QTest::newRow("discount over a thousand") << "0"
                                              << "7" << 1234567.89 << 0.0 << "Discount:" + spaces(20) + "-1,234,567.89"
                                              << "";
}

// Finds the Subtotal line and takes every line up to the next dash rule, so only the optional
// lines are compared and the rest of the layout does not matter here.
void TestReceipt::optional_lines()
{
    QFETCH(QString, tax_enabled);
    QFETCH(QString, tax_rate);
    QFETCH(double, discount);
    QFETCH(double, tax);
    QFETCH(QString, discount_line);
    QFETCH(QString, vat_line);
    // As stored: the VAT switch and rate are texts, read by the settings.
    const ShopSettings settings
        = ShopSettings::from({{QStringLiteral("tax_enabled"), tax_enabled}, {QStringLiteral("tax_rate"), tax_rate}});
    ReceiptSale sale = worked_sale();
    sale.discount = discount;
    sale.tax = tax;
    const QStringList lines = lines_of(build_receipt_text(settings, sale, worked_items(), kBuilt));
    // indexOf gives -1 when the line is missing; the check below also rejects 0, where the top
    // rule stands.
    const int subtotal = int(lines.indexOf("Subtotal:" + spaces(28) + "51.50"));
    QVERIFY(subtotal > 0);
    // The count is the rule's index less the Subtotal index less one; with both optional lines
    // present it is 2.
    QStringList between = lines.mid(subtotal + 1, lines.indexOf(rule('-'), subtotal) - subtotal - 1);
    QStringList expected;
    if (!discount_line.isEmpty())
        expected << discount_line;
    if (!vat_line.isEmpty())
        expected << vat_line;
    QCOMPARE(between, expected);
}

// Names longer than 22 code points lose the rest, with no ellipsis and no search for a word break,
// so a trailing blank can stay.
void TestReceipt::item_names_are_cut_by_code_point_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("22 characters whole") << "abcdefghijklmnopqrstuv"
                                         << "abcdefghijklmnopqrstuv";
    QTest::newRow("23 characters lose the last") << "abcdefghijklmnopqrstuvw"
                                                 << "abcdefghijklmnopqrstuv";
    QTest::newRow("cut just before a space") << "Chocolate wafer biscui ts"
                                             << "Chocolate wafer biscui";
    QTest::newRow("cut leaves a trailing space") << "Chocolate wafer biscu its"
                                                 << "Chocolate wafer biscu ";
    QTest::newRow("empty name") << ""
                                << "";
    // น้ำดื่ม: the tone and vowel marks combine with the letter before them but count alone.
    QTest::newRow("Thai with combining marks") << "น้ำดื่มสิงห์ 600 มล. แพ็ค 12 ขวด"
                                               << "น้ำดื่มสิงห์ 600 มล. แ";
    QTest::newRow("emoji counts as one") << "🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫"
                                         << "🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫🍫";
}

// Renders a one-item sale and reads the lines right after the header's dash rule: the name, then
// the quantity and amount line.
void TestReceipt::item_names_are_cut_by_code_point()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // Guards the data rows themselves: an expected name over 22 code points would be a wrong row,
    // not a wrong receipt.
    QVERIFY(code_points(shown) <= 22);
    const QStringList lines
        = lines_of(build_receipt_text(ShopSettings::defaults(), worked_sale(), {{name, 4, 1234.5, 4938.0}}, kBuilt));
    // Default settings leave no address or phone, so the header rule closes at index 2, the
    // receipt and payment lines follow, and the dash rule is at index 5.
    QCOMPARE(lines.at(5), rule('-'));
    QCOMPARE(lines.at(6), shown);
    // "  4 x 1,234.50" is 14 wide and "4,938.00" is 8, which leaves 20 blanks between them.
    QCOMPARE(lines.at(7), "  4 x 1,234.50" + spaces(20) + "4,938.00");
}

// Centring counts code points and puts the odd spare column after the text. Text of 42 or more
// characters comes back as it is, and each line ends in a newline.
void TestReceipt::centred_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("odd space goes behind") << "Tel: 0812345678" << spaces(13) + "Tel: 0812345678" + spaces(14) + "\n";
    QTest::newRow("empty") << "" << spaces(42) + "\n";
    QTest::newRow("41 characters") << QString(41, 'x') << QString(41, 'x') + " \n";
    QTest::newRow("42 characters as they are") << QString(42, 'x') << QString(42, 'x') + "\n";
    QTest::newRow("longer is not cut") << QString(50, 'x') << QString(50, 'x') + "\n";
    // ร้านป้าแดง is 10 code points (two of them combining marks): 16 spaces each side.
    QTest::newRow("Thai by code point") << "ร้านป้าแดง" << spaces(16) + "ร้านป้าแดง" + spaces(16) + "\n";
}

// _center is called directly, outside any receipt.
void TestReceipt::centred_lines()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(_center(text), line);
}

// _left_right pads between left and right to fill 42 columns. When the two together reach 41 or
// more, it keeps exactly one blank, as both long rows show.
void TestReceipt::left_right_lines_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("line");
    QTest::newRow("filled to 42") << "TOTAL:"
                                  << "53.50 THB"
                                  << "TOTAL:" + spaces(27) + "53.50 THB\n";
    QTest::newRow("exactly 41 keeps one space")
        << QString(20, 'l') << QString(21, 'r') << QString(20, 'l') + " " + QString(21, 'r') + "\n";
    QTest::newRow("too long runs past the width")
        << QString(30, 'l') << QString(30, 'r') << QString(30, 'l') + " " + QString(30, 'r') + "\n";
    // The Thai text counts as its 3 code points, so 3 + 35 + 4 = 42.
    QTest::newRow("Thai left by code point") << "น้ำ"
                                             << "1.00"
                                             << "น้ำ" + spaces(35) + "1.00\n";
    QTest::newRow("both empty") << ""
                                << "" << spaces(42) + "\n";
}

// Also checks _line: with no argument it draws dashes, otherwise the given character, each time a
// full rule followed by a newline.
void TestReceipt::left_right_lines()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, line);
    QCOMPARE(_left_right(left, right), line);
    QCOMPARE(_line(), rule('-') + "\n");
    QCOMPARE(_line(QLatin1Char('=')), rule('=') + "\n");
}

// Checks the edges of the header and footer: a store name longer than the width, no address, phone
// or footer, no sale id and no items.
void TestReceipt::store_details_and_missing_id()
{
    ShopSettings settings = shop(QString(), QString(), false);
    const QString long_name = QStringLiteral("ร้านขายของชำป้าแดง สาขาตลาดนัดจตุจักร ประตู 3");
    settings.store_name = long_name;
    settings.receipt_footer.clear();
    ReceiptSale sale = worked_sale();
    // Without an id the number is simply left off, and the padding grows by the two missing
    // digits: 9 + 17 + 16 = 42.
    sale.id.reset();
    const QStringList lines = lines_of(build_receipt_text(settings, sale, {}, kBuilt));
    QCOMPARE(lines.at(0), rule('='));
    QCOMPARE(lines.at(1), long_name); // uncut, no spaces around it
    QCOMPARE(lines.at(2), rule('=')); // no address, no phone
    QCOMPARE(lines.at(3), "Receipt #" + spaces(17) + "05/03/2025 14:07");
    QCOMPARE(lines.at(5), rule('-'));
    QCOMPARE(lines.at(6), rule('-')); // no items
    // The footer sits sixth from the end, before the closing rule, the three empty feed lines and
    // the empty piece after the last newline. An empty footer centres to 42 blanks.
    QCOMPARE(lines.at(lines.size() - 6), spaces(42)); // empty footer
}

// Reads the settings back from a store that has no settings rows, so every value the receipt uses
// comes from the loader's fallbacks.
void TestReceipt::absent_settings_use_their_fallbacks()
{
    // A store whose settings rows are gone, as read at checkout.
    TestShop store;
    store.exec(QStringLiteral("DELETE FROM settings"));
    const QString text = build_receipt_text(store.store().settings().load(), worked_sale(), worked_items(), kBuilt);
    const QStringList lines = lines_of(text);
    // The fallbacks give the name "My Store", no address or phone after it, VAT off, and "Thank
    // you!" as the footer.
    QCOMPARE(lines.at(1), spaces(17) + "My Store" + spaces(17));
    QCOMPARE(lines.at(2), rule('='));
    QVERIFY(!text.contains(QLatin1String("VAT")));
    QCOMPARE(lines.at(lines.size() - 6), spaces(16) + "Thank you!" + spaces(16));
}

// Rates that cannot be read as a number, including one with a trailing percent sign and one with a
// decimal comma.
void TestReceipt::tax_rate_that_is_no_number_stops_the_receipt_data()
{
    QTest::addColumn<QString>("rate");
    QTest::newRow("word") << "seven";
    QTest::newRow("empty") << "";
    QTest::newRow("percent sign") << "7%";
    QTest::newRow("not a number") << "nan";
    QTest::newRow("decimal comma") << "7,5";
}

void TestReceipt::tax_rate_that_is_no_number_stops_the_receipt()
{
    QFETCH(QString, rate);
    // Also with VAT switched off: the rate is read either way, and nobody would notice it
    // was unreadable until the day VAT is switched on.
    for (const bool vat : {true, false}) {
        try {
            build_receipt_text(shop(QString(), QString(), vat, rate), worked_sale(), worked_items(), kBuilt);
            // Reached only if no exception was thrown.
            QFAIL("a receipt was built with a VAT rate that is no number");
        } catch (const UnreadableVatRate& e) {
            // The exception keeps the stored text and quotes it in what(), so the message points
            // to the exact value that needs correcting.
            QCOMPARE(e.stored, rate);
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1Char('"') + rate + QLatin1Char('"')), e.what());
        }
    }
}

// ReceiptSale::from takes either a new transaction together with the id and invoice number it was
// stored under, or a stored transaction row. The PaymentType enum becomes the lower-case text that
// the receipt later turns into capitals.
void TestReceipt::sale_records_convert()
{
    NewTransaction tx;
    tx.subtotal = 51.5;
    tx.discount = 1.5;
    tx.tax = 3.5;
    tx.total = 53.5;
    tx.payment_type = PaymentType::PromptPay;
    tx.received = 53.5;
    tx.change_given = 0.0;
    const ReceiptSale fresh = ReceiptSale::from(tx, StoredSale{12, 40});
    QCOMPARE(fresh.id, std::optional<std::int64_t>(12));
    QCOMPARE(fresh.invoice_no, std::optional<std::int64_t>(40));
    QCOMPARE(fresh.payment_type, QStringLiteral("promptpay"));
    QCOMPARE(fresh.subtotal, 51.5);
    QCOMPARE(fresh.discount, 1.5);
    QCOMPARE(fresh.tax, 3.5);
    QCOMPARE(fresh.total, 53.5);
    QCOMPARE(fresh.received, 53.5);
    // A missing invoice number stays missing rather than becoming 0.
    QVERIFY(!ReceiptSale::from(tx, StoredSale{12, std::nullopt}).invoice_no);

    TransactionRow row;
    row.id = 7;
    row.payment_type = QStringLiteral("cash");
    row.subtotal = 100;
    row.discount = 0;
    row.tax = 7;
    row.total = 107;
    row.received = 500;
    row.change_given = 393;
    // A stored row keeps its payment text as it was written.
    const ReceiptSale stored = ReceiptSale::from(row);
    QCOMPARE(stored.id, std::optional<std::int64_t>(7));
    QCOMPARE(stored.payment_type, QStringLiteral("cash"));
    QCOMPARE(stored.total, 107.0);
    QCOMPARE(stored.received, 500.0);
    QCOMPARE(stored.change_given, 393.0);
}

// Saving puts the receipt in a receipts folder under the given base directory, creating the folder
// if needed, and returns the file's path relative to that base, in native separators.
void TestReceipt::saving_creates_the_folder_and_never_writes_over_a_file()
{
    QTemporaryDir shop_folder;
    QTemporaryDir elsewhere;
    const QDir base(shop_folder.path());
    const QString receipts = base.filePath(QStringLiteral("receipts"));
    // The folder must not exist yet, so the save has to create it.
    QVERIFY(!QFileInfo::exists(receipts));
    const QString first = QStringLiteral("ร้านป้าแดง\nTOTAL: 1,234.50 THB\n\n\n");
    QString path;
    {
        // The folder given is where it goes, wherever the program was started from.
        WorkingDirectory cwd(elsewhere.path());
        // Saved while the working directory is elsewhere: the returned path is relative, yet the
        // file lands under base.
        path = save_receipt_to_file(first, 12, base);
    }
    QCOMPARE(path, QDir::toNativeSeparators(QStringLiteral("receipts/receipt_12.txt")));
    // Nothing was written to the working directory.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    QFile file(base.filePath(QStringLiteral("receipts/receipt_12.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the text's UTF-8 bytes. On Windows each newline is written as CR LF, so the
    // expected bytes are converted the same way.
    QByteArray expected = first.toUtf8(); // no byte-order mark
#ifdef Q_OS_WIN
    expected.replace("\n", "\r\n");
#endif
    QCOMPARE(file.readAll(), expected);
    file.close();

    // A second document under a name that is taken (number 12 given again after the store
    // was put back) never replaces the first: it is written under a name of its own, and
    // the caller learns which name was taken, to tell the person.
    QString taken;
    // The second name adds -2 before the extension, and the first file's bytes are read again to
    // show it is untouched.
    QCOMPARE(save_receipt_to_file(QStringLiteral("again\n"), 12, base, &taken),
             QDir::toNativeSeparators(QStringLiteral("receipts/receipt_12-2.txt")));
    QCOMPARE(taken, path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    file.close();
    QFile second(base.filePath(QStringLiteral("receipts/receipt_12-2.txt")));
    // Opened in text mode, so Windows CR LF reads back as a newline.
    QVERIFY(second.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(second.readAll()), QStringLiteral("again\n"));
    taken.clear();
    // Refunds use their own refund_ prefix, so the same number does not clash with the receipts,
    // and taken is left empty.
    QCOMPARE(save_refund_receipt_to_file(QStringLiteral("refund\n"), 12, base, &taken),
             QDir::toNativeSeparators(QStringLiteral("receipts/refund_12.txt")));
    QCOMPARE(taken, QString());
    // entryList sorts by name, and '-' sorts before '.', so the -2 copy comes before the first
    // file.
    QCOMPARE(QDir(receipts).entryList(QDir::Files),
             (QStringList{QStringLiteral("receipt_12-2.txt"), QStringLiteral("receipt_12.txt"),
                          QStringLiteral("refund_12.txt")}));
}

// Both failures throw std::runtime_error, whose message names the place that blocked the write.
void TestReceipt::saving_fails_with_the_path_named()
{
    {
        QTemporaryDir shop_folder;
        const QString receipts = QDir(shop_folder.path()).filePath(QStringLiteral("receipts"));
        // A plain file stands where the folder should be. The save must not replace it, which the
        // check after the catch confirms.
        QFile plain(receipts);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        try {
            save_receipt_to_file(QStringLiteral("x\n"), 12, QDir(shop_folder.path()));
            QFAIL("a plain file named receipts was taken for the folder");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QDir::toNativeSeparators(receipts)), e.what());
        }
        QVERIFY(QFileInfo(receipts).isFile());
    }
    {
        // The file's own name taken by a folder: the write fails and says where.
        QTemporaryDir shop_folder;
        // mkpath makes a folder under the receipt's own file name, so the folder is there but the
        // file cannot be created.
        QVERIFY(QDir(shop_folder.path()).mkpath(QStringLiteral("receipts/receipt_12.txt")));
        try {
            save_receipt_to_file(QStringLiteral("x\n"), 12, QDir(shop_folder.path()));
            QFAIL("the receipt was written over a folder");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("receipt_12.txt")), e.what());
        }
    }
}

// Runs the test class through the project's own main.
KESTROVA_TEST_MAIN(TestReceipt)
#include "test_receipt.moc"
