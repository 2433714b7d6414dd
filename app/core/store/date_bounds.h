#pragma once
// The WHERE clause of a date range on one column: both ends included, an empty end not
// applied. The dates are bound values, compared as text (the stored form sorts as time).

#include "core/store/records.h"
#include "core/store/sql_database.h"

#include <QStringList>

namespace kestrova {

struct DateBounds {
    QString clause; // "" or " WHERE ..." / " AND ..."
    std::vector<SqlValue> values;
};

inline DateBounds date_bounds(const QString& column, const DateRange& range,
                              const QString& joiner = QStringLiteral(" WHERE "))
{
    DateBounds bounds;
    QStringList parts;
    if (!range.from.isEmpty()) {
        parts << column + QStringLiteral(" >= ?");
        bounds.values.emplace_back(range.from);
    }
    if (!range.to.isEmpty()) {
        parts << column + QStringLiteral(" <= ?");
        bounds.values.emplace_back(range.to);
    }
    if (!parts.isEmpty())
        bounds.clause = joiner + parts.join(QStringLiteral(" AND "));
    return bounds;
}

} // namespace kestrova
