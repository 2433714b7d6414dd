#pragma once
// Quantities and prices in the product's unit as the screens show them, in the language
// the person chose: "1.235 kg" or "1.235 กก.", "฿120.00/kg". Receipts print their own,
// always in the same words (see line_quantity_text).

#include "core/sale/quantity.h"

#include <QString>

namespace kestrova {

// How the screens show and take a weight: kilograms to the gram ("1.235 kg"), or whole grams
// ("1,235 g"). Start-up and the settings page tell it, as they tell the language; receipts,
// documents and spreadsheets always say kilograms.
enum class WeightShown { Kilograms, Grams };
void set_weight_shown(WeightShown shown);
WeightShown weight_shown();

// "3" pieces, "1.235 kg" (or "1,235 g") of a product sold by the kilogram.
QString shown_quantity(std::int64_t counted, SaleUnit unit);
// A weighed line's or a piece line's quantity.
inline QString shown_line_quantity(std::int64_t quantity, bool weighed)
{
    return shown_quantity(quantity, weighed ? SaleUnit::Kilogram : SaleUnit::Piece);
}
// A count as a person types it in the unit shown: "3", "1.235" kilograms, or "1235" grams.
QString typed_form(std::int64_t counted, SaleUnit unit);
// What a person typed in the unit shown, as counting units: "1.235" kilograms or "1235"
// grams are both 1,235 g. A leading '-' is taken when `signed_ok`; nothing for text that is
// no such number.
std::optional<std::int64_t> read_typed(const QString& text, SaleUnit unit, bool signed_ok = false);
// The catalogue key of a text about weights, in the way weights are shown: `kilogram_key`
// itself, or its grams form (the key with "_g" in place of "_kg", or after it).
QString weight_key(const QString& kilogram_key);
// "฿120.00" as it is for a piece, "฿120.00/kg" for a kilogram: a price is always per kilogram.
QString price_per_unit(const QString& price, SaleUnit unit);
// The unit's own name: "piece", "kilogram".
QString unit_name(SaleUnit unit);

} // namespace kestrova
