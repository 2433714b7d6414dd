#include "ui/reports/sale_actions.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/a4_documents.h"
#include "core/books/full_tax_invoices.h"
#include "core/books/reprints.h"
#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/checkout.h"
#include "core/sale/payment_type.h"
#include "core/sale/receipt.h"
#include "core/sale/tender.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/credit_note_book.h"
#include "core/store/invoice_book.h"
#include "core/store/payment_slips.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/a4_save.h"
#include "ui/reports/full_tax_invoice_dialog.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/transaction_detail_dialog.h"

#include <QWidget>

#include <stdexcept>

namespace kestrova {

namespace {

QString method_text(const QString& stored)
{
    if (stored == SPLIT_CODE)
        return t(QStringLiteral("rep_pay_split"));
    return t(is_cash_code(stored) ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

// What a person is told of a refund the store would not make.
QString refused_text(const RefundRefused& refused)
{
    switch (refused.why) {
    case RefundRefused::Why::MoreThanLeft:
        return t(QStringLiteral("refund_more_than_left"),
                 {{"left", QString::number(refused.left())},
                  {"product", refused.product},
                  {"sold", QString::number(refused.sold)},
                  {"refunded", QString::number(refused.refunded)},
                  {"asked", QString::number(refused.asked)}});
    case RefundRefused::Why::NoReason:
        return t(QStringLiteral("refund_no_reason"));
    case RefundRefused::Why::NothingToRefund:
        return t(QStringLiteral("refund_nothing"));
    default:
        return t(QStringLiteral("refund_failed")) + QLatin1Char('\n') + QString::fromUtf8(refused.what());
    }
}

// What a person is told of a full tax invoice the store would not issue.
QString invoice_refused_text(const InvoiceRefused& refused)
{
    switch (refused.why) {
    case InvoiceRefused::Why::NoVat:
        return t(QStringLiteral("fti_no_vat"));
    case InvoiceRefused::Why::NothingLeft:
        return t(QStringLiteral("fti_nothing_left"));
    case InvoiceRefused::Why::AlreadyIssued:
        return t(QStringLiteral("fti_already"), {{"number", full_invoice_number(refused.invoice_no)}});
    case InvoiceRefused::Why::SellerParticulars:
    case InvoiceRefused::Why::BuyerParticulars: {
        QStringList lines;
        if (refused.why == InvoiceRefused::Why::SellerParticulars)
            lines << t(QStringLiteral("fti_shop_not_ready"));
        for (const QString& key : refused.faults)
            lines << QStringLiteral("• ") + t(key);
        return lines.join(QLatin1Char('\n'));
    }
    default:
        return t(QStringLiteral("fti_failed")) + QLatin1Char('\n') + QString::fromUtf8(refused.what());
    }
}

} // namespace

SaleActions::SaleActions(ShopContext& shop, QWidget* page)
    : QObject(page)
    , _shop(shop)
    , _page(page)
{
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &SaleActions::_on_printed);
}

void SaleActions::show_detail(const TransactionRow& tx)
{
    run_action(_page, QStringLiteral("Reports"), QStringLiteral("rep_open_failed"), [&] {
        // Read again: a refund made since the list was read shows in the dialog.
        const std::optional<TransactionRow> sale = _shop.store.sales().get_transaction(tx.id);
        const TransactionRow& shown = sale ? *sale : tx;
        const std::vector<TransactionItemRow> items = _shop.store.sales().get_transaction_items(tx.id);
        const std::vector<RefundRow> refunds = _shop.store.refunds().get_refunds_of_sale(tx.id);
        const std::optional<FullTaxInvoiceRow> invoice = _shop.store.invoices().full_invoice_of(tx.id);
        auto* dialog = new TransactionDetailDialog(_shop.store.settings().load(), shown, items, refunds,
                                                   invoice ? std::optional(invoice->invoice_no) : std::nullopt, _page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (const std::optional<StoredSlip> slip = PaymentSlips(_shop.store).of_sale(tx.id))
            dialog->show_slip(*slip);
        if (invoice) {
            std::vector<CreditNoteRow> notes;
            CreditNoteBook credit_notes(_shop.store);
            for (const RefundRow& refund : refunds)
                if (std::optional<CreditNoteRow> note = credit_notes.of_refund(refund.id))
                    notes.push_back(*note);
            dialog->offer_credit_notes(notes);
        }
        const std::int64_t sale_id = tx.id;
        connect(dialog, &TransactionDetailDialog::print_requested, this,
                [this, sale_id, dialog] { _reprint(sale_id, dialog); });
        connect(dialog, &TransactionDetailDialog::full_invoice_requested, this,
                [this, dialog](std::int64_t id) { _full_invoice(id, dialog); });
        connect(dialog, &TransactionDetailDialog::a4_invoice_requested, this,
                [this, dialog](std::int64_t id) { _save_a4_invoice(id, dialog); });
        connect(dialog, &TransactionDetailDialog::a4_credit_note_requested, this,
                [this, dialog](std::int64_t id) { _save_a4_credit_note(id, dialog); });
        connect(dialog, &TransactionDetailDialog::refund_requested, this,
                [this, dialog](std::int64_t id) { _open_refund(id, dialog); });
        dialog->open();
    });
}

void SaleActions::_reprint(std::int64_t sale_id, QWidget* over)
{
    // The receipt as the customer got it (the sale's own time and VAT, as the detail shows),
    // marked as a copy and on the record; an abbreviated tax invoice's copy asks the owner.
    act(over, _shop.access, {QStringLiteral("Reports"), QStringLiteral("rep_print_failed"), QString()},
        [this, sale_id](const Actor& actor) {
            const ShopSettings settings = _shop.store.settings().load();
            const std::vector<ReceiptLine> lines = Reprints(_shop.store).receipt(sale_id, settings, actor);
            _print_jobs.insert(_shop.printer.print_receipt(settings.printer, lines));
        });
}

void SaleActions::_save_a4_invoice(std::int64_t sale_id, QWidget* over)
{
    std::optional<FullTaxInvoiceRow> invoice;
    if (!run_action(over, QStringLiteral("Reports"), QStringLiteral("a4_failed"),
                    [&] { invoice = _shop.store.invoices().full_invoice_of(sale_id); })
        || !invoice)
        return;
    // The original went to the buyer when it was issued: what is saved now is its copy, which
    // the owner allows as the roll's copy.
    save_a4_document(
        over, _shop.access, QStringLiteral("tax_invoice_%1_copy.pdf").arg(full_invoice_number(invoice->invoice_no)),
        [this, sale_id](const Actor& actor, const QString& file) {
            return A4Documents(_shop.store).tax_invoice_copy(sale_id, _shop.store.settings().load(), file, actor);
        });
}

void SaleActions::_save_a4_credit_note(std::int64_t refund_id, QWidget* over)
{
    std::optional<CreditNoteRow> note;
    if (!run_action(over, QStringLiteral("Reports"), QStringLiteral("a4_failed"),
                    [&] { note = CreditNoteBook(_shop.store).of_refund(refund_id); })
        || !note)
        return;
    save_a4_document(
        over, _shop.access, QStringLiteral("credit_note_%1_copy.pdf").arg(credit_note_number(note->credit_note_no)),
        [this, refund_id](const Actor& actor, const QString& file) {
            return A4Documents(_shop.store).credit_note(refund_id, _shop.store.settings().load(), file, actor);
        });
}

void SaleActions::_on_printed(const PrintResult& result)
{
    if (!_print_jobs.erase(result.job) || result.ok)
        return;
    report_failure(_page, QStringLiteral("Reports"), QStringLiteral("rep_print_failed"),
                   std::runtime_error(result.message.toStdString()));
}

void SaleActions::_print_refund(const CompletedRefund& done, const PrinterSettings& printer)
{
    // Printed, and the drawer opened for cash going back, as the settings ask after a sale.
    const std::uint64_t job = _shop.printer.after_sale(printer, done.receipt_lines, is_cash_code(done.refund.method));
    if (job)
        _print_jobs.insert(job);
}

void SaleActions::_full_invoice(std::int64_t sale_id, TransactionDetailDialog* detail)
{
    run_action(detail, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), [&] {
        const ShopSettings settings = _shop.store.settings().load();
        // A sale has one invoice: asked again, it is printed again as a copy, which the owner
        // allows and which is on the record.
        if (_shop.store.invoices().full_invoice_of(sale_id)) {
            act(detail, _shop.access, {QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), QString()},
                [this, sale_id, settings](const Actor& actor) {
                    FullTaxInvoices copies(_shop.store, _shop.checkout.receipts_base());
                    if (const std::optional<IssuedInvoice> copy = copies.copy_of(sale_id, settings, actor))
                        _print_jobs.insert(_shop.printer.print_receipt(settings.printer, copy->lines));
                });
            return;
        }
        try {
            FullTaxInvoices::check_shop(settings);
        } catch (const InvoiceRefused& refused) {
            MessageBox::warning(detail, t(QStringLiteral("fti_refused_title")), invoice_refused_text(refused));
            return;
        }
        const std::optional<TransactionRow> sale = _shop.store.sales().get_transaction(sale_id);
        if (!sale)
            throw InvoiceRefused(InvoiceRefused::Why::NoSuchSale, QStringLiteral("There is no sale #%1").arg(sale_id));
        auto* dialog = new FullTaxInvoiceDialog(*sale, detail);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &FullTaxInvoiceDialog::confirmed, this, [this, sale_id, dialog, detail](const Buyer& buyer) {
            _issue_full_invoice(sale_id, buyer, dialog, detail);
        });
        dialog->open();
    });
}

