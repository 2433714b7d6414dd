#pragma once
// A product's packs in the store: each its own barcode, number of pieces and price. A
// barcode names one thing in the whole catalogue: a product's barcode is never a pack's,
// and no two packs share one. Adding a pack needs the owner as adding a product does
// (AddProduct); changing its price or pieces as a changed price does (EditPriceOrCost),
// its barcode as a changed barcode does (ChangeBarcode); removing it as deleting a
// product does (DeleteProduct). Each is authorised and recorded in its own unit of work.

#include "core/access/actor.h"
#include "core/sale/pack.h"
#include "core/store/records.h"

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

// What a barcode scanned at the till sells: a product, or one pack of it.
struct BarcodeHit {
    ProductRow product;
    std::optional<PackRow> pack;
};

class Packs {
public:
    explicit Packs(Store& store)
        : _store(store)
    {
    }

    // The product's packs, fewest pieces first.
    std::vector<PackRow> of_product(std::int64_t product_id);
    // The active product whose own barcode, or one of whose packs' barcode, is exactly
    // `barcode`: the one look-up the sales page makes of a scanned code.
    std::optional<BarcodeHit> find_barcode(const QString& barcode);

    std::int64_t add(std::int64_t product_id, const PackData& data, const Actor& actor);
    // A change that changes nothing stores and records nothing.
    void change(std::int64_t pack_id, const PackData& data, const Actor& actor);
    void remove(std::int64_t pack_id, const Actor& actor);

    // The same inside a unit of work that is already open (an import's).
    static std::vector<PackRow> read_packs(SqlDatabase& db, std::int64_t product_id);
    static std::optional<PackRow> pack_holding_barcode(SqlDatabase& db, const QString& barcode);
    // Throws StoreError (Refused) naming what is out of bounds.
    static void check_pack(const PackData& data);
    // Throws StoreError (Refused) when `barcode` is a pack's, or (for a pack's barcode)
    // a product's other than by `pack_id`: one barcode, one thing.
    static void refuse_pack_barcode(SqlDatabase& db, const QString& barcode);
    static void refuse_taken_barcode(SqlDatabase& db, const QString& barcode, std::optional<std::int64_t> pack_id);
    static std::int64_t insert_pack(SqlDatabase& db, std::int64_t product_id, const PackData& data);
    static void write_pack(SqlDatabase& db, std::int64_t pack_id, const PackData& data);
    // "pack of 12, barcode 885..., price 99.00": a pack in the record's words.
    static QString words(const PackData& data);

private:
    Store& _store;
};

} // namespace kestrova
