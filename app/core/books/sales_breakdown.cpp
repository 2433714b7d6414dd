#include "core/books/sales_breakdown.h"

#include "core/books/books.h"
#include "core/money.h"
#include "core/sale/tender.h"
#include "core/store/date_bounds.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"
#include "core/translation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

namespace kestrova {

namespace {

std::int64_t satang(double amount)
{
    return std::llround(round_to(amount, 2) * 100.0);
}

// One line of a document, for its category.
struct Line {
    std::int64_t id = 0;
    QString category;
    double weight = 0.0; // what the line's share of the document is worked on
    double cost = 0.0;
};

// A sale (sign 1), or money handed back by a refund or a return (sign -1).
struct Document {
    std::int64_t id = 0;
    int sign = 1;
    QString date;
    std::int64_t revenue = 0; // satang, before VAT
    std::int64_t vat = 0; // satang
    double cost = 0.0;
    std::optional<std::int64_t> user_id;
    QString user_name;
    QString till;
    QString method; // as stored
    std::vector<std::pair<PaymentType, double>> parts; // a split's parts, by amount
    std::vector<Line> lines;
};

// `amount` shared by `weights`: each share rounded where the running sum falls, so that
// the shares add up to `amount` exactly. A document whose weights come to nothing puts it
// all on its first line.
std::vector<std::int64_t> shares(std::int64_t amount, const std::vector<double>& weights)
{
    std::vector<std::int64_t> out(weights.size(), 0);
    if (weights.empty())
        return out;
    double whole = 0.0;
    for (double w : weights)
        whole += w;
    if (!(whole > 0.0)) {
        out.front() = amount;
        return out;
    }
    double running = 0.0;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        const std::int64_t reached = i + 1 == weights.size() ? amount : std::llround(double(amount) * running / whole);
        out[i] = reached - given;
        given = reached;
    }
    return out;
}

struct Sums {
    std::int64_t sales = 0;
    std::int64_t revenue = 0;
    std::int64_t vat = 0;
    double cost = 0.0;

    void add(const Document& doc, std::int64_t revenue_share, std::int64_t vat_share, double cost_share)
    {
        if (doc.sign > 0)
            ++sales;
        revenue += doc.sign * revenue_share;
        vat += doc.sign * vat_share;
        cost += doc.sign * cost_share;
    }
};

BreakdownRow row_of(const Sums& sums)
{
    BreakdownRow row;
    row.sales = sums.sales;
    row.revenue = double(sums.revenue) / 100.0;
    row.vat = double(sums.vat) / 100.0;
    row.cost = sums.cost;
    return row;
}

class Tally {
public:
    void add(const Document& doc)
    {
        _by_cashier[doc.user_id].first = doc.user_name;
        _by_cashier[doc.user_id].second.add(doc, doc.revenue, doc.vat, doc.cost);
        _by_till[doc.till].add(doc, doc.revenue, doc.vat, doc.cost);
        const int hour = doc.date.mid(11, 2).toInt();
        _by_hour[std::size_t(std::clamp(hour, 0, 23))].add(doc, doc.revenue, doc.vat, doc.cost);
        _add_by_way(doc);
        _add_by_category(doc);
    }

