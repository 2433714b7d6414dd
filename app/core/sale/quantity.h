#pragma once
// A quantity on a sale line, exact: whole thousandths of a unit held as an integer, so that
// 0.335 kg is 335 and never a binary fraction near it. A piece is 1000 thousandths; a
// kilogram is weighed to the gram.

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace kestrova {

class Quantity {
public:
    static constexpr std::int64_t PER_UNIT = 1000;
    // The most a sale line holds: as many kilograms as a line holds pieces (999), so that a
    // slip of the finger or a label misread never makes a line of tonnes.
    static constexpr std::int64_t MAX_THOUSANDTHS = 999 * PER_UNIT;

    // Each gives nothing outside a sale line's range, above 0 up to MAX_THOUSANDTHS.
    static std::optional<Quantity> of_thousandths(std::int64_t thousandths);
    static std::optional<Quantity> of_pieces(long long pieces);
    // What a person types: ASCII digits with at most one point and at most three decimals,
    // blanks around them ("1.235", "3", ".5", "2."). A comma is refused, never read as the
    // point: Thai keyboards type '.', and "1,500" may mean a thousand and a half.
    // No sign, no exponent, no digits beyond the gram: nothing is rounded away unseen.
    static std::optional<Quantity> parse(const QString& text);

    std::int64_t thousandths() const { return _thousandths; }
    bool is_whole() const { return _thousandths % PER_UNIT == 0; }

    // "3", "0.5", "1.235": the fewest decimals that say it exactly.
    QString text() const;
    // "1.235 kg", "0.500 kg": a weight, always to the gram.
    QString kilograms_text() const;
    // "1,235 g": the same weight in grams, the shop's other way to show it.
    QString grams_text() const;

    friend auto operator<=>(const Quantity&, const Quantity&) = default;

private:
    explicit Quantity(std::int64_t thousandths)
        : _thousandths(thousandths)
    {
    }
    std::int64_t _thousandths;
};

// How a product is sold and counted: by the piece, or weighed by the kilogram. Its stock, its
// lines, its ledger and its refunds count whole counting units: pieces, or grams of a product
// sold by the kilogram, so that every figure of stock stays a whole number.
enum class SaleUnit { Piece, Kilogram };

// "piece", "kg": the stored word and the spreadsheet's.
QString unit_code(SaleUnit unit);
// Nothing for a word that is neither (case and blanks around it do not matter).
std::optional<SaleUnit> sale_unit_of(const QString& code);
// Counting units in one unit sold: 1 for a piece, 1000 grams for a kilogram.
std::int64_t counts_per_unit(SaleUnit unit);
// A count in the product's unit as a person reads it: "3" pieces, "-2", "1.235 kg", "-0.500 kg".
QString counted_text(std::int64_t counted, SaleUnit unit);
// A sale line's quantity as printed and shown: "3", or a weighed line's "1.235 kg".
inline QString line_quantity_text(std::int64_t quantity, bool weighed)
{
    return counted_text(quantity, weighed ? SaleUnit::Kilogram : SaleUnit::Piece);
}
// The same without the unit's word: "3", "1.235".
QString counted_number(std::int64_t counted, SaleUnit unit);
// What a person types in the product's unit, as counting units: "3" is 3 pieces, "1.235" is
// 1,235 g of a product sold by the kilogram. A leading '-' is taken when `signed_ok`. Nothing
// for text that is no such number, or a fraction of a piece.
std::optional<std::int64_t> parse_counted(const QString& text, SaleUnit unit, bool signed_ok = false);

// The same as the spreadsheets write it: "3", a weighed line's kilograms "1.235".
inline QString line_quantity_number(std::int64_t quantity, bool weighed)
{
    return counted_number(quantity, weighed ? SaleUnit::Kilogram : SaleUnit::Piece);
}
// What selling `quantity` at `price` instead of `list_price` takes off (below 0: a raise):
// pieces at a price each, or grams of a weighed line at a price per kilogram.
inline double price_cut(double list_price, double price, std::int64_t quantity, bool weighed)
{
    return (list_price - price) * double(quantity) / double(weighed ? Quantity::PER_UNIT : 1);
}

// Thousandths of a satang, divided by 1000 and rounded to the satang once, halves to even:
// the rule of every other figure of the shop (see round_to in core/money.h).
std::int64_t round_thousandths_to_satang(std::int64_t thousandths_of_satang);

// The amount of a line: quantity × unit price, rounded to the satang once, halves to even,
// computed in integers (the price is taken at its satang). Throws std::out_of_range for a
// unit price that is no amount from 0 to MAX_AMOUNT.
double line_amount(Quantity quantity, double unit_price);

// The weight a scale's label price stands for at a unit price per kilogram: price ÷ unit
// price, to the gram, halves to even. Nothing when the unit price is not above 0 or the
// weight is outside a sale line's range. The weight times the unit price need not give back
// the label's price to the satang (฿25.00 at ฿120/kg is 0.208 kg, which is ฿24.96): a line
// from a price label charges the label's price.
std::optional<Quantity> weight_from_price(double price, double unit_price);

// A whole number of satang from an amount in baht ("19.99" is 1999), the amount rounded to
// the satang as every figure of the shop is. Throws std::out_of_range outside 0 to MAX_AMOUNT.
std::int64_t satang_of(double amount);

} // namespace kestrova
