#pragma once
// The shop's expenses.

#include "core/access/actor.h"
#include "core/store/records.h"

#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

class ExpenseBook {
public:
    explicit ExpenseBook(Store& store)
        : _store(store)
    {
    }

    // With an empty `date` the expense takes the store's current local date and time.
    // Adding and deleting are the owner's, each on the record: a deletion with what it deleted.
    // An amount is more than 0 and at most MAX_AMOUNT (else StoreError, Refused).
    std::int64_t add_expense(const QString& category, double amount, const QString& note, const QString& date,
                             const Actor& actor);
    // Expenses of the range, newest first. The book is the owner's to read: `actor` needs
    // Permission::Expenses (an owner's approval is used up); throws PermissionRefused.
    std::vector<ExpenseRow> get_expenses(const DateRange& range, const Actor& actor);
    // What the range's expenses add up to, for the books' net profit.
    double total(const DateRange& range = {});
    void delete_expense(std::int64_t expense_id, const Actor& actor);

    // The range's expenses, newest first, inside a unit of work that is already open and
    // that decided for itself who may read them (an export the owner approved).
    static std::vector<ExpenseRow> read_expenses(SqlDatabase& db, const DateRange& range);

private:
    Store& _store;
};

} // namespace kestrova
