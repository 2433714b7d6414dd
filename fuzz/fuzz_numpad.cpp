// The cash keypad: from any amount the field can hold (the pre-filled total, a quick
// amount, an empty field, digits the cashier typed), any sequence of keys leaves a text
// of digits with exactly two decimals that reads back as an amount, and each key types
// from the right as a till does.

#include "core/money.h"
#include "core/sale/cash_entry.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QRegularExpression>

#include <cmath>

using namespace kestrova;
using kestrova::fuzz::shown;

namespace {

const QString KEYS[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "00", "0", QStringLiteral("⌫")};

QString without_leading_zeros(QString digits)
{
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}

QString starting_field(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: // the pre-filled total or a quick amount
        return format_fixed(static_cast<double>(in.ConsumeIntegralInRange<long long>(0, 10'000'000'000)) / 100.0, 2);
    case 1:
        return QString();
    case 2:
        return format_fixed(in.ConsumeFloatingPointInRange<double>(0.0, 1e15), 2);
    default: { // digits typed by hand, with a point somewhere or none
        const std::string typed = in.ConsumeRandomLengthString(40);
        QString field;
        bool point = false;
        for (char c : typed) {
            if (c >= '0' && c <= '9')
                field += QLatin1Char(c);
            else if (!point && c == '.') {
                field += QLatin1Char('.');
                point = true;
            }
        }
        return field;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QString field = starting_field(in);
    static const QRegularExpression two_decimals(QStringLiteral("^[0-9]+\\.[0-9]{2}$"));

    while (in.remaining_bytes() > 0) {
        const QString& key = KEYS[in.ConsumeIntegralInRange<int>(0, 11)];
        const QString before = without_leading_zeros(QString(field).remove(QLatin1Char('.')));
        const QString after = numpad_apply(field, key);

        FUZZ_CHECK(two_decimals.match(after).hasMatch(), "'%s' + '%s' gave '%s'", shown(field).constData(),
                   shown(key).constData(), shown(after).constData());
        // Past the largest double (309 digits before the point) the field reads as no number,
        // which the dialog treats as nothing received; it must never read as infinity.
        const std::optional<double> value = read_received(after);
        const qsizetype whole_digits = without_leading_zeros(after.left(after.indexOf(QLatin1Char('.')))).size();
        if (whole_digits <= 308)
            FUZZ_CHECK(value && std::isfinite(*value) && *value >= 0, "'%s' does not read back",
                       shown(after).constData());
        else
            FUZZ_CHECK(!value || (std::isfinite(*value) && *value >= 1e307), "'%s' read as %g",
                       shown(after).constData(), value ? *value : 0.0);

        // The digits move left by the key; backspace drops the last one.
        const QString digits = without_leading_zeros(QString(after).remove(QLatin1Char('.')));
        QString expected;
        if (key == QStringLiteral("⌫"))
            expected = without_leading_zeros(before.isEmpty() ? QStringLiteral("0") : before.left(before.size() - 1));
        else
            expected = without_leading_zeros(before + key);
        if (expected.isEmpty())
            expected = QStringLiteral("0");
        FUZZ_CHECK(digits == expected, "'%s' + '%s' gave '%s'", shown(field).constData(), shown(key).constData(),
                   shown(after).constData());
        field = after;
    }
    return 0;
}
