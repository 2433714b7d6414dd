/*
 * Turns each stored Z report into its table cells: the money columns are right-aligned, and a
 * nonzero cash difference is coloured, with a shortfall in one colour and a surplus in another.
 * The cashier shown is the person who closed the shift, or the shift's own user when no closer
 * name is stored.
 */
#include "ui/reports/z_reports_model.h"

#include "core/books/shift_report.h"
#include "core/money.h"

#include <QBrush>
#include <QColor>

namespace kestrova {

QVariant ZReportsModel::cell(const ShiftRow& row, int column, int role) const
{
    if (role == Qt::TextAlignmentRole && column >= NetSales && column <= Difference)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && column == Difference && row.difference() != 0)
        return QBrush(row.difference() < 0 ? QColor(0xc0, 0x39, 0x2b) : QColor(0xd3, 0x54, 0x00));
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Number:
        // A report without a number shows 0, and an uncounted drawer shows 0 in Counted.
        return QString::number(row.z_number.value_or(0));
    case Closed:
        return row.closed_at.value_or(QString());
    case Till:
        return row.till;
    case Cashier:
        return row.closed_by_name.isEmpty() ? row.user_name : row.closed_by_name;
    case NetSales:
        return format_money(row.figures.net_sales());
    case Expected:
        return format_money(row.figures.expected_cash());
    case Counted:
        return format_money(row.counted_cash.value_or(0));
    case Difference:
        return signed_money(row.difference());
    default:
        return {};
    }
}

} // namespace kestrova
