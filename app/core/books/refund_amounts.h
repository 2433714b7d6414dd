#pragma once
// The money of one refund, worked out before it is made (to show it) and again as it is
// stored (to store it). The refunds of a sale share the sale's payable amount and its VAT
// as their lines share its subtotal, so a refund carries its part of the sale's discount.
// Each refund is worked out on what all the sale's refunds will have taken back once it is
// made, less what the earlier ones handed back: however a sale is refunded, in one go or
// in parts, its refunds add up to exactly its total once every unit is back, never more.

#include "core/store/records.h"

#include <vector>

namespace kestrova {

struct RefundAmounts {
    double subtotal = 0.0; // the units at the sale's prices
    double discount = 0.0; // their share of the sale's discount
    double tax = 0.0; // VAT handed back
    double total = 0.0; // money handed back
    std::vector<double> line_amounts; // before VAT, one per line asked for, adding up to total less tax
    std::int64_t units_left = 0; // units of the sale not refunded once this one is made
    bool is_void = false; // it takes back the whole sale, nothing of which was refunded before

    // `lines` name lines of `sale` with quantities that have already been checked: each
    // within what its line has left.
    static RefundAmounts of(const RefundableSale& sale, const std::vector<RefundLineRequest>& lines);
};

} // namespace kestrova
