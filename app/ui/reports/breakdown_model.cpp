/*
 * Shows one BreakdownRow per table row, remembering the grouping way so the group label and the
 * gross cell suit it.
 */
#include "ui/reports/breakdown_model.h"

#include "core/money.h"

namespace kestrova {

void BreakdownModel::show(const SalesBreakdown& breakdown, BreakdownBy by)
{
    _by = by;
    set_rows(breakdown.rows(by));
}

QVariant BreakdownModel::cell(const BreakdownRow& row, int column, int role) const
{
    if (role == Qt::TextAlignmentRole && column != Group)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Group:
        return SalesBreakdown::label(_by, row);
    case Sales:
        return QString::number(row.sales);
    case Revenue:
        return baht(row.revenue);
    case Vat:
        return baht(row.vat);
    case Gross:
        // A way that has no gross figure leaves this cell blank.
        return SalesBreakdown::has_gross(_by) ? baht(row.gross()) : QString();
    default:
        return {};
    }
}

} // namespace kestrova
