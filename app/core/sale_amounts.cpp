#include "core/sale_amounts.h"

#include "core/cart.h"
#include "core/money.h"
#include "core/shop_settings.h"

#include <algorithm>

namespace kestrova {

SaleAmounts SaleAmounts::of(const Cart& cart, const ShopSettings& settings)
{
    const std::optional<double> rate = settings.tax_rate();
    if (!rate)
        throw UnreadableVatRate(settings.tax_rate_text);
    SaleAmounts amounts;
    amounts.subtotal = cart.subtotal();
    amounts.discount = cart.discount();
    amounts.payable = cart.payable();
    amounts.tax = settings.tax_enabled ? vat_amount(amounts.payable, *rate) : 0.0;
    amounts.total = amounts.payable + amounts.tax;
    return amounts;
}

double SaleAmounts::change_for(PaymentType payment, double received) const
{
    return payment == PaymentType::Cash ? std::max(0.0, received - total) : 0.0;
}

} // namespace kestrova
