#pragma once
// The figures of one checkout, worked out before the payment is taken.

#include "core/payment_type.h"

namespace kestrova {

class Cart;
struct ShopSettings;

struct SaleAmounts {
    double subtotal = 0.0;
    double discount = 0.0;
    double payable = 0.0;   // subtotal less discount, never below 0
    double tax = 0.0;       // VAT on the payable amount, to the satang; 0 when VAT is off
    double total = 0.0;     // what the customer pays

    // Throws UnreadableVatRate when the stored rate is no number, whether VAT is on or not:
    // a rate nobody can read is a setting to correct before money is taken.
    static SaleAmounts of(const Cart& cart, const ShopSettings& settings);

    // The change handed back for `received`: cash only, never below 0.
    double change_for(PaymentType payment, double received) const;
};

} // namespace kestrova
