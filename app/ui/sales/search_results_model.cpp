/*
 * Gives display text only, per cell of a found product: its name, its price per its unit, and its
 * stock as shown for its unit. Every other role, and any column past Stock, gives an empty value.
 */
#include "ui/sales/search_results_model.h"

#include "core/money.h"
#include "core/unit_text.h"

namespace kestrova {

QVariant SearchResultsModel::cell(const ProductRow& product, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Name:
        return product.name;
    case Price:
        return price_per_unit(baht(product.price), product.unit);
    case Stock:
        return shown_quantity(product.stock, product.unit);
    default:
        return {};
    }
}

} // namespace kestrova
