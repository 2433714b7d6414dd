/*
 * Checks the money helpers against exact expected outputs using Qt's data-driven tests. Each
 * *_data slot builds a table, and its paired slot fetches one row at a time, calls the helper and
 * compares. The formatting rows cover grouping, signs and rounding of the stored binary value. A
 * decimal that looks like a half may really lie just above or below it, and only true halves go to
 * the even digit. VAT and round_to results are compared bit for bit with same_double. The readers
 * are checked on which texts they accept, what number each yields, and where they give no value.
 */
#include "core/money.h"
#include "support/test_main.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace kestrova;

// The optional columns must be registered as metatypes so that QTest::addColumn and QFETCH can
// carry them. An empty optional stands for text the reader must reject.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<long long>)

namespace {

// Exact, unlike QCOMPARE's fuzzy comparison of doubles; tells 0.0 from -0.0.
bool same_double(double a, double b)
{
    // Two NaNs count as equal here, which == alone never allows. A NaN against a number is
    // unequal.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // 0.0 == -0.0 holds, so the sign bit is compared as well. This is what lets the rows expecting
    // -0.0 tell it apart from 0.0.
    return a == b && std::signbit(a) == std::signbit(b);
}

QString describe(const std::optional<double>& value)
{
    // Seventeen significant digits print any double distinctly, so a failure message shows the
    // exact value read, for example 0.30000000000000004 rather than 0.3.
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("no number");
}

} // namespace

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void vat_data();
    void vat();
    void round_to_data();
    void round_to();
    void shortest_decimal_data();
    void shortest_decimal();
    void decimal_reading_data();
    void decimal_reading();
    void whole_reading_data();
    void whole_reading();
};

// Each row names a form by a short key that texts() maps to one formatter. Values are written as
// decimals but held as the nearest double. 2.675 is stored as 2.67499999..., hence "2.67", while
// 0.125 and 0.375 are exact halves that go to the even digit.
void TestMoney::texts_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow(",.2f millions") << ",.2f" << 1234567.89 << "1,234,567.89";
    QTest::newRow(",.2f negative") << ",.2f" << -1234.5 << "-1,234.50";
    // -0.001 rounds to zero, but the expected text keeps the minus sign, and so does -0.0 on the
    // next row.
    QTest::newRow(",.2f tiny negative keeps its sign") << ",.2f" << -0.001 << "-0.00";
    QTest::newRow(",.2f negative zero") << ",.2f" << -0.0 << "-0.00";
    QTest::newRow(",.2f below a thousand") << ",.2f" << 999.5 << "999.50";
    // The carry from rounding up turns 999 into 1,000, so the grouping must be worked out after
    // rounding, not before.
    QTest::newRow(",.2f 999.995 lies above the half and carries into a new group") << ",.2f" << 999.995 << "1,000.00";
    QTest::newRow(",.2f 1002.675 lies below the half") << ",.2f" << 1002.675 << "1,002.67";
    // The expected text writes every digit out and groups it, with no exponent form.
    QTest::newRow(",.2f huge") << ",.2f" << 1e21 << "1,000,000,000,000,000,000,000.00";
    QTest::newRow(".2f no separators") << ".2f" << 1234567.891 << "1234567.89";
    QTest::newRow(".2f half on the exact value") << ".2f" << 0.125 << "0.12";
    QTest::newRow(".2f 0.375 halves to even") << ".2f" << 0.375 << "0.38";
    QTest::newRow(".2f 2.675 lies below the half") << ".2f" << 2.675 << "2.67";
    QTest::newRow(".2f 1.005 lies below the half") << ".2f" << 1.005 << "1.00";
    QTest::newRow(".2f 0.1 + 0.2") << ".2f" << 0.1 + 0.2 << "0.30";
    QTest::newRow(".0f 12.5 halves to even") << ".0f" << 12.5 << "12";
    QTest::newRow(".0f 13.5 halves to even") << ".0f" << 13.5 << "14";
    QTest::newRow(".0f 0.5") << ".0f" << 0.5 << "0";
    // Rounding -0.4 to zero decimals still keeps the minus sign.
    QTest::newRow(".0f -0.4") << ".0f" << -0.4 << "-0";
    QTest::newRow(".0f 7.5") << ".0f" << 7.5 << "8";
    QTest::newRow(",.0f 12.5") << ",.0f" << 12.5 << "12";
    QTest::newRow(",.0f 13.5") << ",.0f" << 13.5 << "14";
    QTest::newRow(",.0f thousand") << ",.0f" << 1000.0 << "1,000";
    QTest::newRow(",.0f 2500.5 halves to even") << ",.0f" << 2500.5 << "2,500";
    QTest::newRow(",.0f negative") << ",.0f" << -1234567.5 << "-1,234,568";
    QTest::newRow("baht") << "฿" << 1234.5 << "฿1,234.50";
    QTest::newRow("baht zero") << "฿" << 0.0 << "฿0.00";
    QTest::newRow("baht spaced") << "฿ " << 1234.5 << "฿ 1,234.50";
    // The minus sign comes after the symbol and the space, not before the symbol.
    QTest::newRow("baht spaced negative") << "฿ " << -7.0 << "฿ -7.00";
    // The price form expects no decimals when the amount rounds to a whole number and two decimals
    // otherwise. So 1234.0 gives ฿1,234 and 12.5 gives ฿12.50, while 6.999 rounds to 7.00 and
    // shows as ฿7.
    QTest::newRow("price whole") << "฿price" << 1234.0 << "฿1,234";
    QTest::newRow("price with satang") << "฿price" << 12.5 << "฿12.50";
    QTest::newRow("price 7.50 is not 8") << "฿price" << 7.5 << "฿7.50";
    QTest::newRow("price rounding to whole") << "฿price" << 6.999 << "฿7";
    QTest::newRow("baht spaced whole") << "฿ ,.0f" << 1000.0 << "฿ 1,000";
    QTest::newRow("baht spaced whole zero") << "฿ ,.0f" << 0.0 << "฿ 0";
}

