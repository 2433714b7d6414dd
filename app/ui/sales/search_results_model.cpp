#include "ui/sales/search_results_model.h"

#include "core/money.h"

namespace kestrova {

QVariant SearchResultsModel::cell(const ProductRow& product, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Name:
        return product.name;
    case Price:
        return baht(product.price);
    case Stock:
        return QString::number(product.stock);
    default:
        return {};
    }
}

} // namespace kestrova
