#pragma once
// The store's lists as CSV files for a spreadsheet or the accountant (see CsvWriter for
// the form). Each starts with a header row. Dates are inclusive; money has two decimals.
//
//   products   barcode,name,price,cost,stock,min_stock,category   (active products; the
//              same columns the product import reads, so a list can go out and back in)
//   sales      one row per sale line: sale_id,date,payment_type,subtotal,discount,tax,
//              total,received,change,note,line,barcode,product,quantity,unit_price,
//              line_total (a sale without lines has one row with the line columns empty)
//   expenses   date,category,amount,note
//   refunds    one row per refund line: refund_id,sale_id,date,kind (refund or void),
//              method,subtotal,discount,tax,total,reason,note,line,product,quantity,
//              unit_price,line_total (the money of the refund repeats on each of its lines)
//   returns    goods taken back without a receipt, one row per line: return_no,date,till,
//              user,method,subtotal,tax,total,reason,note,line,product,quantity,
//              unit_price,line_total (the money of the return repeats on each of its lines)
//   breakdown  the range's sales by one way (SalesBreakdown): category, cashier, hour,
//              payment or till first, then sales,revenue_before_vat,vat and, where the way
//              has it and the one asking sees profit, gross_profit; one row per group
//
// The lists leave the shop: each export needs Permission::Export and is recorded (what,
// which dates, how many rows, which file) in the unit of work that makes the file appear.
// No text cell of a list runs as a formula in a spreadsheet (see CsvWriter).

#include "core/access/actor.h"
#include "core/books/sales_breakdown.h"

#include <QDate>
#include <QString>

namespace kestrova {

class Store;

class SpreadsheetExport {
public:
    // Each writes `file` and returns the number of rows under the header. Throws
    // PermissionRefused, StoreError (reading) or std::runtime_error (writing); no partial
    // file is left.
    static int products(Store& store, const QString& file, const Actor& actor);
    static int sales(Store& store, const QDate& from, const QDate& to, const QString& file, const Actor& actor);
    static int expenses(Store& store, const QDate& from, const QDate& to, const QString& file, const Actor& actor);
    static int refunds(Store& store, const QDate& from, const QDate& to, const QString& file, const Actor& actor);
    static int returns(Store& store, const QDate& from, const QDate& to, const QString& file, const Actor& actor);
    // The figures already read, as shown: the groups as a person reads them, in the
    // language of the moment.
    static int breakdown(Store& store, const SalesBreakdown& breakdown, BreakdownBy by, bool with_gross,
                         const QString& file, const Actor& actor);
};

} // namespace kestrova
