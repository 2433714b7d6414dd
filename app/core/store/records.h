#pragma once
// The rows the store's operations take and give back. Rows are read-only snapshots named
// and typed after the columns; columns without NOT NULL that are shown differently when
// empty are optional, the others read a NULL as 0 or "".

#include "core/sale/payment_type.h"
#include "core/sale/promptpay_slip.h"
#include "core/sale/quantity.h"
#include "core/sale/tender.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kestrova {

struct ProductRow {
    std::int64_t id = 0;
    std::optional<QString> barcode;
    QString name;
    double price = 0.0;
    double cost = 0.0;
    std::int64_t stock = 0;
    std::optional<std::int64_t> min_stock;
    QString category;
    std::optional<QString> image_path;
    int active = 1;
    QString created_at;
    // Sold by the piece or by the kilogram: stock and min_stock count pieces or grams.
    SaleUnit unit = SaleUnit::Piece;
    // The item code a label scale prints for the product, leading zeros kept; none: not weighed on one.
    std::optional<QString> scale_code;
    // Counts the writes of the product's own fields (not of its stock): an editor that read
    // one version may change the product only while it is still that version.
    std::int64_t version = 0;
};

// What add_product stores: a new product, with the stock it starts with (which goes in
// through the stock ledger).
struct ProductData {
    std::optional<QString> barcode;
    QString name;
    double price = 0.0;
    double cost = 0.0;
    std::int64_t stock = 0;
    std::int64_t min_stock = 5;
    QString category = QStringLiteral("General");
    std::optional<QString> image_path;
    SaleUnit unit = SaleUnit::Piece;
    std::optional<QString> scale_code;
};

// What update_product changes: the product's own fields, never its stock, which moves only
// through the ledger. `version` is the product's version as the editor read it: the change
// is refused when another till or window changed the product since.
struct ProductEdit {
    std::int64_t version = 0;
    std::optional<QString> barcode;
    QString name;
    double price = 0.0;
    std::optional<double> cost; // none: as stored (one who may not see costs sends none)
    std::int64_t min_stock = 5;
    QString category = QStringLiteral("General");
    std::optional<QString> image_path;
    // A product's unit changes only while it has no stock: a count of pieces is never read as grams.
    SaleUnit unit = SaleUnit::Piece;
    std::optional<QString> scale_code;

    // The product as read, to change from.
    static ProductEdit of(const ProductRow& row)
    {
        return {row.version,  row.barcode,    row.name, row.price,      row.cost, row.min_stock.value_or(5),
                row.category, row.image_path, row.unit, row.scale_code};
    }
};

// One row of `stock_logs`; `name` is filled only by the all-products listing.
struct StockLogRow {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::int64_t change = 0;
    std::optional<QString> reason;
    std::optional<QString> note;
    QString date;
    std::optional<QString> name;
};

struct NewTransaction {
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    PaymentType payment_type = PaymentType::Cash;
    double received = 0.0;
    double change_given = 0.0;
    QString note;
    // The VAT rate text the amounts were worked at, as the settings held it.
    std::optional<QString> tax_rate;
    // The sale is an abbreviated tax invoice: it takes the next number of their series.
    bool tax_invoice = false;
    // The cart's sale key (see Cart::sale_key): a sale already stored under it is not
    // stored again. None: stored whatever is there.
    std::optional<QString> sale_key;
    // The transfer slip the customer showed for a PromptPay sale, stored with the sale.
    std::optional<PromptPaySlip> slip;
    // A sale paid in parts: its parts (see check_tenders), `payment_type` then unused;
    // `received` and `change_given` are the cash part's. Empty: paid whole by `payment_type`.
    Tenders tenders;
};

// A sale as stored: its number, and its tax invoice number when it is one.
struct StoredSale {
    std::int64_t id = 0;
    std::optional<std::int64_t> invoice_no;
    // The sale was in the store already under its key (an earlier try was stored):
    // nothing was stored now.
    bool already_stored = false;
};

// A sale line. Its unit cost is not given: it is read from the product as the sale is
// stored, in the same unit of work.
struct NewTransactionItem {
    std::int64_t product_id = 0;
    std::int64_t quantity = 1;
    double unit_price = 0.0;
    double subtotal = 0.0;
    // A line of packs: quantity counts packs of `pack_pieces` pieces, at the pack's price.
    std::optional<std::int64_t> pack_id;
    std::int64_t pack_pieces = 1;
    QString pack_label;
    // A weighed line: quantity counts grams, unit_price is per kilogram, and subtotal is the
    // line's amount as worked out once (weight × price, or a scale label's price).
    bool weighed = false;
};

