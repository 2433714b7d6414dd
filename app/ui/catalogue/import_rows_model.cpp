/*
 * Gives each cell of the import preview its text and, for refused rows, its colour. RowsModel asks
 * cell for one row, column and role at a time. Barcode, name and price come from the product of an
 * added or updated row. A refused row shows its raw cells in the name column instead.
 */
#include "ui/catalogue/import_rows_model.h"

#include "core/money.h"
#include "core/translation.h"

#include <QBrush>
#include <QColor>

namespace kestrova {

namespace {

// Refused leaves the switch and shares the final return, so any fate not matched above also reads
// as refused.
QString fate_text(ImportFate fate)
{
    switch (fate) {
    case ImportFate::Added:
        return t(QStringLiteral("imp_fate_added"));
    case ImportFate::Updated:
        return t(QStringLiteral("imp_fate_updated"));
    case ImportFate::Refused:
        break;
    }
    return t(QStringLiteral("imp_fate_refused"));
}

} // namespace

QVariant ImportRowsModel::cell(const ImportRow& row, int column, int role) const
{
    const bool refused = row.fate == ImportFate::Refused;
    // Only the Fate and Reason cells of a refused row are coloured. Every other role except
    // display returns an empty value.
    if (role == Qt::ForegroundRole && refused && (column == Fate || column == Reason))
        return QBrush(QColor(0xc0, 0x39, 0x2b));
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Row:
        return QString::number(row.row);
    case Fate:
        return fate_text(row.fate);
    case Barcode:
        // Barcode and Price stay blank for a refused row.
        return refused ? QString() : row.product.barcode;
    case Name:
        // A refused row has no product: it shows its cells as read, so the owner finds it
        // in the spreadsheet.
        return refused ? row.cells.join(QStringLiteral(", ")) : row.product.name;
    case Price:
        return refused ? QString() : baht_spaced(row.product.price);
    case Reason:
        // Every row gives its reason, whatever its fate.
        return row.reason();
    default:
        return {};
    }
}

} // namespace kestrova
