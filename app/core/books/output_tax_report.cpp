#include "core/books/output_tax_report.h"

#include "core/books/books.h"
#include "core/money.h"
#include "core/sale/receipt.h"
#include "core/store/date_bounds.h"
#include "core/store/store.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace kestrova {

namespace {

// Sums are kept in whole satang: adding a month of doubles must not drift from the books.
std::int64_t satang(double amount)
{
    return std::llround(round_to(amount, 2) * 100.0);
}

double baht_of(std::int64_t satang)
{
    return double(satang) / 100.0;
}

QDate day_of(const QString& stored)
{
    return QDate::fromString(stored.left(10), Qt::ISODate);
}

// A day's documents of one kind at one till, added up.
struct DaySum {
    std::int64_t count = 0;
    std::int64_t value = 0;
    std::int64_t vat = 0;
    std::int64_t first = 0; // the lowest and highest abbreviated invoice number
    std::int64_t last = 0;
};

using SumKey = std::tuple<QString, QString, OutputTaxKind>; // day, till, kind

class Collector {
public:
    // Each query's rows come in by date within one unit of work; the summed lines are made
    // once all of them are in.
    void add_to_day(const QString& date, const QString& till, OutputTaxKind kind, std::int64_t value, std::int64_t vat,
                    std::int64_t number = 0)
    {
        DaySum& sum = _sums[{date.left(10), till, kind}];
        if (number > 0) {
            sum.first = sum.count == 0 ? number : std::min(sum.first, number);
            sum.last = std::max(sum.last, number);
        }
        sum.count += 1;
        sum.value += value;
        sum.vat += vat;
    }

    void add_line(OutputTaxLine line, std::int64_t value, std::int64_t vat)
    {
        line.count = 1;
        line.value = baht_of(value);
        line.vat = baht_of(vat);
        _value += value;
        _vat += vat;
        _lines.push_back(std::move(line));
    }

