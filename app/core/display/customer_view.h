#pragma once
// What the customer sees of the sale at the counter, on the window turned to them and on
// the pole display: a welcome while nobody is being served, the lines as they are rung up
// with the amount to pay, the PromptPay code while they pay by it, then thanks and the
// change. One model for both, so the two never tell the customer different things.

#include "core/sale/payment_type.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova {

struct CustomerLine {
    std::int64_t product_id = 0;
    QString name;
    std::int64_t quantity = 1;
    double price = 0.0;
    double amount = 0.0; // price times quantity
    bool weighed = false; // quantity counts grams

    bool operator==(const CustomerLine&) const = default;
};

// The VAT as the sales page shows it: added on top, or the part of the total that is VAT.
struct CustomerVat {
    double rate = 0.0; // per cent
    bool included = false;
    double amount = 0.0;

    bool operator==(const CustomerVat&) const = default;
};

struct CustomerView {
    enum class State { Welcome, RingingUp, PromptPay, Thanks };

    State state = State::Welcome;
    std::vector<CustomerLine> lines;
    int last_line = -1; // the line just added or changed; -1 when none
    double discount = 0.0;
    std::optional<CustomerVat> vat;
    double payable = 0.0; // what the customer pays, the same figure as the cashier's
    QString payload; // PromptPay: the text of the code
    PaymentType payment = PaymentType::Cash; // thanks: how the sale was paid
    double paid = 0.0; // thanks: what the customer handed over
    double change = 0.0; // thanks: what they get back

    bool operator==(const CustomerView&) const = default;
};

// The line of `after` that differs from `before` (its product added, or its quantity or
// price changed), the last such line when several did; -1 when none did (a line removed,
// the same cart).
int changed_line(const std::vector<CustomerLine>& before, const std::vector<CustomerLine>& after);

} // namespace kestrova
