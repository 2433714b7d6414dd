/*
 * Tests the PromptPay payload builder and its QR image output against fixed payloads, and checks
 * every payload's trailing CRC. Each `_data` slot fills a table, and Qt Test runs the slot of the
 * same name once per row, reading that row's values with QFETCH. The text tests cover how IDs are
 * cleaned and classified, how amounts are formatted, and which IDs or lengths are refused. The
 * image tests decode each QR code back to text, then compare it with `build_payload` for the same
 * inputs, so the image path and the text path must agree.
 */
#include "core/sale/promptpay.h"
#include "support/qr_decode.h"
#include "support/test_main.h"

#include <QtTest>

#include <stdexcept>

using namespace kestrova;
using kestrova::testing::decode_qr;

namespace {

// A sale payload: initiation object `010212` and an amount object `5406150.00` placed between the
// currency object and the country object.
const QString kMobileSale = QStringLiteral(
    "00020101021229370016A0000006770101110113006681234567853037645406150.005802TH5909PromptPay6007Bangkok6304D22A");
// The same ID with no amount: initiation object `010211` and no object `54`. Rows with an amount
// of zero or below must produce exactly this string.
const QString kMobileStatic = QStringLiteral(
    "00020101021129370016A0000006770101110113006681234567853037645802TH5909PromptPay6007Bangkok6304EBC1");

// The payload without its checksum, and whether the checksum is the one of the rest.
bool checksum_holds(const QString& payload)
{
    // The CRC covers everything except its own four hex digits, including the `6304` tag and
    // length just before them. Both conditions must hold, so a correct CRC that sits after a wrong
    // tag is still rejected.
    return payload.endsWith(_crc16_ccitt(payload.left(payload.size() - 4)))
        && payload.mid(payload.size() - 8, 4) == QLatin1String("6304");
}

bool only_black_and_white(const QImage& image)
{
    // Converting to RGB32 first lets a mono or indexed image be read as plain 32-bit pixels, so
    // one comparison against pure black and pure white works for any source format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        // In Format_RGB32 each pixel is one QRgb, so a scan line can be read as an array of
        // `width()` QRgb values.
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] != qRgb(0, 0, 0) && line[x] != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

} // namespace

// Each test slot has a matching `_data` slot that supplies its rows.
class TestPromptPay : public QObject {
    Q_OBJECT
private slots:
    void checksum_data();
    void checksum();
    void worked_payloads_data();
    void worked_payloads();
    void id_kinds_data();
    void id_kinds();
    void amounts_data();
    void amounts();
    void ids_that_cannot_be_carried_data();
    void ids_that_cannot_be_carried();
    void longest_id_fits();
    void length_field_never_has_three_digits();
    void image_decodes_to_the_payload_data();
    void image_decodes_to_the_payload();
    void png_bytes_hold_the_same_image();
    void pixmap_under_a_gui_application();
    void unusable_size_is_an_error();
};

void TestPromptPay::checksum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crc");
    // The first row is the standard check input for this CRC variant. The empty row shows that the
    // register starts at FFFF and is returned unchanged when there is no input.
    QTest::newRow("check value") << "123456789"
                                 << "29B1";
    QTest::newRow("empty text keeps the initial register") << ""
                                                           << "FFFF";
    // The result is always four uppercase hex digits, padded with leading zeros when the value is
    // small.
    QTest::newRow("zero-padded to four digits") << "A"
                                                << "B915";
    QTest::newRow("worked sale") << kMobileSale.left(kMobileSale.size() - 4) << "D22A";
    QTest::newRow("worked static") << kMobileStatic.left(kMobileStatic.size() - 4) << "EBC1";
}

void TestPromptPay::checksum()
{
    QFETCH(QString, text);
    QFETCH(QString, crc);
    QCOMPARE(_crc16_ccitt(text), crc);
}

