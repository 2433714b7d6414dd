// Goods sold by weight: exact quantities, the amounts they make, and the barcodes a label
// scale prints. Every expected figure is worked by hand in the comments beside it.

#include "core/sale/quantity.h"
#include "core/sale/scale_barcode.h"
#include "support/test_main.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace kestrova;

namespace {

// "prefix=02,20-29;item=5;value=weight;digits=5;decimals=3;check=0": 2 + 5 + 5 + 1 = 13.
const QString WEIGHT_LAYOUT = QStringLiteral("prefix=02,20-29;item=5;value=weight;digits=5;decimals=3;check=0");
// 2 + 4 + check 1 + 5 + 1 = 13.
const QString PRICE_LAYOUT = QStringLiteral("prefix=20-29;item=4;value=price;digits=5;decimals=2;check=1");

// What a decoding gave, as one line, so that a difference shows every part.
QString described(const QString& code, const QString& layout_text)
{
    try {
        const std::optional<ScaleReading> reading = decode_scale_barcode(code, ScaleLayout::parse(layout_text));
        if (!reading)
            return QStringLiteral("not a scale code");
        if (reading->weight)
            return QStringLiteral("item %1, %2").arg(reading->item_code, reading->weight->kilograms_text());
        return QStringLiteral("item %1, ฿%2").arg(reading->item_code, QString::number(*reading->price, 'f', 2));
    } catch (const ScaleCodeRefused& refused) {
        return QStringLiteral("refused: ") + refused.text_key();
    }
}

} // namespace

class TestScaleBarcode : public QObject {
    Q_OBJECT
private slots:
    void quantities_from_text_data();
    void quantities_from_text();
    void quantity_bounds();
    void line_amounts_data();
    void line_amounts();
    void unit_price_outside_any_amount_is_refused();
    void weight_from_a_label_price_data();
    void weight_from_a_label_price();
    void ean13_check_digits_data();
    void ean13_check_digits();
    void value_check_digits_data();
    void value_check_digits();
    void scale_codes_data();
    void scale_codes();
    void layout_rules_data();
    void layout_rules();
    void layout_text_round_trip_data();
    void layout_text_round_trip();
    void unreadable_layout_texts_data();
    void unreadable_layout_texts();
};

void TestScaleBarcode::quantities_from_text_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("thousandths"); // -1: refused
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kilograms");
    QTest::addColumn<QString>("grams");
    const auto read = [](const char* name, const char* typed, qint64 thousandths, const char* text,
                         const char* kilograms, const char* grams) {
        QTest::newRow(name) << QString::fromUtf8(typed) << thousandths << QString::fromUtf8(text)
                            << QString::fromUtf8(kilograms) << QString::fromUtf8(grams);
    };
    const auto refused = [&](const char* name, const char* typed) { read(name, typed, -1, "", "", ""); };
    read("weight", "1.235", 1235, "1.235", "1.235 kg", "1,235 g");
    read("pieces, blanks around", " 3 ", 3000, "3", "3.000 kg", "3,000 g");
    read("no whole part", ".5", 500, "0.5", "0.500 kg", "500 g");
    read("point, no decimals", "2.", 2000, "2", "2.000 kg", "2,000 g");
    read("one gram", "0.001", 1, "0.001", "0.001 kg", "1 g");
    read("leading zeros", "0000012.50", 12500, "12.5", "12.500 kg", "12,500 g");
    read("the bound", "999", 999000, "999", "999.000 kg", "999,000 g");
    read("the bound, to the gram", "999.000", 999000, "999", "999.000 kg", "999,000 g");
    refused("a gram over the bound", "999.001");
    refused("nothing", "0");
    refused("nothing, to the gram", "0.000");
    refused("below the gram", "0.0004");
    refused("finer than the gram", "1.2345");
    refused("decimal comma", "1,5");
    refused("thousands comma", "1,500");
    refused("negative", "-1");
    refused("plus sign", "+1");
    refused("exponent", "1e2");
    refused("empty", "");
    refused("point alone", ".");
    refused("two points", "1.2.3");
    refused("blank inside", "1 .5");
    refused("Thai digits", "๑.๕");
    refused("beyond 64 bits", "123456789012345678901234567890");
}

