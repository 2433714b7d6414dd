// read_slip on any scanned text: it never crashes, and whatever it reads as a slip is one:
// a text of bounded length whose last data object is a checksum that holds, with a bank of
// three digits and a reference of letters and digits, both found in the text.

#include "core/sale/promptpay_slip.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

using namespace kestrova;
using kestrova::fuzz::shown;

namespace {

// CRC-16/CCITT-FALSE, written out here once more so that the checksum is judged by
// something other than the code under test.
QString crc_of(const QByteArray& bytes)
{
    unsigned crc = 0xFFFF;
    for (unsigned char byte : bytes) {
        crc ^= unsigned(byte) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool utf16 = in.ConsumeBool();
    const std::string raw = in.ConsumeRemainingBytesAsString();
    // UTF-16 code units straight from the bytes reach lone surrogates that no UTF-8 text holds.
    const QString code = utf16 ? QString(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size() / 2))
                               : QString::fromUtf8(raw.data(), qsizetype(raw.size()));

    const SlipReading reading = read_slip(code);
    FUZZ_CHECK(reading.slip.has_value() == (reading.problem == SlipProblem::None), "problem %d with a slip in %s",
               int(reading.problem), shown(code).constData());
    if (!reading.slip)
        return 0;
    const PromptPaySlip& slip = *reading.slip;
    FUZZ_CHECK(code.size() <= SLIP_MAX_LENGTH, "a slip of %lld characters", static_cast<long long>(code.size()));
    FUZZ_CHECK(slip_fields_sound(slip), "bank '%s' reference '%s' from %s", shown(slip.bank_code).constData(),
               shown(slip.reference).constData(), shown(code).constData());
    FUZZ_CHECK(code.size() >= 8 && code.mid(code.size() - 8, 4) == QLatin1String("9104"), "no checksum last in %s",
               shown(code).constData());
    FUZZ_CHECK(crc_of(code.left(code.size() - 4).toLatin1()) == code.right(4).toUpper(), "checksum of %s",
               shown(code).constData());
    FUZZ_CHECK(code.contains(QStringLiteral("0103") + slip.bank_code), "bank %s not in %s",
               shown(slip.bank_code).constData(), shown(code).constData());
    FUZZ_CHECK(code.contains(slip.reference), "reference %s not in %s", shown(slip.reference).constData(),
               shown(code).constData());
    return 0;
}