    SalesBreakdown take() const
    {
        SalesBreakdown out;
        for (const auto& [name, sums] : _by_category) {
            out.by_category.push_back(row_of(sums));
            out.by_category.back().name = name;
        }
        for (const auto& [user, named] : _by_cashier) {
            out.by_cashier.push_back(row_of(named.second));
            out.by_cashier.back().user_id = user;
            out.by_cashier.back().name = user ? named.first : QString();
        }
        std::stable_sort(out.by_cashier.begin(), out.by_cashier.end(),
                         [](const BreakdownRow& a, const BreakdownRow& b) {
                             if (a.user_id.has_value() != b.user_id.has_value())
                                 return a.user_id.has_value();
                             return a.name < b.name;
                         });
        for (int hour = 0; hour < 24; ++hour) {
            out.by_hour.push_back(row_of(_by_hour[std::size_t(hour)]));
            out.by_hour.back().hour = hour;
        }
        for (PaymentType way : {PaymentType::Cash, PaymentType::PromptPay}) {
            out.by_payment.push_back(row_of(_by_way[way == PaymentType::Cash ? 0 : 1]));
            out.by_payment.back().way = way;
        }
        for (const auto& [till, sums] : _by_till) {
            out.by_till.push_back(row_of(sums));
            out.by_till.back().name = till;
        }
        // The tills not named go last, as a cashier who was not signed in does.
        std::stable_partition(out.by_till.begin(), out.by_till.end(),
                              [](const BreakdownRow& row) { return !row.name.isEmpty(); });
        return out;
    }

private:
    void _add_by_way(const Document& doc)
    {
        std::vector<std::pair<PaymentType, double>> parts = doc.parts;
        if (parts.empty() || doc.method != SPLIT_CODE)
            parts = {{is_cash_code(doc.method) ? PaymentType::Cash : PaymentType::PromptPay, 1.0}};
        std::vector<double> weights;
        for (const auto& part : parts)
            weights.push_back(part.second);
        const std::vector<std::int64_t> revenue = shares(doc.revenue, weights);
        const std::vector<std::int64_t> vat = shares(doc.vat, weights);
        std::array<bool, 2> counted{false, false};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::size_t way = parts[i].first == PaymentType::Cash ? 0 : 1;
            Sums& sums = _by_way[way];
            // A sale paid in two parts of one way is one sale of that way.
            if (doc.sign > 0 && !counted[way])
                ++sums.sales;
            counted[way] = true;
            sums.revenue += doc.sign * revenue[i];
            sums.vat += doc.sign * vat[i];
        }
    }

    void _add_by_category(const Document& doc)
    {
        // A sale stored without lines has its money all the same: under no category.
        const std::vector<Line> none{{0, QString(), 1.0, doc.cost}};
        const std::vector<Line>& lines = doc.lines.empty() ? none : doc.lines;
        std::vector<double> weights;
        for (const Line& line : lines)
            weights.push_back(line.weight);
        const std::vector<std::int64_t> revenue = shares(doc.revenue, weights);
        const std::vector<std::int64_t> vat = shares(doc.vat, weights);
        std::vector<const Sums*> counted;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Sums& sums = _by_category[lines[i].category];
            // A sale of two lines of one category is one sale of it.
            if (doc.sign > 0 && std::find(counted.begin(), counted.end(), &sums) == counted.end()) {
                ++sums.sales;
                counted.push_back(&sums);
            }
            sums.revenue += doc.sign * revenue[i];
            sums.vat += doc.sign * vat[i];
            sums.cost += doc.sign * lines[i].cost;
        }
    }

    std::map<QString, Sums> _by_category;
    std::map<std::optional<std::int64_t>, std::pair<QString, Sums>> _by_cashier;
    std::array<Sums, 24> _by_hour{};
    std::array<Sums, 2> _by_way{};
    std::map<QString, Sums> _by_till;
};

// The documents of one kind by id, and where each lies, for their lines and parts.
using Documents = std::vector<Document>;

Document* find(Documents& docs, std::unordered_map<std::int64_t, std::size_t>& at, std::int64_t id)
{
    const auto found = at.find(id);
    return found == at.end() ? nullptr : &docs[found->second];
}

struct Reader {
    SqlDatabase& db;
    const DateRange& range;
    // Every product's category, read once: a year's lines then need no look-up each.
    std::unordered_map<std::int64_t, QString> categories;

    void read_categories()
    {
        auto q = db.query(QStringLiteral("SELECT id, category FROM products"));
        while (q->next())
            categories.emplace(q->int64(0), q->text(1));
    }

    // Each query names its documents' date `column`; the rows come with the document's id first.
    std::unique_ptr<SqlCursor> query(const QString& sql, const QString& column, const QString& joiner,
                                     const QString& tail = QString())
    {
        const DateBounds bounds = date_bounds(column, range, joiner);
        return db.query(sql + bounds.clause + tail, bounds.values);
    }

