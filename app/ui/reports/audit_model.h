#pragma once
// The record of sensitive actions as the owner reads it, newest first; read-only.

#include "core/store/records.h"
#include "ui/widgets/rows_model.h"

namespace kestrova {

class AuditModel : public RowsModel<AuditRow> {
public:
    enum Column { At, User, Action, Detail, ApprovedBy, NB_COLUMNS };

    using RowsModel::RowsModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : NB_COLUMNS;
    }

    // The action as the person reads it ("Refund", "Sign-in failed"); a stored code no text
    // is known for shows as stored.
    static QString action_text(const QString& code);

protected:
    QVariant cell(const AuditRow& row, int column, int role) const override;
};

} // namespace kestrova