void TestScaleBarcode::quantities_from_text()
{
    QFETCH(QString, typed);
    QFETCH(qint64, thousandths);
    QFETCH(QString, text);
    QFETCH(QString, kilograms);
    QFETCH(QString, grams);
    const std::optional<Quantity> quantity = Quantity::parse(typed);
    QCOMPARE(quantity ? qint64(quantity->thousandths()) : qint64(-1), thousandths);
    if (!quantity)
        return;
    QCOMPARE(quantity->text(), text);
    QCOMPARE(quantity->kilograms_text(), kilograms);
    QCOMPARE(quantity->grams_text(), grams);
    QCOMPARE(quantity->is_whole(), thousandths % 1000 == 0);
}

void TestScaleBarcode::quantity_bounds()
{
    // Above 0 and at most 999 units, however the quantity is made.
    QVERIFY(!Quantity::of_thousandths(0));
    QVERIFY(!Quantity::of_thousandths(-1));
    QCOMPARE(Quantity::of_thousandths(1)->thousandths(), 1);
    QCOMPARE(Quantity::of_thousandths(999000)->thousandths(), 999000);
    QVERIFY(!Quantity::of_thousandths(999001));
    QVERIFY(!Quantity::of_thousandths(std::numeric_limits<std::int64_t>::max()));
    QVERIFY(!Quantity::of_pieces(0));
    QCOMPARE(Quantity::of_pieces(999)->thousandths(), 999000);
    QVERIFY(!Quantity::of_pieces(1000));
    QVERIFY(!Quantity::of_pieces(std::numeric_limits<long long>::max()));
    QVERIFY(*Quantity::parse("0.335") < *Quantity::parse("0.34"));
    QVERIFY(*Quantity::parse("2") == *Quantity::of_pieces(2));
}

void TestScaleBarcode::line_amounts_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("unit_price");
    QTest::addColumn<double>("amount");
    // 335 g × 1999 satang = 669,665 thousandths of a satang = 669.665 satang → 670: ฿6.70.
    QTest::newRow("0.335 kg × ฿19.99") << "0.335" << 19.99 << 6.70;
    // 1235 × 12000 = 14,820,000 → 14,820 satang.
    QTest::newRow("1.235 kg × ฿120") << "1.235" << 120.0 << 148.20;
    // 1 × 1 = 1 → 0.001 satang → 0.
    QTest::newRow("0.001 kg × ฿0.01") << "0.001" << 0.01 << 0.00;
    // 500 × 1 = 500 → 0.5 satang, a half: to even, 0 (half up would charge ฿0.01).
    QTest::newRow("half a satang to even, down") << "0.5" << 0.01 << 0.00;
    // 1500 × 1 → 1.5 satang → 2.
    QTest::newRow("half a satang to even, up") << "1.5" << 0.01 << 0.02;
    // 125 × 20 = 2500 → 2.5 → 2;  375 × 20 = 7500 → 7.5 → 8.
    QTest::newRow("0.125 kg × ฿0.20") << "0.125" << 0.20 << 0.02;
    QTest::newRow("0.375 kg × ฿0.20") << "0.375" << 0.20 << 0.08;
    // 2675 × 100 = 267,500 → 267.5 satang → 268. The double 2.675 is a hair below 2.675,
    // so rounding it would give ฿2.67: the quantity is never a double.
    QTest::newRow("2.675 kg × ฿1, a half the double hides") << "2.675" << 1.0 << 2.68;
    // 2345 × 3333 = 7,815,885 → 7815.885 → 7816.
    QTest::newRow("2.345 kg × ฿33.33") << "2.345" << 33.33 << 78.16;
    // 3000 × 1999 = 5,997,000 → 5997.
    QTest::newRow("3 pieces × ฿19.99") << "3" << 19.99 << 59.97;
    // A price typed as a double a hair off the satang is taken at its satang: 0.1 + 0.2.
    QTest::newRow("price a hair above ฿0.30") << "10" << (0.1 + 0.2) << 3.00;
    // 999,000 × 1,000,000,000 = 9.99e14 → 9.99e11 satang: well inside 64 bits.
    QTest::newRow("the bound × the largest price") << "999" << 10'000'000.0 << 9'990'000'000.0;
    QTest::newRow("free") << "1.5" << 0.0 << 0.0;
}

void TestScaleBarcode::line_amounts()
{
    QFETCH(QString, quantity);
    QFETCH(double, unit_price);
    QFETCH(double, amount);
    const double got = line_amount(*Quantity::parse(quantity), unit_price);
    // Exactly the double of the satang figure, as round_to would give it.
    QVERIFY2(got == amount, qPrintable(QString::number(got, 'f', 10)));
}

