/*
 * Holds a sale in progress: one line per product, a discount in baht, and a key for the sale.
 * Every change to lines or quantities clamps the discount to the subtotal again, and clear empties
 * the cart and draws a new key.
 */
#include "core/cart.h"

#include <QUuid>

#include <algorithm>

namespace kestrova {

// Adding a product already in the cart raises its quantity by one, up to MAX_QUANTITY, instead of
// adding a second line. A stock of zero or less refuses the product.
Cart::AddResult Cart::add(const ProductRow& product)
{
    if (product.stock <= 0)
        return AddResult::OutOfStock;
    for (CartLine& line : _lines) {
        if (line.product_id == product.id) {
            if (line.quantity >= MAX_QUANTITY)
                return AddResult::AtLimit;
            ++line.quantity;
            return AddResult::Increased;
        }
    }
    _lines.push_back(CartLine{product.id, product.barcode, product.name, product.price, 1});
    return AddResult::Added;
}

bool Cart::set_quantity(int index, std::int64_t quantity)
{
    if (index < 0 || index >= size() || quantity < 1 || quantity > MAX_QUANTITY)
        return false;
    _lines[std::size_t(index)].quantity = quantity;
    keep_discount_within_subtotal();
    return true;
}

void Cart::set_discount(double baht)
{
    _discount = baht;
    keep_discount_within_subtotal();
}

void Cart::keep_discount_within_subtotal()
{
    // The clamp only ever lowers the discount, for example after a line is removed.
    _discount = std::min(_discount, subtotal());
}

bool Cart::remove(int index)
{
    if (index < 0 || index >= size())
        return false;
    _lines.erase(_lines.begin() + index);
    keep_discount_within_subtotal();
    return true;
}

void Cart::clear()
{
    _lines.clear();
    _discount = 0.0;
    _sale_key = new_sale_key();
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
    // The amount payable never goes below zero.
    return std::max(0.0, subtotal() - _discount);
}

} // namespace kestrova
