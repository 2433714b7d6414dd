/*
 * Writes an OutputTaxReport out for the accountant, as CSV or as an A4 PDF. Each export checks
 * Permission::Export in a read unit first, then builds the whole file in a staging writer
 * (CsvWriter or QSaveFile). Only then, in one write unit, does it record the export in the audit
 * log and commit the file. The kind, till and particulars texts are shared with the report's other
 * views, so all of them name a line the same way.
 */
#include "core/books/output_tax_export.h"

#include "core/access/authorize.h"
#include "core/data/csv_writer.h"
#include "core/money.h"
#include "core/printing/a4_table_pdf.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/store.h"
#include "core/translation.h"

#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace kestrova {

namespace {

QString printed_date(const QDate& date)
{
    // Day first, as the PDF prints it; the CSV and the audit record use ISO dates instead.
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString period_text(const OutputTaxReport& report)
{
    return QStringLiteral("%1 to %2").arg(report.from.toString(Qt::ISODate), report.to.toString(Qt::ISODate));
}

Authorized allowed(Store& store, const Actor& actor)
{
    // A refused actor throws here, before any file is started.
    return store.read([&](SqlDatabase& db) { return authorize(db, actor, {Permission::Export}); });
}

// The file appears in the unit of work that records it, or neither happens.
template <typename Commit>
void commit_recorded(Store& store, const Authorized& who, const QString& file, const QString& what, Commit commit)
{
    store.write([&](SqlDatabase& db) {
        // The record is written before commit runs, so a commit that throws does so from inside
        // the same write unit.
        AuditBook::record(db, who, QStringLiteral("export"),
                          QStringLiteral("%1 → %2").arg(what, QFileInfo(file).fileName()));
        commit();
    });
}

QString count_text(const OutputTaxLine& line)
{
    // Such a line is always a single document (Collector::add_line sets count to 1), so the PDF
    // leaves its count blank; the CSV prints every count.
    return line.kind == OutputTaxKind::FullInvoice || line.kind == OutputTaxKind::CreditNote
        ? QString()
        : QString::number(line.count);
}

} // namespace

QString output_tax_kind_text(const OutputTaxLine& line)
{
    switch (line.kind) {
    case OutputTaxKind::FullInvoice:
        return t(QStringLiteral("output_tax_kind_full"));
    case OutputTaxKind::AbbreviatedInvoices:
        return t(QStringLiteral("output_tax_kind_abbreviated"));
    case OutputTaxKind::UninvoicedSales:
        return t(QStringLiteral("output_tax_kind_uninvoiced"));
    case OutputTaxKind::CreditNote:
        return t(QStringLiteral("output_tax_kind_credit_note"), {{"invoice", line.corrects}});
    case OutputTaxKind::Refunds:
        return t(QStringLiteral("output_tax_kind_refunds"));
    case OutputTaxKind::Returns:
        return t(QStringLiteral("output_tax_kind_returns"));
    }
    // Reached only for a value outside the listed kinds; it gives empty text.
    return QString();
}

QString output_tax_till_text(const QString& till)
{
    // An empty till comes from rows stored before tills were recorded, and it gets a translated
    // label rather than a blank.
    return till.isEmpty() ? t(QStringLiteral("output_tax_no_till")) : till;
}

QStringList output_tax_particulars(const ShopSettings& settings, const OutputTaxReport& report)
{
    // The address is stored across lines. Blank lines are dropped and each part is trimmed, then
    // the parts are joined on one line: "Line A\n  Line B\n" becomes "Line A, Line B".
    QStringList address = settings.store_address.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& part : address)
        part = part.trimmed();
    QStringList lines{settings.store_name};
    if (!address.isEmpty())
        lines << address.join(QStringLiteral(", "));
    lines << t(QStringLiteral("output_tax_seller"),
               {{"tax_id", settings.seller_tax_id}, {"branch", settings.seller_branch}});
    lines << t(QStringLiteral("output_tax_period"),
               {{"from", printed_date(report.from)}, {"to", printed_date(report.to)}})
            + QStringLiteral("   ")
            + t(QStringLiteral("output_tax_of_till"),
                {{"till",
                  report.till ? output_tax_till_text(*report.till) : t(QStringLiteral("output_tax_all_tills"))}});
    return lines;
}