void TestPromptPay::worked_payloads_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("payload");
    QTest::newRow("sale of 150") << "0812345678" << 150.0 << kMobileSale;
    QTest::newRow("static") << "0812345678" << 0.0 << kMobileStatic;
    // Dashes, spaces and tabs are stripped before the ID is classified, so each of these rows
    // yields the same payload as plain `0812345678`.
    QTest::newRow("dashes") << "081-234-5678" << 150.0 << kMobileSale;
    QTest::newRow("blanks inside") << "081 234 5678" << 150.0 << kMobileSale;
    QTest::newRow("blanks around") << "  0812345678\t " << 150.0 << kMobileSale;
    // `+66` becomes `0066` and the leading trunk 0 is dropped. This happens whether or not the 0
    // was kept after the country code, so `+660812345678` gives the same result as `+66812345678`.
    QTest::newRow("international form") << "+66812345678" << 150.0 << kMobileSale;
    QTest::newRow("international form with blanks") << "+66 81-234-5678" << 0.0 << kMobileStatic;
    QTest::newRow("country code with the trunk 0 kept") << "+66 081 234 5678" << 150.0 << kMobileSale;
    QTest::newRow("country code with the trunk 0, no blanks") << "+660812345678" << 0.0 << kMobileStatic;
    QTest::newRow("negative amount is static") << "0812345678" << -5.0 << kMobileStatic;
}

void TestPromptPay::worked_payloads()
{
    QFETCH(QString, id);
    QFETCH(double, amount);
    QFETCH(QString, payload);
    QCOMPARE(build_payload(id, amount), payload);
}

void TestPromptPay::id_kinds_data()
{
    QTest::addColumn<QString>("id");
    // The expected value is the 20-character AID object, then one sub-object: `01` for a mobile
    // number rewritten to `0066`, `02` for 13 digits, `03` for 15 characters. Any other ID goes
    // under `01` unchanged.
    QTest::addColumn<QString>("merchant"); // the value of template "29"
    const QString aid = QStringLiteral("0016A000000677010111");
    QTest::newRow("mobile") << "0812345678" << aid + "01130066812345678";
    QTest::newRow("national ID") << "1234567890123" << aid + "02131234567890123";
    QTest::newRow("national ID with dashes") << "1-2345-67890-12-3" << aid + "02131234567890123";
    QTest::newRow("tax ID beginning with 0") << "0105556012345" << aid + "02130105556012345";
    QTest::newRow("e-wallet ID") << "123456789012345" << aid + "0315123456789012345";
    // A 10-digit ID is rewritten only when it begins with 0. When it does not, it is carried as it
    // stands under `01` with length 10.
    QTest::newRow("10 digits not beginning with 0") << "8123456789" << aid + "01108123456789";
    QTest::newRow("9 digits") << "081234567" << aid + "0109081234567";
    QTest::newRow("11 digits") << "08123456789" << aid + "011108123456789";
    QTest::newRow("14 digits") << "12345678901234" << aid + "011412345678901234";
    QTest::newRow("13 characters, not all digits") << "12345678901X3" << aid + "011312345678901X3";
    // The `+66` rewrite needs 9 characters after the country code, so here the plus sign stays in
    // the carried value.
    QTest::newRow("plus with 8 digits stays") << "+6681234567" << aid + "0111+6681234567";
    QTest::newRow("plus of another country stays") << "+44812345678" << aid + "0112+44812345678";
    QTest::newRow("10 characters beginning with 0 are a mobile number") << "0abcdefghi" << aid + "01130066abcdefghi";
}

void TestPromptPay::id_kinds()
{
    QFETCH(QString, id);
    QFETCH(QString, merchant);
    const QString payload = build_payload(id);
    // The outer length is the value's size padded to two digits. For example, the mobile value is
    // 20 + 17 = 37 characters, which gives `2937`, as in kMobileSale.
    const QString expected_29 = QStringLiteral("29%1").arg(merchant.size(), 2, 10, QLatin1Char('0')) + merchant;
    // The `29` object must sit between the static initiation object and the currency object
    // `5303764`, with nothing else between them.
    QVERIFY2(payload.contains(QStringLiteral("010211") + expected_29 + QStringLiteral("5303764")), qPrintable(payload));
    QVERIFY(checksum_holds(payload));
}