// What of a sale has been refunded, by all its refunds together.
enum class RefundState {
    None,
    Part, // some units taken back
    Whole, // every unit taken back, over more than one refund
    Void, // every unit taken back by one refund, the sale's first
};

struct TransactionRow {
    std::int64_t id = 0;
    QString date;
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    QString payment_type; // as stored
    double received = 0.0;
    double change_given = 0.0;
    std::optional<QString> note;
    std::optional<QString> tax_rate; // none for sales stored before rates were kept
    double refunded = 0.0; // money handed back by its refunds, VAT included
    RefundState refund_state = RefundState::None;
    double cost = 0.0; // its lines' cost of goods as sold (stored with it, or added up for older sales)
    std::optional<std::int64_t> invoice_no; // its abbreviated tax invoice number, when it is one
    std::optional<QString> till; // the till that made it; none for sales stored before tills were kept
    Tenders tenders; // a sale paid in parts, as read one by one: its parts (see paid_by)

    // How the sale was paid: its parts, or one tender of its way and total.
    Tenders paid_by() const
    {
        if (!tenders.empty())
            return tenders;
        const PaymentType method = is_cash_code(payment_type) ? PaymentType::Cash : PaymentType::PromptPay;
        return {Tender{method, total, method == PaymentType::Cash ? std::optional<double>(received) : std::nullopt}};
    }
};

struct TransactionItemRow {
    std::int64_t id = 0;
    std::int64_t transaction_id = 0;
    std::int64_t product_id = 0;
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    double subtotal = 0.0;
    QString name; // the product's current name
    std::optional<QString> barcode; // the product's current barcode
    std::optional<double> unit_cost; // as sold; none for lines stored before costs were kept
    std::int64_t refunded = 0; // units of the line taken back by refunds
    std::int64_t pack_pieces = 1; // a line of packs: the pieces of each, as sold (quantity counts packs)
    std::optional<QString> pack_label; // a line of packs: its label as sold
    bool weighed = false; // quantity and refunded count grams; unit_price is per kilogram

    // What `units` of the line come to at the sale's prices: a weighed line's share of its
    // amount, so that all its grams come to its amount exactly.
    double gross_of(std::int64_t units) const
    {
        if (!weighed)
            return double(units) * unit_price;
        if (units == quantity)
            return subtotal;
        return quantity > 0 ? subtotal * double(units) / double(quantity) : 0.0;
    }
};

// One line of a refund asked for: units of one line of the sale.
struct RefundLineRequest {
    std::int64_t transaction_item_id = 0;
    std::int64_t quantity = 0;
};

struct NewRefund {
    std::int64_t transaction_id = 0;
    std::vector<RefundLineRequest> lines;
    PaymentType method = PaymentType::Cash; // how the money went back
    QString reason;
    QString note;
    // For a sale paid in parts: back by the ways it was paid (refund_by_methods_paid); when
    // not, all of it by `method`, as the owner chose. Other sales go back by `method`.
    bool as_paid = true;
};

struct RefundRow {
    std::int64_t id = 0;
    std::int64_t transaction_id = 0;
    QString date;
    bool is_void = false;
    double subtotal = 0.0; // the lines at the sale's prices
    double discount = 0.0; // their share of the sale's discount
    double tax = 0.0; // the VAT handed back
    double total = 0.0; // the money handed back
    QString method; // as stored: "cash", "promptpay" or "split" (then see tenders)
    Tenders tenders; // a refund handed back in parts: its parts, one per way
    QString reason;
    std::int64_t units_left = 0; // units of the sale not refunded after this one
    std::optional<QString> note;
    // The credit note issued with it, when its sale has a full tax invoice (set on the refund
    // just made).
    std::optional<std::int64_t> credit_note_no;
    // For the books: the cost of the goods taken back, at the cost they were sold at, and
    // how many of its lines fell back to today's cost.
    double cost = 0.0;
    std::int64_t lines_at_today_cost = 0;

    double before_vat() const { return total - tax; }
    // How the money went back: its parts, or one tender of its way and total.
    Tenders paid_back_by() const
    {
        if (!tenders.empty())
            return tenders;
        return {Tender{is_cash_code(method) ? PaymentType::Cash : PaymentType::PromptPay, total, std::nullopt}};
    }
};

struct RefundItemRow {
    std::int64_t id = 0;
    std::int64_t refund_id = 0;
    std::int64_t transaction_item_id = 0;
    std::int64_t product_id = 0;
    std::int64_t quantity = 0;
    double unit_price = 0.0;
    double subtotal = 0.0;
    double amount = 0.0; // before VAT, less its share of the sale's discount
    std::optional<double> unit_cost;
    QString name; // the product's current name; a line of packs: with its pack as sold
    bool pack = false; // a line of packs
    bool weighed = false; // quantity counts grams, unit_price is per kilogram
};

