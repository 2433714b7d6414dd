#pragma once
// The transfer slips shown for PromptPay sales. A slip's reference pays for one sale only:
// the same slip shown again, at this till or another, is refused with the sale it paid.

#include "core/sale/promptpay_slip.h"
#include "core/store/store_error.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrova {

class SqlDatabase;
class Store;

struct StoredSlip {
    QString bank_code;
    QString reference;
    std::int64_t sale_id = 0; // the receipt number the slip paid
    QString till;
    QString scanned_at;
};

// A slip whose reference already paid for another sale.
class SlipAlreadyUsed : public StoreError {
public:
    SlipAlreadyUsed(const QString& reference, std::int64_t sale_id);

    QString reference;
    std::int64_t sale_id;
};

class PaymentSlips {
public:
    explicit PaymentSlips(Store& store)
        : _store(store)
    {
    }

    // The slip stored under `reference`, if one is: asked as the slip is scanned, so that
    // the cashier hears of a used one at once.
    std::optional<StoredSlip> find(const QString& reference);
    // The slip the sale was paid with, if any.
    std::optional<StoredSlip> of_sale(std::int64_t sale_id);

    // Stores `slip` for the sale `sale_id`, inside the sale's own unit of work. Throws
    // SlipAlreadyUsed when its reference is taken, also by a sale of another till that
    // committed a moment ago: the unique reference decides, and the sale's unit then
    // rolls back whole.
    static void record(SqlDatabase& db, const PromptPaySlip& slip, std::int64_t sale_id, const QString& till);

private:
    Store& _store;
};

} // namespace kestrova
