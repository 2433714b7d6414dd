/*
 * Checks the helpers behind cash entry at the till: the quick-amount buttons offered for a total,
 * the keypad that edits the received field, reading that field as a number, and whether an amount
 * covers the total. Each _data slot adds named rows, and its partner slot fetches one row and
 * compares the helper's result with it. The last check ties the helpers together: it formats many
 * checkout totals, reads each text back, and requires that it covers the exact total.
 */
#include "core/money.h"
#include "core/sale/cash_entry.h"
#include "support/test_main.h"

#include <QtTest>

#include <cmath>
#include <optional>

using namespace kestrova;

// A QTest column needs a registered metatype, so this is what lets std::optional<double> be the
// expected column of received_readings.
Q_DECLARE_METATYPE(std::optional<double>)

class TestCashEntry : public QObject {
    Q_OBJECT
private slots:
    void suggested_amounts_data();
    void suggested_amounts();
    void keypad_sequences_data();
    void keypad_sequences();
    void received_readings_data();
    void received_readings();
    void covering_the_total_data();
    void covering_the_total();
    void prefilled_total_always_covers();
};

// The rows fix the buttons exactly, in rising order. A whole total is offered as itself (150,
// 1000, 2500), but 160.50 is not. 0.1 + 0.2, a little above 0.3 as doubles, gets the same buttons
// as one satang. 1000.0001 counts as above 1000 and loses the 1000 button. Zero and negative
// totals get a single 0.
void TestCashEntry::suggested_amounts_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<double>>("amounts");
    QTest::newRow("150") << 150.0 << QList<double>{150, 160, 200, 500, 1000};
    QTest::newRow("160.50") << 160.5 << QList<double>{180, 200, 500, 1000};
    QTest::newRow("1000") << 1000.0 << QList<double>{1000};
    QTest::newRow("2500") << 2500.0 << QList<double>{2500, 3000};
    QTest::newRow("0") << 0.0 << QList<double>{0};
    QTest::newRow("one satang") << 0.01 << QList<double>{20, 50, 100, 500, 1000};
    QTest::newRow("53.50") << 53.5 << QList<double>{60, 100, 500, 1000};
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << QList<double>{20, 50, 100, 500, 1000};
    QTest::newRow("just above a step") << 1000.0001 << QList<double>{1020, 1050, 1100, 1500, 2000};
    QTest::newRow("large, repeats once") << 1234567.0 << QList<double>{1234580, 1234600, 1235000};
    QTest::newRow("negative is a plain 0") << -5.0 << QList<double>{0};
}

void TestCashEntry::suggested_amounts()
{
    QFETCH(double, total);
    QFETCH(QList<double>, amounts);
    const std::vector<double> actual = suggest_amounts(total);
    QCOMPARE(QList<double>(actual.begin(), actual.end()), amounts);
    // Equality alone cannot tell -0.0 from 0.0, so the signbit check is what would catch the -5
    // row producing a negative zero. Every button must also reach the total.
    for (const double amount : actual) {
        QVERIFY(!std::signbit(amount)); // no "฿ -0" button
        QVERIFY(amount >= total);
    }
}

// The rows show the field kept as characters with the point two from the end. Each key drops every
// point, appends or removes at the end, and puts the point back. For example, 150.00 plus 5 goes
// 15000 → 150005 → 1500.05, and ⌫ on 12.5 goes 125 → 12 → 0.12. A lone 0 is replaced rather than
// kept, and a key that would pass 10000000.00 leaves the field as it was.
void TestCashEntry::keypad_sequences_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("texts"); // the field after each key
    QTest::newRow("digit from 150.00") << "150.00" << QStringList{"5"} << QStringList{"1500.05"};
    QTest::newRow("double zero from 150.00") << "150.00" << QStringList{"00"} << QStringList{"15000.00"};
    QTest::newRow("backspace down to nothing") << "150.00" << QStringList{"⌫", "⌫", "⌫", "⌫", "⌫", "⌫"}
                                               << QStringList{"15.00", "1.50", "0.15", "0.01", "0.00", "0.00"};
    QTest::newRow("leading zeros are kept")
        << "0.00" << QStringList{"5", "0", "0"} << QStringList{"00.05", "000.50", "0005.00"};
    QTest::newRow("backspace on an empty field") << "" << QStringList{"⌫"} << QStringList{"0.00"};
    QTest::newRow("digit on an empty field") << "" << QStringList{"7"} << QStringList{"0.07"};
    QTest::newRow("backspace on 12.5") << "12.5" << QStringList{"⌫"} << QStringList{"0.12"};
    QTest::newRow("a lone 0 is replaced") << "0" << QStringList{"7", "5"} << QStringList{"0.07", "00.75"};
    QTest::newRow("double zero on a lone 0") << "0" << QStringList{"00"} << QStringList{"0.00"};
    QTest::newRow("typed without a point") << "150" << QStringList{"1"} << QStringList{"15.01"};
    QTest::newRow("every point goes") << "1.2.3" << QStringList{"4"} << QStringList{"12.34"};
    QTest::newRow("whatever was typed stays") << "abc" << QStringList{"1"} << QStringList{"ab.c1"};
    QTest::newRow("Thai digits cut whole") << "๑๒๓" << QStringList{"⌫"} << QStringList{"0.๑๒"};
    // No key takes the amount above the most any amount may be: change of 1e+23 is never typed.
    QTest::newRow("up to the most, not a key beyond")
        << "1000000.00" << QStringList{"0", "00", "5", "⌫"}
        << QStringList{"10000000.00", "10000000.00", "10000000.00", "1000000.00"};
    QTest::newRow("a long run of keys stops below the most")
        << "9999999.99" << QStringList{"9", "00"} << QStringList{"9999999.99", "9999999.99"};
}

