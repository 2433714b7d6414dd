#pragma once
// The sales of the chosen range on the reports page, newest first, each with what its
// refunds took back and a painted button that opens its receipt. A voided sale is struck
// through and greyed: it stays in the list, as it stays in the books.

#include "core/store/records.h"
#include "ui/rows_model.h"

namespace kestrova {

class SalesHistoryModel : public RowsModel<TransactionRow> {
public:
    enum Column { Id, DateTime, Subtotal, Discount, Tax, Total, Payment, Refunded, Actions, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : NB_COLUMNS; }

protected:
    QVariant cell(const TransactionRow& sale, int column, int role) const override;
};

} // namespace kestrova
