#pragma once
// A VAT-registered shop's March 2026 on two tills, "front" and "back", for the output tax
// report: abbreviated tax invoices, two full tax invoices, a credit note, a plain refund, a
// sale made while the invoice mode was off, a return without a receipt, and a sale just
// before and just after the month. Tea at 20.00 with 7% VAT on top, so every figure is worked
// by hand (see the .cpp for the month, sale by sale).

#include "core/store/records.h"
#include "support/test_shop.h"

namespace kestrova::testing {

extern const Buyer TAX_MONTH_BUYER;

void stock_tax_month(TestShop& shop);

} // namespace kestrova::testing
