/*
 * Turns a paid cart into a stored sale and its receipt file. complete and complete_in_parts each
 * first run check_amounts, which works the cart's amounts out again and refuses a stale, oversized
 * or badly paid sale, then fill a NewTransaction with the payment and hand it to store. store adds
 * the cart's figures and lines, saves them through the sales book, and only then writes the
 * receipt; a cart an earlier try already stored is read back by stored_sale instead. A receipt
 * that fails is noted on the CompletedSale, not thrown.
 */
#include "core/sale/checkout.h"

#include "core/console.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/cash_entry.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"

#include <cmath>

namespace kestrova {

Checkout::Checkout(Store& store, QDir receipts_base)
    : _store(store)
    , _receipts_base(std::move(receipts_base))
    , _clock([] { return QDateTime::currentDateTime(); })
{
}

void Checkout::check_amounts(const Cart& cart, const SaleAmounts& amounts, PaymentType payment, double received,
                             const ShopSettings& settings)
{
    // What the customer was asked to pay is what this cart, as it stands, comes to.
    const SaleAmounts now = SaleAmounts::of(cart, settings);
    // Compared to the satang: 10.004 and 10.001 both round to 10.00 and count as the same, so
    // float noise from summing the lines again does not refuse the sale.
    const auto same = [](double a, double b) { return round_to(a, 2) == round_to(b, 2); };
    if (!same(now.subtotal, amounts.subtotal) || !same(now.discount, amounts.discount) || !same(now.tax, amounts.tax)
        || !same(now.total, amounts.total))
        throw SaleRefused(
            SaleRefused::Why::CartChanged,
            QStringLiteral("The cart changed after its total of %1 was worked out").arg(format_2f(amounts.total)));
    // Both figures are checked, so a subtotal above MAX_AMOUNT is refused even when its discount
    // brings the total under it.
    if (!amount_in_range(amounts.subtotal) || !amount_in_range(amounts.total))
        throw SaleRefused(SaleRefused::Why::TooLarge,
                          QStringLiteral("A sale of %1 is more than the most one sale may be (%2)")
                              .arg(format_2f(amounts.subtotal), format_2f(MAX_AMOUNT)));
    // Only cash carries a received amount to judge; the message writes "(no number)" for a NaN or
    // infinity rather than formatting it.
    if (payment == PaymentType::Cash && (!amount_in_range(received) || !covers_total(received, amounts.total)))
        throw SaleRefused(SaleRefused::Why::BadReceived,
                          QStringLiteral("Cash received of %1 is not an amount from the total %2 to %3")
                              .arg(std::isfinite(received) ? format_2f(received) : QStringLiteral("(no number)"),
                                   format_2f(amounts.total), format_2f(MAX_AMOUNT)));
}

CompletedSale Checkout::complete(const Cart& cart, const SaleAmounts& amounts, PaymentType payment, double received,
                                 const ShopSettings& settings, const Actor& actor,
                                 const std::optional<PromptPaySlip>& slip)
{
    // The check comes before anything is built, so a refused sale leaves nothing in the store.
    check_amounts(cart, amounts, payment, received, settings);
    NewTransaction tx;
    tx.payment_type = payment;
    tx.received = received;
    tx.change_given = amounts.change_for(payment, received);
    tx.slip = slip;
    return store(cart, std::move(tx), amounts, settings, actor);
}

CompletedSale Checkout::complete_in_parts(const Cart& cart, const SaleAmounts& amounts, const Tenders& parts,
                                          const ShopSettings& settings, const Actor& actor)
{
    // The cart's own figures first, as for any sale; no single cash amount to check.
    check_amounts(cart, amounts, PaymentType::PromptPay, 0.0, settings);
    NewTransaction tx;
    try {
        tx.change_given = check_tenders(parts, amounts.total);
    } catch (const TendersRefused& e) {
        // Rethrown as SaleRefused so callers handle one kind of refusal for both ways of paying.
        throw SaleRefused(SaleRefused::Why::BadParts, QString::fromUtf8(e.what()));
    }
    tx.tenders = parts;
    tx.received = cash_received(parts);
    // Cash whenever any part was cash, e.g. 300 cash and 200 PromptPay gives Cash with received
    // 300; stored_sale applies the same rule when it reads a sale back.
    tx.payment_type = tx.received > 0 ? PaymentType::Cash : PaymentType::PromptPay;
    return store(cart, std::move(tx), amounts, settings, actor);
}

CompletedSale Checkout::store(const Cart& cart, NewTransaction tx, const SaleAmounts& amounts,
                              const ShopSettings& settings, const Actor& actor)
{
    // store is reached only after check_amounts, so these figures are the cart's own.
    tx.subtotal = amounts.subtotal;
    tx.discount = amounts.discount;
    tx.tax = amounts.tax;
    tx.total = amounts.total;
    // The rate the VAT was worked at stays with the sale, for its receipt shown again later.
    tx.tax_rate = settings.tax_rate_text;
    tx.tax_invoice = settings.issues_tax_invoices();
    // The cart's key is what lets a retried sale be found instead of stored twice.
    tx.sale_key = cart.sale_key();

    std::vector<NewTransactionItem> items;
    std::vector<ReceiptItem> receipt_items;
    std::vector<std::optional<Approval>> line_approvals;
    items.reserve(cart.lines().size());
    receipt_items.reserve(cart.lines().size());
    line_approvals.reserve(cart.lines().size());
    // The three vectors are filled in step, one entry per cart line, so line_approvals[i] belongs
    // to items[i].
    for (const CartLine& line : cart.lines()) {
        items.push_back(NewTransactionItem{line.product_id, line.quantity, line.price, line.subtotal(), line.pack_id,
                                           line.pack_pieces, line.pack_label, line.weighed});
        receipt_items.push_back(ReceiptItem{line.name, line.quantity, line.price, line.subtotal(),
                                            line.pack_id.has_value(), line.weighed});
        line_approvals.push_back(line.price_approval);
    }

    Actor seller = actor;
    // Any approval the actor brought is replaced by the cart's own.
    seller.approval = cart.discount_approval();
    const StoredSale stored = _store.sales().save_transaction(tx, items, seller, line_approvals);
    // The earlier sale, as stored, is returned, not this transaction.
    if (stored.already_stored)
        return stored_sale(stored, settings);

    CompletedSale sale;
    sale.id = stored.id;
    sale.payment = tx.payment_type;
    sale.tenders = tx.tenders;
    sale.total = tx.total;
    sale.received = tx.received;
    sale.change = tx.change_given;

    // The sale is stored from here on: a receipt that cannot be written must not keep
    // the cart, or the same sale would be rung up and stored a second time.
    write_receipt(sale,
                  [&] { return receipt_lines(settings, ReceiptSale::from(tx, stored), receipt_items, _clock()); });
    return sale;
}

CompletedSale Checkout::stored_sale(const StoredSale& stored, const ShopSettings& settings)
{
    // Read back, as the cart may have changed after the try that stored it.
    const std::optional<TransactionRow> row = _store.sales().get_transaction(stored.id);
    // The sale was stored by an earlier try, yet its row is gone: this is a store failure, not a
    // refusal.
    if (!row)
        throw StoreError(StoreError::Kind::Other,
                         QStringLiteral("Sale #%1 is no longer in the store").arg(stored.id).toStdString());
    CompletedSale sale;
    sale.id = row->id;
    // An unknown code falls back to Cash; a sale with tenders is then judged by whether any cash
    // was received.
    sale.payment = payment_type_from_code(row->payment_type).value_or(PaymentType::Cash);
    sale.tenders = row->tenders;
    if (!sale.tenders.empty())
        sale.payment = row->received > 0 ? PaymentType::Cash : PaymentType::PromptPay;
    sale.total = row->total;
    sale.received = row->received;
    sale.change = row->change_given;
    sale.stored_before = true;
    const std::vector<TransactionItemRow> items = _store.sales().get_transaction_items(row->id);
    // Built from the stored rows, not the current cart, which may differ.
    write_receipt(sale, [&] { return stored_receipt_lines(settings, *row, items); });
    return sale;
}

void Checkout::write_receipt(CompletedSale& sale, const std::function<std::vector<ReceiptLine>()>& lines)
{
    try {
        // The lines are built inside the try, so a failure building them is caught as well as one
        // writing the file.
        sale.receipt_lines = lines();
        sale.receipt_text = receipt_text(sale.receipt_lines);
        QString taken;
        // `taken` comes back non-empty only when the sale's own file name was in use.
        sale.receipt_path = save_receipt_to_file(sale.receipt_text, sale.id, _receipts_base, &taken);
        if (!taken.isEmpty())
            sale.receipt_name_taken = taken;
    } catch (const std::exception& e) {
        // Logged and kept on the sale; nothing is rethrown, as the sale is already stored.
        console_failure(QStringLiteral("Checkout"), QStringLiteral("Receipt of sale #%1 not written").arg(sale.id), e);
        sale.receipt_error = QString::fromUtf8(e.what());
    }
}

} // namespace kestrova
