#pragma once
// The sales page's search results: name, price and stock of each product found. Each
// row keeps the product as it was read, which is what adding it to the cart uses.

#include "core/store/records.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class SearchResultsModel : public RowsModel<ProductRow> {
public:
    enum Column { Name, Price, Stock, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

protected:
    QVariant cell(const ProductRow& product, int column, int role) const override;
};

} // namespace kestrova
