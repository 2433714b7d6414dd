/*
 * Turns product records into inventory rows, each with a low-stock flag, and gives the table its
 * cells. rows_of is static: it flags every row while building, and counts the flagged ones for the
 * summary. cell gives the low rows a background and formats price, cost and quantities by unit.
 * The cost cell is filled only when set_show_costs allows it.
 */
#include "ui/catalogue/inventory_model.h"

#include "core/money.h"
#include "core/unit_text.h"

#include <QBrush>
#include <QColor>

namespace kestrova {

std::vector<InventoryRow> InventoryModel::rows_of(std::vector<ProductRow> products, int* low_count)
{
    // The rows just read carry what the low-stock selection tests; a second scan of the
    // catalogue per keystroke would only repeat it.
    std::vector<InventoryRow> rows;
    rows.reserve(products.size());
    int low = 0;
    for (ProductRow& p : products) {
        // A row is low only if it is active, has a minimum set, and its stock is at or below that
        // minimum. Stock 5 with minimum 5 is low. Without a minimum a row is never low, however
        // small its stock.
        const bool is_low = p.active == 1 && p.min_stock && p.stock <= *p.min_stock;
        low += is_low ? 1 : 0;
        rows.push_back(InventoryRow{std::move(p), is_low});
    }
    // low_count may be null, in which case the count is not returned.
    if (low_count)
        *low_count = low;
    return rows;
}

QVariant InventoryModel::cell(const InventoryRow& row, int column, int role) const
{
    if (role == Qt::BackgroundRole) {
        // The background covers every column except Actions.
        if (column != Actions && row.low)
            return QBrush(QColor(0xff, 0xf3, 0xcd));
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    const ProductRow& p = row.product;
    switch (column) {
    case Barcode:
        return p.barcode.value_or(QString());
    case Name:
        return p.name;
    case Category:
        return p.category;
    case Price:
        return price_per_unit(baht(p.price), p.unit);
    case Cost:
        // With costs hidden the cell is an empty variant, so no figure reaches the view even if
        // the column is shown.
        return _show_costs ? QVariant(baht(p.cost)) : QVariant();
    case Stock:
        return shown_quantity(p.stock, p.unit);
    case MinStock:
        // A product without a minimum shows an empty cell.
        return p.min_stock ? shown_quantity(*p.min_stock, p.unit) : QString();
    default:
        return {};
    }
}

} // namespace kestrova
