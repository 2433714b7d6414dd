/*
 * Formats amounts by having std::to_chars round the exact double to a fixed number of places, then
 * puts commas between thousands in the integer digits and adds a baht sign where needed. round_to
 * uses the same text and reads it back, so a rounded figure always equals its printed form.
 * Parsing checks the trimmed text against a pattern first, then reads it with std::from_chars.
 * Values too small for a double become a signed zero, and values too large, infinite or not a
 * number are refused.
 */
#include "core/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kestrova {

namespace {

// std::to_chars with a precision rounds the exact binary value, ties to even,
// and needs no locale: the same text on every machine.
std::string fixed_text(double value, int decimals)
{
    // The largest finite double needs 309 digits before the point, so this buffer holds it with
    // its sign and a few decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

QString group_thousands(const std::string& plain)
{
    // A leading sign is copied through untouched. For "-1234567.89", start is 1 and point is 8, so
    // the digits are "1234567" and the result is "-1,234,567.89".
    std::string::size_type start = (plain.empty() || (plain[0] != '-' && plain[0] != '+')) ? 0 : 1;
    std::string::size_type point = plain.find('.');
    if (point == std::string::npos)
        point = plain.size();
    std::string grouped = plain.substr(0, start);
    const std::string digits = plain.substr(start, point - start);
    for (std::string::size_type i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits left from i are a multiple of three. With 7
        // digits this happens at i = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    grouped += plain.substr(point);
    return QString::fromStdString(grouped);
}

// The power of ten of the first significant digit of a decimal text already known to be
// well formed ("-0.00012e3" gives -1). Huge exponents are clamped: only the sign matters.
long long leading_power_of_ten(const char* begin, const char* end)
{
    if (begin != end && (*begin == '+' || *begin == '-'))
        ++begin;
    const char* exponent_mark = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
    const char* point = std::find(begin, exponent_mark, '.');
    long long power = 0;
    bool found = false;
    for (const char* p = begin; p != exponent_mark; ++p) {
        if (*p == '.' || *p == '0')
            continue;
        // For "-0.00012e3" the sign is skipped, the point is at 1 and the first non-zero digit at
        // 5, giving -4. The exponent 3 then makes it -1. For "123.4" it gives 3 - 0 - 1 = 2.
        power = p < point ? (point - p) - 1 : -(p - point);
        found = true;
        break;
    }
    if (!found)
        return 0;
    if (exponent_mark != end) {
        const char* digits = exponent_mark + 1;
        const bool negative = digits != end && *digits == '-';
        if (digits != end && (*digits == '+' || *digits == '-'))
            ++digits;
        long long exponent = 0;
        for (; digits != end; ++digits)
            exponent = std::min(exponent * 10 + (*digits - '0'), 1'000'000'000LL);
        power += negative ? -exponent : exponent;
    }
    return power;
}

std::optional<double> read_double(const std::string& text)
{
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not accept a leading '+', so it is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    // from_chars reports out of range for both underflow and overflow. A negative leading power
    // marks underflow: "1e-400" gives 0.0 and "-1e-400" gives -0.0, while "1e400" falls through
    // and is refused.
    if (result.ec == std::errc::result_out_of_range && result.ptr == end && leading_power_of_ten(begin, end) < 0) {
        // Too small for a double is zero, as every other reader of decimal text takes it;
        // only too big is no number.
        return (*begin == '-') ? -0.0 : 0.0;
    }
    // Trailing characters and any infinity or not-a-number that from_chars read are refused.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString format_fixed(double value, int decimals)
{
    return QString::fromStdString(fixed_text(value, decimals));
}

QString format_grouped(double value, int decimals)
{
    // Infinities and not-a-number skip the thousands grouping.
    if (!std::isfinite(value))
        return format_fixed(value, decimals);
    return group_thousands(fixed_text(value, decimals));
}

QString format_2f(double value)
{
    return format_fixed(value, 2);
}

QString format_money(double value)
{
    return format_grouped(value, 2);
}

QString baht(double value)
{
    return QStringLiteral("฿") + format_money(value);
}

QString baht_spaced(double value)
{
    return QStringLiteral("฿ ") + format_money(value);
}

QString baht_price(double value)
{
    // A price shown in whole baht must be one: 7.50 shown as "฿8" misstates it.
    QString text = format_grouped(value, 2);
    // 1234 prints as "1,234.00" and becomes "฿1,234"; 7.5 keeps "7.50".
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    return QStringLiteral("฿") + text;
}

QString baht_spaced_whole(double value)
{
    return QStringLiteral("฿ ") + format_grouped(value, 0);
}

double round_to(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    double rounded = 0.0;
    // Rounds through the text: 2.675 is stored just below 2.675, so it prints as "2.67" and reads
    // back as 2.67. Only finite values reach here, and to_chars wrote them, so from_chars can read
    // them back.
    const std::string text = fixed_text(value, decimals);
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

double vat_amount(double payable, double rate_percent)
{
    // For example, 100 at 7 gives 7.00.
    return round_to(payable * rate_percent / 100.0, 2);
}

double vat_included_in(double total, double rate_percent)
{
    // For example, 107 at 7 gives 107 × 7 ÷ 107 = 7.00.
    return round_to(total * rate_percent / (100.0 + rate_percent), 2);
}

QString shortest_decimal(double value)
{
    char buffer[400];
    // With no precision, the fixed form is the shortest that reads back as the same value. 7 gives
    // "7", and the ".0" is added below; "inf" and "nan" stay as they are.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> parse_decimal(const QString& text)
{
    // Accepts "7", "7.", ".5" and "1e1". Refuses "nan", "inf", "1,000" and an empty string.
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    for (QChar c : trimmed) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    return read_double(trimmed.toStdString());
}

std::optional<long long> parse_whole(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    std::string digits = trimmed.toStdString();
    const char* begin = digits.data();
    if (*begin == '+')
        ++begin;
    long long value = 0;
    // A number beyond the range of long long, such as a 20-digit one, returns out of range and is
    // refused.
    const auto result = std::from_chars(begin, digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<double> parse_plain_amount(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$)"));
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    return read_double(trimmed.toStdString());
}

bool amount_in_range(double amount)
{
    // NaN fails isfinite before any comparison; -0.0 passes, since it compares equal to 0.
    return std::isfinite(amount) && amount >= 0 && amount <= MAX_AMOUNT;
}

} // namespace kestrova
