#pragma once
// The product catalogue and the stock ledger.

#include "core/actor.h"
#include "core/store/records.h"

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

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
    // The product, active or soft-deleted, that holds `barcode`: the row a new barcode
    // would clash with, since a deleted product keeps its barcode.
    std::optional<ProductRow> get_product_by_barcode_any(const QString& barcode);
    std::optional<ProductRow> get_product_by_id(std::int64_t product_id);
    // At most 50 active products whose name, barcode or category holds `query` (LIKE).
    std::vector<ProductRow> search_products(const QString& query);
    // Each change is recorded in the audit log in its own unit of work. Adding a product, a
    // changed price, cost or barcode, a deletion and a stock adjustment need the owner.
    std::int64_t add_product(const ProductData& data, const Actor& actor);
    void update_product(std::int64_t product_id, const ProductData& data, const Actor& actor);
    void delete_product(std::int64_t product_id, const Actor& actor);
    // A signed stock change with its ledger row, as one unit of work.
    void adjust_stock(std::int64_t product_id, std::int64_t change, const QString& reason, const QString& note,
                      const Actor& actor);
    std::vector<ProductRow> get_low_stock_products();
    std::vector<QString> get_categories();
    std::vector<StockLogRow> get_stock_logs(std::optional<std::int64_t> product_id = std::nullopt, int limit = 100);

    // The stock change and its ledger row inside a unit of work that is already open
    // (a stored sale's, for one).
    // Where the engine locks rows, locks the products' rows until the unit of work ends,
    // in the order of their ids: two tills changing the same products' stock then wait
    // for each other in one order, never in a circle. (SQLite's unit of work holds the
    // whole store from its start.)
    static void lock_products(SqlDatabase& db, std::vector<std::int64_t> product_ids);
    static void record_stock_change(SqlDatabase& db, std::int64_t product_id, std::int64_t change,
                                    const QString& reason, const QString& note);
    // The same for a product's row (an import stores many in one unit of work).
    static std::int64_t insert_product(SqlDatabase& db, const ProductData& data);
    static void write_product(SqlDatabase& db, std::int64_t product_id, const ProductData& data);
    static std::optional<ProductRow> product_holding_barcode(SqlDatabase& db, const QString& barcode);

private:
    Store& _store;
};

} // namespace kestrova
