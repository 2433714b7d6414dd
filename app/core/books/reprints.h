#pragma once
// Documents printed again: a sale's receipt, which may be its abbreviated tax invoice, the
// receipt of a return without a receipt, and a Z report. Each copy is authorised and put on the record in one unit of work before its
// lines are handed back to be printed, and each says it is a copy (see copy_mark), so that
// a copy is never taken for the original and never made without a trace. (A full tax
// invoice's copy is FullTaxInvoices::copy_of, on the same terms.)

#include "core/access/actor.h"
#include "core/sale/receipt_line.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

namespace kestrova {

class Store;
struct ShopSettings;

class Reprints {
public:
    explicit Reprints(Store& store)
        : _store(store)
    {
    }

    // The sale's receipt as the customer got it, marked as a copy. A receipt that is an
    // abbreviated tax invoice needs the owner (Permission::ReprintTaxInvoice). Throws
    // PermissionRefused, StoreError (Refused) for a sale that is not in the store, and
    // UnreadableVatRate; nothing is recorded then.
    std::vector<ReceiptLine> receipt(std::int64_t sale_id, const ShopSettings& settings, const Actor& actor);
    // The receipt of the return of `return_id` as the customer got it, marked as a copy. A
    // return is no tax invoice: its copy is allowed as a sale receipt's is. Throws as
    // receipt does. No file is written: the original's file stays the one of the return.
    std::vector<ReceiptLine> return_receipt(std::int64_t return_id, const ShopSettings& settings, const Actor& actor);
    // The Z report as frozen at its close, marked as a copy. Throws as receipt does.
    std::vector<ReceiptLine> z_report(std::int64_t z_number, const ShopSettings& settings, const Actor& actor,
                                      const QDateTime& printed_at);

private:
    Store& _store;
};

} // namespace kestrova
