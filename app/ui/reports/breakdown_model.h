#pragma once
// The rows of one way of taking the range's sales apart (SalesBreakdown), read-only.

#include "core/books/sales_breakdown.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class BreakdownModel : public RowsModel<BreakdownRow> {
public:
    enum Column { Group, Sales, Revenue, Vat, Gross, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

    // The rows of `by` from `breakdown`.
    void show(const SalesBreakdown& breakdown, BreakdownBy by);
    BreakdownBy by() const { return _by; }

protected:
    QVariant cell(const BreakdownRow& row, int column, int role) const override;

private:
    BreakdownBy _by = BreakdownBy::Category;
};

} // namespace kestrova