void SaleActions::_issue_full_invoice(std::int64_t sale_id, const Buyer& buyer, FullTaxInvoiceDialog* dialog,
                                      TransactionDetailDialog* detail)
{
    IssuedInvoice issued;
    ShopSettings settings;
    try {
        settings = _shop.store.settings().load();
        FullTaxInvoices invoices(_shop.store, _shop.checkout.receipts_base());
        issued = invoices.issue(sale_id, buyer, settings, _shop.access.actor());
    } catch (const PermissionRefused& refusal) {
        report_failure(dialog, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), refusal);
        return;
    } catch (const InvoiceRefused& refused) {
        // Nothing was issued; the dialog keeps what was typed, to be corrected.
        report_failure(dialog, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), refused, false);
        MessageBox::warning(dialog, t(QStringLiteral("fti_refused_title")), invoice_refused_text(refused));
        return;
    } catch (const std::exception& e) {
        report_failure(dialog, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), e);
        return;
    }
    if (!issued.lines.empty())
        _print_jobs.insert(_shop.printer.print_receipt(settings.printer, issued.lines));
    const bool a4 = dialog->wants_a4();
    dialog->accept();
    detail->accept();
    const QString number = full_invoice_number(issued.invoice.invoice_no);
    QString text = issued.file_error
        ? t(QStringLiteral("fti_done_no_file"),
            {{"number", number}, {"id", QString::number(sale_id)}, {"error", *issued.file_error}})
        : t(QStringLiteral("fti_done"), {{"number", number}, {"id", QString::number(sale_id)}, {"path", issued.path}});
    if (issued.file_name_taken)
        text += QStringLiteral("\n")
            + t(QStringLiteral("doc_name_taken"), {{"taken", *issued.file_name_taken}, {"path", issued.path}});
    MessageBox::information(_page, t(QStringLiteral("fti_done_title")), text);
    if (a4) {
        save_a4_document(_page, _shop.access, QStringLiteral("tax_invoice_%1.pdf").arg(number),
                         [this, sale_id, settings](const Actor& actor, const QString& file) {
                             return A4Documents(_shop.store).tax_invoice(sale_id, settings, file, actor);
                         });
    }
}