void TestScaleBarcode::unit_price_outside_any_amount_is_refused()
{
    const Quantity kilo = *Quantity::of_pieces(1);
    for (const double price :
         {-0.01, 10'000'000.01, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, line_amount(kilo, price));
        QVERIFY(!weight_from_price(price, 100.0));
        QVERIFY(!weight_from_price(100.0, price));
    }
}

void TestScaleBarcode::weight_from_a_label_price_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("unit_price");
    QTest::addColumn<qint64>("grams"); // -1: none
    // 2500 satang × 1000 ÷ 12000 = 208.33 → 208 g (which is ฿24.96 again: the label's price is charged).
    QTest::newRow("฿25.00 at ฿120/kg") << 25.0 << 120.0 << qint64(208);
    QTest::newRow("฿19.99 at ฿19.99/kg") << 19.99 << 19.99 << qint64(1000);
    // 6.70 × 1000 ÷ 19.99 = 335.17 → 335 g.
    QTest::newRow("฿6.70 at ฿19.99/kg") << 6.70 << 19.99 << qint64(335);
    // 1 × 1000 ÷ 400 = 2.5 g, a half: to even, 2 (half up would give 3).
    QTest::newRow("half a gram to even") << 0.01 << 4.0 << qint64(2);
    // 3 × 1000 ÷ 2000 = 1.5 → 2.
    QTest::newRow("half a gram to even, up") << 0.03 << 20.0 << qint64(2);
    // 1 × 1000 ÷ 2000 = 0.5 → 0: no weight.
    QTest::newRow("less than a gram") << 0.01 << 20.0 << qint64(-1);
    QTest::newRow("free goods") << 10.0 << 0.0 << qint64(-1);
    // ฿1,000 at ฿1/kg is a tonne: more than a line holds.
    QTest::newRow("over the bound") << 1000.0 << 1.0 << qint64(-1);
    QTest::newRow("the bound") << 999.0 << 1.0 << qint64(999000);
}

void TestScaleBarcode::weight_from_a_label_price()
{
    QFETCH(double, price);
    QFETCH(double, unit_price);
    QFETCH(qint64, grams);
    const std::optional<Quantity> weight = weight_from_price(price, unit_price);
    QCOMPARE(weight ? qint64(weight->thousandths()) : qint64(-1), grams);
}

void TestScaleBarcode::ean13_check_digits_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("check");
    // 2+0+1+6+3+12+5+0+1+6+3+12 = 51 → 9.
    QTest::newRow("12 digits") << "201234501234" << 9;
    // The 13th digit, the check itself, is not counted.
    QTest::newRow("a whole code") << "2012345012347" << 9;
    // 0+6+0+0+7+21+7+0+2+15+0+0 = 58 → 2.
    QTest::newRow("leading zero") << "020077702500" << 2;
    // 70 → 0, not 10.
    QTest::newRow("a multiple of 10") << "290004200335" << 0;
    QTest::newRow("11 digits") << "20123450123" << -1;
    QTest::newRow("a letter") << "20123450123A" << -1;
    QTest::newRow("Thai digits") << "๒๐1234501234" << -1;
}

void TestScaleBarcode::ean13_check_digits()
{
    QFETCH(QString, digits);
    QFETCH(int, check);
    QCOMPARE(ean13_check_digit(digits), check);
}

void TestScaleBarcode::value_check_digits_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("check");
    // 4 digits, weights 2-, 2-, 3, 5-: 2→4, 8→5, 7→1, 5→3; 13 × 3 = 39 → 9.
    QTest::newRow("2875") << "2875" << 9;
    // 5 digits, weights 5+, 2-, 5-, 5+, 2-: 1→5, 4→8, 6→7, 8→4, 5→9 = 33; 40 − 33 = 7,
    // and 6 is the digit whose 5- product is 7.
    QTest::newRow("14685") << "14685" << 6;
    // 0→0, 1→2, 9→1, 9→9, 9→7 = 19; 20 − 19 = 1, whose 5- digit is 9.
    QTest::newRow("01999") << "01999" << 9;
    // 0, 0, 0, 0: 0 × 3 = 0.
    QTest::newRow("0000") << "0000" << 0;
    // Only for 4 or 5 digits.
    QTest::newRow("3 digits") << "123" << -1;
    QTest::newRow("6 digits") << "123456" << -1;
    QTest::newRow("a letter") << "12a4" << -1;
    QTest::newRow("Thai digits") << "๑๔๖๘๕" << -1;
}

