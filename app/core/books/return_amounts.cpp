#include "core/books/return_amounts.h"

#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/quantity.h"
#include "core/shop_settings.h"

namespace kestrova {

double ReturnLineRequest::amount() const
{
    if (!weighed)
        return round_to(double(quantity) * unit_price, 2);
    const std::optional<Quantity> weight = Quantity::of_thousandths(quantity);
    return weight && amount_in_range(unit_price) ? line_amount(*weight, unit_price) : 0.0;
}

std::int64_t ReturnLineRequest::max_quantity() const
{
    return weighed ? Quantity::MAX_THOUSANDTHS : Cart::MAX_QUANTITY;
}

ReturnAmounts ReturnAmounts::of(const std::vector<ReturnLineRequest>& lines, const ShopSettings& settings)
{
    const std::optional<double> rate = settings.tax_rate();
    if (!rate)
        throw UnreadableVatRate(settings.tax_rate_text);
    ReturnAmounts amounts;
    for (const ReturnLineRequest& line : lines)
        amounts.subtotal += line.amount();
    amounts.subtotal = round_to(amounts.subtotal, 2);
    if (!settings.tax_enabled) {
        amounts.total = amounts.subtotal;
    } else if (settings.prices_include_vat) {
        amounts.tax = vat_included_in(amounts.subtotal, *rate);
        amounts.total = amounts.subtotal;
    } else {
        // The customer paid the VAT on top of the price: it goes back with it.
        amounts.tax = vat_amount(amounts.subtotal, *rate);
        amounts.total = round_to(amounts.subtotal + amounts.tax, 2);
    }
    return amounts;
}

} // namespace kestrova
