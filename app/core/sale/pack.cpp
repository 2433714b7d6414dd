/*
 * Counts the stock pieces a line moves and names pack lines for display.
 */
#include "core/sale/pack.h"

#include "core/translation.h"

namespace kestrova {

std::int64_t stock_pieces(std::int64_t quantity, std::int64_t pieces_per_unit)
{
    // Three packs of 12 move 36 pieces; a line of pieces passes 1.
    return quantity * pieces_per_unit;
}

QString pack_line_name(const QString& product_name, std::int64_t pieces, const QString& label)
{
    // A blank label falls back to the translated "pack_of" text.
    const QString pack = label.trimmed().isEmpty() ? t(QStringLiteral("pack_of"), {{"pieces", QString::number(pieces)}})
                                                   : label.trimmed();
    return QStringLiteral("%1 (%2)").arg(product_name, pack);
}

} // namespace kestrova
