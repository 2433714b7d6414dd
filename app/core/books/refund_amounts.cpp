#include "core/books/refund_amounts.h"

#include "core/money.h"
#include "core/sale/sale_amounts.h"

#include <algorithm>
#include <map>

namespace kestrova {

namespace {

// The part of `whole` that `share` of `of` is worth, to the satang.
double part(double whole, double share, double of)
{
    return of > 0.0 ? round_to(whole * share / of, 2) : 0.0;
}

} // namespace

RefundAmounts RefundAmounts::of(const RefundableSale& sale, const std::vector<RefundLineRequest>& lines)
{
    std::map<std::int64_t, const TransactionItemRow*> by_id;
    for (const TransactionItemRow& line : sale.lines)
        by_id[line.id] = &line;

    // The sale at its own prices: all of it, what earlier refunds took, what this one takes.
    double sale_gross = 0.0;
    double gross_before = 0.0;
    std::int64_t units_left = 0;
    for (const TransactionItemRow& line : sale.lines) {
        sale_gross += line.gross_of(line.quantity);
        gross_before += line.gross_of(line.refunded);
        units_left += line.quantity - line.refunded;
    }
    RefundAmounts amounts;
    std::vector<double> gross_now;
    for (const RefundLineRequest& asked : lines) {
        const TransactionItemRow& line = *by_id.at(asked.transaction_item_id);
        gross_now.push_back(line.gross_of(asked.quantity));
        amounts.subtotal += gross_now.back();
        units_left -= asked.quantity;
    }
    amounts.units_left = units_left;
    amounts.is_void = units_left == 0 && sale.untouched();

    // What all refunds of the sale will have handed back once this one is made.
    const double payable = sale.sale.total - sale.sale.tax;
    const bool last = units_left == 0;
    const double payable_back = last ? payable : part(payable, gross_before + amounts.subtotal, sale_gross);
    const double tax_back = last ? sale.sale.tax : part(sale.sale.tax, gross_before + amounts.subtotal, sale_gross);

    const double before_vat = std::max(0.0, round_to(payable_back - sale.refunded_before_vat, 2));
    amounts.tax = std::max(0.0, round_to(tax_back - sale.refunded_tax, 2));
    // What of the lines' prices is not paid back: the sale's discount share; VAT held within
    // the prices is paid back with them, so it is no discount.
    const bool within = vat_within_total(sale.sale.subtotal, sale.sale.discount, sale.sale.tax, sale.sale.total);
    const double paid_back_of_prices = within ? before_vat + amounts.tax : before_vat;
    amounts.discount = std::max(0.0, round_to(amounts.subtotal - paid_back_of_prices, 2));
    amounts.total = round_to(before_vat + amounts.tax, 2);

    // The lines share the refund's amount before VAT as they share its subtotal; the last
    // takes what rounding left, so they add up to it exactly.
    double given = 0.0;
    for (std::size_t i = 0; i < gross_now.size(); ++i) {
        const double amount = i + 1 < gross_now.size() ? part(before_vat, gross_now[i], amounts.subtotal)
                                                       : round_to(before_vat - given, 2);
        amounts.line_amounts.push_back(amount);
        given += amount;
    }
    return amounts;
}

} // namespace kestrova
