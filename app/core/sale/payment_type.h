#pragma once
// How a sale was paid. The store keeps the code text ("cash", "promptpay").

#include <QString>

#include <optional>

namespace kestrova {

enum class PaymentType { Cash, PromptPay };

QString payment_code(PaymentType type);
// The type a stored code names, or nothing for a code this program does not write.
std::optional<PaymentType> payment_type_from_code(const QString& code);
// Whether a stored code means cash, in any letter case (older receipts compared it so).
bool is_cash_code(const QString& code);

} // namespace kestrova