void SaleActions::_open_refund(std::int64_t sale_id, TransactionDetailDialog* detail)
{
    // The owner is asked before the lines are chosen; the approval serves this one refund.
    const auto open = [this, sale_id, detail](std::optional<Approval> approval) {
        run_action(detail, QStringLiteral("Refund"), QStringLiteral("refund_failed"), [&] {
            auto* dialog = new RefundDialog(_shop.store.refunds().get_refundable(sale_id), detail);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &RefundDialog::confirmed, this, [this, dialog, detail, approval](const NewRefund& request) {
                _make_refund(request, dialog, detail, _shop.access.actor(approval));
            });
            dialog->open();
        });
    };
    if (_shop.access.may(Permission::Refund))
        open(std::nullopt);
    else
        ask_owner(detail, _shop.access, {Permission::Refund}, QString(), open);
}

void SaleActions::_make_refund(const NewRefund& request, RefundDialog* dialog, TransactionDetailDialog* detail,
                               const Actor& actor)
{
    CompletedRefund done;
    ShopSettings settings;
    try {
        settings = _shop.store.settings().load();
        Refunds refunds(_shop.store, _shop.checkout.receipts_base());
        done = refunds.refund(request, settings, actor);
    } catch (const PermissionRefused& refusal) {
        if (!ask_owner_for(refusal, dialog, _shop.access, [this, request, dialog, detail](const Actor& approved) {
                _make_refund(request, dialog, detail, approved);
            }))
            report_failure(dialog, QStringLiteral("Refund"), QStringLiteral("refund_failed"), refusal);
        return;
    } catch (const RefundRefused& refused) {
        // Nothing was stored; the dialog keeps what was chosen, to be corrected.
        report_failure(dialog, QStringLiteral("Refund"), QStringLiteral("refund_failed"), refused, false);
        MessageBox::warning(dialog, t(QStringLiteral("refund_refused_title")), refused_text(refused));
        return;
    } catch (const std::exception& e) {
        report_failure(dialog, QStringLiteral("Refund"), QStringLiteral("refund_failed"), e);
        return;
    }
    emit refund_made(done);
    _print_refund(done, settings.printer);
    dialog->accept();
    detail->accept();

    const RefundRow& refund = done.refund;
    const QString kind = t(refund.is_void ? QStringLiteral("rep_kind_void") : QStringLiteral("rep_kind_refund"));
    QString text = done.receipt_error ? t(QStringLiteral("refund_done_no_receipt"),
                                          {{"kind", kind},
                                           {"id", QString::number(refund.id)},
                                           {"total", baht_spaced(refund.total)},
                                           {"method", method_text(refund.method)},
                                           {"error", *done.receipt_error}})
                                      : t(QStringLiteral("refund_done"),
                                          {{"kind", kind},
                                           {"id", QString::number(refund.id)},
                                           {"total", baht_spaced(refund.total)},
                                           {"method", method_text(refund.method)},
                                           {"path", done.receipt_path}});
    if (done.receipt_name_taken)
        text += QStringLiteral("\n")
            + t(QStringLiteral("doc_name_taken"), {{"taken", *done.receipt_name_taken}, {"path", done.receipt_path}});
    if (done.credit_note && !done.credit_note_path.isEmpty())
        text += QStringLiteral("\n")
            + t(QStringLiteral("refund_credit_note"),
                {{"number", credit_note_number(done.credit_note->credit_note_no)}, {"path", done.credit_note_path}});
    MessageBox::information(_page, t(QStringLiteral("refund_done_title")), text);
    emit books_changed();
}

} // namespace kestrova
