#pragma once
// The range's sales taken apart five ways: by category, by cashier, by hour of the day, by
// way of payment and by till. Each way adds up to the books of the same range (BooksReport)
// to the satang: revenue before VAT and VAT are net of refunds and of goods taken back
// without a receipt, each counted when it was made, as the books count them.
//
// Where money handed back goes:
// - a refund lowers its sale's cashier and till (the money came in through them) and its
//   categories by its own lines; it lowers the hour it was made in and the ways the money
//   went back by;
// - a return without a receipt has no sale: it lowers the one who took the goods back, the
//   till it was made at, its hour, its way and its lines' categories.
// A sale paid in parts counts each part to its own way, its revenue and VAT shared by the
// parts' amounts. Shares are worked in satang, each document's shares adding up to its own
// figures exactly.

#include "core/sale/payment_type.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova {

class Store;

enum class BreakdownBy { Category, Cashier, Hour, Payment, Till };

struct BreakdownRow {
    // By category: the category as the product is filed today. By cashier: the user as
    // named today, empty for sales made with no one signed in. By till: the till's name,
    // empty for sales stored before tills were named.
    QString name;
    std::optional<std::int64_t> user_id; // by cashier; none: no one was signed in
    int hour = 0; // by hour: 0 to 23
    PaymentType way = PaymentType::Cash; // by way of payment
    // Sales made in the range: a sale of two categories counts in each, a sale paid in
    // parts in each way it was paid by. Refunds lower the money, not the count.
    std::int64_t sales = 0;
    double revenue = 0.0; // before VAT
    double vat = 0.0;
    double cost = 0.0; // of the goods, as the books count it

    double gross() const { return revenue - cost; }
};

struct SalesBreakdown {
    QDate from;
    QDate to;
    std::vector<BreakdownRow> by_category; // by name
    std::vector<BreakdownRow> by_cashier; // by name, sales with no one signed in last
    std::vector<BreakdownRow> by_hour; // all 24 hours, from 0
    std::vector<BreakdownRow> by_payment; // cash, then PromptPay, both always
    std::vector<BreakdownRow> by_till; // by name, sales with no till named last

    const std::vector<BreakdownRow>& rows(BreakdownBy by) const;
    // A way of payment takes money, not goods: it has no gross profit.
    static bool has_gross(BreakdownBy by) { return by != BreakdownBy::Payment; }
    // The row's group as a person reads it, in the language of the moment.
    static QString label(BreakdownBy by, const BreakdownRow& row);

    // Reads all of it in one go; throws StoreError when the store fails, returning nothing.
    static SalesBreakdown read(Store& store, const QDate& from, const QDate& to);
};

} // namespace kestrova
