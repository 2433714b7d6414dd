#pragma once
// The product catalogue and the stock ledger.
//
// Stock moves only as ledger rows, each a signed change with its reason: "sale", "adjust"
// (a change by hand, its why in the note; a new product's opening stock is one), "count",
// "import", "receive". No operation writes a stock figure directly.

#include "core/access/actor.h"
#include "core/access/permission.h"
#include "core/store/records.h"
#include "core/store/store_error.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

// The longest texts a product may hold, in characters.
constexpr int MAX_NAME_LENGTH = 200;
constexpr int MAX_BARCODE_LENGTH = 64;
constexpr int MAX_CATEGORY_LENGTH = 100;
// The most units a stock figure, a minimum or one stock change may be: more is a slip of
// the finger or a hostile file, never a small shop's shelf.
constexpr std::int64_t MAX_STOCK = 1'000'000;
// A layout's item code has at most 10 digits (13 less the prefix, a value digit and the check).
constexpr int MAX_SCALE_CODE_LENGTH = 10;

// A change or deletion refused because the product was changed since the editor read it,
// at another till or in another window. `now` is the product as it is stored now.
class ProductChanged : public StoreError {
public:
    explicit ProductChanged(ProductRow now)
        : StoreError(Kind::Refused, "The product was changed at another till or window since it was read")
        , now(std::move(now))
    {
    }

    ProductRow now;
};

// How an edit changes a product as stored: what of it needs the owner, and its words for
// the record ("price 7.00 → 7.50; name Tea → Green tea").
struct ProductChanges {
    Permissions needs;
    QStringList words;
    bool price_or_cost = false;
    bool barcode = false;

    bool any() const { return !words.isEmpty(); }
    // The audit action the change is recorded under.
    QString action() const;
};

class Catalogue {
public:
    explicit Catalogue(Store& store)
        : _store(store)
    {
    }

    // Active products (every product when `active_only` is false), by name.
    std::vector<ProductRow> get_all_products(bool active_only = true);
    // The first `limit` active products by name, without reading the rest.
    std::vector<ProductRow> get_first_products(int limit);
    // The active product whose barcode is exactly `barcode`.
    std::optional<ProductRow> get_product_by_barcode(const QString& barcode);
    // The active product a label scale's code names by `item_code`.
    std::optional<ProductRow> get_product_by_scale_code(const QString& item_code);
    // The product, active or soft-deleted, that holds `barcode`: the row a new barcode
    // would clash with, since a deleted product keeps its barcode.
    std::optional<ProductRow> get_product_by_barcode_any(const QString& barcode);
    std::optional<ProductRow> get_product_by_id(std::int64_t product_id);
    // At most 50 active products whose name, barcode or category holds `query` (LIKE).
    std::vector<ProductRow> search_products(const QString& query);

    // Each change below is authorised and recorded in the audit log in its own unit of
    // work. Adding a product needs the owner (and so does its opening stock when not 0); so
    // do a changed price, cost or barcode, a deletion and a stock adjustment. Texts and
    // amounts out of bounds are refused (StoreError Refused).

    // The new product's stock starts at 0; its opening stock, when not 0, is a ledger row
    // ("adjust", "opening stock") of the same unit.
    std::int64_t add_product(const ProductData& data, const Actor& actor);
    // Throws ProductChanged when the product is no longer at `edit.version` (or was
    // deleted). An edit that changes nothing stores and records nothing.
    void update_product(std::int64_t product_id, const ProductEdit& edit, const Actor& actor);
    // Soft delete. With `version_read`, throws ProductChanged when the product is no longer
    // at that version. Deleting a deleted product changes nothing.
    void delete_product(std::int64_t product_id, const Actor& actor,
                        std::optional<std::int64_t> version_read = std::nullopt);
    // A signed stock change (not 0, at most MAX_STOCK either way) with its ledger row.
    void adjust_stock(std::int64_t product_id, std::int64_t change, const QString& reason, const QString& note,
                      const Actor& actor);
    std::vector<ProductRow> get_low_stock_products();
    std::vector<QString> get_categories();
    std::vector<StockLogRow> get_stock_logs(std::optional<std::int64_t> product_id = std::nullopt, int limit = 100);

    // The same inside a unit of work that is already open (a stored sale's, an import's).

    // Where the engine locks rows, locks the products' rows until the unit of work ends,
    // in the order of their ids: two tills changing the same products' stock then wait
    // for each other in one order, never in a circle. (SQLite's unit of work holds the
    // whole store from its start.)
    static void lock_products(SqlDatabase& db, std::vector<std::int64_t> product_ids);
    // The product's row, locked until the unit of work ends where the engine locks rows.
    static std::optional<ProductRow> locked_product(SqlDatabase& db, std::int64_t product_id);
    static std::optional<ProductRow> locked_product_holding(SqlDatabase& db, const QString& barcode);
    static void record_stock_change(SqlDatabase& db, std::int64_t product_id, std::int64_t change,
                                    const QString& reason, const QString& note);
    // Stores a new product with stock 0; its opening stock, when not 0, goes in as a
    // ledger row under `stock_reason` and `stock_note`.
    static std::int64_t insert_product(SqlDatabase& db, const ProductData& data, const QString& stock_reason,
                                       const QString& stock_note);
    // Writes the product's own fields (a cost left out stays as stored) and moves it to
    // its next version. Never its stock.
    static void write_product(SqlDatabase& db, std::int64_t product_id, const ProductEdit& edit);
    static std::optional<ProductRow> product_holding_barcode(SqlDatabase& db, const QString& barcode);
    // The product, active or not, without a lock.
    static std::optional<ProductRow> product_by_id(SqlDatabase& db, std::int64_t product_id);
    // What `edit` changes of `before`. Amounts equal to the satang are no change.
    static ProductChanges changes(const ProductRow& before, const ProductEdit& edit);
    // Throws StoreError (Refused) naming the first text or amount out of bounds.
    static void check_scale_code(const std::optional<QString>& scale_code);
    // The product, active or soft-deleted, whose scale code is `scale_code`.
    static std::optional<ProductRow> product_holding_scale_code(SqlDatabase& db, const QString& scale_code);
    // A scale code names one product, a deleted one included (it may come back).
    static void refuse_taken_scale_code(SqlDatabase& db, const std::optional<QString>& scale_code,
                                        std::optional<std::int64_t> own_id);
    static void check_product(const std::optional<QString>& barcode, const QString& name, double price,
                              std::optional<double> cost, std::int64_t min_stock, const QString& category);
    // "#12 Tea: price 20.00, cost 12.00, barcode 885, opening stock 10": a new product in
    // the record's words.
    static QString added_words(std::int64_t id, const ProductData& data);

private:
    Store& _store;
};

} // namespace kestrova
