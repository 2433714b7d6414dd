#pragma once
// Sales: storing one whole, and reading them back for the reports.

#include "core/access/actor.h"
#include "core/store/records.h"
#include "core/store/sql_database.h"

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

class SalesBook {
public:
    explicit SalesBook(Store& store)
        : _store(store)
    {
    }

    // Stores the sale, its lines (each with its product's unit cost read in the same unit)
    // and their stock reductions as one unit: all or nothing. The seller is the one signed in;
    // a discount above the limit the store holds needs the owner, and is on the record; a
    // discount above the sale's subtotal is refused. A slip whose reference paid for another
    // sale refuses the whole sale (SlipAlreadyUsed). A line sold below its product's price
    // in the store by more than the line price limit, its quantity counted, needs the
    // owner's approval of that line (`line_approvals`, by the index of `items`), used for
    // that line alone, and is on the record, one row per line.
    StoredSale save_transaction(const NewTransaction& tx, const std::vector<NewTransactionItem>& items,
                                const Actor& actor, const std::vector<std::optional<Approval>>& line_approvals = {});
    // Sales of the range, newest first, each with what its refunds (of any date) took back.
    std::vector<TransactionRow> get_transactions(const DateRange& range = {});
    // At most `limit` of them, starting after `after` (from the newest when there is none):
    // a long range is listed a page at a time.
    std::vector<TransactionRow> get_transactions_page(const DateRange& range, const std::optional<SaleKey>& after,
                                                      int limit);
    // The range's sales added up by day and way of payment, oldest day first: a year of
    // books without a row per sale.
    std::vector<SalesDay> get_sales_by_day(const DateRange& range = {});
    std::optional<TransactionRow> get_transaction(std::int64_t transaction_id);
    // The sale's lines in the order sold, each with the units refunds took back.
    std::vector<TransactionItemRow> get_transaction_items(std::int64_t transaction_id);
    // One day's figures; today (by the store's clock) when `date` is empty.
    DailySummary get_daily_summary(const QString& date = QString());
    // The cost of the goods sold in the range: each line at its unit cost when sold, a
    // line stored before costs were kept at its product's cost today. Refunds not counted.
    double get_cogs(const DateRange& range = {});
    // The same by day of sale, the days without sales left out.
    std::vector<DayCost> get_costs_by_day(const DateRange& range = {});
    // Lines of sales in the range stored before costs were kept (counted at today's cost).
    std::int64_t count_lines_at_today_cost(const DateRange& range = {});
    // Per product sold in the range: units, revenue before VAT and cost (refunds not counted).
    std::vector<ProductSales> get_product_sales(const DateRange& range = {});

    // Reads the sale and its lines inside a unit of work that is already open; with
    // `lock`, the sale's row stays locked until the unit ends.
    static std::optional<TransactionRow> read_transaction(SqlDatabase& db, std::int64_t transaction_id, bool lock);
    static std::vector<TransactionItemRow> read_items(SqlDatabase& db, std::int64_t transaction_id);
    // The parts of a sale paid in parts, in the order paid (none for any other sale).
    static Tenders read_tenders(SqlDatabase& db, std::int64_t transaction_id);
    // What the sales paid in parts took by each way (one sum per way that took any), for
    // those of them `where` (" AND ..." on t, the sale) lets through.
    static Tenders read_split_takings(SqlDatabase& db, const QString& where, const std::vector<SqlValue>& values);
    // The same for the sales of the range. Sales paid one way are counted by their way
    // (get_sales_by_day); these are those paid in parts ("split").
    Tenders get_split_takings(const DateRange& range = {});

    // What a line cost, in SQL, for a line of `items` (transaction_items or refund_items
    // under that alias): its unit cost when sold, else its product's cost today.
    static QString line_cost_sql(const QString& items);

private:
    Store& _store;
};

} // namespace kestrova