void TestScaleBarcode::value_check_digits()
{
    QFETCH(QString, value);
    QFETCH(int, check);
    QCOMPARE(value_check_digit(value), check);
}

void TestScaleBarcode::scale_codes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("read");
    // EAN-13 check: digits from the left weigh 1, 3, 1, 3, ...; the check makes the sum a
    // multiple of 10.
    // 2 0 1 2 3 4 5 0 1 2 3 4: 2+0+1+6+3+12+5+0+1+6+3+12 = 51 → 9.
    QTest::newRow("weight, prefix 20") << "2012345012349" << WEIGHT_LAYOUT << "item 12345, 1.234 kg";
    // 0 2 1 2 3 4 5 0 1 2 3 4: 0+6+1+6+3+12+5+0+1+6+3+12 = 55 → 5.
    QTest::newRow("weight, prefix 02") << "0212345012345" << WEIGHT_LAYOUT << "item 12345, 1.234 kg";
    // 2 9 0 0 0 4 2 0 0 3 3 5: 2+27+0+0+0+12+2+0+0+9+3+15 = 70 → 0; the item's zeros kept.
    QTest::newRow("weight, prefix 29") << "2900042003350" << WEIGHT_LAYOUT << "item 00042, 0.335 kg";
    // The same digits with 7 for 9 at the end: misread.
    QTest::newRow("bad check digit") << "2012345012347" << WEIGHT_LAYOUT << "refused: scale_code_check_digit";
    // 2 0 1 2 3 4 5 0 0 0 0 0: 2+0+1+6+3+12+5 = 29 → 1; the label weighs nothing.
    QTest::newRow("no weight") << "2012345000001" << WEIGHT_LAYOUT << "refused: scale_code_no_value";
    // A shop's product of another prefix, check digit right or wrong: not the scale's.
    QTest::newRow("non-scale prefix") << "8851234567890" << WEIGHT_LAYOUT << "not a scale code";
    QTest::newRow("12 digits") << "201234501234" << WEIGHT_LAYOUT << "not a scale code";
    QTest::newRow("14 digits") << "20123450123490" << WEIGHT_LAYOUT << "not a scale code";
    QTest::newRow("letters") << "20123450123A9" << WEIGHT_LAYOUT << "not a scale code";
    QTest::newRow("Thai digits") << "๒๐12345012349" << WEIGHT_LAYOUT << "not a scale code";
    QTest::newRow("blanks around") << " 2012345012349" << WEIGHT_LAYOUT << "not a scale code";

    // Price with its check digit: 20, item 1234, check of 01999 (9, above), price 01999.
    // 2 0 1 2 3 4 9 0 1 9 9 9: 2+0+1+6+3+12+9+0+1+27+9+27 = 97 → 3.
    QTest::newRow("price with its check") << "2012349019993" << PRICE_LAYOUT << "item 1234, ฿19.99";
    // The value's check 8, not 9; the EAN check made right for it (96 → 4): only the value's
    // own check finds the misread price.
    QTest::newRow("bad price check digit") << "2012348019994" << PRICE_LAYOUT << "refused: scale_code_value_check";
    QTest::newRow("bad check digit before the price's")
        << "2012348019993" << PRICE_LAYOUT << "refused: scale_code_check_digit";
    // Weight, 4 digits with their check: 21, 12345, check of 2875 (9), 2875.
    // 2 1 1 2 3 4 5 9 2 8 7 5: 2+3+1+6+3+12+5+27+2+24+7+15 = 107 → 3.
    QTest::newRow("weight with its check") << "2112345928753"
                                           << "prefix=21;item=5;value=weight;digits=4;decimals=3;check=1"
                                           << "item 12345, 2.875 kg";

    // The layout changed: the same codes read otherwise.
    // 0 2 0 0 7 7 7 0 2 5 0 0: 0+6+0+0+7+21+7+0+2+15+0+0 = 58 → 2.
    QTest::newRow("layout: price, prefix 02") << "0200777025002"
                                              << "prefix=02;item=5;value=price;digits=5;decimals=2;check=0"
                                              << "item 00777, ฿25.00";
    QTest::newRow("layout: weight, the same code") << "0200777025002" << WEIGHT_LAYOUT << "item 00777, 2.500 kg";
    QTest::newRow("layout: 02 not ticked") << "0212345012345" << PRICE_LAYOUT << "not a scale code";
    QTest::newRow("layout: only 20 ticked, code of 21") << "2112345928753"
                                                        << "prefix=20;item=5;value=weight;digits=4;decimals=3;check=1"
                                                        << "not a scale code";
    QTest::newRow("layout: no scale") << "2012345012349"
                                      << "prefix=none;item=5;value=weight;digits=5;decimals=3;check=0"
                                      << "not a scale code";
    // Whole kilograms: 01234 is 1234 kg, more than a line holds.
    QTest::newRow("layout: whole kilograms, too heavy") << "2012345012349"
                                                        << "prefix=20;item=5;value=weight;digits=5;decimals=0;check=0"
                                                        << "refused: scale_code_too_large";
    // 4 item digits: 20, item 1234, weight 501234 at 3 decimals = 501.234 kg.
    QTest::newRow("layout: 4 item digits, 6 value digits")
        << "2012345012349"
        << "prefix=20;item=4;value=weight;digits=6;decimals=3;check=0"
        << "item 1234, 501.234 kg";
    // 2 0 1 9 9 9 9 9 9 9 9 9: 2+0+1+27+9+27+9+27+9+27+9+27 = 174 → 6; ฿999,999,999.
    QTest::newRow("layout: price beyond any amount") << "2019999999996"
                                                     << "prefix=20;item=1;value=price;digits=9;decimals=0;check=0"
                                                     << "refused: scale_code_too_large";
    // A layout no scale prints (5 + 5 + check = 11) reads nothing.
    QTest::newRow("layout that breaks the rules") << "2012345012349"
                                                  << "prefix=20;item=5;value=weight;digits=5;decimals=3;check=1"
                                                  << "not a scale code";
}

