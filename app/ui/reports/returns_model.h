#pragma once
// The returns without a receipt of a range of days, newest first, and the lines of one;
// read-only.

#include "core/store/return_book.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class ReturnsModel : public RowsModel<ReturnRow> {
public:
    enum Column { Number, DateTime, User, Till, Method, Lines, Total, Reason, Actions, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

protected:
    QVariant cell(const ReturnRow& row, int column, int role) const override;
};

class ReturnLinesModel : public RowsModel<ReturnItemRow> {
public:
    enum Column { Product, Units, UnitPrice, Amount, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

protected:
    QVariant cell(const ReturnItemRow& row, int column, int role) const override;
};

// How the money went back, in the words of the current language; a code the program
// does not write shows as stored, in capitals.
QString return_method_text(const QString& stored);

} // namespace kestrova
