// The reports page on a year of a busy shop: reading a week and the whole year into the
// page (cards and both listings), and opening one sale's receipt from the list.

#include "bench.h"

#include "core/database.h"
#include "ui/reports.h"
#include "ui/table_model.h"
#include "ui/transaction_detail_dialog.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>

#include <SQLiteCpp/SQLiteCpp.h>

namespace kestrova::bench {

namespace {

// Lets the view lay out and paint what the refresh gave it, as the screen would.
void settle(ReportsScreen& screen)
{
    QApplication::processEvents();
    screen.sales_table->viewport()->repaint();
}

void run_reports(const Context& c)
{
    const int n = c.size.repeats;
    set_db_path(c.db_path);
    const QDate last = QDate::fromString(c.last_day, Qt::ISODate);
    const QDate first = QDate::fromString(c.first_day, Qt::ISODate);

    ReportsScreen screen;
    screen.resize(1100, 680);
    screen.show();
    QApplication::processEvents();

    screen.date_from->setDate(last.addDays(-6));
    screen.date_to->setDate(last);
    settle(screen);
    print_figure(QStringLiteral("sales in the last 7 days"),
                 QString::number(screen.sales_table->model()->rowCount()));
    measure(QStringLiteral("refresh, 7 days"), n, [&] {
        screen.refresh();
        settle(screen);
    });
    // Where a week's refresh goes: its store reads alone.
    const QString week_from = last.addDays(-6).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    const QString week_to = c.last_day + QStringLiteral(" 23:59:59");
    measure(QStringLiteral("  of which get_transactions, 7 days"), n, [&] { get_transactions(week_from, week_to); });
    measure(QStringLiteral("  of which get_cogs, 7 days"), n, [&] { get_cogs(week_from, week_to); });
    measure(QStringLiteral("  of which get_expenses, 7 days"), n, [&] { get_expenses(week_from, week_to); });
    measure(QStringLiteral("  of which the stored language"), n, [&] { get_setting(QStringLiteral("language")); });

    const double before = resident_mb();
    screen.date_from->setDate(first);
    settle(screen);
    const double after_first = resident_mb();
    print_figure(QStringLiteral("sales in the whole year"), QString::number(screen.sales_table->model()->rowCount()));
    print_figure(QStringLiteral("shop expenses of the year"), screen.card_extra_exp->value_label->text());
    measure(QStringLiteral("refresh, whole year"), std::max(3, n / 5), [&] {
        screen.refresh();
        settle(screen);
    });
    const double after = resident_mb();
    print_figure(QStringLiteral("memory growth, first whole-year refresh"),
                 QStringLiteral("%1 MB").arg(after_first - before, 0, 'f', 1));
    print_figure(QStringLiteral("memory growth, after repeated whole-year refreshes"),
                 QStringLiteral("%1 MB").arg(after - before, 0, 'f', 1));

    // A sale from the middle of the list, as a click on its view button would open it.
    const TransactionRow tx = screen.shown_sales().at(screen.shown_sales().size() / 2);
    std::size_t lines = 0;
    measure(QStringLiteral("open a sale's receipt (lines + receipt text)"), n, [&] {
        const std::vector<TransactionItemRow> items = get_transaction_items(tx.id);
        TransactionDetailDialog dialog(tx, items, &screen);
        lines = items.size();
    });
    print_figure(QStringLiteral("lines of that sale"), QString::number(lines));
    measure(QStringLiteral("  of which get_transaction_items"), n, [&] { get_transaction_items(tx.id); });

    // A sale's lines are looked up by their sale, which the schema does not index.
    // What such an index would bring, then the store as it was.
    get_connection()->exec("CREATE INDEX bench_items_by_sale ON transaction_items(transaction_id)");
    measure(QStringLiteral("with lines indexed by sale: open a sale's receipt"), n, [&] {
        TransactionDetailDialog dialog(tx, get_transaction_items(tx.id), &screen);
    });
    get_connection()->exec("DROP INDEX bench_items_by_sale");
}

} // namespace

static Register reg(QStringLiteral("reports"), run_reports);

} // namespace kestrova::bench
