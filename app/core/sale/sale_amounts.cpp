#include "core/sale/sale_amounts.h"

#include "core/money.h"
#include "core/sale/cart.h"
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
    if (!settings.tax_enabled) {
        amounts.total = amounts.payable;
    } else if (settings.prices_include_vat) {
        amounts.tax = vat_included_in(amounts.payable, *rate);
        amounts.total = amounts.payable;
    } else {
        amounts.tax = vat_amount(amounts.payable, *rate);
        amounts.total = amounts.payable + amounts.tax;
    }
    return amounts;
}

bool vat_within_total(double subtotal, double discount, double tax, double total)
{
    return tax > 0 && format_2f(total) == format_2f(std::max(0.0, subtotal - discount));
}

double SaleAmounts::change_for(PaymentType payment, double received) const
{
    return payment == PaymentType::Cash ? std::max(0.0, received - total) : 0.0;
}

} // namespace kestrova