void TestMoney::texts()
{
    QFETCH(QString, form);
    QFETCH(double, value);
    QFETCH(QString, text);
    QString actual;
    // The form key picks the formatter. An unknown key would leave actual empty, and the
    // comparison below would then fail.
    if (form == ",.2f")
        actual = format_money(value);
    else if (form == ".2f")
        actual = format_2f(value);
    else if (form == ".0f")
        actual = format_fixed(value, 0);
    else if (form == ",.0f")
        actual = format_grouped(value, 0);
    else if (form == "฿")
        actual = baht(value);
    else if (form == "฿ ")
        actual = baht_spaced(value);
    else if (form == "฿price")
        actual = baht_price(value);
    else if (form == "฿ ,.0f")
        actual = baht_spaced_whole(value);
    QCOMPARE(actual, text);
    // The two general forms agree with the named ones.
    if (form == ",.2f")
        QCOMPARE(format_grouped(value, 2), text);
    if (form == ".2f")
        QCOMPARE(format_fixed(value, 2), text);
}

// The expected VAT is rate percent of payable, rounded to two decimals. 12.50 at 7% is exactly
// 0.875 and goes to the even 0.88. 1.25 at 10% is exactly 0.125 and gives 0.12. The other halves
// lean the way the row names say.
void TestMoney::vat_data()
{
    QTest::addColumn<double>("payable");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("vat");
    QTest::newRow("7% of 12.50 is 0.875 exactly") << 12.50 << 7.0 << 0.88;
    QTest::newRow("7% of 1.50 lies below 0.105") << 1.50 << 7.0 << 0.10;
    QTest::newRow("7% of 107.50 lies above 7.525") << 107.50 << 7.0 << 7.53;
    QTest::newRow("7% of 100") << 100.0 << 7.0 << 7.00;
    QTest::newRow("10% of 1.25 is 0.125 exactly") << 1.25 << 10.0 << 0.12;
    QTest::newRow("7% of 0") << 0.0 << 7.0 << 0.0;
    QTest::newRow("7% of 53.50") << 53.50 << 7.0 << 3.75;
    QTest::newRow("7.5% of 99.99") << 99.99 << 7.5 << 7.50;
    QTest::newRow("0% of 100") << 100.0 << 0.0 << 0.0;
}

