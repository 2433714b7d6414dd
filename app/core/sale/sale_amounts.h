#pragma once
// The figures of one checkout, worked out before the payment is taken.

#include "core/sale/payment_type.h"

namespace kestrova {

class Cart;
struct ShopSettings;

struct SaleAmounts {
    double subtotal = 0.0;
    double discount = 0.0;
    double payable = 0.0; // subtotal less discount, never below 0
    // VAT to the satang, 0 when VAT is off: on the payable amount, or, when prices include
    // VAT, the part of the payable amount that is VAT.
    double tax = 0.0;
    double total = 0.0; // what the customer pays: payable plus VAT, or payable when it holds the VAT

    // Throws UnreadableVatRate when the stored rate is no number, whether VAT is on or not:
    // a rate nobody can read is a setting to correct before money is taken.
    static SaleAmounts of(const Cart& cart, const ShopSettings& settings);

    // The change handed back for `received`: cash only, never below 0.
    double change_for(PaymentType payment, double received) const;
};

// Whether a sale's (or refund's) VAT is within its total, as with prices that include VAT,
// rather than added on top: told from its stored figures, so it holds for every sale since
// they were stored, whatever the setting says today.
bool vat_within_total(double subtotal, double discount, double tax, double total);

} // namespace kestrova
