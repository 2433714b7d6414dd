/*
 * Converts payment types to and from the codes the store keeps.
 */
#include "core/sale/payment_type.h"

namespace kestrova {

QString payment_code(PaymentType type)
{
    // Any type but Cash is written "promptpay".
    return type == PaymentType::Cash ? QStringLiteral("cash") : QStringLiteral("promptpay");
}

std::optional<PaymentType> payment_type_from_code(const QString& code)
{
    if (code == QLatin1String("cash"))
        return PaymentType::Cash;
    if (code == QLatin1String("promptpay"))
        return PaymentType::PromptPay;
    return std::nullopt;
}

bool is_cash_code(const QString& code)
{
    // Unlike payment_type_from_code, which matches exactly, "CASH" counts too.
    return code.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}

} // namespace kestrova
