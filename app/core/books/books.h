#pragma once
// The shop's books over a range of days, as the reports page shows them and an accountant
// reads them. Revenue is before VAT (a sale's total less its VAT); the cost of goods is
// each line's cost when it was sold. Everything is net of refunds, and a refund counts on
// the day it was made, not on its sale's day: a sale of May refunded in June lowers June.

#include "core/store/records.h"
#include "core/store/return_book.h"

#include <QDate>

#include <vector>

namespace kestrova {

class Store;

struct BooksTotals {
    std::int64_t sales = 0;
    std::int64_t refunds = 0;
    std::int64_t returns = 0; // goods taken back without a receipt: counted as refunds are
    double revenue = 0.0; // before VAT
    double vat = 0.0; // collected, less what refunds handed back
    double cogs = 0.0;
    double expenses = 0.0;
    double cash = 0.0; // taken in cash, less cash handed back
    double promptpay = 0.0; // the same for PromptPay
    // Sale and refund lines stored before costs were kept: counted at today's cost.
    std::int64_t lines_at_today_cost = 0;

    double gross() const { return revenue - cogs; }
    double net() const { return gross() - expenses; }
};

// How a chart steps through the range.
enum class BooksStep { Day, Month };

// Revenue before VAT and gross profit of one day, or of one month from its first day.
struct BooksPoint {
    QDate start;
    double revenue = 0.0;
    double gross = 0.0;
};

struct BooksProduct {
    std::int64_t product_id = 0;
    QString name;
    std::int64_t quantity = 0;
    double revenue = 0.0;
    double cost = 0.0;

    double gross() const { return revenue - cost; }
};

// The range `from` to `to` as stored dates: both days whole.
DateRange whole_days(const QDate& from, const QDate& to);

struct BooksReport {
    // Ranges longer than this many days are charted by month.
    static constexpr int LONGEST_BY_DAY = 92;
    // The sales are listed this many at a time; the figures always cover the whole range.
    static constexpr int SALES_PAGE = 500;

    QDate from;
    QDate to;
    BooksTotals totals;
    BooksStep step = BooksStep::Day;
    std::vector<BooksPoint> points; // every day (or month) of the range, oldest first
    std::vector<TransactionRow> sales; // the newest SALES_PAGE of them, newest first
    std::vector<RefundRow> refunds; // newest first
    std::vector<ReturnRow> returns; // without a receipt, newest first

    // Reads all of it before returning; throws StoreError when the store fails.
    static BooksReport read(Store& store, const QDate& from, const QDate& to);
};

// The products of the range with the most revenue, and with the most gross profit, net of
// refunds; only products whose figure is above 0, at most `count` of each.
struct BestProducts {
    std::vector<BooksProduct> by_revenue;
    std::vector<BooksProduct> by_gross;

    static BestProducts read(Store& store, const QDate& from, const QDate& to, int count = 10);
};

} // namespace kestrova
