/*
 * Turns the sales page's events into the one CustomerView the customer sees: the cart being rung
 * up, the PromptPay code, the thanks or the welcome. Each show method builds a view and hands it
 * to _set. _set alone stores the view and emits changed, and only when the new view differs from
 * the stored one.
 */
#include "core/display/customer_display.h"

#include "core/sale/cart.h"

namespace kestrova {

namespace {

// Makes one CustomerLine per cart line, in the cart's order, with the line's subtotal as its
// amount.
std::vector<CustomerLine> lines_of(const Cart& cart)
{
    std::vector<CustomerLine> lines;
    lines.reserve(cart.lines().size());
    for (const CartLine& line : cart.lines())
        lines.push_back({line.product_id, line.name, line.quantity, line.price, line.subtotal(), line.weighed});
    return lines;
}

} // namespace

void CustomerDisplay::show_cart(const Cart& cart, double payable, const std::optional<CustomerVat>& vat)
{
    if (cart.empty()) {
        if (_view.state != CustomerView::State::Thanks)
            clear();
        return;
    }
    std::vector<CustomerLine> lines = lines_of(cart);
    // Only a view already of this sale is compared against. After the welcome or the thanks every
    // line counts as new, so changed_line marks the last one.
    const bool same_sale
        = _view.state == CustomerView::State::RingingUp || _view.state == CustomerView::State::PromptPay;
    CustomerView view;
    view.state = CustomerView::State::RingingUp;
    const std::vector<CustomerLine> none;
    view.last_line = changed_line(same_sale ? _view.lines : none, lines);
    // A discount given or a line taken away marks no line: the one marked before stays,
    // where it still is.
    if (view.last_line < 0 && same_sale && _view.last_line >= 0 && _view.last_line < int(lines.size()))
        view.last_line = _view.last_line;
    view.lines = std::move(lines);
    view.discount = cart.discount();
    view.vat = vat;
    view.payable = payable;
    _set(std::move(view));
}

void CustomerDisplay::show_promptpay(const QString& payload, double amount)
{
    // Copies the current view so the rung-up lines, the discount and the VAT stay behind the code.
    CustomerView view = _view;
    view.state = CustomerView::State::PromptPay;
    view.payload = payload;
    view.payable = amount;
    _set(std::move(view));
}

void CustomerDisplay::show_thanks(PaymentType payment, double total, double paid, double change)
{
    CustomerView view;
    view.state = CustomerView::State::Thanks;
    view.payment = payment;
    view.payable = total;
    view.paid = paid;
    view.change = change;
    _set(std::move(view));
}

void CustomerDisplay::clear()
{
    _set(CustomerView());
}

void CustomerDisplay::_set(CustomerView view)
{
    // A payload survives only in the PromptPay state; in every other state it is cleared before
    // the comparison below.
    if (view.state != CustomerView::State::PromptPay)
        view.payload.clear();
    if (view == _view)
        return;
    _view = std::move(view);
    emit changed(_view);
}

} // namespace kestrova
