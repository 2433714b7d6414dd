#pragma once
// Quantities and prices in the product's unit as the screens show them, in the language
// the person chose: "1.235 kg" or "1.235 กก.", "฿120.00/kg". Receipts print their own,
// always in the same words (see line_quantity_text).

#include "core/sale/quantity.h"

#include <QString>

namespace kestrova {

// "3" pieces, "1.235 kg" of a product sold by the kilogram.
QString shown_quantity(std::int64_t counted, SaleUnit unit);
// A weighed line's or a piece line's quantity.
inline QString shown_line_quantity(std::int64_t quantity, bool weighed)
{
    return shown_quantity(quantity, weighed ? SaleUnit::Kilogram : SaleUnit::Piece);
}
// "฿120.00" as it is for a piece, "฿120.00/kg" for a kilogram.
QString price_per_unit(const QString& price, SaleUnit unit);
// The unit's own name: "piece", "kilogram".
QString unit_name(SaleUnit unit);

} // namespace kestrova