void TestScaleBarcode::scale_codes()
{
    QFETCH(QString, code);
    QFETCH(QString, layout);
    QFETCH(QString, read);
    QCOMPARE(described(code, layout), read);
    // Every code a layout reads is one it would print.
    const ScaleLayout parsed = ScaleLayout::parse(layout);
    if (read.startsWith(QLatin1String("item "))) {
        const int value_at = 2 + parsed.item_digits + (parsed.value_check ? 1 : 0);
        QCOMPARE(make_scale_barcode(parsed, code.left(2), code.mid(2, parsed.item_digits),
                                    code.mid(value_at, parsed.value_digits)),
                 code);
    }
}

void TestScaleBarcode::layout_rules_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("faults");
    const auto layout = [](int item, const char* value, int digits, int decimals, int check) {
        return QStringLiteral("prefix=20;item=%1;value=%2;digits=%3;decimals=%4;check=%5")
            .arg(item)
            .arg(QLatin1String(value))
            .arg(digits)
            .arg(decimals)
            .arg(check);
    };
    QTest::newRow("5 + 5") << layout(5, "weight", 5, 3, 0) << QStringList{};
    QTest::newRow("4 + check + 5") << layout(4, "price", 5, 2, 1) << QStringList{};
    QTest::newRow("5 + check + 4") << layout(5, "weight", 4, 3, 1) << QStringList{};
    QTest::newRow("1 + 9") << layout(1, "weight", 9, 3, 0) << QStringList{};
    QTest::newRow("5 + check + 5 is 11") << layout(5, "weight", 5, 3, 1) << QStringList{"scale_fault_length"};
    QTest::newRow("4 + 5 is 9") << layout(4, "weight", 5, 3, 0) << QStringList{"scale_fault_length"};
    QTest::newRow("check on 6 digits") << layout(3, "weight", 6, 3, 1) << QStringList{"scale_fault_check"};
    QTest::newRow("no item code") << layout(0, "weight", 10, 3, 0) << QStringList{"scale_fault_parts"};
    QTest::newRow("weight finer than the gram") << layout(5, "weight", 5, 4, 0) << QStringList{"scale_fault_decimals"};
    QTest::newRow("price finer than the satang") << layout(5, "price", 5, 3, 0) << QStringList{"scale_fault_decimals"};
    QTest::newRow("more decimals than digits") << layout(8, "price", 2, 2, 0) << QStringList{};
    QTest::newRow("more decimals than digits, by one")
        << layout(9, "weight", 1, 2, 0) << QStringList{"scale_fault_decimals"};
}

void TestScaleBarcode::layout_rules()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, faults);
    QCOMPARE(ScaleLayout::parse(layout).faults(), faults);
}

