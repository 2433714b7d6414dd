#pragma once
// Full tax invoices: made out to a buyer on request for a sale already stored, one per
// sale, numbered in a series of their own without gaps, and never changed once issued.

#include "core/access/actor.h"
#include "core/store/records.h"
#include "core/store/store_error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrova {

class SqlDatabase;
class Store;

// A full tax invoice the store will not issue, with what a person needs to be told why.
class InvoiceRefused : public StoreError {
public:
    enum class Why {
        NoSuchSale,
        NoVat, // the sale carried no VAT: there is no tax to invoice
        NothingLeft, // every unit of the sale was taken back
        AlreadyIssued, // the sale has its invoice; `invoice_no` is it
        SellerParticulars, // the shop's own tax particulars are not complete
        BuyerParticulars, // see buyer_faults
    };

    InvoiceRefused(Why why, const QString& message)
        : StoreError(Kind::Refused, message.toStdString())
        , why(why)
    {
    }

    Why why;
    std::int64_t invoice_no = 0;
    QStringList faults; // text keys, for SellerParticulars and BuyerParticulars
};

// What is wrong with a buyer's particulars, as text keys; empty when they will do. A name
// and an address always; a tax ID is 13 digits, and a buyer with one names a 5-digit branch.
QStringList buyer_faults(const Buyer& buyer);

class InvoiceBook {
public:
    explicit InvoiceBook(Store& store)
        : _store(store)
    {
    }

    // Issues the sale's full tax invoice, numbered next in its series, in one unit with
    // its audit record: a unit that is not stored takes no number. Throws InvoiceRefused.
    FullTaxInvoiceRow issue_full(std::int64_t sale_id, const Buyer& buyer, const Actor& actor);
    // The sale's full tax invoice, when one was issued.
    std::optional<FullTaxInvoiceRow> full_invoice_of(std::int64_t sale_id);
    // The same inside the caller's unit of work.
    static std::optional<FullTaxInvoiceRow> read_of(SqlDatabase& db, std::int64_t sale_id);

private:
    static void check_sale(SqlDatabase& db, std::int64_t sale_id);

    Store& _store;
};

} // namespace kestrova
