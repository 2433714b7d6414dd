#pragma once
// Refunds: each a numbered document of its own that points at its sale, with its lines
// and the stock they bring back, stored as one unit. The sale itself is never changed.

#include "core/access/actor.h"
#include "core/store/records.h"
#include "core/store/sql_database.h"

#include <QString>

#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

// A refund the store will not make, with what a person needs to be told why.
class RefundRefused : public StoreError {
public:
    enum class Why {
        NoSuchSale,
        NoReason,
        NothingToRefund, // no line with a unit to take back
        BadQuantity, // a line asked for fewer than 0 units
        NotOfThisSale, // a line that belongs to another sale, or to none
        LineTwice,
        MoreThanLeft, // more units than the line has left to refund
    };

    RefundRefused(Why why, const QString& message)
        : StoreError(Kind::Refused, message.toStdString())
        , why(why)
    {
    }

    Why why;
    // For MoreThanLeft: the line's product and its units.
    QString product;
    std::int64_t asked = 0;
    std::int64_t sold = 0;
    std::int64_t refunded = 0;

    std::int64_t left() const { return sold - refunded; }
};

class RefundBook {
public:
    explicit RefundBook(Store& store)
        : _store(store)
    {
    }

    // Checks the refund against the sale as it stands inside the unit (no more units of a
    // line than were sold less what earlier refunds took back), then stores it, its lines
    // and the stock they bring back (ledger reason "refund") as one unit: all or nothing.
    // Lines asked with 0 units are left out. Throws RefundRefused when it is not allowed.
    // With an actor (PINs on), the refund keeps its user and is recorded in the audit log
    // in the same unit.
    RefundRow save_refund(const NewRefund& refund, const Actor& actor);

    // The sale with its lines and what has been refunded of them. Throws RefundRefused
    // (NoSuchSale) when there is no such sale.
    RefundableSale get_refundable(std::int64_t transaction_id);
    // Refunds made in the range (by their own date), newest first, with the cost of what
    // they took back.
    std::vector<RefundRow> get_refunds(const DateRange& range = {});
    // The refunds of one sale, oldest first.
    std::vector<RefundRow> get_refunds_of_sale(std::int64_t transaction_id);
    std::vector<RefundItemRow> get_refund_items(std::int64_t refund_id);
    // Per product taken back by refunds made in the range: units, revenue before VAT, cost.
    std::vector<ProductSales> get_product_refunds(const DateRange& range = {});

    // The parts of a refund handed back in parts (none for any other refund).
    static Tenders read_refund_tenders(SqlDatabase& db, std::int64_t refund_id);
    // What refunds handed back in parts gave by each way, for those `where` (" AND ..." on
    // r, the refund) lets through; refunds of one way are counted by their own method.
    static Tenders read_split_refunds(SqlDatabase& db, const QString& where, const std::vector<SqlValue>& values);

private:
    static RefundableSale read_refundable(SqlDatabase& db, std::int64_t transaction_id, bool lock);
    static std::vector<RefundRow> read_refunds(SqlDatabase& db, const QString& where,
                                               const std::vector<SqlValue>& values, const QString& order);

    Store& _store;
};

} // namespace kestrova
