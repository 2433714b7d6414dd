#pragma once
// The last step of a sale: the payment has been taken; store the sale whole, then write
// its receipt. A receipt that cannot be written does not undo a stored sale.

#include "core/actor.h"
#include "core/payment_type.h"
#include "core/receipt_line.h"
#include "core/sale_amounts.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova {

class Cart;
class Store;
struct ShopSettings;
struct StoredSale;

// A sale that is in the store.
struct CompletedSale {
    std::int64_t id = 0;
    PaymentType payment = PaymentType::Cash;
    double total = 0.0;
    double received = 0.0;
    double change = 0.0;
    std::vector<ReceiptLine> receipt_lines;  // what the receipt printer prints
    QString receipt_text;
    QString receipt_path;                 // relative, as written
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
    // `actor` sells: the one signed in, with the owner's approval of the cart's discount.
    CompletedSale complete(const Cart& cart, const SaleAmounts& amounts, PaymentType payment, double received,
                           const ShopSettings& settings, const Actor& actor);

private:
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
