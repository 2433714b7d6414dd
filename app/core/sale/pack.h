#pragma once
// Goods sold by the pack: a product's pack has a barcode of its own, a number of the
// product's pieces and a price of its own. The shelf, the stock and the ledger count
// pieces only; a pack line sells whole packs, each taking its pieces from the stock.

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrova {

// The fewest pieces a pack holds: one piece is the product itself.
constexpr std::int64_t MIN_PACK_PIECES = 2;
// The most: more is a slip of the finger, never a carton a small shop sells whole.
constexpr std::int64_t MAX_PACK_PIECES = 1000;
constexpr int MAX_PACK_LABEL_LENGTH = 60;

struct PackRow {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    QString barcode;
    std::int64_t pieces = MIN_PACK_PIECES;
    double price = 0.0;
    QString label; // "carton"; empty: named by its pieces
};

// What a pack is made or changed to.
struct PackData {
    QString barcode;
    std::int64_t pieces = MIN_PACK_PIECES;
    double price = 0.0;
    QString label;
};

// The pieces a line of `quantity` units moves from or to the stock, each unit holding
// `pieces_per_unit` pieces (1 for a line of pieces). The one place a sale, a refund and
// a return count the stock a line moves.
std::int64_t stock_pieces(std::int64_t quantity, std::int64_t pieces_per_unit);

// "Water 600 ml (pack of 12)", or with its label, "Water 600 ml (carton)": how a pack line
// is named on the cart, the displays and the receipt.
QString pack_line_name(const QString& product_name, std::int64_t pieces, const QString& label);

} // namespace kestrova