void TestPromptPay::amounts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("initiation");
    QTest::addColumn<QString>("amount_object"); // empty: no data object "54"
    QTest::newRow("zero") << 0.0 << "010211"
                          << "";
    QTest::newRow("negative") << -0.01 << "010211"
                              << "";
    QTest::newRow("1234.5") << 1234.5 << "010212"
                            << "54071234.50";
    QTest::newRow("99999.99") << 99999.99 << "010212"
                              << "540899999.99";
    // Any positive amount makes a sale payload, even when it rounds to `0.00` at two decimals.
    QTest::newRow("above 0 but shows as 0.00") << 0.001 << "010212"
                                               << "54040.00";
    // 0.125 is stored exactly in binary, so this row is a true tie, and it must be written as
    // `0.12`.
    QTest::newRow("half a satang on the exact value") << 0.125 << "010212"
                                                      << "54040.12";
    QTest::newRow("no thousands separator") << 1234567.891 << "010212"
                                            << "54101234567.89";
}

void TestPromptPay::amounts()
{
    QFETCH(double, amount);
    QFETCH(QString, initiation);
    QFETCH(QString, amount_object);
    const QString payload = build_payload(QStringLiteral("0812345678"), amount);
    // The payload starts with the 6-character object `000201`, so characters 6 to 11 are the
    // initiation object.
    QCOMPARE(payload.mid(6, 6), initiation);
    QCOMPARE(payload.contains(QLatin1String("5303764") + amount_object + QLatin1String("5802TH")), true);
    // Object `54` directly follows the currency object only when an amount object is expected. The
    // empty rows check that it is left out entirely, rather than written with length zero.
    QCOMPARE(payload.contains(QLatin1String("5303764") + QLatin1String("54")), !amount_object.isEmpty());
    QVERIFY(checksum_holds(payload));
}

void TestPromptPay::ids_that_cannot_be_carried_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("76 characters") << QString(76, QLatin1Char('7'))
                                   << "The PromptPay ID is too long: at most 75 characters";
    // Any character outside ASCII is refused, and the message names that character. For the emoji,
    // which is two UTF-16 units, the message shows it whole.
    QTest::newRow("Thai digit") << "๐812345678"
                                << "The PromptPay ID holds a character that is not ASCII: ๐";
    QTest::newRow("emoji") << "0812🙂45678"
                           << "The PromptPay ID holds a character that is not ASCII: 🙂";
    // A code that names nobody would take the customer's money to no account.
    QTest::newRow("empty") << ""
                           << "The PromptPay ID is empty once blanks and dashes are removed";
    QTest::newRow("dashes and blanks only") << " -- - "
                                            << "The PromptPay ID is empty once blanks and dashes are removed";
    // A non-breaking space is not removed like a blank. It is refused as non-ASCII.
    QTest::newRow("non-breaking space inside")
        << QStringLiteral("081\u00A02345678")
        << QStringLiteral("The PromptPay ID holds a character that is not ASCII: \u00A0");
}

