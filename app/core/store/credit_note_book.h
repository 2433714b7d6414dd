#pragma once
// Credit notes: money given back on a sale that has a full tax invoice is stated against that
// invoice on a credit note, numbered in a series of its own without gaps. The note is issued
// inside the refund's own unit of work, so a refund never stands without its note, and a
// refund that is not stored takes no number.

#include "core/store/records.h"
#include "core/store/sql_database.h"

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;
struct Authorized;

class CreditNoteBook {
public:
    explicit CreditNoteBook(Store& store)
        : _store(store)
    {
    }

    std::optional<CreditNoteRow> of_refund(std::int64_t refund_id);
    // The notes issued in the range, by the day they were issued, oldest first.
    std::vector<CreditNoteRow> issued_in(const DateRange& range);

    // Inside the unit that stores `refund` of `sale`: its credit note when the sale has a full
    // tax invoice, numbered next in the series; nothing otherwise.
    static std::optional<CreditNoteRow> issue_for(SqlDatabase& db, const RefundRow& refund, const TransactionRow& sale,
                                                  const Authorized& who, const QString& till);

private:
    static std::vector<CreditNoteRow> read(SqlDatabase& db, const QString& where, const std::vector<SqlValue>& values);

    Store& _store;
};

} // namespace kestrova
