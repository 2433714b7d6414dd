#pragma once
// One part of what paid for a sale, or of what a refund handed back: a sale paid in parts
// has one tender per part; any other sale reads as one tender of its way and total.

#include "core/sale/payment_type.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kestrova {

// What a sale paid in parts is stored as, in place of one way of payment.
inline const QString SPLIT_CODE = QStringLiteral("split");

struct Tender {
    PaymentType method = PaymentType::Cash;
    double amount = 0.0; // the part of the total it pays (or of the refund it hands back)
    // Cash only: what was handed over for this part; change comes from it alone.
    std::optional<double> received;

    bool operator==(const Tender&) const = default;
};

using Tenders = std::vector<Tender>;

// A number of satang: parts are added and compared in whole satang, never as doubles.
std::int64_t satang(double amount);

// Parts of a payment the checkout will not take, with why for the cashier.
class TendersRefused : public std::runtime_error {
public:
    explicit TendersRefused(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Checks the parts paying `total`: at least two, each above 0 and within MAX_AMOUNT, exact
// to the satang, adding up to the total to the satang; at most one cash part (one drawer
// takes it), which alone may be handed over with more than its part; a PromptPay part is
// its amount exactly. Returns the change, which comes from the cash part only.
// Throws TendersRefused.
double check_tenders(const Tenders& tenders, double total);

// The cash handed over for a split sale (0 without a cash part).
double cash_received(const Tenders& tenders);

// How a refund of `refund_total` of a sale paid in parts goes back by default: by the ways
// the sale was paid, PromptPay parts first, each up to what it paid less what earlier
// refunds handed back that way (`returned_before`, per method), then cash with the rest.
// A transfer back goes to the account the money came from, and the drawer is left as
// counted as far as it can be. Parts of 0 are left out.
Tenders refund_by_methods_paid(const Tenders& paid, const Tenders& returned_before, double refund_total);

// The stored code of a payment or refund by `tenders`: one method's own code, or SPLIT_CODE.
QString tenders_code(const Tenders& tenders);

} // namespace kestrova
