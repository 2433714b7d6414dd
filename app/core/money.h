#pragma once
// Money and number texts, exact to the satang. Every figure is rounded on the exact
// binary value of the double, halves to even, the way the shop's figures have always
// been printed: 12.5 shows as "12" with no decimals, 13.5 as "14".

#include <QString>

#include <optional>

namespace kestrova {

QString format_fixed(double value, int decimals); // "{x:.2f}", "{x:.0f}"
QString format_grouped(double value, int decimals); // "{x:,.2f}", "{x:,.0f}"
QString format_2f(double value); // 1234.5  -> "1234.50"
QString format_money(double value); // 1234.5  -> "1,234.50"
QString baht(double value); // "฿1,234.50" (tables, cart, search)
QString baht_spaced(double value); // "฿ 1,234.50" (totals, dialogs, reports)
QString baht_price(double value); // "฿1,234", "฿7.50" (quick buttons: whole baht when whole)
QString baht_spaced_whole(double value); // "฿ 1,000" (quick cash amounts)

// The most any amount typed or read from a file may be: larger is a slip of the finger or a
// hostile file, never a sale of a small shop.
constexpr double MAX_AMOUNT = 10'000'000.0;
// A number of baht the shop can hold: finite, from 0 to MAX_AMOUNT.
bool amount_in_range(double amount);

// Rounds to `decimals` places on the exact binary value, halves to even.
double round_to(double value, int decimals);
// VAT of a payable amount at a percentage rate, rounded to the satang.
double vat_amount(double payable, double rate_percent);
// The VAT within a total that includes it (total × rate ÷ (100 + rate)), rounded the same way.
double vat_included_in(double total, double rate_percent);

// Shortest text that reads back as the same double, with at least one digit after
// the point: 7 -> "7.0", 7.5 -> "7.5".
QString shortest_decimal(double value);

// A decimal number as a setting or a typed text may hold it ("7", " 7.5 ", "1e1").
// Not-a-number and infinities are refused: no amount of money is either.
std::optional<double> parse_decimal(const QString& text);
// A whole number: digits with an optional sign, blanks around them.
std::optional<long long> parse_whole(const QString& text);
// What a cashier types: digits with an optional point and sign, blanks around them.
// Nothing else (no exponent, no "nan", no thousands commas, no non-ASCII digits).
std::optional<double> parse_plain_amount(const QString& text);

} // namespace kestrova
