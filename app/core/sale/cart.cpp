#include "core/sale/cart.h"

#include <QUuid>

#include <algorithm>

namespace kestrova {

Cart::AddResult Cart::add(const ProductRow& product)
{
    if (product.stock <= 0)
        return AddResult::OutOfStock;
    for (CartLine& line : _lines) {
        if (line.product_id == product.id) {
            if (line.quantity >= MAX_QUANTITY)
                return AddResult::AtLimit;
            ++line.quantity;
            lines_changed();
            return AddResult::Increased;
        }
    }
    _lines.push_back(CartLine{product.id, product.barcode, product.name, product.price, 1});
    lines_changed();
    return AddResult::Added;
}

bool Cart::set_quantity(int index, std::int64_t quantity)
{
    if (index < 0 || index >= size() || quantity < 1 || quantity > MAX_QUANTITY)
        return false;
    if (_lines[std::size_t(index)].quantity != quantity) {
        _lines[std::size_t(index)].quantity = quantity;
        lines_changed();
    }
    return true;
}

void Cart::set_discount(double baht, std::optional<Approval> approval)
{
    _discount = std::min(baht, subtotal());
    _discount_approval = std::move(approval);
}

void Cart::lines_changed()
{
    _discount = std::min(_discount, subtotal());
    _discount_approval.reset();
}

bool Cart::remove(int index)
{
    if (index < 0 || index >= size())
        return false;
    _lines.erase(_lines.begin() + index);
    lines_changed();
    return true;
}

void Cart::clear()
{
    _lines.clear();
    _discount = 0.0;
    _discount_approval.reset();
    _sale_key = new_sale_key();
}

void Cart::restore(std::vector<CartLine> lines, double discount)
{
    clear();
    _lines = std::move(lines);
    _discount = std::clamp(discount, 0.0, subtotal());
}

QString Cart::new_sale_key()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

double Cart::subtotal() const
{
    double subtotal = 0.0;
    for (const CartLine& line : _lines)
        subtotal += line.subtotal();
    return subtotal;
}

double Cart::payable() const
{
    return std::max(0.0, subtotal() - _discount);
}

} // namespace kestrova
