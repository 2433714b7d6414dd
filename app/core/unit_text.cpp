#include "core/unit_text.h"

#include "core/translation.h"

namespace kestrova {

QString shown_quantity(std::int64_t counted, SaleUnit unit)
{
    if (unit == SaleUnit::Piece)
        return counted_number(counted, unit);
    return t(QStringLiteral("scale_kg"), {{"weight", counted_number(counted, unit)}});
}

QString price_per_unit(const QString& price, SaleUnit unit)
{
    return unit == SaleUnit::Piece ? price : t(QStringLiteral("price_per_kg"), {{"price", price}});
}

QString unit_name(SaleUnit unit)
{
    return t(unit == SaleUnit::Piece ? QStringLiteral("unit_piece") : QStringLiteral("unit_kg"));
}

} // namespace kestrova
