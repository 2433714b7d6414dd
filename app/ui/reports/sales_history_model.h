#pragma once
// The sales of the chosen range on the reports page, newest first, each with what its
// refunds took back and a painted button that opens its receipt. A voided sale is struck
// through and greyed: it stays in the list, as it stays in the books. A long range is read
// a page at a time, the next when the view scrolls to the end of what it has.

#include "core/store/records.h"
#include "ui/widgets/rows_model.h"

#include <functional>
#include <optional>

namespace kestrova {

class SalesHistoryModel : public RowsModel<TransactionRow> {
public:
    enum Column { Id, DateTime, Subtotal, Discount, Tax, Total, Payment, Refunded, Actions, NB_COLUMNS };

    // The page after `after`, or nothing when it could not be read (the reader reports why).
    using PageReader = std::function<std::optional<std::vector<TransactionRow>>(const SaleKey& after)>;

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

    // Lists `first`; while pages come back full (`page_size` rows), the next is read with `more`.
    void set_first_page(std::vector<TransactionRow> first, int page_size, PageReader more);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    QVariant cell(const TransactionRow& sale, int column, int role) const override;

private:
    PageReader _more;
    int _page_size = 0;
    // No more pages: the last came back short, or a read failed (the next refresh tries again).
    bool _complete = true;
};

} // namespace kestrova
