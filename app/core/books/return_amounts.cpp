#include "core/books/return_amounts.h"

#include "core/money.h"
#include "core/shop_settings.h"

namespace kestrova {

ReturnAmounts ReturnAmounts::of(const std::vector<ReturnLineRequest>& lines, const ShopSettings& settings)
{
    const std::optional<double> rate = settings.tax_rate();
    if (!rate)
        throw UnreadableVatRate(settings.tax_rate_text);
    ReturnAmounts amounts;
    for (const ReturnLineRequest& line : lines)
        amounts.subtotal += round_to(double(line.quantity) * line.unit_price, 2);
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