    void finish(OutputTaxReport& report)
    {
        for (const auto& [key, sum] : _sums) {
            OutputTaxLine line;
            line.date = day_of(std::get<0>(key));
            line.till = std::get<1>(key);
            line.kind = std::get<2>(key);
            if (sum.first > 0)
                line.document = sum.first == sum.last
                    ? invoice_number(sum.first)
                    : invoice_number(sum.first) + QChar(0x2013) + invoice_number(sum.last);
            line.count = sum.count;
            line.value = baht_of(sum.value);
            line.vat = baht_of(sum.vat);
            _value += sum.value;
            _vat += sum.vat;
            _lines.push_back(std::move(line));
        }
        // Stable: a day's full tax invoices and credit notes keep the order they were read in.
        std::stable_sort(_lines.begin(), _lines.end(), [](const OutputTaxLine& a, const OutputTaxLine& b) {
            return std::tie(a.date, a.till, a.kind) < std::tie(b.date, b.till, b.kind);
        });
        report.lines = std::move(_lines);
        report.value = baht_of(_value);
        report.vat = baht_of(_vat);
    }

private:
    std::map<SumKey, DaySum> _sums;
    std::vector<OutputTaxLine> _lines;
    std::int64_t _value = 0;
    std::int64_t _vat = 0;
};

// The range, and the till when one is chosen, as a WHERE clause on `table`'s columns.
DateBounds bounds_of(const QString& table, const DateRange& range, const std::optional<QString>& till)
{
    DateBounds bounds = date_bounds(table + QStringLiteral(".date"), range);
    if (till) {
        bounds.clause += QStringLiteral(" AND ") + table + QStringLiteral(".till = ?");
        bounds.values.emplace_back(*till);
    }
    return bounds;
}

QString till_of(SqlCursor& q, int column)
{
    return q.is_null(column) ? QString() : q.text(column);
}

// A sale with a full tax invoice stands on its own line, dated by the sale (the VAT was
// charged then); every other sale is summed into its day's invoices, or its day's sales
// without one.
void read_sales(SqlDatabase& db, const DateBounds& bounds, Collector& collector)
{
    auto q = db.query(QStringLiteral("SELECT t.date, t.till, t.invoice_no, t.total, t.tax, f.invoice_no, f.buyer_name,"
                                     " f.buyer_tax_id, f.buyer_branch FROM transactions t"
                                     " LEFT JOIN full_tax_invoices f ON f.transaction_id = t.id")
                          + bounds.clause + QStringLiteral(" ORDER BY t.date, t.id"),
                      bounds.values);
    while (q->next()) {
        const QString date = q->text(0);
        const QString till = till_of(*q, 1);
        const std::int64_t vat = satang(q->real(4));
        const std::int64_t value = satang(q->real(3)) - vat;
        if (!q->is_null(5)) {
            OutputTaxLine line;
            line.kind = OutputTaxKind::FullInvoice;
            line.date = day_of(date);
            line.till = till;
            line.document = full_invoice_number(q->int64(5));
            line.buyer_name = q->text(6);
            line.buyer_tax_id = q->text(7);
            line.buyer_branch = q->text(8);
            collector.add_line(std::move(line), value, vat);
        } else if (!q->is_null(2)) {
            collector.add_to_day(date, till, OutputTaxKind::AbbreviatedInvoices, value, vat, q->int64(2));
        } else {
            collector.add_to_day(date, till, OutputTaxKind::UninvoicedSales, value, vat);
        }
    }
}

// A refund counts on the day it was made, as in the books: on its credit note's line when
// it has one, else in its day's refunds.
void read_refunds(SqlDatabase& db, const DateBounds& bounds, Collector& collector)
{
    auto q = db.query(QStringLiteral("SELECT refunds.date, refunds.till, refunds.total, refunds.tax, c.credit_note_no,"
                                     " c.invoice_no, c.buyer_name, c.buyer_tax_id, c.buyer_branch FROM refunds"
                                     " LEFT JOIN credit_notes c ON c.refund_id = refunds.id")
                          + bounds.clause + QStringLiteral(" ORDER BY refunds.date, refunds.id"),
                      bounds.values);
    while (q->next()) {
        const QString date = q->text(0);
        const QString till = till_of(*q, 1);
        const std::int64_t vat = -satang(q->real(3));
        const std::int64_t value = -satang(q->real(2)) - vat;
        if (q->is_null(4)) {
            collector.add_to_day(date, till, OutputTaxKind::Refunds, value, vat);
            continue;
        }
        OutputTaxLine line;
        line.kind = OutputTaxKind::CreditNote;
        line.date = day_of(date);
        line.till = till;
        line.document = credit_note_number(q->int64(4));
        line.corrects = full_invoice_number(q->int64(5));
        line.buyer_name = q->text(6);
        line.buyer_tax_id = q->text(7);
        line.buyer_branch = q->text(8);
        collector.add_line(std::move(line), value, vat);
    }
}

void read_returns(SqlDatabase& db, const DateBounds& bounds, Collector& collector)
{
    auto q = db.query(QStringLiteral("SELECT returns.date, returns.till, returns.total, returns.tax FROM returns")
                          + bounds.clause + QStringLiteral(" ORDER BY returns.date"),
                      bounds.values);
    while (q->next()) {
        const std::int64_t vat = -satang(q->real(3));
        collector.add_to_day(q->text(0), till_of(*q, 1), OutputTaxKind::Returns, -satang(q->real(2)) - vat, vat);
    }
}

} // namespace

OutputTaxReport OutputTaxReport::read(Store& store, const QDate& from, const QDate& to,
                                      const std::optional<QString>& till)
{
    const DateRange range = whole_days(from, to);
    OutputTaxReport report;
    report.from = from;
    report.to = to;
    report.till = till;
    store.read([&](SqlDatabase& db) {
        Collector collector;
        read_sales(db, bounds_of(QStringLiteral("t"), range, till), collector);
        read_refunds(db, bounds_of(QStringLiteral("refunds"), range, till), collector);
        read_returns(db, bounds_of(QStringLiteral("returns"), range, till), collector);
        collector.finish(report);
    });
    return report;
}

QStringList OutputTaxReport::tills(Store& store, const QDate& from, const QDate& to)
{
    const DateRange range = whole_days(from, to);
    return store.read([&](SqlDatabase& db) {
        std::set<QString> names;
        for (const char* table : {"transactions", "refunds", "returns"}) {
            const QString name = QString::fromLatin1(table);
            const DateBounds bounds = date_bounds(name + QStringLiteral(".date"), range);
            auto q = db.query(QStringLiteral("SELECT DISTINCT till FROM ") + name + bounds.clause
                                  + QStringLiteral(" AND till IS NOT NULL"),
                              bounds.values);
            while (q->next())
                names.insert(q->text(0));
        }
        return QStringList(names.begin(), names.end());
    });
}

} // namespace kestrova
