#pragma once
// The barcodes a label scale prints: 13 digits read as an EAN-13 whose first two digits
// (02 or 20 to 29, numbers kept for goods priced in the shop) mark a weighed item. After
// the prefix come the item code the scale knows the product by, an optional check digit of
// the value, the value (the weight, or the price), and the EAN-13 check digit:
//
//     prefix(2) + item code + [value check (1)] + value + EAN check (1) = 13 digits
//
// The shop sets once how its scale lays these out.

#include "core/sale/quantity.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <stdexcept>

namespace kestrova {

enum class ScaleValue { Weight, Price };

struct ScaleLayout {
    // The prefixes the scale prints, each "02" or "20" to "29". None: the shop has no label
    // scale, and no code is read as one.
    std::set<QString> prefixes;
    int item_digits = 5;
    ScaleValue value = ScaleValue::Weight;
    int value_digits = 5;
    // Digits of the value after its point: a weight in kilograms to 3 at most (the gram), a
    // price in baht to 2 at most (the satang).
    int decimals = 3;
    // A check digit of the value, placed before it, as the scale computes it for a value of
    // 4 or 5 digits.
    bool value_check = false;

    // The prefixes a layout may use, in order.
    static QStringList allowed_prefixes();

    bool in_use() const { return !prefixes.empty(); }

    // What breaks the rules, as catalogue text keys; empty for a layout a scale can print:
    // item digits + value digits (+ 1 with the value check) = 10, each part at least 1 digit,
    // the value check only on 4 or 5 value digits, decimals within the value's digits and
    // no finer than the gram or the satang.
    QStringList faults() const;

    // The stored text: "prefix=02,20-29;item=5;value=weight;digits=5;decimals=3;check=0",
    // "prefix=none;..." when the shop has no scale.
    QString text() const;
    // Reads a stored text; throws ScaleLayoutUnreadable naming what cannot be read. The parts
    // may come in any order; every one must be there, once. It does not check faults().
    static ScaleLayout parse(const QString& text);

    friend bool operator==(const ScaleLayout&, const ScaleLayout&) = default;
};

class ScaleLayoutUnreadable : public std::runtime_error {
public:
    explicit ScaleLayoutUnreadable(const QString& why);
};

// What a scale's code says: the item code as printed (leading zeros kept), and the weight or
// the price on the label.
struct ScaleReading {
    QString item_code;
    std::optional<Quantity> weight;
    std::optional<double> price; // baht, whole satang
};

// A code the layout's prefixes mark as a scale's that cannot be taken as it reads.
class ScaleCodeRefused : public std::runtime_error {
public:
    enum class Reason {
        CheckDigit, // the EAN-13 check digit is not the one its digits give: misread
        ValueCheckDigit, // the value's own check digit does not match it: misread
        NoValue, // the label weighs or costs nothing
        TooLarge, // weighs more than a sale line holds, or costs more than any amount
    };
    ScaleCodeRefused(Reason reason, const QString& code);
    // The catalogue text key that tells the cashier, with the field {code}.
    QString text_key() const;

    Reason reason;
    QString code;
};

// Nothing for a code that is no scale code of this layout (not 13 ASCII digits, or a prefix
// the layout does not use, or no layout in use); the reading for one; throws
// ScaleCodeRefused for a code of the scale's prefix whose check digits fail, or whose value
// cannot be a sale line's.
std::optional<ScaleReading> decode_scale_barcode(const QString& code, const ScaleLayout& layout);

// The EAN-13 check digit of the first 12 digits; -1 when they are not 12 ASCII digits.
int ean13_check_digit(const QString& twelve_digits);
// The check digit a scale puts before a value of 4 or 5 ASCII digits; -1 for anything else.
int value_check_digit(const QString& value_digits);
// The code this layout prints for an item code and a value given as its digits without the
// point ("01234" for 1.234 kg at 3 decimals), check digits worked out: the settings page's
// example. Empty when the layout has faults or the parts do not fit it.
QString make_scale_barcode(const ScaleLayout& layout, const QString& prefix, const QString& item_code,
                           const QString& value_digits);

} // namespace kestrova
