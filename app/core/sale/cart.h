#pragma once
// The sale being rung up: its lines, in the order products were first added, and the
// discount in baht. Name and price are captured when a line is made; later changes in
// the catalogue do not reach a sale already being rung up.

#include "core/access/actor.h"
#include "core/sale/pack.h"
#include "core/store/records.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova {

struct CartLine {
    std::int64_t product_id = 0;
    std::optional<QString> barcode;
    QString name;
    double price = 0.0;
    std::int64_t quantity = 1;
    // The catalogue's price the line was rung up at, kept once the cashier sells it at
    // another price; absent while it sells at that price.
    std::optional<double> list_price;
    // The owner's approval of this line's price at this quantity (see Cart::set_price).
    std::optional<Approval> price_approval;
    // A line of packs: the pack, and its pieces and label as rung up. None: a line of pieces.
    std::optional<std::int64_t> pack_id;
    std::int64_t pack_pieces = 1;
    QString pack_label;
    // A weighed line: quantity counts grams and price is per kilogram. Each weighing is a
    // line of its own, never added to another.
    bool weighed = false;
    // The price a scale's label printed for the weighed goods: the line charges it, whatever
    // its weight worked back to the gram comes to. Dropped once the weight or price is changed.
    std::optional<double> label_price;

    // The counting units the line takes from the stock: pieces, or grams.
    std::int64_t pieces() const { return stock_pieces(quantity, pack_pieces); }
    // What the line charges: quantity × price, a weight's to the satang (halves to even).
    double subtotal() const;
    // Baht the changed price takes off the line, its quantity counted (below 0: a raise).
    double price_cut() const;
    // The most the line's quantity may be: pieces or grams.
    std::int64_t max_quantity() const;
};

class Cart {
public:
    // A line counts no further than this.
    static constexpr int MAX_QUANTITY = 999;

    enum class AddResult { Added, Increased, OutOfStock, AtLimit };

    // Adds one unit of `product` (a snapshot read when it was found). A product whose
    // stock is 0 or less is refused; stock is not compared with the quantity otherwise,
    // as the shelf may hold more than the books say.
    AddResult add(const ProductRow& product);
    // Adds one pack of `product`, on a line of its own (never the line of its pieces). A
    // pack is refused while the stock holds fewer than its pieces, as a piece is at 0.
    AddResult add(const ProductRow& product, const PackRow& pack);
    // Adds `weight` of `product` (sold by the kilogram) on a line of its own; with the price
    // a scale's label printed for it, the line charges that price. Refused as add() refuses.
    AddResult add_weighed(const ProductRow& product, Quantity weight, std::optional<double> label_price = std::nullopt);
    // False for an index outside the cart or a quantity outside 1 to the line's max_quantity().
    bool set_quantity(int index, std::int64_t quantity);
    // Sells the line at `price` (0 to MAX_AMOUNT); the catalogue keeps its own price. The
    // line's approval is the owner's, for this price at this quantity: a quantity changed
    // later drops it, and no other line or sale can use it. False for an index outside the
    // cart or a price that is no amount.
    bool set_price(int index, double price, std::optional<Approval> approval = std::nullopt);
    bool remove(int index);
    // Empties the lines and the discount, and gives the cart a new sale key.
    void clear();
    // A cart put aside and taken back: its lines and discount as they were held, with a
    // new sale key and without any approval (an owner's approval is for one action, and
    // the owner approves a discount above the limit again at payment).
    void restore(std::vector<CartLine> lines, double discount);

    // A random key of this sale, the same from the cart's start until it is cleared: the
    // store keeps a sale under it once, so that paying again after a failure that may have
    // stored the sale (a connection cut while the store committed) cannot store it twice.
    const QString& sale_key() const { return _sale_key; }

    const std::vector<CartLine>& lines() const { return _lines; }
    bool empty() const { return _lines.empty(); }
    int size() const { return int(_lines.size()); }
    const CartLine& line(int index) const { return _lines.at(std::size_t(index)); }

    // The sum of the line subtotals, added in cart order.
    double subtotal() const;
    double discount() const { return _discount; }
    // The discount never exceeds the subtotal: lines removed or made fewer later take it
    // down with them. `approval` is the owner's, for this discount on these lines.
    void set_discount(double baht, std::optional<Approval> approval = std::nullopt);
    // The owner's approval of the discount as it stands on the lines as they stand: a line
    // added, changed or removed, or another discount, drops it, so that what the owner
    // approved for one cart never lets through the discount of another.
    const std::optional<Approval>& discount_approval() const { return _discount_approval; }
    // Subtotal less discount, never below 0.
    double payable() const;

private:
    std::vector<CartLine> _lines;
    double _discount = 0.0;
    std::optional<Approval> _discount_approval;
    QString _sale_key = new_sale_key();

    static QString new_sale_key();
    // After every change of the lines.
    void lines_changed();
};

} // namespace kestrova
