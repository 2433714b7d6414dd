// Inputs the fuzz targets (fuzz/) once found to break a unit, kept so that they stay mended.

#include "core/promptpay.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestrova;

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void payload_refuses_an_amount_that_is_no_number_data();
    void payload_refuses_an_amount_that_is_no_number();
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

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
