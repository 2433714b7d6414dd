#pragma once
// The shop's expenses.

#include "core/store/records.h"

#include <vector>

namespace kestrova {

class Store;

class ExpenseBook {
public:
    explicit ExpenseBook(Store& store)
        : _store(store)
    {
    }

    // With an empty `date` the expense takes the store's current local date and time.
    void add_expense(const QString& category, double amount, const QString& note, const QString& date = QString());
    // Expenses of the range, newest first.
    std::vector<ExpenseRow> get_expenses(const DateRange& range = {});
    void delete_expense(std::int64_t expense_id);

private:
    Store& _store;
};

} // namespace kestrova
