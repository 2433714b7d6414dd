#pragma once
// The shop's expenses.

#include "core/actor.h"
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
    // Adding and deleting are the owner's, each on the record: a deletion with what it deleted.
    std::int64_t add_expense(const QString& category, double amount, const QString& note, const QString& date,
                             const Actor& actor);
    // Expenses of the range, newest first.
    std::vector<ExpenseRow> get_expenses(const DateRange& range = {});
    void delete_expense(std::int64_t expense_id, const Actor& actor);

private:
    Store& _store;
};

} // namespace kestrova