int OutputTaxExport::csv(Store& store, const OutputTaxReport& report, const QString& file, const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    // Indexes 7, 8 and 9 are the count, value_before_vat and vat columns, the same ones given as
    // table.figures for the PDF.
    CsvWriter csv(file, {7, 8, 9});
    csv.row({QStringLiteral("date"), QStringLiteral("till"), QStringLiteral("kind"), QStringLiteral("document"),
             QStringLiteral("buyer"), QStringLiteral("buyer_tax_id"), QStringLiteral("buyer_branch"),
             QStringLiteral("count"), QStringLiteral("value_before_vat"), QStringLiteral("vat")});
    for (const OutputTaxLine& line : report.lines)
        csv.row({line.date.toString(Qt::ISODate), output_tax_till_text(line.till), output_tax_kind_text(line),
                 line.document, line.buyer_name, line.buyer_tax_id, line.buyer_branch, QString::number(line.count),
                 format_2f(line.value), format_2f(line.vat)});
    // Only data lines are counted, not the header row.
    const int rows = int(report.lines.size());
    commit_recorded(store, who, file, QStringLiteral("output tax %1: %2 rows").arg(period_text(report)).arg(rows),
                    [&] { csv.commit(); });
    return rows;
}

int OutputTaxExport::pdf(Store& store, const OutputTaxReport& report, const ShopSettings& settings, const QString& file,
                         const Actor& actor)
{
    const Authorized who = allowed(store, actor);
    A4Table table;
    table.title = t(QStringLiteral("output_tax_title"));
    table.particulars = output_tax_particulars(settings, report);
    table.columns = {t(QStringLiteral("output_tax_col_date")),   t(QStringLiteral("output_tax_col_document")),
                     t(QStringLiteral("output_tax_col_kind")),   t(QStringLiteral("output_tax_col_till")),
                     t(QStringLiteral("output_tax_col_buyer")),  t(QStringLiteral("output_tax_col_buyer_tax_id")),
                     t(QStringLiteral("output_tax_col_branch")), t(QStringLiteral("output_tax_col_count")),
                     t(QStringLiteral("output_tax_col_value")),  t(QStringLiteral("output_tax_col_vat"))};
    // Ten widths, one for each of the ten columns above, in the same order.
    table.widths = {9, 13, 17, 7, 20, 12, 6, 5, 11, 9};
    table.figures = {7, 8, 9};
    for (const OutputTaxLine& line : report.lines)
        table.rows.push_back({printed_date(line.date), line.document, output_tax_kind_text(line),
                              output_tax_till_text(line.till), line.buyer_name, line.buyer_tax_id, line.buyer_branch,
                              count_text(line), format_money(line.value), format_money(line.vat)});
    // The label goes under the first column and the report's own totals under the last two. The
    // totals were summed in satang, not re-added from the lines' rounded doubles.
    table.totals.push_back({t(QStringLiteral("output_tax_total")), QString(), QString(), QString(), QString(),
                            QString(), QString(), QString(), format_money(report.value), format_money(report.vat)});
    // The writer calls this for each page with its number and the page count.
    table.page_label = [](int page, int pages) {
        return t(QStringLiteral("output_tax_page"),
                 {{"page", QString::number(page)}, {"pages", QString::number(pages)}});
    };

    QSaveFile out(file);
    // Failing here throws before anything is recorded.
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write " + file.toStdString() + ": " + out.errorString().toStdString());
    // The PDF goes into the QSaveFile, so nothing appears at `file` until commit succeeds.
    const int pages = write_a4_table_pdf(table, out);
    commit_recorded(
        store, who, file, QStringLiteral("output tax %1: %2 pages").arg(period_text(report)).arg(pages), [&] {
            if (!out.commit())
                throw std::runtime_error("Cannot write " + file.toStdString() + ": " + out.errorString().toStdString());
        });
    return pages;
}

} // namespace kestrova