void TestPromptPay::ids_that_cannot_be_carried()
{
    QFETCH(QString, id);
    QFETCH(QString, message);
    // Both a static and a sale payload are tried, so the refusal does not depend on the amount.
    for (const double amount : {0.0, 150.0}) {
        try {
            build_payload(id, amount);
            QFAIL("the ID was accepted");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }
    // The payment dialog shows the same message for the image.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, generate_promptpay_qr(id, 150.0, 280));
}

void TestPromptPay::longest_id_fits()
{
    // Dashes and blanks do not count: what is carried is what is measured.
    const QString id = QString(75, QLatin1Char('9'));
    // 75 characters fit under `01` as `0175`, and with the 20-character AID object that makes
    // exactly 99 characters (`2999`). That is the largest length two digits can hold, so 76
    // characters must be refused.
    const QString payload = build_payload(QStringLiteral("-- ") + id + QStringLiteral(" -"), 1.0);
    QVERIFY(payload.startsWith(QStringLiteral("00020101021229990016A0000006770101110175") + id
                               + QStringLiteral("5303764")));
    QVERIFY(checksum_holds(payload));
    // The image is built from the ID without dashes and blanks, yet it must decode to the payload
    // built from the padded ID.
    QCOMPARE(decode_qr(generate_promptpay_qr(id, 1.0)), payload);
}

void TestPromptPay::length_field_never_has_three_digits()
{
    QCOMPARE(_tlv(QStringLiteral("59"), QStringLiteral("PromptPay")), QStringLiteral("5909PromptPay"));
    QCOMPARE(_tlv(QStringLiteral("62"), QString()), QStringLiteral("6200"));
    QCOMPARE(_tlv(QStringLiteral("62"), QString(99, QLatin1Char('x'))),
             QStringLiteral("6299") + QString(99, QLatin1Char('x')));
    // A value of 100 characters would need a three-digit length field, so `_tlv` throws instead.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, _tlv(QStringLiteral("62"), QString(100, QLatin1Char('x'))));
    // An amount too big for two digits of length is refused, not written with three.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, build_payload(QStringLiteral("0812345678"), 1e100));
}

void TestPromptPay::image_decodes_to_the_payload_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("size");
    QTest::newRow("mobile, sale, 280") << "0812345678" << 150.0 << 280;
    QTest::newRow("mobile, static, 300") << "081-234-5678" << 0.0 << 300;
    QTest::newRow("mobile, sale, 300") << "+66812345678" << 99999.99 << 300;
    QTest::newRow("national ID, sale, 280") << "1234567890123" << 1234.5 << 280;
    QTest::newRow("national ID, static, 300") << "1234567890123" << 0.0 << 300;
    QTest::newRow("e-wallet, sale, 280") << "123456789012345" << 53.5 << 280;
    QTest::newRow("e-wallet, static, 300") << "123456789012345" << 0.0 << 300;
}

void TestPromptPay::image_decodes_to_the_payload()
{
    QFETCH(QString, id);
    QFETCH(double, amount);
    QFETCH(int, size);
    const QImage image = generate_promptpay_qr(id, amount, size);
    // The requested size is the exact pixel size of the square image.
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(only_black_and_white(image));
    QCOMPARE(decode_qr(image), build_payload(id, amount));
}

void TestPromptPay::png_bytes_hold_the_same_image()
{
    const QString id = QStringLiteral("0812345678");
    const QByteArray bytes = qr_to_bytes(id, 150.0, 280);
    // The first eight bytes must be the standard PNG file signature.
    QVERIFY(bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "PNG"));
    QCOMPARE(decoded.size(), QSize(280, 280));
    QVERIFY(only_black_and_white(decoded));
    // PNG is lossless, so the decoded file must match the directly generated image pixel for pixel
    // once both are in the same format.
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32),
             generate_promptpay_qr(id, 150.0, 280).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(decode_qr(decoded), kMobileSale);

    // The default size and the default quiet zone of 2 cells.
    QImage default_size;
    // With only an ID, the defaults are a static payload, a 300-pixel image and a quiet zone of 2,
    // which is what the explicit call below reproduces.
    QVERIFY(default_size.loadFromData(qr_to_bytes(id), "PNG"));
    QCOMPARE(default_size.size(), QSize(300, 300));
    QCOMPARE(default_size.convertToFormat(QImage::Format_RGB32),
             generate_promptpay_qr(id, 0.0, 300, 2).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(decode_qr(default_size), kMobileStatic);
}

void TestPromptPay::pixmap_under_a_gui_application()
{
    // A QPixmap can be made only while a QGuiApplication exists.
    const QPixmap pixmap = qr_to_pixmap(QStringLiteral("0812345678"), 150.0, 280);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), QSize(280, 280));
    QCOMPARE(decode_qr(pixmap.toImage()), kMobileSale);
}

void TestPromptPay::unusable_size_is_an_error()
{
    // A size of zero or below and a negative quiet zone are refused with invalid_argument, by both
    // the image and the PNG entry points.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, generate_promptpay_qr(QStringLiteral("0812345678"), 0.0, 0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, qr_to_bytes(QStringLiteral("0812345678"), 0.0, -5));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, generate_promptpay_qr(QStringLiteral("0812345678"), 0.0, 300, -1));
}

// TestPromptPay is declared in this .cpp with Q_OBJECT, so the moc output included after it must
// supply the meta-object that Qt Test uses to find the private slots.
KESTROVA_TEST_MAIN(TestPromptPay)
#include "test_promptpay.moc"
