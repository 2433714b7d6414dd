#pragma once
// Full tax invoices made out to a buyer on request, for a sale already stored: issued once
// (see InvoiceBook::issue_full), then written to receipts/tax_invoice_F<number>.txt; a
// file that cannot be written does not undo an issued invoice. Asked again, the same
// invoice comes back marked as a copy: a sale never has two.

#include "core/access/actor.h"
#include "core/sale/receipt_line.h"
#include "core/store/records.h"

#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;
struct ShopSettings;

struct IssuedInvoice {
    FullTaxInvoiceRow invoice;
    std::vector<ReceiptLine> lines; // what the printer prints
    QString text;
    QString path; // relative, as written
    std::optional<QString> file_error; // why the file was not written
    std::optional<QString> file_name_taken; // its own name was taken: written as path
};

class FullTaxInvoices {
public:
    FullTaxInvoices(Store& store, QDir receipts_base);

    // Throws InvoiceRefused when the shop's own particulars are not complete.
    static void check_shop(const ShopSettings& settings);
    // Issues the sale's invoice to `buyer`. Throws InvoiceRefused when the shop's own
    // particulars (see ShopSettings::full_invoice_faults) or the buyer's are not complete,
    // or the sale cannot have one; StoreError when it could not be stored.
    IssuedInvoice issue(std::int64_t sale_id, const Buyer& buyer, const ShopSettings& settings, const Actor& actor);
    // The sale's invoice again, marked as a copy, to print (no file); none when it has none.
    // A copy needs the owner (Permission::ReprintTaxInvoice) and is on the record, written
    // before the copy is handed back. Throws PermissionRefused.
    std::optional<IssuedInvoice> copy_of(std::int64_t sale_id, const ShopSettings& settings, const Actor& actor);

private:
    // The invoice's lines and text, its sale read inside the unit `db` is in.
    static IssuedInvoice document(SqlDatabase& db, const FullTaxInvoiceRow& invoice, const ShopSettings& settings,
                                  bool copy);

    Store& _store;
    QDir _receipts_base;
};

} // namespace kestrova
