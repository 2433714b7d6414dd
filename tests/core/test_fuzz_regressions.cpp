// Inputs the fuzz targets (fuzz/) once found to break a unit, kept so that they stay mended.

#include "core/cash_entry.h"
#include "core/promptpay.h"
#include "support/test_main.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestrova;

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void payload_refuses_an_amount_that_is_no_number_data();
    void payload_refuses_an_amount_that_is_no_number();
    void keypad_past_the_largest_amount_reads_as_no_number();
};

void TestFuzzRegressions::payload_refuses_an_amount_that_is_no_number_data()
{
    QTest::addColumn<double>("amount");
    // An infinity was written into the code as "inf"; not-a-number passed for "no amount"
    // and gave a code the customer could pay any sum with.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

void TestFuzzRegressions::payload_refuses_an_amount_that_is_no_number()
{
    QFETCH(double, amount);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, build_payload(QStringLiteral("0812345678"), amount));
    // The image is made from the payload, so the payment dialog gets the failure to show.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, qr_to_bytes(QStringLiteral("0812345678"), amount, 280));
}

void TestFuzzRegressions::keypad_past_the_largest_amount_reads_as_no_number()
{
    // The keypad has no limit of its own: enough "9"s give a text beyond any double. It must
    // read as no number (the dialog then counts nothing received), never as infinity.
    QString field = QStringLiteral("0.00");
    for (int i = 0; i < 312; ++i)   // 310 nines before the point: past 1.8e308
        field = numpad_apply(field, QStringLiteral("9"));
    QCOMPARE(field.right(3), QStringLiteral(".99"));
    QCOMPARE(read_received(field), std::optional<double>());
    // One key back and it reads again, as the largest amounts do.
    for (int i = 0; i < 3; ++i)
        field = numpad_apply(field, QStringLiteral("⌫"));
    const std::optional<double> value = read_received(field);
    QVERIFY(value && std::isfinite(*value) && *value > 1e305);
}

KESTROVA_TEST_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