void TestCashEntry::keypad_sequences()
{
    QFETCH(QString, field);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    QStringList actual;
    // Keys are applied in turn, each result feeding the next, and every intermediate field is
    // recorded, so a wrong step fails even when the final text is right.
    for (const QString& key : keys) {
        field = numpad_apply(field, key);
        actual << field;
    }
    QCOMPARE(actual, texts);
}

// Only a plain decimal, optionally signed and with blanks around it, gives a number, and empty or
// blank text gives 0. Exponents, thousands commas, nan, infinity and non-ASCII digits give no
// value, even though the keypad itself accepts Thai digits.
void TestCashEntry::received_readings_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<std::optional<double>>("received");
    using opt = std::optional<double>;
    QTest::newRow("empty is 0") << "" << opt(0.0);
    QTest::newRow("blank is 0") << "   " << opt(0.0);
    QTest::newRow("prefilled") << "150.00" << opt(150.0);
    QTest::newRow("blanks around") << " 150 " << opt(150.0);
    QTest::newRow("keypad leading zeros") << "0005.00" << opt(5.0);
    QTest::newRow("signed") << "-5" << opt(-5.0);
    QTest::newRow("not a number") << "nan" << opt();
    QTest::newRow("infinity") << "inf" << opt();
    QTest::newRow("too big") << "1e309" << opt();
    QTest::newRow("exponent") << "1e3" << opt();
    QTest::newRow("thousands comma") << "1,000.00" << opt();
    QTest::newRow("letters") << "abc" << opt();
    QTest::newRow("Thai digits") << "๑๐๐" << opt();
    QTest::newRow("Arabic-Indic digits") << "١٠٠" << opt();
}

void TestCashEntry::received_readings()
{
    QFETCH(QString, field);
    QFETCH(std::optional<double>, received);
    QCOMPARE(read_received(field), received);
}

// A negative amount covers nothing, not even a total of 0.
void TestCashEntry::covering_the_total_data()
{
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("covers");
    QTest::newRow("0.30 typed for 0.1 + 0.2") << 0.3 << 0.1 + 0.2 << true;
    QTest::newRow("149.99 for 150") << 149.99 << 150.0 << false;
    QTest::newRow("exact") << 150.0 << 150.0 << true;
    QTest::newRow("more") << 1000.0 << 150.0 << true;
    QTest::newRow("nothing for nothing") << 0.0 << 0.0 << true;
    QTest::newRow("nothing for a satang") << 0.0 << 0.01 << false;
    // 1.005 lies below the half, so the total shows as 1.00.
    QTest::newRow("1.00 for 1.005") << 1.0 << 1.005 << true;
    // 0.125 halves to even: 0.12 does not cover a total shown as 0.13.
    QTest::newRow("0.125 for 0.13") << 0.125 << 0.13 << false;
    QTest::newRow("negative received") << -5.0 << 0.0 << false;
}

void TestCashEntry::covering_the_total()
{
    QFETCH(double, received);
    QFETCH(double, total);
    QFETCH(bool, covers);
    QCOMPARE(covers_total(received, total), covers);
}

// Walks 42,858 totals from 0 to 2999.99 in steps of 7 satang. Adding 0.1 + 0.2 - 0.3 leaves a tiny
// binary error in each payable, so the totals are not exact cents. Each total is formatted, read
// back as a prefilled field would be, and must cover the unrounded total. The first failure stops
// the walk and names both values.
void TestCashEntry::prefilled_total_always_covers()
{
    // Totals as checkout makes them: a sum of prices, less a discount, plus VAT at 7%.
    for (int cents = 0; cents < 300000; cents += 7) {
        const double payable = cents / 100.0 + 0.1 + 0.2 - 0.3;
        const double total = payable + vat_amount(payable, 7.0);
        const std::optional<double> shown = read_received(format_2f(total));
        QVERIFY(shown);
        if (!covers_total(*shown, total))
            QFAIL(qPrintable(QStringLiteral("%1 does not cover %2").arg(format_2f(total)).arg(total, 0, 'g', 17)));
    }
}

KESTROVA_TEST_MAIN(TestCashEntry)
#include "test_cash_entry.moc"
