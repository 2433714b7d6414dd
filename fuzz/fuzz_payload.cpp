// build_payload and _normalize_promptpay_id on any ID and any amount: each call either
// fails with an exception or gives a payload whose data objects all have the length
// they claim, in the order the format fixes, with the right checksum.

#include "core/money.h"
#include "core/sale/promptpay.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <vector>

using namespace kestrova;
using kestrova::fuzz::shown;

namespace {

struct DataObject {
    QString tag;
    QString value;
    qsizetype end = 0; // where the next object starts
};

// Reads the data objects of `text` from start to end; stops the run if they do not tile it.
std::vector<DataObject> data_objects(const QString& text, const QString& payload)
{
    std::vector<DataObject> objects;
    qsizetype at = 0;
    while (at < text.size()) {
        FUZZ_CHECK(at + 4 <= text.size(), "a data object is cut short in %s", shown(payload).constData());
        const QString tag = text.mid(at, 2);
        const QString length = text.mid(at + 2, 2);
        const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        FUZZ_CHECK(digit(tag[0]) && digit(tag[1]) && digit(length[0]) && digit(length[1]),
                   "tag or length is not two digits at %lld in %s", static_cast<long long>(at),
                   shown(payload).constData());
        const qsizetype size = length.toInt();
        FUZZ_CHECK(at + 4 + size <= text.size(), "data object %s runs past the end of %s", shown(tag).constData(),
                   shown(payload).constData());
        objects.push_back({tag, text.mid(at + 4, size), at + 4 + size});
        at += 4 + size;
    }
    return objects;
}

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

double amount_from(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return 0.0;
    case 4: {
        static const double special[] = {std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::max(),
                                         std::numeric_limits<double>::denorm_min(),
                                         0.005,
                                         0.004999999999999999,
                                         1e95,
                                         -0.0};
        return special[in.ConsumeIntegralInRange<std::size_t>(0, std::size(special) - 1)];
    }
    case 1: // what a till sees: satang up to ten million baht
        return static_cast<double>(in.ConsumeIntegralInRange<long long>(-100, 1'000'000'000)) / 100.0;
    case 2:
        return in.ConsumeFloatingPoint<double>();
    default: { // any bit pattern: infinities and not-a-number too
        double value = 0.0;
        const std::vector<unsigned char> bits = in.ConsumeBytes<unsigned char>(sizeof value);
        if (!bits.empty())
            std::memcpy(&value, bits.data(), bits.size());
        return value;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const double amount = amount_from(in);
    const bool utf16 = in.ConsumeBool();
    const std::string raw = in.ConsumeRemainingBytesAsString();
    // UTF-16 code units straight from the bytes reach lone surrogates that no UTF-8 text holds.
    const QString id = utf16 ? QString(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size() / 2))
                             : QString::fromUtf8(raw.data(), qsizetype(raw.size()));

    const QString normalized = _normalize_promptpay_id(id);
    FUZZ_CHECK(!normalized.contains(QLatin1Char('-')) && !normalized.contains(QLatin1Char(' ')),
               "dashes or blanks left in '%s'", shown(normalized).constData());
    FUZZ_CHECK(normalized.size() <= id.size() + 3, "'%s' grew to '%s'", shown(id).constData(),
               shown(normalized).constData());

    QString payload;
    try {
        payload = build_payload(id, amount);
    } catch (const std::exception&) {
        return 0; // refused with a message: that is an allowed answer
    }

    // Not-a-number would read as "no amount" and give a code for any sum.
    FUZZ_CHECK(std::isfinite(amount), "a payload for the amount %g: %s", amount, shown(payload).constData());
    for (QChar c : payload)
        FUZZ_CHECK(c.unicode() < 128, "non-ASCII character in %s", shown(payload).constData());
    const std::vector<DataObject> objects = data_objects(payload, payload);
    const bool has_amount = amount > 0;
    const QStringList expected_tags = has_amount ? QStringList{"00", "01", "29", "53", "54", "58", "59", "60", "63"}
                                                 : QStringList{"00", "01", "29", "53", "58", "59", "60", "63"};
    QStringList tags;
    for (const DataObject& object : objects)
        tags << object.tag;
    FUZZ_CHECK(tags == expected_tags, "tags %s in %s", shown(tags.join(',')).constData(), shown(payload).constData());

    FUZZ_CHECK(objects[1].value == (has_amount ? "12" : "11"), "point of initiation in %s", shown(payload).constData());
    const std::vector<DataObject> account = data_objects(objects[2].value, payload);
    FUZZ_CHECK(account.size() == 2 && account[0].tag == "00" && account[0].value == "A000000677010111",
               "merchant account in %s", shown(payload).constData());
    FUZZ_CHECK(account[1].value == normalized, "ID '%s' carried as '%s'", shown(normalized).constData(),
               shown(account[1].value).constData());
    if (has_amount) {
        static const QRegularExpression two_decimals(QStringLiteral("^[0-9]+\\.[0-9]{2}$"));
        FUZZ_CHECK(two_decimals.match(objects[4].value).hasMatch(), "amount '%s' for %.17g",
                   shown(objects[4].value).constData(), amount);
        FUZZ_CHECK(objects[4].value == format_fixed(amount, 2), "amount '%s' for %.17g",
                   shown(objects[4].value).constData(), amount);
    }
    const DataObject& checksum = objects.back();
    FUZZ_CHECK(checksum.end == payload.size() && checksum.value.size() == 4, "checksum object in %s",
               shown(payload).constData());
    FUZZ_CHECK(checksum.value == crc_of(payload.left(payload.size() - 4).toLatin1()), "checksum of %s",
               shown(payload).constData());
    return 0;
}
