#pragma once
// Sales: storing one whole, and reading them back for the reports.

#include "core/store/records.h"

#include <vector>

namespace kestrova {

class Store;

class SalesBook {
public:
    explicit SalesBook(Store& store)
        : _store(store)
    {
    }

    // Stores the sale, its lines and their stock reductions as one unit: all or nothing.
    std::int64_t save_transaction(const NewTransaction& tx, const std::vector<NewTransactionItem>& items);
    // Sales of the range, newest first.
    std::vector<TransactionRow> get_transactions(const DateRange& range = {});
    std::vector<TransactionItemRow> get_transaction_items(std::int64_t transaction_id);
    // One day's figures; today (by the store's clock) when `date` is empty.
    DailySummary get_daily_summary(const QString& date = QString());
    // The cost of the goods sold in the range, at each product's cost.
    double get_cogs(const DateRange& range = {});

private:
    Store& _store;
};

} // namespace kestrova
