#pragma once
// What can be done with a sale after it: its detail shown, its receipt printed again as a
// copy, a refund or void, a full tax invoice issued (or printed again as a copy). The owner's
// prompts and the failures are shown over the dialog they came from.

#include "core/access/actor.h"
#include "core/books/refunds.h"
#include "core/store/records.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <set>

class QWidget;

namespace kestrova {

class FullTaxInvoiceDialog;
class RefundDialog;
class TransactionDetailDialog;
struct PrintResult;
struct PrinterSettings;
struct ShopContext;

class SaleActions : public QObject {
    Q_OBJECT
public:
    // `page` is the page the sales are listed on: the dialogs open over it.
    SaleActions(ShopContext& shop, QWidget* page);

    // The sale as stored now, with its lines, refunds and full tax invoice.
    void show_detail(const TransactionRow& sale);

signals:
    // A refund was stored (its receipt file written, or receipt_error says why not); its
    // receipt goes to the printer next, as the settings ask after a sale.
    void refund_made(const kestrova::CompletedRefund& refund);
    // A refund changed the books: the page reads them again.
    void books_changed();

private:
    // The sale's receipt on the printer again, as a copy; the owner's prompt and the failures
    // over `over`. A printer's failure is told when it gives up.
    void _reprint(std::int64_t sale_id, QWidget* over);
    void _on_printed(const PrintResult& result);
    // The sale's full tax invoice, or a refund's credit note, saved as an A4 PDF.
    void _save_a4_invoice(std::int64_t sale_id, QWidget* over);
    void _save_a4_credit_note(std::int64_t refund_id, QWidget* over);
    void _open_refund(std::int64_t sale_id, TransactionDetailDialog* detail);
    void _make_refund(const NewRefund& request, RefundDialog* dialog, TransactionDetailDialog* detail,
                      const Actor& actor);
    void _print_refund(const CompletedRefund& done, const PrinterSettings& printer);
    void _full_invoice(std::int64_t sale_id, TransactionDetailDialog* detail);
    void _issue_full_invoice(std::int64_t sale_id, const Buyer& buyer, FullTaxInvoiceDialog* dialog,
                             TransactionDetailDialog* detail);

    ShopContext& _shop;
    QWidget* _page;
    std::set<std::uint64_t> _print_jobs;
};

} // namespace kestrova
