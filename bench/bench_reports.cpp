// The reports page on a year of a busy shop with its refunds: reading a week and the whole
// year into the page (cards, chart and both listings), the best products of the year, the
// sales taken apart by category, cashier, hour, way and till, and opening one sale's receipt
// from the list.

#include "bench.h"
#include "bench_widgets.h"

#include "core/access/access.h"
#include "core/books/books.h"
#include "core/books/output_tax_report.h"
#include "core/books/sales_breakdown.h"
#include "core/store/expense_book.h"
#include "core/store/invoice_book.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>

#include <stdexcept>

namespace kestrova::bench {

namespace {

// Lets the view lay out and paint what the refresh gave it, as the screen would.
void settle(QAbstractItemView& table)
{
    // Processing pending events first lets queued model changes and layout reach the view; the
    // forced repaint then paints the viewport at once, so that painting cost falls inside whatever
    // timed run calls this rather than after it.
    QApplication::processEvents();
    table.viewport()->repaint();
}

// Drives one ReportsScreen through a week and then the whole year. Each refresh is timed whole,
// then split into the store reads it makes. After that it times the best-products tab, the
// breakdowns and the tax report, and opens one sale's receipt. Later steps rely on the year range
// set earlier staying in place.
void run_reports(const Context& c)
{
    const int n = c.size.repeats;
    Store& store = *c.store;
    const QDate last = QDate::fromString(c.last_day, Qt::ISODate);
    const QDate first = QDate::fromString(c.first_day, Qt::ISODate);

    ReportsScreen screen(*c.shop);
    screen.resize(1100, 680);
    screen.show();
    QApplication::processEvents();
    auto* sales_table = named<QAbstractItemView>(screen, "sales_table");
    auto* date_from = named<QDateEdit>(screen, "date_from");
    auto* date_to = named<QDateEdit>(screen, "date_to");

    // Six days back from last gives seven whole days, e.g. a last day of the 31st gives the 25th
    // through the 31st; the settle after it lets whatever the date change sets off reach the
    // table.
    date_from->setDate(last.addDays(-6));
    date_to->setDate(last);
    settle(*sales_table);
    // Reads the card's label afresh on each call, so it reports the figure of the latest refresh;
    // it is found by object names, so renaming the card or its "value" child breaks it.
    const auto sales_and_refunds
        = [&] { return named<QLabel>(*named<QWidget>(screen, "rep_card_transactions"), "value")->text(); };
    print_figure(QStringLiteral("sales and refunds in the last 7 days"), sales_and_refunds());
    measure(QStringLiteral("refresh, 7 days"), n, [&] {
        screen.refresh();
        settle(*sales_table);
    });
    // Where a week's refresh goes: its store reads alone.
    const DateRange week = whole_days(last.addDays(-6), last);
    measure(QStringLiteral("  of which the books (BooksReport::read), 7 days"), n,
            [&] { BooksReport::read(store, last.addDays(-6), last); });
    measure(QStringLiteral("  of which get_sales_by_day, 7 days"), n, [&] { store.sales().get_sales_by_day(week); });
    measure(QStringLiteral("  of which the first page of the listing, 7 days"), n,
            [&] { store.sales().get_transactions_page(week, std::nullopt, BooksReport::SALES_PAGE); });
    measure(QStringLiteral("  of which get_refunds, 7 days"), n, [&] { store.refunds().get_refunds(week); });
    measure(QStringLiteral("  of which get_expenses, 7 days"), n,
            [&] { store.expenses().get_expenses(week, Access(store).actor()); });

    // The baseline is read right after release_free_memory, as the later reading is too, so both
    // growth figures are taken the same way.
    release_free_memory();
    const double before = resident_mb();
    // Only the start date moves; the end stays at last, so the range becomes first..last.
    // after_first captures memory right after this first whole-year load.
    date_from->setDate(first);
    settle(*sales_table);
    const double after_first = resident_mb();
    print_figure(QStringLiteral("sales and refunds of the year"), sales_and_refunds());
    print_figure(QStringLiteral("revenue before VAT of the year"),
                 named<QLabel>(*named<QWidget>(screen, "rep_card_revenue"), "value")->text());
    print_figure(QStringLiteral("cost of goods of the year"),
                 named<QLabel>(*named<QWidget>(screen, "rep_card_cogs"), "value")->text());
    // Whole-year steps run fewer times: n / 5 with a floor of 3, e.g. n = 20 gives 4 runs and n =
    // 10 gives 3.
    measure(QStringLiteral("refresh, whole year"), std::max(3, n / 5), [&] {
        screen.refresh();
        settle(*sales_table);
    });
    release_free_memory();
    const double after = resident_mb();
    // Both figures subtract the same baseline, so the second includes the first; a second figure
    // larger than the first means memory kept growing over the repeated refreshes.
    print_figure(QStringLiteral("memory growth, first whole-year refresh"),
                 QStringLiteral("%1 MB").arg(after_first - before, 0, 'f', 1));
    print_figure(QStringLiteral("memory growth, after repeated whole-year refreshes"),
                 QStringLiteral("%1 MB").arg(after - before, 0, 'f', 1));
    const DateRange year = whole_days(first, last);
    measure(QStringLiteral("  of which the books (BooksReport::read), whole year"), std::max(3, n / 5),
            [&] { BooksReport::read(store, first, last); });
    measure(QStringLiteral("  of which get_sales_by_day, whole year"), std::max(3, n / 5),
            [&] { store.sales().get_sales_by_day(year); });
    measure(QStringLiteral("  of which the first page of the listing, whole year"), std::max(3, n / 5),
            [&] { store.sales().get_transactions_page(year, std::nullopt, BooksReport::SALES_PAGE); });
    // Scrolling the year's listing to its end reads it a page at a time.
    measure(QStringLiteral("listing scrolled to its end, page by page, whole year"), 1, [&] {
        // Fetches until the model reports nothing more; it is timed once, since afterwards every
        // row is loaded and a second pass would fetch nothing.
        while (sales_table->model()->canFetchMore(QModelIndex()))
            sales_table->model()->fetchMore(QModelIndex());
    });
    print_figure(QStringLiteral("sales listed after scrolling to the end"),
                 QString::number(sales_table->model()->rowCount()));
    measure(QStringLiteral("  of which get_refunds, whole year"), std::max(3, n / 5),
            [&] { store.refunds().get_refunds(year); });
    // The best products are read when their tab is shown.
    auto* tabs = named<QTabWidget>(screen, "tabs");
    // Each timed run refreshes with the profit-and-loss tab in front and then switches to best
    // products, so the switch that reads them is inside the timing; the second lambda puts the
    // profit-and-loss tab back.
    measure(
        QStringLiteral("best products tab shown, whole year"), std::max(3, n / 5),
        [&] {
            tabs->setCurrentWidget(named<QWidget>(screen, "profit_loss_tab"));
            screen.refresh();
            tabs->setCurrentWidget(named<QWidget>(screen, "best_products_tab"));
            QApplication::processEvents();
        },
        [&] { tabs->setCurrentWidget(named<QWidget>(screen, "profit_loss_tab")); });
    // Leaves the profit-and-loss tab in front once the tab measurement is done.
    tabs->setCurrentWidget(named<QWidget>(screen, "profit_loss_tab"));
    measure(QStringLiteral("  of which BestProducts::read, whole year"), std::max(3, n / 5),
            [&] { BestProducts::read(store, first, last); });
    // The sales taken apart five ways, read with each refresh while their tab is in front.
    measure(QStringLiteral("  of which SalesBreakdown::read, whole year"), std::max(3, n / 5),
            [&] { SalesBreakdown::read(store, first, last); });
    measure(QStringLiteral("  of which SalesBreakdown::read, 7 days"), n,
            [&] { SalesBreakdown::read(store, last.addDays(-6), last); });
    // The month's output tax report for the VAT return: well under 200 ms on this store.
    measure(QStringLiteral("OutputTaxReport::read, last 31 days, all tills"), n,
            [&] { OutputTaxReport::read(store, last.addDays(-30), last, std::nullopt); });

    // A refunded sale from the list, opened as its view button opens it.
    auto* sales = dynamic_cast<SalesHistoryModel*>(sales_table->model());
    // dynamic_cast gives null if the table's model is not a SalesHistoryModel; that or an empty
    // list ends the bench, since a sale is needed to open.
    if (!sales || sales->rowCount() == 0)
        throw std::runtime_error("the reports page lists no sales");
    // Starts at the middle row and scans down for the first refunded sale; if none is found, tx
    // stays the middle row, e.g. 400 listed sales give row 200. The listing was scrolled to its
    // end, so these are the year's sales.
    TransactionRow tx = sales->row(sales->rowCount() / 2);
    for (int row = sales->rowCount() / 2; row < sales->rowCount(); ++row) {
        if (sales->row(row).refund_state != RefundState::None) {
            tx = sales->row(row);
            break;
        }
    }
    std::size_t lines = 0;
    // Each run makes the reads the view button would and builds the dialog without showing it; the
    // dialog is destroyed when the run ends. tx.id comes from the listing, so its sale is expected
    // to be found.
    measure(QStringLiteral("open a sale's receipt (sale + lines + refunds + its tax invoice + settings + receipt)"), n,
            [&] {
                const std::optional<TransactionRow> sale = store.sales().get_transaction(tx.id);
                const std::vector<TransactionItemRow> items = store.sales().get_transaction_items(tx.id);
                const std::vector<RefundRow> refunds = store.refunds().get_refunds_of_sale(tx.id);
                const std::optional<FullTaxInvoiceRow> invoice = store.invoices().full_invoice_of(tx.id);
                // An invoice number is passed only when the sale has a full tax invoice, otherwise
                // nullopt.
                TransactionDetailDialog dialog(store.settings().load(), *sale, items, refunds,
                                               invoice ? std::optional(invoice->invoice_no) : std::nullopt, &screen);
                // Keeps the item count of the last run for the figure printed below.
                lines = items.size();
            });
    print_figure(QStringLiteral("lines of that sale, refunds of it"),
                 QStringLiteral("%1, %2").arg(lines).arg(store.refunds().get_refunds_of_sale(tx.id).size()));
    measure(QStringLiteral("  of which get_transaction_items"), n, [&] { store.sales().get_transaction_items(tx.id); });
}

} // namespace

// Registers run_reports under the name "reports" during static initialisation.
static Register reg(QStringLiteral("reports"), run_reports);

} // namespace kestrova::bench