void TestMoney::vat()
{
    QFETCH(double, payable);
    QFETCH(double, rate);
    QFETCH(double, vat);
    const double actual = vat_amount(payable, rate);
    // This is a bit-exact check, so a result that only prints as 0.88 but is not the nearest
    // double to 0.88 fails. The message shows all 17 digits.
    QVERIFY2(same_double(actual, vat), qPrintable(QString::number(actual, 'g', 17)));
    // The printed amount is compared as well, so what the till shows matches the expected VAT.
    QCOMPARE(format_2f(actual), format_2f(vat));
}

// 2.5 at zero decimals goes to 2. -0.001 at two decimals must come back as -0.0, not 0.0.
void TestMoney::round_to_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.675 lies below") << 2.675 << 2 << 2.67;
    QTest::newRow("0.125 halves to even") << 0.125 << 2 << 0.12;
    QTest::newRow("0.375 halves to even") << 0.375 << 2 << 0.38;
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 2 << 0.3;
    QTest::newRow("149.995 lies above") << 149.995 << 2 << 150.0;
    QTest::newRow("whole, half to even") << 2.5 << 0 << 2.0;
    QTest::newRow("tiny negative is negative zero") << -0.001 << 2 << -0.0;
    QTest::newRow("already round") << 1234567.89 << 2 << 1234567.89;
}

void TestMoney::round_to()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    // The call is qualified with the namespace because the slot of the same name would otherwise
    // hide the free function during lookup.
    const double actual = kestrova::round_to(value, decimals);
    QVERIFY2(same_double(actual, rounded), qPrintable(QString::number(actual, 'g', 17)));
}

// Whole values keep a trailing .0. Other values get the fewest digits that read back to the same
// double, so 0.1 + 0.2 needs all 17.
void TestMoney::shortest_decimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole gets .0") << 7.0 << "7.0";
    QTest::newRow("half") << 7.5 << "7.5";
    QTest::newRow("one tenth") << 0.1 << "0.1";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("hundred") << 100.0 << "100.0";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("sum that is not 0.3") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("many digits") << 123456.789 << "123456.789";
}

void TestMoney::shortest_decimal()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The call is qualified for the same reason as in round_to: the slot shares the function's
    // name.
    QCOMPARE(kestrova::shortest_decimal(value), text);
    // Round trip: parse_decimal must read the printed text back to the identical double, sign of
    // zero included.
    const std::optional<double> back = parse_decimal(text);
    QVERIFY(back && same_double(*back, value));
}

