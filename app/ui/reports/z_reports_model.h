/*
 * Each row is a shift from the shift book, shown in the order it was given. Actions is the column
 * for the painted row buttons and holds no data.
 */
#pragma once
// The stored Z reports, newest first; read-only.

#include "core/store/shift_book.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class ZReportsModel : public RowsModel<ShiftRow> {
public:
    enum Column { Number, Closed, Till, Cashier, NetSales, Expected, Counted, Difference, Actions, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

protected:
    QVariant cell(const ShiftRow& row, int column, int role) const override;
};

} // namespace kestrova
