/*
 * Turns counts in a product's counting unit into screen text and back, following one process-wide
 * choice of kilograms or grams for weighed products. The choice lives in one atomic shared by the
 * setter and the getter. The quantity functions read it through in_grams at each call, so a change
 * shows on the next call. Pieces never change with the setting, and the price and unit-name texts
 * do not read it.
 */
#include "core/unit_text.h"

#include "core/money.h"
#include "core/translation.h"

#include <atomic>

namespace kestrova {

namespace {

// Atomic, so it can be set and read without a lock; it stays in kilograms until set_weight_shown
// is called.
std::atomic<WeightShown> g_weight_shown{WeightShown::Kilograms};

bool in_grams(SaleUnit unit)
{
    // Grams apply only to a kilogram product, and only while grams are chosen.
    return unit == SaleUnit::Kilogram && weight_shown() == WeightShown::Grams;
}

} // namespace

void set_weight_shown(WeightShown shown)
{
    g_weight_shown = shown;
}

WeightShown weight_shown()
{
    return g_weight_shown;
}

QString shown_quantity(std::int64_t counted, SaleUnit unit)
{
    if (unit == SaleUnit::Piece)
        return counted_number(counted, unit);
    if (in_grams(unit))
        return t(QStringLiteral("scale_g"), {{"weight", format_grouped(double(counted), 0)}});
    return t(QStringLiteral("scale_kg"), {{"weight", counted_number(counted, unit)}});
}

QString typed_form(std::int64_t counted, SaleUnit unit)
{
    // Grams are typed as the bare count (1235) with no grouping, so read_typed can take the text
    // back as it stands.
    return in_grams(unit) ? QString::number(counted) : counted_number(counted, unit);
}

std::optional<std::int64_t> read_typed(const QString& text, SaleUnit unit, bool signed_ok)
{
    // A gram is this unit's whole count: grams are typed as pieces are, without a point.
    return parse_counted(text, in_grams(unit) ? SaleUnit::Piece : unit, signed_ok);
}

QString weight_key(const QString& kilogram_key)
{
    if (weight_shown() == WeightShown::Kilograms)
        return kilogram_key;
    // For example "price_kg" becomes "price_g", and a key without the suffix, such as "total",
    // becomes "total_g".
    if (kilogram_key.endsWith(QLatin1String("_kg")))
        return kilogram_key.chopped(3) + QStringLiteral("_g");
    return kilogram_key + QStringLiteral("_g");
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
