// The reports page on a year of a busy shop: reading a week and the whole year into the
// page (cards and both listings), and opening one sale's receipt from the list.

#include "bench.h"

#include "core/store/expense_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "ui/reports.h"
#include "ui/sales_history_model.h"
#include "ui/transaction_detail_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>

#include <stdexcept>

namespace kestrova::bench {

namespace {

template <typename T>
T* named(const QObject& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("the reports page has no ") + name);
    return found;
}

// Lets the view lay out and paint what the refresh gave it, as the screen would.
void settle(QAbstractItemView& table)
{
    QApplication::processEvents();
    table.viewport()->repaint();
}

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

    date_from->setDate(last.addDays(-6));
    date_to->setDate(last);
    settle(*sales_table);
    print_figure(QStringLiteral("sales in the last 7 days"), QString::number(sales_table->model()->rowCount()));
    measure(QStringLiteral("refresh, 7 days"), n, [&] {
        screen.refresh();
        settle(*sales_table);
    });
    // Where a week's refresh goes: its store reads alone.
    const DateRange week{last.addDays(-6).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
                         c.last_day + QStringLiteral(" 23:59:59")};
    measure(QStringLiteral("  of which get_transactions, 7 days"), n, [&] { store.sales().get_transactions(week); });
    measure(QStringLiteral("  of which get_cogs, 7 days"), n, [&] { store.sales().get_cogs(week); });
    measure(QStringLiteral("  of which get_expenses, 7 days"), n, [&] { store.expenses().get_expenses(week); });

    const double before = resident_mb();
    date_from->setDate(first);
    settle(*sales_table);
    const double after_first = resident_mb();
    print_figure(QStringLiteral("sales in the whole year"), QString::number(sales_table->model()->rowCount()));
    print_figure(QStringLiteral("shop expenses of the year"),
                 named<QLabel>(*named<QWidget>(screen, "rep_card_shop_expenses"), "value")->text());
    measure(QStringLiteral("refresh, whole year"), std::max(3, n / 5), [&] {
        screen.refresh();
        settle(*sales_table);
    });
    const double after = resident_mb();
    print_figure(QStringLiteral("memory growth, first whole-year refresh"),
                 QStringLiteral("%1 MB").arg(after_first - before, 0, 'f', 1));
    print_figure(QStringLiteral("memory growth, after repeated whole-year refreshes"),
                 QStringLiteral("%1 MB").arg(after - before, 0, 'f', 1));

    // A sale from the middle of the list, opened as its view button opens it.
    auto* sales = dynamic_cast<SalesHistoryModel*>(sales_table->model());
    if (!sales || sales->rowCount() == 0)
        throw std::runtime_error("the reports page lists no sales");
    const TransactionRow tx = sales->row(sales->rowCount() / 2);
    std::size_t lines = 0;
    measure(QStringLiteral("open a sale's receipt (lines + settings + receipt text)"), n, [&] {
        const std::vector<TransactionItemRow> items = store.sales().get_transaction_items(tx.id);
        TransactionDetailDialog dialog(store.settings().load(), tx, items, &screen);
        lines = items.size();
    });
    print_figure(QStringLiteral("lines of that sale"), QString::number(lines));
    measure(QStringLiteral("  of which get_transaction_items"), n, [&] { store.sales().get_transaction_items(tx.id); });

    // A sale's lines are looked up by their sale, which the schema does not index.
    // What such an index would bring, then the store as it was.
    store.write([](SqlDatabase& db) {
        db.execute(QStringLiteral("CREATE INDEX bench_items_by_sale ON transaction_items(transaction_id)"));
    });
    measure(QStringLiteral("with lines indexed by sale: open a sale's receipt"), n, [&] {
        TransactionDetailDialog dialog(store.settings().load(), tx, store.sales().get_transaction_items(tx.id), &screen);
    });
    measure(QStringLiteral("with lines indexed by sale: get_cogs, 7 days"), n, [&] { store.sales().get_cogs(week); });
    store.write([](SqlDatabase& db) { db.execute(QStringLiteral("DROP INDEX bench_items_by_sale")); });
}

} // namespace

static Register reg(QStringLiteral("reports"), run_reports);

} // namespace kestrova::bench
