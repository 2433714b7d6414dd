#include "core/books/reprints.h"

#include "core/access/authorize.h"
#include "core/books/returns.h"
#include "core/books/shift_report.h"
#include "core/sale/receipt.h"
#include "core/store/audit_book.h"
#include "core/store/return_book.h"
#include "core/store/sales_book.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"

namespace kestrova {

std::vector<ReceiptLine> Reprints::receipt(std::int64_t sale_id, const ShopSettings& settings, const Actor& actor)
{
    return _store.write([&](SqlDatabase& db) {
        const std::optional<TransactionRow> sale = SalesBook::read_transaction(db, sale_id, false);
        if (!sale)
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("There is no sale #%1").arg(sale_id).toStdString());
        // An abbreviated tax invoice is a tax invoice: a second paper one is the owner's to give.
        const bool tax_invoice = sale->invoice_no.has_value();
        const Authorized who
            = authorize(db, actor, tax_invoice ? Permissions{Permission::ReprintTaxInvoice} : Permissions{});
        // Made before the record, inside its unit: a copy that cannot be made leaves no row.
        std::vector<ReceiptLine> lines
            = stored_receipt_lines(settings, *sale, SalesBook::read_items(db, sale_id), true);
        if (tax_invoice) {
            AuditBook::record(db, who, QStringLiteral("reprint_tax_invoice"),
                              QStringLiteral("abbreviated No. %1, sale #%2").arg(*sale->invoice_no).arg(sale_id));
        } else {
            AuditBook::record(db, who, QStringLiteral("reprint_receipt"), QStringLiteral("sale #%1").arg(sale_id));
        }
        return lines;
    });
}

std::vector<ReceiptLine> Reprints::return_receipt(std::int64_t return_id, const ShopSettings& settings,
                                                  const Actor& actor)
{
    return _store.write([&](SqlDatabase& db) {
        const std::optional<ReturnRow> goods_back = ReturnBook::read_return(db, return_id);
        if (!goods_back)
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("There is no return #%1").arg(return_id).toStdString());
        const Authorized who = authorize(db, actor);
        // Made before the record, inside its unit: a copy that cannot be made leaves no row.
        std::vector<ReceiptLine> lines
            = stored_return_lines(settings, *goods_back, ReturnBook::read_items(db, return_id), true);
        AuditBook::record(db, who, QStringLiteral("reprint_return"),
                          QStringLiteral("return #%1").arg(goods_back->number));
        return lines;
    });
}

std::vector<ReceiptLine> Reprints::z_report(std::int64_t z_number, const ShopSettings& settings, const Actor& actor,
                                            const QDateTime& printed_at)
{
    return _store.write([&](SqlDatabase& db) {
        const std::optional<ShiftRow> z = ShiftBook::read_z_report(db, z_number);
        if (!z)
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("There is no Z report #%1").arg(z_number).toStdString());
        const Authorized who = authorize(db, actor);
        std::vector<ReceiptLine> lines
            = shift_report_lines(settings, *z, ShiftBook::read_movements(db, z->id), printed_at, true);
        AuditBook::record(db, who, QStringLiteral("reprint_z_report"),
                          QStringLiteral("Z #%1, shift #%2").arg(z_number).arg(z->id));
        return lines;
    });
}

} // namespace kestrova
