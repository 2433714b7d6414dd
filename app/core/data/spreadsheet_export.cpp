/*
 * Writes the shop's lists out as CSV files: products, sales with their lines, expenses, refunds,
 * returns, and a grouped sales breakdown. Each export follows the same order. It checks
 * Permission::Export first, then reads the store and writes the header and rows to a CsvWriter.
 * Last, commit_recorded adds the audit row and commits the file in one store write. Every export
 * returns the number of data rows written, not counting the header.
 */
#include "core/data/spreadsheet_export.h"

#include "core/access/authorize.h"
#include "core/data/csv_writer.h"
#include "core/data/pack_cell.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/date_bounds.h"
#include "core/store/expense_book.h"
#include "core/store/packs.h"
#include "core/store/refund_book.h"
#include "core/store/return_book.h"
#include "core/store/store.h"

#include <QFileInfo>

#include <algorithm>

namespace kestrova {

namespace {

// Gives text bounds from midnight of `from` to the last second of `to`, so both end days count
// whole; `from` equal to `to` covers that one day, 00:00:00 to 23:59:59.
DateRange whole_days(const QDate& from, const QDate& to)
{
    return {from.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), to.toString(QStringLiteral("yyyy-MM-dd 23:59:59"))};
}

// Names the range for the audit row, both days in ISO form joined by "to".
QString days(const QDate& from, const QDate& to)
{
    return QStringLiteral("%1 to %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

// Whether the one asking may take the shop's lists out, decided before anything is read.
Authorized allowed(Store& store, const Actor& actor)
{
    return store.read([&](SqlDatabase& db) { return authorize(db, actor, {Permission::Export}); });
}

// Makes the file appear in the unit of work that records it: a list that left the shop is
// on the record, and a file that could not be made leaves no record.
void commit_recorded(Store& store, const Authorized& who, CsvWriter& csv, const QString& what, int rows)
{
    store.write([&](SqlDatabase& db) {
        // The audit text names the list, the row count and the file's bare name, without its
        // folder, for example "products: 120 rows → stock.csv".
        AuditBook::record(
            db, who, QStringLiteral("export"),
            QStringLiteral("%1: %2 rows → %3").arg(what).arg(rows).arg(QFileInfo(csv.file_name()).fileName()));
        csv.commit();
    });
}

} // namespace

// Authorization comes before the catalogue is read or any file is opened, so a refused actor gets
// no file.
int SpreadsheetExport::products(Store& store, const QString& file, const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    const std::vector<ProductRow> products = store.catalogue().get_all_products();
    // The set names columns 2 to 5, which are price, cost, stock and min_stock, the numeric
    // columns of the header below.
    CsvWriter csv(file, {2, 3, 4, 5});
    // These header names are the import's own column names, so an exported file can be imported
    // back.
    csv.row({QStringLiteral("barcode"), QStringLiteral("name"), QStringLiteral("price"), QStringLiteral("cost"),
             QStringLiteral("stock"), QStringLiteral("min_stock"), QStringLiteral("category"), QStringLiteral("packs"),
             QStringLiteral("unit"), QStringLiteral("scale_code")});
    // Each product's packs in one cell, as the import reads them back.
    Packs packs(store);
    // A missing barcode, minimum or scale code gives an empty cell, which the import reads as no
    // value.
    for (const ProductRow& p : products) {
        // Stock figures in the product's unit, as a person reads them: "7" pieces, "12.500" kg.
        csv.row({p.barcode.value_or(QString()), p.name, format_2f(p.price), format_2f(p.cost),
                 counted_number(p.stock, p.unit), p.min_stock ? counted_number(*p.min_stock, p.unit) : QString(),
                 p.category, pack_cell_text(packs.of_product(p.id)), unit_code(p.unit),
                 p.scale_code.value_or(QString())});
    }
    // Recording comes last, so a failure while reading or writing rows leaves neither a committed
    // file nor an audit row.
    commit_recorded(store, who, csv, QStringLiteral("products"), int(products.size()));
    return int(products.size());
}

int SpreadsheetExport::sales(Store& store, const QDate& from, const QDate& to, const QString& file, const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    // The set names sale_id, the amounts from subtotal to change, and the line, quantity,
    // unit_price and line_total columns.
    CsvWriter csv(file, {0, 3, 4, 5, 6, 7, 8, 10, 13, 14, 15});
    csv.row({QStringLiteral("sale_id"), QStringLiteral("date"), QStringLiteral("payment_type"),
             QStringLiteral("subtotal"), QStringLiteral("discount"), QStringLiteral("tax"), QStringLiteral("total"),
             QStringLiteral("received"), QStringLiteral("change"), QStringLiteral("note"), QStringLiteral("line"),
             QStringLiteral("barcode"), QStringLiteral("product"), QStringLiteral("quantity"),
             QStringLiteral("unit_price"), QStringLiteral("line_total")});
    // One query for the whole range: a year of sales is too many for a query per sale.
    const int rows = store.read([&](SqlDatabase& db) {
        // The date clause and its bound values are built together and spliced in before ORDER BY,
        // so the values match the placeholders in that clause.
        const DateBounds bounds = date_bounds(QStringLiteral("t.date"), whole_days(from, to));
        // The LEFT JOINs keep a sale with no lines, giving one row with empty line cells, and keep
        // a line whose product row is gone, giving empty barcode and name. Ordering by date, sale
        // id, then line id keeps each sale's lines together, and the line numbering below depends
        // on that.
        auto q = db.query(QStringLiteral("SELECT t.id, t.date, t.payment_type, t.subtotal, t.discount, t.tax, t.total,"
                                         " t.received, t.change_given, t.note, i.id, p.barcode, p.name, i.quantity,"
                                         " i.unit_price, i.subtotal, i.weighed FROM transactions t"
                                         " LEFT JOIN transaction_items i ON i.transaction_id = t.id"
                                         " LEFT JOIN products p ON p.id = i.product_id")
                              + bounds.clause + QStringLiteral(" ORDER BY t.date, t.id, i.id"),
                          bounds.values);
        int written = 0;
        std::int64_t sale = 0;
        int line = 0;
        while (q->next()) {
            line = q->int64(0) == sale ? line + 1 : 1;
            sale = q->int64(0);
            QStringList fields = {QString::number(sale),
                                  q->text(1),
                                  q->text(2),
                                  format_2f(q->real(3)),
                                  format_2f(q->real(4)),
                                  format_2f(q->real(5)),
                                  format_2f(q->real(6)),
                                  format_2f(q->real(7)),
                                  format_2f(q->real(8)),
                                  q->text(9)};
            // A null line id means the sale has no lines; six empty cells keep the row as wide as
            // the header.
            if (q->is_null(10))
                fields << QString() << QString() << QString() << QString() << QString() << QString();
            else
                fields << QString::number(line) << q->text(11) << q->text(12) << line_quantity_number(q->int64(13), !q->is_null(16) && q->int64(16) != 0)
                       << format_2f(q->real(14)) << format_2f(q->real(15));
            csv.row(fields);
            ++written;
        }
        // The count covers every CSV row written, so a sale without lines counts once and a sale
        // with three lines counts three times.
        return written;
    });
    commit_recorded(store, who, csv, QStringLiteral("sales ") + days(from, to), rows);
    return rows;
}

int SpreadsheetExport::expenses(Store& store, const QDate& from, const QDate& to, const QString& file,
                                const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    std::vector<ExpenseRow> expenses
        = store.read([&](SqlDatabase& db) { return ExpenseBook::read_expenses(db, whole_days(from, to)); });
    std::reverse(expenses.begin(), expenses.end()); // oldest first, as a ledger reads
    // Column 2 is the amount.
    CsvWriter csv(file, {2});
    csv.row({QStringLiteral("date"), QStringLiteral("category"), QStringLiteral("amount"), QStringLiteral("note")});
    for (const ExpenseRow& e : expenses)
        csv.row({e.date, e.category, format_2f(e.amount), e.note.value_or(QString())});
    commit_recorded(store, who, csv, QStringLiteral("expenses ") + days(from, to), int(expenses.size()));
    return int(expenses.size());
}

int SpreadsheetExport::refunds(Store& store, const QDate& from, const QDate& to, const QString& file,
                               const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    // Refunds and their items are read in separate calls, unlike returns, which are read in one
    // go.
    std::vector<RefundRow> refunds = store.refunds().get_refunds(whole_days(from, to));
    std::reverse(refunds.begin(), refunds.end()); // oldest first, as a ledger reads
    // The set names the ids, the four amounts and the numeric line columns.
    CsvWriter csv(file, {0, 1, 5, 6, 7, 8, 11, 13, 14, 15});
    csv.row({QStringLiteral("refund_id"), QStringLiteral("sale_id"), QStringLiteral("date"), QStringLiteral("kind"),
             QStringLiteral("method"), QStringLiteral("subtotal"), QStringLiteral("discount"), QStringLiteral("tax"),
             QStringLiteral("total"), QStringLiteral("reason"), QStringLiteral("note"), QStringLiteral("line"),
             QStringLiteral("product"), QStringLiteral("quantity"), QStringLiteral("unit_price"),
             QStringLiteral("line_total")});
    int written = 0;
    // Each item repeats its refund's head cells. A refund with no items writes no row and is not
    // counted.
    for (const RefundRow& r : refunds) {
        const QStringList head = {QString::number(r.id),
                                  QString::number(r.transaction_id),
                                  r.date,
                                  r.is_void ? QStringLiteral("void") : QStringLiteral("refund"),
                                  r.method,
                                  format_2f(r.subtotal),
                                  format_2f(r.discount),
                                  format_2f(r.tax),
                                  format_2f(r.total),
                                  r.reason,
                                  r.note.value_or(QString())};
        int line = 0;
        for (const RefundItemRow& item : store.refunds().get_refund_items(r.id)) {
            csv.row(head
                    + QStringList{QString::number(++line), item.name,
                                  line_quantity_number(item.quantity, item.weighed), format_2f(item.unit_price),
                                  format_2f(item.subtotal)});
            ++written;
        }
    }
    // The count is of item rows, not of refunds.
    commit_recorded(store, who, csv, QStringLiteral("refunds ") + days(from, to), written);
    return written;
}

int SpreadsheetExport::returns(Store& store, const QDate& from, const QDate& to, const QString& file,
                               const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    // The returns and their lines read in one go, so the file is of one moment of the store.
    const auto [goods_back, lines] = store.read([&](SqlDatabase& db) {
        // The returns and each one's lines are read inside the same read call, so `lines[i]`
        // belongs to `goods_back[i]`.
        std::vector<ReturnRow> rows = ReturnBook::read_range(db, whole_days(from, to));
        std::vector<std::vector<ReturnItemRow>> items;
        for (const ReturnRow& r : rows)
            items.push_back(ReturnBook::read_items(db, r.id));
        return std::pair(std::move(rows), std::move(items));
    });
    CsvWriter csv(file, {0, 5, 6, 7, 10, 12, 13, 14});
    csv.row({QStringLiteral("return_no"), QStringLiteral("date"), QStringLiteral("till"), QStringLiteral("user"),
             QStringLiteral("method"), QStringLiteral("subtotal"), QStringLiteral("tax"), QStringLiteral("total"),
             QStringLiteral("reason"), QStringLiteral("note"), QStringLiteral("line"), QStringLiteral("product"),
             QStringLiteral("quantity"), QStringLiteral("unit_price"), QStringLiteral("line_total")});
    int written = 0;
    // Oldest first, as a ledger reads.
    for (std::size_t i = goods_back.size(); i-- > 0;) {
        const ReturnRow& r = goods_back[i];
        const QStringList head = {QString::number(r.number),
                                  r.date,
                                  r.till,
                                  r.user_name,
                                  r.method,
                                  format_2f(r.subtotal),
                                  format_2f(r.tax),
                                  format_2f(r.total),
                                  r.reason,
                                  r.note.value_or(QString())};
        int line = 0;
        // A return without lines writes no row and adds nothing to `written`.
        for (const ReturnItemRow& item : lines[i]) {
            csv.row(head
                    + QStringList{QString::number(++line), item.name,
                                  line_quantity_number(item.quantity, item.weighed), format_2f(item.unit_price),
                                  format_2f(item.subtotal)});
            ++written;
        }
    }
    commit_recorded(store, who, csv, QStringLiteral("returns ") + days(from, to), written);
    return written;
}

int SpreadsheetExport::breakdown(Store& store, const SalesBreakdown& breakdown, BreakdownBy by, bool with_gross,
                                 const QString& file, const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    // Indexed by int(by), so this order must stay the same as BreakdownBy's enumerators.
    static const char* const groups[] = {"category", "cashier", "hour", "payment", "till"};
    const QString group = QString::fromLatin1(groups[int(by)]);
    // A gross profit column is written only when it is asked for and the grouping supports it, so
    // `with_gross` alone does not add it.
    const bool gross = with_gross && SalesBreakdown::has_gross(by);
    // With gross profit, column 4 joins sales, revenue and VAT in the set.
    CsvWriter csv(file, gross ? std::set<int>{1, 2, 3, 4} : std::set<int>{1, 2, 3});
    QStringList header{group, QStringLiteral("sales"), QStringLiteral("revenue_before_vat"), QStringLiteral("vat")};
    if (gross)
        header << QStringLiteral("gross_profit");
    csv.row(header);
    // The breakdown is already computed, so this export only formats its rows and reads nothing
    // more from the store.
    const std::vector<BreakdownRow>& rows = breakdown.rows(by);
    for (const BreakdownRow& row : rows) {
        QStringList fields{SalesBreakdown::label(by, row), QString::number(row.sales), format_2f(row.revenue),
                           format_2f(row.vat)};
        if (gross)
            fields << format_2f(row.gross());
        csv.row(fields);
    }
    // The audit text names the grouping and the breakdown's own date range, not a range given to
    // this call.
    commit_recorded(store, who, csv,
                    QStringLiteral("sales by ") + group + QLatin1Char(' ') + days(breakdown.from, breakdown.to),
                    int(rows.size()));
    return int(rows.size());
}

} // namespace kestrova
