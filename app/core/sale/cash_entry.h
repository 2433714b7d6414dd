#pragma once
// The arithmetic of taking cash: suggested amounts, the keypad that types satang from
// the right, and reading what the cashier typed.

#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

// Whole amounts in ascending order, at most 8: the total rounded up to steps of
// 20, 50, 100, 500 and 1000.
std::vector<double> suggest_amounts(double total);

// The received field's new text after one keypad key ("0"-"9", "00", "⌫"). A key that would
// take the amount above MAX_AMOUNT leaves the text as it was.
QString numpad_apply(const QString& field_text, const QString& key);
// The most characters the received field takes: MAX_AMOUNT with its satang and a few blanks.
constexpr int RECEIVED_MAX_LENGTH = 16;

// The received field's value: an empty text is 0, a plain decimal is its value, and
// anything else is no number.
std::optional<double> read_received(const QString& field_text);

// Whether `received` covers `total`, judged to the satang as their two-decimal texts show.
bool covers_total(double received, double total);

} // namespace kestrova