    static Document document(const SqlCursor& q, int sign)
    {
        // id, date, total, tax, method, user id, user name, till, cost
        Document doc;
        doc.id = q.int64(0);
        doc.sign = sign;
        doc.date = q.text(1);
        doc.revenue = satang(q.real(2)) - satang(q.real(3));
        doc.vat = satang(q.real(3));
        doc.method = q.text(4);
        if (!q.is_null(5))
            doc.user_id = q.int64(5);
        doc.user_name = q.text(6);
        doc.till = q.text(7);
        doc.cost = q.is_null(8) ? 0.0 : q.real(8);
        return doc;
    }

    Documents documents(const QString& sql, const QString& column, int sign,
                        std::unordered_map<std::int64_t, std::size_t>& at)
    {
        Documents docs;
        auto q = query(sql, column, QStringLiteral(" WHERE "));
        while (q->next()) {
            at[q->int64(0)] = docs.size();
            docs.push_back(document(*q, sign));
        }
        return docs;
    }

    // Rows of document id, product, weight, cost, line id. Each document's lines are put in
    // their order here, the same on both engines, without sorting a year of lines in SQL.
    void lines(const QString& sql, const QString& column, Documents& docs,
               std::unordered_map<std::int64_t, std::size_t>& at)
    {
        auto q = query(sql, column, QStringLiteral(" WHERE "));
        while (q->next()) {
            if (Document* doc = find(docs, at, q->int64(0))) {
                const auto category = categories.find(q->int64(1));
                doc->lines.push_back({q->int64(4), category == categories.end() ? QString() : category->second,
                                      q->is_null(2) ? 0.0 : q->real(2), q->is_null(3) ? 0.0 : q->real(3)});
            }
        }
        for (Document& doc : docs)
            std::sort(doc.lines.begin(), doc.lines.end(), [](const Line& a, const Line& b) { return a.id < b.id; });
    }

    // Rows of id, method, amount.
    void parts(const QString& sql, const QString& column, const QString& order, Documents& docs,
               std::unordered_map<std::int64_t, std::size_t>& at)
    {
        auto q = query(sql, column, QStringLiteral(" AND "), order);
        while (q->next()) {
            if (Document* doc = find(docs, at, q->int64(0)))
                doc->parts.emplace_back(is_cash_code(q->text(1)) ? PaymentType::Cash : PaymentType::PromptPay,
                                        q->real(2));
        }
    }
};

Documents read_sales(Reader& reader)
{
    const QString t_date = QStringLiteral("t.date");
    std::unordered_map<std::int64_t, std::size_t> at;
    Documents sales = reader.documents(
        QStringLiteral("SELECT t.id, t.date, t.total, t.tax, t.payment_type, t.user_id, u.name, t.till,"
                       " COALESCE(t.cost, (SELECT SUM(%1) FROM transaction_items ti WHERE ti.transaction_id = t.id))"
                       " FROM transactions t LEFT JOIN users u ON u.id = t.user_id")
            .arg(SalesBook::line_cost_sql(QStringLiteral("ti"))),
        t_date, 1, at);
    // A line's share is its subtotal's, as the sale's discount is shared (see get_product_sales).
    reader.lines(
        QStringLiteral("SELECT ti.transaction_id, ti.product_id, ti.subtotal, ")
            + SalesBook::line_cost_sql(QStringLiteral("ti"))
            + QStringLiteral(", ti.id FROM transactions t JOIN transaction_items ti ON ti.transaction_id = t.id"),
        t_date, sales, at);
    reader.parts(
        QStringLiteral("SELECT st.transaction_id, st.method, st.amount FROM sale_tenders st"
                       " CROSS JOIN transactions t WHERE t.id = st.transaction_id AND t.payment_type = 'split'"),
        t_date, QStringLiteral(" ORDER BY st.transaction_id, st.position"), sales, at);
    return sales;
}

