/*
 * Keeps the lines and discount of the sale being rung up, and keeps the discount and its approval
 * in step with the lines. A change to the lines goes through lines_changed, which caps the
 * discount at the new subtotal and drops the discount approval. CartLine works out what one line
 * charges: pieces and packs as quantity × price, weighed lines as grams at a per-kilogram price
 * unless a scale label price overrides it. clear and restore both start a fresh sale key.
 */
#include "core/sale/cart.h"

#include "core/money.h"

#include <QUuid>

#include <algorithm>

namespace kestrova {

double CartLine::subtotal() const
{
    // A piece or pack line charges quantity × price, e.g. 3 × 12.50 = 37.50.
    if (!weighed)
        return price * double(quantity);
    if (label_price)
        return *label_price;
    const std::optional<Quantity> weight = Quantity::of_thousandths(quantity);
    // A gram count that Quantity does not accept charges 0 rather than failing.
    return weight ? line_amount(*weight, price) : 0.0;
}

double CartLine::price_cut() const
{
    // With no list_price the line sells at the catalogue's price, so nothing is cut.
    return list_price ? kestrova::price_cut(*list_price, price, quantity, weighed) : 0.0;
}

std::int64_t CartLine::max_quantity() const
{
    return weighed ? Quantity::MAX_THOUSANDTHS : Cart::MAX_QUANTITY;
}

Cart::AddResult Cart::add(const ProductRow& product)
{
    if (product.stock <= 0)
        return AddResult::OutOfStock;
    for (CartLine& line : _lines) {
        // Only a plain piece line of the same product takes the extra unit. Pack and weighed lines
        // of that product are never merged into.
        if (line.product_id == product.id && !line.pack_id && !line.weighed) {
            if (line.quantity >= MAX_QUANTITY)
                return AddResult::AtLimit;
            ++line.quantity;
            lines_changed();
            return AddResult::Increased;
        }
    }
    // The fields are set in declaration order: quantity 1, no list price, approval or pack,
    // pack_pieces 1 and an empty pack label.
    _lines.push_back(CartLine{product.id, product.barcode, product.name, product.price, 1, std::nullopt, std::nullopt,
                              std::nullopt, 1, QString()});
    lines_changed();
    return AddResult::Added;
}

Cart::AddResult Cart::add(const ProductRow& product, const PackRow& pack)
{
    if (product.stock < pack.pieces)
        return AddResult::OutOfStock;
    for (CartLine& line : _lines) {
        // Comparing the optional with the id is true only for a pack line of that same pack.
        if (line.pack_id == pack.id) {
            if (line.quantity >= MAX_QUANTITY)
                return AddResult::AtLimit;
            ++line.quantity;
            lines_changed();
            return AddResult::Increased;
        }
    }
    _lines.push_back(CartLine{product.id, pack.barcode, pack_line_name(product.name, pack.pieces, pack.label),
                              pack.price, 1, std::nullopt, std::nullopt, pack.id, pack.pieces, pack.label});
    lines_changed();
    return AddResult::Added;
}

Cart::AddResult Cart::add_weighed(const ProductRow& product, Quantity weight, std::optional<double> label_price)
{
    if (product.stock <= 0)
        return AddResult::OutOfStock;
    // The quantity holds grams (thousandths of a kilogram). A weighed line is always appended,
    // never merged.
    CartLine line{product.id, product.barcode, product.name, product.price, weight.thousandths()};
    line.weighed = true;
    line.label_price = label_price;
    _lines.push_back(std::move(line));
    lines_changed();
    return AddResult::Added;
}

bool Cart::set_quantity(int index, std::int64_t quantity)
{
    if (index < 0 || index >= size() || quantity < 1 || quantity > line(index).max_quantity())
        return false;
    CartLine& line = _lines[std::size_t(index)];
    if (line.quantity != quantity) {
        line.quantity = quantity;
        // A label price and an approval were both given for the old quantity, so neither carries
        // over.
        line.price_approval.reset();
        line.label_price.reset();
        lines_changed();
    }
    return true;
}

bool Cart::set_price(int index, double price, std::optional<Approval> approval)
{
    if (index < 0 || index >= size() || !amount_in_range(price))
        return false;
    CartLine& line = _lines[std::size_t(index)];
    // The approval is replaced even when the price itself does not change.
    line.price_approval = std::move(approval);
    // The owner approving the price the line already has changes nothing else.
    if (round_to(price, 2) == round_to(line.price, 2))
        return true;
    line.label_price.reset();
    // For example, a line at 50 set to 40 keeps list_price 50 and price 40. Setting it back to 50
    // clears list_price.
    const double list_price = line.list_price.value_or(line.price);
    // Back at the catalogue's price, the line is as it was rung up.
    if (round_to(price, 2) == round_to(list_price, 2))
        line.list_price.reset();
    else
        line.list_price = list_price;
    // Back at the catalogue price, the stored list price is kept exactly, not the entered value
    // that rounded to it.
    line.price = line.list_price ? price : list_price;
    lines_changed();
    return true;
}

void Cart::set_discount(double baht, std::optional<Approval> approval)
{
    // The discount is capped at the current subtotal, and any earlier approval is replaced.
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
    // clear() runs first, giving a new key and no discount approval. The held discount is then
    // clamped to the restored lines' subtotal.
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
    // A discount above the subtotal still yields 0, never a negative amount.
    return std::max(0.0, subtotal() - _discount);
}

} // namespace kestrova
