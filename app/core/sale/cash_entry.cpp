/*
 * Helpers for taking cash: quick amounts to offer for a total, a numeric pad that edits the
 * received field as a two-decimal amount, reading that field, and checking it covers the total to
 * the satang.
 */
#include "core/sale/cash_entry.h"

#include "core/money.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kestrova {

std::vector<double> suggest_amounts(double total)
{
    if (!std::isfinite(total))
        throw std::invalid_argument("A total that is not a finite number has no cash amounts");
    std::vector<double> amounts;
    for (const double step : {20.0, 50.0, 100.0, 500.0, 1000.0}) {
        if (amounts.size() >= 8)
            break;
        // Adding 0.0 turns the -0 of a small negative total into a plain 0.
        const double amount = std::ceil(total / step) * step + 0.0;
        // Equal amounts are kept once. A total of 100 gives only 100, 500 and 1000.
        if (std::find(amounts.begin(), amounts.end(), amount) == amounts.end())
            amounts.push_back(amount);
    }
    std::sort(amounts.begin(), amounts.end());
    return amounts;
}

QString numpad_apply(const QString& field_text, const QString& key)
{
    // Code points, so that whatever was typed into the field is cut whole.
    std::u32string digits = QString(field_text).remove(QLatin1Char('.')).toStdU32String();
    if (key == QStringLiteral("⌫")) {
        if (!digits.empty())
            digits.pop_back();
        if (digits.empty())
            digits = U"0";
    } else if (key == QLatin1String("00")) {
        digits += U"00";
    } else if (digits == U"0") {
        digits = key.toStdU32String();
    } else {
        digits += key.toStdU32String();
    }
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), U'0');
    const std::size_t whole = digits.size() - 2;
    const QString text = QString::fromStdU32String(digits.substr(0, whole)) + QLatin1Char('.')
        + QString::fromStdU32String(digits.substr(whole));
    const std::optional<double> amount = parse_plain_amount(text);
    // A result outside the allowed range leaves the field as it was. Text that does not parse is
    // still returned.
    if (amount && !amount_in_range(*amount))
        return field_text;
    return text;
}

std::optional<double> read_received(const QString& field_text)
{
    // An empty field counts as 0 received, while unreadable text gives no value.
    if (field_text.trimmed().isEmpty())
        return 0.0;
    return parse_plain_amount(field_text);
}

bool covers_total(double received, double total)
{
    // Both sides are rounded to two decimals before comparing, so floating-point noise below a
    // satang neither blocks nor passes a payment.
    return round_to(received, 2) >= round_to(total, 2);
}

} // namespace kestrova
