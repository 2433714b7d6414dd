#pragma once
// The expense book's listing, newest first, each row with a painted delete button.

#include "core/store/records.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class ExpensesModel : public RowsModel<ExpenseRow> {
public:
    enum Column { Id, Date, Category, Amount, Note, Actions, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

    // The six category texts in the order offered, and the English word stored for each.
    static const std::vector<std::pair<const char*, const char*>>& categories();
    // A stored category as shown: the current language's text of the category whose
    // English word begins the stored text's first word, else the stored text itself.
    static QString category_text(const QString& stored);

protected:
    QVariant cell(const ExpenseRow& expense, int column, int role) const override;
};

} // namespace kestrova