void TestScaleBarcode::layout_text_round_trip_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("weight") << WEIGHT_LAYOUT << WEIGHT_LAYOUT;
    QTest::newRow("price") << PRICE_LAYOUT << PRICE_LAYOUT;
    QTest::newRow("no scale") << "prefix=none;item=5;value=weight;digits=5;decimals=3;check=0"
                              << "prefix=none;item=5;value=weight;digits=5;decimals=3;check=0";
    // Runs within 20 to 29 written as ranges; 02 never joins 20.
    QTest::newRow("scattered prefixes") << "prefix=29,02,21,23,24,25,20;item=5;value=weight;digits=5;decimals=3;check=0"
                                        << "prefix=02,20-21,23-25,29;item=5;value=weight;digits=5;decimals=3;check=0";
    QTest::newRow("any order, blanks, a repeated prefix, a closing ;")
        << " check = 1 ; decimals=2;digits=5; value=price ; item=4 ; prefix = 22 - 24 , 02, 23 ; "
        << "prefix=02,22-24;item=4;value=price;digits=5;decimals=2;check=1";
}

void TestScaleBarcode::layout_text_round_trip()
{
    QFETCH(QString, stored);
    QFETCH(QString, canonical);
    const ScaleLayout layout = ScaleLayout::parse(stored);
    QCOMPARE(layout.text(), canonical);
    QVERIFY(ScaleLayout::parse(layout.text()) == layout);
}

void TestScaleBarcode::unreadable_layout_texts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("why");
    const QString rest = QStringLiteral(";item=5;value=weight;digits=5;decimals=3;check=0");
    const QString no_prefix = QStringLiteral(" is no scale prefix (02, 20 to 29, or a range such as 20-29)");
    QTest::newRow("empty") << ""
                           << "prefix is missing";
    QTest::newRow("a part missing") << "prefix=20;item=5;value=weight;digits=5;decimals=3"
                                    << "check is missing";
    QTest::newRow("prefix 19") << "prefix=19" + rest << "\"19\"" + no_prefix;
    QTest::newRow("prefix 2") << "prefix=2" + rest << "\"2\"" + no_prefix;
    QTest::newRow("range backwards") << "prefix=29-20" + rest << "\"29-20\"" + no_prefix;
    QTest::newRow("02 to 21") << "prefix=02-21" + rest << "\"02-21\"" + no_prefix;
    QTest::newRow("range of three ends") << "prefix=20-22-24" + rest << "\"20-22-24\"" + no_prefix;
    QTest::newRow("empty prefix in the list") << "prefix=20,,21" + rest << "\"\"" + no_prefix;
    QTest::newRow("no prefix written") << "prefix=" + rest << "\"\"" + no_prefix;
    QTest::newRow("digits in words") << "prefix=20;item=five;value=weight;digits=5;decimals=3;check=0"
                                     << "\"five\" is no number of digits for item";
    QTest::newRow("negative digits") << "prefix=20;item=5;value=weight;digits=-5;decimals=3;check=0"
                                     << "\"-5\" is no number of digits for digits";
    QTest::newRow("more digits than a code") << "prefix=20;item=14;value=weight;digits=5;decimals=3;check=0"
                                             << "\"14\" is no number of digits for item";
    QTest::newRow("beyond an int") << "prefix=20;item=99999999999;value=weight;digits=5;decimals=3;check=0"
                                   << "\"99999999999\" is no number of digits for item";
    QTest::newRow("volume") << "prefix=20;item=5;value=volume;digits=5;decimals=3;check=0"
                            << "value is \"volume\", not weight or price";
    QTest::newRow("check 2") << "prefix=20;item=5;value=weight;digits=5;decimals=3;check=2"
                             << "check is \"2\", not 0 or 1";
    QTest::newRow("given twice") << "prefix=20;prefix=21" + rest << "prefix is given twice";
    QTest::newRow("unknown part") << "colour=red;prefix=20" + rest << "\"colour=red\" is no part of a scale layout";
    QTest::newRow("no equals sign") << "prefix=20;item"
                                    << "\"item\" is no part of a scale layout";
}

void TestScaleBarcode::unreadable_layout_texts()
{
    QFETCH(QString, stored);
    QFETCH(QString, why);
    try {
        ScaleLayout::parse(stored);
        QFAIL("read");
    } catch (const ScaleLayoutUnreadable& e) {
        QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("The label scale's layout cannot be read: ") + why);
    }
}

KESTROVA_TEST_MAIN(TestScaleBarcode)
#include "test_scale_barcode.moc"