// A refund's revenue goes to its categories by its own lines, each line's share as its
// amount before VAT is of the refund's: a refund of the sale's drinks lowers the drinks.
Documents read_refunds(Reader& reader)
{
    const QString r_date = QStringLiteral("r.date");
    std::unordered_map<std::int64_t, std::size_t> at;
    Documents refunds
        = reader.documents(QStringLiteral("SELECT r.id, r.date, r.total, r.tax, r.method, t.user_id, u.name, t.till,"
                                          " (SELECT SUM(%1) FROM refund_items ri WHERE ri.refund_id = r.id)"
                                          " FROM refunds r JOIN transactions t ON t.id = r.transaction_id"
                                          " LEFT JOIN users u ON u.id = t.user_id")
                               .arg(SalesBook::line_cost_sql(QStringLiteral("ri"))),
                           r_date, -1, at);
    reader.lines(QStringLiteral("SELECT ri.refund_id, ri.product_id, ri.amount, ")
                     + SalesBook::line_cost_sql(QStringLiteral("ri"))
                     + QStringLiteral(", ri.id FROM refunds r JOIN refund_items ri ON ri.refund_id = r.id"),
                 r_date, refunds, at);
    reader.parts(QStringLiteral("SELECT rt.refund_id, rt.method, rt.amount FROM refund_tenders rt"
                                " CROSS JOIN refunds r WHERE r.id = rt.refund_id AND r.method = 'split'"),
                 r_date, QStringLiteral(" ORDER BY rt.refund_id, rt.id"), refunds, at);
    return refunds;
}

// Goods back without a receipt, their lines shared by subtotal, costed as the books cost them.
Documents read_returns(Reader& reader)
{
    const QString r_date = QStringLiteral("r.date");
    std::unordered_map<std::int64_t, std::size_t> at;
    Documents returns
        = reader.documents(QStringLiteral("SELECT r.id, r.date, r.total, r.tax, r.method, r.user_id, u.name, r.till,"
                                          " (SELECT SUM(ri.quantity * COALESCE(ri.unit_cost, 0)) FROM return_items ri"
                                          " WHERE ri.return_id = r.id)"
                                          " FROM returns r LEFT JOIN users u ON u.id = r.user_id"),
                           r_date, -1, at);
    reader.lines(QStringLiteral("SELECT ri.return_id, ri.product_id, ri.subtotal,"
                                " ri.quantity * COALESCE(ri.unit_cost, 0), ri.id"
                                " FROM returns r JOIN return_items ri ON ri.return_id = r.id"),
                 r_date, returns, at);
    return returns;
}

QString hour_text(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace

const std::vector<BreakdownRow>& SalesBreakdown::rows(BreakdownBy by) const
{
    switch (by) {
    case BreakdownBy::Category:
        return by_category;
    case BreakdownBy::Cashier:
        return by_cashier;
    case BreakdownBy::Hour:
        return by_hour;
    case BreakdownBy::Payment:
        return by_payment;
    case BreakdownBy::Till:
        break;
    }
    return by_till;
}

QString SalesBreakdown::label(BreakdownBy by, const BreakdownRow& row)
{
    switch (by) {
    case BreakdownBy::Category:
        return row.name.isEmpty() ? t(QStringLiteral("breakdown_no_category")) : row.name;
    case BreakdownBy::Cashier:
        return row.user_id ? row.name : t(QStringLiteral("breakdown_no_user"));
    case BreakdownBy::Hour:
        return hour_text(row.hour) + QStringLiteral("–") + hour_text(row.hour).left(3) + QStringLiteral("59");
    case BreakdownBy::Payment:
        return t(row.way == PaymentType::Cash ? QStringLiteral("pay_cash") : QStringLiteral("pay_promptpay"));
    case BreakdownBy::Till:
        break;
    }
    return row.name.isEmpty() ? t(QStringLiteral("breakdown_no_till")) : row.name;
}

SalesBreakdown SalesBreakdown::read(Store& store, const QDate& from, const QDate& to)
{
    const DateRange range = whole_days(from, to);
    Tally tally;
    store.read([&](SqlDatabase& db) {
        Reader reader{db, range, {}};
        reader.read_categories();
        for (Documents (*kind)(Reader&) : {&read_sales, &read_refunds, &read_returns}) {
            for (const Document& doc : kind(reader))
                tally.add(doc);
        }
    });
    SalesBreakdown breakdown = tally.take();
    breakdown.from = from;
    breakdown.to = to;
    return breakdown;
}

} // namespace kestrova