void TestMoney::decimal_reading_data()
{
    // How a setting (parse_decimal) and the cash field (parse_plain_amount) read one text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("decimal");
    QTest::addColumn<std::optional<double>>("plain");
    const std::optional<double> none;
    using opt = std::optional<double>;
    QTest::newRow("whole") << "7" << opt(7.0) << opt(7.0);
    QTest::newRow("blanks around") << " 7.5 \t" << opt(7.5) << opt(7.5);
    QTest::newRow("plus sign") << "+3" << opt(3.0) << opt(3.0);
    QTest::newRow("minus sign") << "-0.5" << opt(-0.5) << opt(-0.5);
    QTest::newRow("leading point") << ".5" << opt(0.5) << opt(0.5);
    QTest::newRow("trailing point") << "5." << opt(5.0) << opt(5.0);
    QTest::newRow("leading zeros") << "0005.00" << opt(5.0) << opt(5.0);
    QTest::newRow("keypad text") << "1500.05" << opt(1500.05) << opt(1500.05);
    // Only parse_decimal accepts an exponent. The plain reader gives no value for any text with e
    // or E.
    QTest::newRow("exponent") << "1e1" << opt(10.0) << none;
    QTest::newRow("upper-case exponent") << "1E-2" << opt(0.01) << none;
    // Underflow yields zero with its sign kept rather than a failure. Overflow, as in 1e309, gives
    // no value.
    QTest::newRow("too small is zero") << "1e-400" << opt(0.0) << none;
    QTest::newRow("too small negative is negative zero") << "-1e-400" << opt(-0.0) << none;
    // A fraction whose only nonzero digit sits in the 401st place underflows to zero for both
    // readers, since there is no exponent to refuse.
    QTest::newRow("too small plain is zero") << "0." + QString(400, QLatin1Char('0')) + "1" << opt(0.0) << opt(0.0);
    // Three hundred leading zeros must not push the text out of range: the value is still 7.25.
    QTest::newRow("long but in range") << QString(300, QLatin1Char('0')) + "7.25" << opt(7.25) << opt(7.25);
    QTest::newRow("too big") << "1e309" << none << none;
    // A 1 followed by 309 zeros is 1e309 written out, past the double range, so both readers
    // refuse it.
    QTest::newRow("too big plain") << "1" + QString(309, QLatin1Char('0')) << none << none;
    QTest::newRow("not a number") << "nan" << none << none;
    QTest::newRow("infinity") << "inf" << none << none;
    QTest::newRow("negative infinity") << "-Infinity" << none << none;
    QTest::newRow("empty") << "" << none << none;
    QTest::newRow("blank") << "   " << none << none;
    QTest::newRow("point alone") << "." << none << none;
    QTest::newRow("sign alone") << "-" << none << none;
    QTest::newRow("two signs") << "--1" << none << none;
    // Grouping commas are refused, so a grouped amount such as 1,000.00 cannot be read back by
    // either reader.
    QTest::newRow("thousands comma") << "1,000.00" << none << none;
    QTest::newRow("blank inside") << "1 000" << none << none;
    QTest::newRow("letters") << "seven" << none << none;
    QTest::newRow("percent") << "7%" << none << none;
    QTest::newRow("hexadecimal") << "0x10" << none << none;
    QTest::newRow("bare exponent") << "1e" << none << none;
    // Only ASCII digits are accepted. Digits of other scripts and full-width forms give no value.
    QTest::newRow("Thai digits") << "๑๒๓" << none << none;
    QTest::newRow("Arabic-Indic digits") << "١٢٣" << none << none;
    QTest::newRow("full-width digits") << "１２３" << none << none;
}

void TestMoney::decimal_reading()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, decimal);
    QFETCH(std::optional<double>, plain);
    const std::optional<double> as_decimal = parse_decimal(text);
    const std::optional<double> as_plain = parse_plain_amount(text);
    // Presence must agree first, and only then are the values compared exactly, so a reader
    // returning 0.0 where -0.0 is expected fails.
    QVERIFY2(as_decimal.has_value() == decimal.has_value() && (!decimal || same_double(*as_decimal, *decimal)),
             qPrintable(describe(as_decimal)));
    QVERIFY2(as_plain.has_value() == plain.has_value() && (!plain || same_double(*as_plain, *plain)),
             qPrintable(describe(as_plain)));
}

// parse_whole takes optional blanks and a sign around ASCII digits, up to the long long maximum.
// One past that maximum, a decimal point or an exponent gives no value.
void TestMoney::whole_reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<long long>>("value");
    using opt = std::optional<long long>;
    QTest::newRow("digits") << "5" << opt(5);
    QTest::newRow("blanks and minus") << " -12 " << opt(-12);
    QTest::newRow("plus") << "+3" << opt(3);
    QTest::newRow("largest") << "9223372036854775807" << opt(std::numeric_limits<long long>::max());
    QTest::newRow("too large") << "9223372036854775808" << opt();
    QTest::newRow("decimal point") << "1.0" << opt();
    QTest::newRow("empty") << "" << opt();
    QTest::newRow("Thai digit") << "๕" << opt();
    QTest::newRow("exponent") << "1e3" << opt();
}

void TestMoney::whole_reading()
{
    QFETCH(QString, text);
    QFETCH(std::optional<long long>, value);
    // Comparing optionals checks presence and value together.
    QCOMPARE(parse_whole(text), value);
}

KESTROVA_TEST_MAIN(TestMoney)
#include "test_money.moc"
