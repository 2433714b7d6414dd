// Inputs the fuzz targets (fuzz/) once found to break a unit, kept so that they stay mended.

#include "core/sale/cash_entry.h"
#include "core/sale/promptpay.h"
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
    // The keypad stops below the most any amount may be, however many "9"s are pressed.
    QString field = QStringLiteral("0.00");
    for (int i = 0; i < 312; ++i)
        field = numpad_apply(field, QStringLiteral("9"));
    QCOMPARE(read_received(field), std::optional<double>(9999999.99));
    // A text beyond any double, as a paste or a file might hold it, reads as no number (the
    // dialog then counts nothing received), never as infinity.
    const QString beyond = QString(310, QLatin1Char('9')) + QStringLiteral(".99");
    QCOMPARE(read_received(beyond), std::optional<double>());
    const std::optional<double> value = read_received(beyond.left(305));
    QVERIFY(value && std::isfinite(*value) && *value > 1e303);
}

KESTROVA_TEST_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
