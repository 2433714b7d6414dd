#pragma once
// The money of a return of goods without a receipt, worked out as a sale's is: the lines at
// the prices given back, with VAT on top or held within them as the shop's setting says.
// Worked out on the screen (to show it) and again as the return is stored (to store it),
// with the settings of that moment.

#include <cstdint>
#include <vector>

namespace kestrova {

struct ShopSettings;

// One product taken back: how many units, at what price each.
struct ReturnLineRequest {
    std::int64_t product_id = 0;
    std::int64_t quantity = 1;
    double unit_price = 0.0;
    // Goods sold by the kilogram: quantity counts grams, unit_price is per kilogram. It must
    // be what the product is sold by.
    bool weighed = false;

    // The line's amount to the satang; a weight's halves go to even.
    double amount() const;
    std::int64_t max_quantity() const;
};

struct ReturnAmounts {
    double subtotal = 0.0; // the lines at the prices given back
    double tax = 0.0; // VAT handed back, within or on top of the subtotal
    double total = 0.0; // money handed back

    // Throws UnreadableVatRate when the stored rate is no number, as a sale's amounts do.
    static ReturnAmounts of(const std::vector<ReturnLineRequest>& lines, const ShopSettings& settings);
};

} // namespace kestrova
