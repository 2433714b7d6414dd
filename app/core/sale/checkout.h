#pragma once
// The last step of a sale: the payment has been taken; store the sale whole, then write
// its receipt. A receipt that cannot be written does not undo a stored sale.

#include "core/access/actor.h"
#include "core/sale/payment_type.h"
#include "core/sale/promptpay_slip.h"
#include "core/sale/receipt_line.h"
#include "core/sale/sale_amounts.h"
#include "core/sale/tender.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kestrova {

class Cart;
class Store;
struct ShopSettings;
struct StoredSale;

// A sale the checkout will not store, with why for the cashier.
class SaleRefused : public std::runtime_error {
public:
    enum class Why {
        CartChanged, // the amounts were worked out for another state of the cart
        TooLarge, // the total is above MAX_AMOUNT
        BadReceived, // cash received that is no amount, short of the total or above MAX_AMOUNT
        BadParts, // parts of a payment in parts that are not sound (see check_tenders)
    };

    SaleRefused(Why why, const QString& message)
        : std::runtime_error(message.toStdString())
        , why(why)
    {
    }

    Why why;
};

// A sale that is in the store.
struct CompletedSale {
    std::int64_t id = 0;
    // For a sale paid in parts: Cash when one part is cash (the drawer opens for it).
    PaymentType payment = PaymentType::Cash;
    Tenders tenders; // the parts of a sale paid in parts; empty for any other sale
    double total = 0.0;
    double received = 0.0;
    double change = 0.0;
    std::vector<ReceiptLine> receipt_lines; // what the receipt printer prints
    QString receipt_text;
    QString receipt_path; // relative, as written
    std::optional<QString> receipt_error; // why the receipt file was not written
    std::optional<QString> receipt_name_taken; // its own name was taken: written as receipt_path
    // An earlier try of this cart had stored the sale (its confirmation was lost on the
    // way): this is that sale, with its own receipt; nothing was stored a second time.
    bool stored_before = false;
};

class Checkout {
public:
    // Receipts are written under `receipts_base` (in its folder "receipts").
    Checkout(Store& store, QDir receipts_base);

    // The folder the receipt files are written to.
    QString receipts_folder() const { return _receipts_base.filePath(QStringLiteral("receipts")); }

    // The clock the receipt is stamped with; tests set a fixed one.
    void set_clock(std::function<QDateTime()> clock) { _clock = std::move(clock); }
    // Where receipts are written (in its folder "receipts"); refunds write theirs there too.
    const QDir& receipts_base() const { return _receipts_base; }

    // Stores the cart as a sale paid with `payment`, then writes its receipt. Throws when
    // the sale could not be stored; nothing of it is then in the store, unless the
    // connection was lost while it committed. Paying the same cart again is then safe: the
    // sale is stored under the cart's key once, and a retry finds it (stored_before).
    // `actor` sells: the one signed in. The owner's approval the sale carries is the cart's
    // own (see Cart::discount_approval), never one the actor brings along: a discount above
    // the limit on a cart changed since it was approved is refused (PermissionRefused),
    // to be approved again. Throws SaleRefused, storing nothing, when `amounts` are not the
    // cart's or `received` is no amount the sale can take. A PromptPay sale may carry the
    // customer's transfer `slip`: stored with the sale, or the sale is refused whole
    // (SlipAlreadyUsed) when the slip paid for another one.
    CompletedSale complete(const Cart& cart, const SaleAmounts& amounts, PaymentType payment, double received,
                           const ShopSettings& settings, const Actor& actor,
                           const std::optional<PromptPaySlip>& slip = std::nullopt);
    // The same for a sale paid in `parts` (see check_tenders: the parts add up to the total,
    // change comes only from the cash part). Throws SaleRefused (BadParts), storing nothing,
    // when they are not sound.
    CompletedSale complete_in_parts(const Cart& cart, const SaleAmounts& amounts, const Tenders& parts,
                                    const ShopSettings& settings, const Actor& actor);

private:
    // Stores `tx`, filled with the payment, with the cart's lines, then writes its receipt.
    CompletedSale store(const Cart& cart, NewTransaction tx, const SaleAmounts& amounts, const ShopSettings& settings,
                        const Actor& actor);
    static void check_amounts(const Cart& cart, const SaleAmounts& amounts, PaymentType payment, double received,
                              const ShopSettings& settings);
    // The sale `stored` as the store holds it, for a cart whose sale an earlier try stored.
    CompletedSale stored_sale(const StoredSale& stored, const ShopSettings& settings);
    // Builds the sale's receipt and writes its file; a failure is noted in the sale, as it
    // is stored whatever becomes of its receipt.
    void write_receipt(CompletedSale& sale, const std::function<std::vector<ReceiptLine>()>& lines);

    Store& _store;
    QDir _receipts_base;
    std::function<QDateTime()> _clock;
};

} // namespace kestrova
