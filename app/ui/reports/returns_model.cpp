#include "ui/reports/returns_model.h"

#include "core/money.h"
#include "core/unit_text.h"
#include "core/sale/payment_type.h"
#include "core/translation.h"

namespace kestrova {

QString return_method_text(const QString& stored)
{
    const std::optional<PaymentType> type = payment_type_from_code(stored.toLower());
    if (!type)
        return stored.toUpper();
    return t(*type == PaymentType::Cash ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

QVariant ReturnsModel::cell(const ReturnRow& row, int column, int role) const
{
    if (role == Qt::TextAlignmentRole && (column == Number || column == Lines || column == Total))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && column == Reason) {
        // The whole reason and the note, which the column may cut.
        return row.note ? row.reason + QLatin1Char('\n') + *row.note : row.reason;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Number:
        return QString::number(row.number);
    case DateTime:
        return row.date;
    case User:
        // PINs off: nobody was signed in, the till is who.
        return row.user_name.isEmpty() ? t(QStringLiteral("ret_no_user")) : row.user_name;
    case Till:
        return row.till;
    case Method:
        return return_method_text(row.method);
    case Lines:
        return QString::number(row.lines);
    case Total:
        return format_money(row.total);
    case Reason:
        return row.reason;
    default:
        return {};
    }
}

QVariant ReturnLinesModel::cell(const ReturnItemRow& row, int column, int role) const
{
    if (role == Qt::TextAlignmentRole && column != Product)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Product:
        return row.name;
    case Units:
        return shown_line_quantity(row.quantity, row.weighed);
    case UnitPrice:
        return format_money(row.unit_price);
    case Amount:
        return format_money(row.subtotal);
    default:
        return {};
    }
}

} // namespace kestrova
