#pragma once
// Goods taken back without a receipt: each return a numbered document of its own (its own
// series, apart from sales and refunds), with its lines at the prices given back, the stock
// they bring back and its record, stored as one unit. Nothing of a sale is touched: there
// is no sale to point at.

#include "core/access/actor.h"
#include "core/books/return_amounts.h"
#include "core/sale/payment_type.h"
#include "core/store/records.h"
#include "core/store/sql_database.h"
#include "core/store/store_error.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

struct NewReturn {
    std::vector<ReturnLineRequest> lines;
    PaymentType method = PaymentType::Cash; // how the money goes back
    QString reason;
    QString note;
};

struct ReturnRow {
    std::int64_t id = 0;
    std::int64_t number = 0; // the document's own number, printed on its receipt
    QString date;
    std::optional<std::int64_t> user_id;
    QString user_name; // as the user is named today; empty when PINs were off
    QString till;
    std::optional<std::int64_t> shift_id;
    QString method; // as stored: "cash" or "promptpay"
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0; // the money handed back
    std::optional<QString> tax_rate; // the rate its VAT was worked out at
    QString reason;
    std::optional<QString> note;
    // For the books: what the goods that came back cost, at the cost of the day they came back.
    double cost = 0.0;
    std::int64_t lines = 0;

    double before_vat() const { return total - tax; }
};

struct ReturnItemRow {
    std::int64_t id = 0;
    std::int64_t return_id = 0;
    std::int64_t product_id = 0;
    QString name; // as the product is named today
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    double subtotal = 0.0;
    std::optional<double> unit_cost;
    bool weighed = false; // quantity counts grams, unit_price is per kilogram
};

// A return the store will not take, with what a person needs to be told why.
class ReturnRefused : public StoreError {
public:
    enum class Why {
        NoReason,
        NothingToReturn, // no line
        BadQuantity, // a line of fewer than 1 or more than Cart::MAX_QUANTITY units
        BadPrice, // a price below 0, beyond MAX_AMOUNT, or no number
        TooMuch, // the money handed back would be beyond MAX_AMOUNT
        NoSuchProduct,
    };

    ReturnRefused(Why why, const QString& message)
        : StoreError(Kind::Refused, message.toStdString())
        , why(why)
    {
    }

    Why why;
};

class ReturnBook {
public:
    explicit ReturnBook(Store& store)
        : _store(store)
    {
    }

    // Checks the return, then, in one unit of work: the Refund permission (an owner's, or a
    // cashier's with an owner's approval), its number from the series "return", the return
    // and its lines at the product's cost of today, the stock back (ledger reason "return")
    // and one audit row "return_without_receipt": all or nothing. A return refused for what
    // it asks (ReturnRefused) is refused before any approval is used up. The money is worked
    // out with the settings stored at that moment.
    ReturnRow save_return(const NewReturn& request, const Actor& actor);

    // Returns made in the range (by their date), newest first, with the cost of their goods.
    std::vector<ReturnRow> get_returns(const DateRange& range = {});
    std::optional<ReturnRow> get_return(std::int64_t id);
    std::vector<ReturnItemRow> get_return_items(std::int64_t return_id);
    // What came back in the range by product: units, the money given back before VAT and
    // the cost of those goods, so the best products are counted net of returns.
    std::vector<ProductSales> get_product_returns(const DateRange& range = {});

    // What the returns of a shift came to: how many, their total and VAT, by how the money
    // went back. Inside the caller's unit of work.
    struct ShiftReturns {
        std::int64_t count = 0;
        double total = 0.0;
        double tax = 0.0;
        double cash = 0.0;
        double promptpay = 0.0;
    };
    static ShiftReturns read_shift_returns(SqlDatabase& db, std::int64_t shift_id);
    // get_returns, get_return and get_return_items inside the caller's unit of work.
    static std::vector<ReturnRow> read_range(SqlDatabase& db, const DateRange& range);
    static std::optional<ReturnRow> read_return(SqlDatabase& db, std::int64_t id);
    static std::vector<ReturnItemRow> read_items(SqlDatabase& db, std::int64_t return_id);

private:
    static std::vector<ReturnRow> read_returns(SqlDatabase& db, const QString& where,
                                               const std::vector<SqlValue>& values, const QString& order);

    Store& _store;
};

} // namespace kestrova
