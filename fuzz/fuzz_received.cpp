// Reading what a cashier typed into the received field: any text either is no number or
// is a finite amount written in plain decimal notation, and the value is the one the C
// library reads from the same text.

#include "core/money.h"
#include "core/sale/cash_entry.h"
#include "fuzz_check.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace kestrova;
using kestrova::fuzz::shown;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<double> plain = parse_plain_amount(text);
    const std::optional<double> received = read_received(text);

    if (text.trimmed().isEmpty()) {
        FUZZ_CHECK(received && *received == 0.0, "an empty field is 0");
        return 0;
    }
    // Outside the empty field both read the same.
    FUZZ_CHECK(plain.has_value() == received.has_value(), "'%s' read differently", shown(text).constData());
    if (!plain)
        return 0;
    FUZZ_CHECK(*plain == *received || (std::isnan(*plain) && std::isnan(*received)), "'%s' read differently",
               shown(text).constData());
    FUZZ_CHECK(std::isfinite(*plain), "'%s' read as %g", shown(text).constData(), *plain);

    // Plain notation only: a sign, ASCII digits and at most one point.
    const QString trimmed = text.trimmed();
    int points = 0;
    int digits = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            FUZZ_CHECK(i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')), "'%s' accepted",
                       shown(text).constData());
    }
    FUZZ_CHECK(points <= 1 && digits >= 1, "'%s' accepted", shown(text).constData());

    // The value is the correctly rounded one; far too small is 0.
    const std::string latin = trimmed.toStdString();
    errno = 0;
    const double expected = std::strtod(latin.c_str(), nullptr);
    FUZZ_CHECK(*plain == expected, "'%s' read as %.17g, the C library reads %.17g", latin.c_str(), *plain, expected);
    return 0;
}
