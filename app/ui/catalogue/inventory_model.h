#pragma once
// The inventory table: one row per product, low-stock rows on a warm background, and
// the row buttons (edit, stock, delete) painted in the last column.

#include "core/store/records.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

struct InventoryRow {
    ProductRow product;
    bool low = false; // active, with a minimum, and stock at or below it
};

class InventoryModel : public RowsModel<InventoryRow> {
public:
    enum Column { Barcode, Name, Category, Price, Cost, Stock, MinStock, Actions, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

    // Rows for `products`, each marked low or not; the number of low ones goes to `low_count`.
    static std::vector<InventoryRow> rows_of(std::vector<ProductRow> products, int* low_count);
    // Whether the cost column gives the costs (for one who may see them) or nothing.
    void set_show_costs(bool show) { _show_costs = show; }

protected:
    QVariant cell(const InventoryRow& row, int column, int role) const override;

private:
    bool _show_costs = true;
};

} // namespace kestrova
