#pragma once
// The rows of a product import's preview, each with its fate: added, updated (by its
// barcode) or refused, and why.

#include "core/data/product_import.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class ImportRowsModel : public RowsModel<ImportRow> {
public:
    enum Column { Row, Fate, Barcode, Name, Price, Reason, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

protected:
    QVariant cell(const ImportRow& row, int column, int role) const override;
};

} // namespace kestrova