// A sale as a refund needs it: its lines with what each has had taken back, and what its
// refunds handed back so far.
struct RefundableSale {
    TransactionRow sale;
    std::vector<TransactionItemRow> lines;
    double refunded_before_vat = 0.0;
    double refunded_tax = 0.0;

    std::int64_t units_left() const
    {
        std::int64_t left = 0;
        for (const TransactionItemRow& line : lines)
            left += line.quantity - line.refunded;
        return left;
    }
    bool untouched() const
    {
        for (const TransactionItemRow& line : lines) {
            if (line.refunded != 0)
                return false;
        }
        return true;
    }
};

// The cost of the goods sold on one day ("yyyy-MM-dd").
struct DayCost {
    QString day;
    double cost = 0.0;
    std::int64_t lines_at_today_cost = 0;
};

// The sales of one day ("yyyy-MM-dd") taken one way: how many, their totals and VAT, and
// their cost of goods as sold.
struct SalesDay {
    QString day;
    QString payment_type; // as stored
    std::int64_t count = 0;
    double total = 0.0;
    double tax = 0.0;
    double cost = 0.0;
};

// Where a listing of sales, newest first, stopped: the next page starts after this sale.
struct SaleKey {
    QString date;
    std::int64_t id = 0;
};

// One product's figures over a range: units, revenue before VAT (its lines' share of
// each sale's payable amount) and cost.
struct ProductSales {
    std::int64_t product_id = 0;
    std::int64_t quantity = 0;
    double revenue = 0.0;
    double cost = 0.0;
};

struct ExpenseRow {
    std::int64_t id = 0;
    QString date;
    QString category;
    double amount = 0.0;
    std::optional<QString> note;
};

struct DailySummary {
    std::int64_t tx_count = 0;
    double total_sales = 0.0;
    double cash_total = 0.0;
    double promptpay_total = 0.0;
};

// The buyer a full tax invoice is made out to. A buyer registered for VAT gives a tax ID
// and branch; a person buying for themselves gives neither.
struct Buyer {
    QString name;
    QString address;
    QString tax_id;
    QString branch;
};

// One full tax invoice: issued once for a sale, numbered in its own series, never changed.
struct FullTaxInvoiceRow {
    std::int64_t id = 0;
    std::int64_t invoice_no = 0;
    std::int64_t sale_id = 0;
    Buyer buyer;
    QString issued_at; // "yyyy-MM-dd HH:mm:ss", the till's local time
    QString issued_by; // the signed-in user's name; empty while PINs are off
    std::optional<QString> till;
};

// One credit note: money given back on a sale that has a full tax invoice, stated against
// that invoice. Numbered in a series of its own, issued in the refund's unit, never changed.
struct CreditNoteRow {
    std::int64_t id = 0;
    std::int64_t credit_note_no = 0;
    std::int64_t refund_id = 0;
    std::int64_t invoice_no = 0; // the full tax invoice it corrects
    std::int64_t sale_id = 0;
    Buyer buyer; // as the invoice names the buyer
    double original_value = 0.0; // the invoice's value before VAT
    double correct_value = 0.0; // what is left of it once this note and the ones before it are taken off
    double difference = 0.0; // this note's value before VAT
    double vat = 0.0; // the VAT on the difference
    QString reason;
    QString issued_at; // "yyyy-MM-dd HH:mm:ss", the till's local time
    QString issued_by; // the signed-in user's name; empty while PINs are off
    std::optional<QString> till;

    double total() const { return difference + vat; }
};

enum class Role { Owner, Cashier };

// One row of `users`. The PIN itself is never stored, only its slow salted hash.
struct UserRow {
    std::int64_t id = 0;
    QString name;
    Role role = Role::Cashier;
    QString pin_hash;
    std::int64_t failed_count = 0;
    std::optional<QString> locked_until; // UTC, ISO 8601; none when not locked
    bool active = true;
    QString created_at;
};

// One row of `audit_log`: rows are only ever added.
struct AuditRow {
    std::int64_t id = 0;
    QString at;
    std::optional<std::int64_t> user_id;
    QString user_name;
    QString action;
    QString detail;
    std::optional<std::int64_t> approved_by_id;
    QString approved_by_name;
    std::optional<QString> till; // none for rows recorded before tills were named
};

// Exactly the rows of `settings` at the moment of the call.
using SettingsMap = std::map<QString, QString>;

// A range of stored dates, both ends included; an empty end is not applied.
struct DateRange {
    QString from;
    QString to;
};

} // namespace kestrova
