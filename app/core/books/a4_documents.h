#pragma once
// The shop's documents on A4 as PDF files, for a buyer who files them and for the accountant:
// a full tax invoice, a credit note and a Z report, each made from the rows the roll's own
// version is made from. Made later than the document itself, each is a copy, marked
// "สำเนา / COPY" as the roll's copies are; a full tax invoice is also saved as its original
// when it is issued. Each is a new file: a name
// that is taken goes to name-2.pdf (-3, ...), and the file appears in the unit of work that
// puts it on the record, or neither happens.

#include "core/access/actor.h"

#include <QString>

#include <cstdint>

namespace kestrova {

class Store;
struct ShopSettings;

class A4Documents {
public:
    explicit A4Documents(Store& store)
        : _store(store)
    {
    }

    // Each writes its document to `file` or the next free name beside it, and returns the
    // name written. Throws PermissionRefused, StoreError (Refused: no such document) or
    // std::runtime_error (writing); nothing is left behind then.
    //
    // A sale's full tax invoice as the original, marked "ต้นฉบับ / ORIGINAL": for the moment
    // it is issued, the one time the screen offers it.
    QString tax_invoice(std::int64_t sale_id, const ShopSettings& settings, const QString& file, const Actor& actor);
    // A copy of a sale's full tax invoice: it needs the owner (Permission::ReprintTaxInvoice),
    // as the roll's copy does.
    QString tax_invoice_copy(std::int64_t sale_id, const ShopSettings& settings, const QString& file,
                             const Actor& actor);
    // The credit note of a refund, as a copy of the one issued with it; the owner's as well.
    QString credit_note(std::int64_t refund_id, const ShopSettings& settings, const QString& file, const Actor& actor);
    // A closed shift's Z report, as frozen at its close and marked as a copy.
    QString z_report(std::int64_t z_number, const ShopSettings& settings, const QString& file, const Actor& actor);

private:
    QString _tax_invoice(std::int64_t sale_id, bool copy, const ShopSettings& settings, const QString& file,
                         const Actor& actor);

    Store& _store;
};

} // namespace kestrova
