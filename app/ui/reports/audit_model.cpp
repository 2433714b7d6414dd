/*
 * Turns audit rows into table cells: each column reads one field of the row, and the action column
 * looks its code up as a translation key.
 */
#include "ui/reports/audit_model.h"

#include "core/translation.h"

namespace kestrova {

QString AuditModel::action_text(const QString& code)
{
    const QString key = QStringLiteral("audit_") + code;
    const QString text = t(key);
    // A lookup that comes back as the key itself means no text is known, so the stored code shows
    // instead: code "x" looks up "audit_x".
    return text == key ? code : text;
}

QVariant AuditModel::cell(const AuditRow& row, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case At:
        return row.at;
    case User:
        return row.user_name;
    case Action:
        return action_text(row.action);
    case Detail:
        return row.detail;
    case ApprovedBy:
        return row.approved_by_name;
    default:
        return {};
    }
}

} // namespace kestrova
