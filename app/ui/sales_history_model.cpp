#include "ui/sales_history_model.h"

#include "core/money.h"
#include "core/translation.h"

namespace kestrova {

namespace {

// The payment as the history shows it: the words of the current language for the two
// codes the program writes, any other stored code in capitals.
QString payment_text(const QString& stored)
{
    const std::optional<PaymentType> type = payment_type_from_code(stored.toLower());
    if (!type)
        return stored.toUpper();
    return t(*type == PaymentType::Cash ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

} // namespace

QVariant SalesHistoryModel::cell(const TransactionRow& sale, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Id:
        return QString::number(sale.id);
    case DateTime:
        return sale.date;
    case Subtotal:
        return baht_spaced(sale.subtotal);
    case Discount:
        return baht_spaced(sale.discount);
    case Tax:
        return baht_spaced(sale.tax);
    case Total:
        return baht_spaced(sale.total);
    case Payment:
        return payment_text(sale.payment_type);
    default:
        return {};
    }
}

} // namespace kestrova
