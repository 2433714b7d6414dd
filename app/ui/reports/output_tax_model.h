#pragma once
// The lines of the output tax report (OutputTaxReport), read-only.

#include "core/books/output_tax_report.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class OutputTaxModel : public RowsModel<OutputTaxLine> {
public:
    enum Column { Date, Document, Kind, Till, Buyer, BuyerTaxId, BuyerBranch, Count, Value, Vat, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

protected:
    QVariant cell(const OutputTaxLine& line, int column, int role) const override;
};

} // namespace kestrova
