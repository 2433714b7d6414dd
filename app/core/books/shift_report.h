#pragma once
// The X and Z reports as printed lines: what a shift sold and refunded, by way of payment,
// its VAT, the cash movements and the drawer. An open shift prints as an X report (figures
// as they stand); a closed one as its Z report, with the count and the difference.

#include "core/sale/receipt_line.h"
#include "core/store/shift_book.h"

#include <QDateTime>

#include <vector>

namespace kestrova {

struct ShopSettings;

// A difference as shown: "+0.25", "-0.25", "0.00".
QString signed_money(double amount);

// `reprint` marks a Z report printed again as a copy.
std::vector<ReceiptLine> shift_report_lines(const ShopSettings& settings, const ShiftRow& shift,
                                            const std::vector<CashMovementRow>& movements, const QDateTime& printed_at,
                                            bool reprint = false);
// The X report as whoever asked may see it: a blind one names the shift and counts its
// sales and refunds, and says the money figures are the owner's.
std::vector<ReceiptLine> x_report_lines(const ShopSettings& settings, const XReport& report,
                                        const QDateTime& printed_at);

} // namespace kestrova
