// The inventory page on the full catalogue: a reload listing every active product, and a
// search keystroke that narrows the list to a handful, each until the rows are painted.

#include "bench.h"
#include "bench_widgets.h"

#include "core/store/catalogue.h"
#include "core/store/store.h"
#include "ui/catalogue/inventory_screen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <stdexcept>

namespace kestrova::bench {

namespace {

// Lets the page lay out and paint what changed, as the screen would before the next frame.
void settle(QAbstractItemView& table)
{
    QApplication::processEvents();
    table.viewport()->repaint();
}

void run_inventory(const Context& c)
{
    const int n = c.size.repeats;
    Catalogue& catalogue = c.store->catalogue();

    const double before = resident_mb();
    InventoryScreen page(*c.shop);
    page.resize(1100, 680);
    page.show();
    auto* table = named<QAbstractItemView>(page, "table");
    auto* search = named<QLineEdit>(page, "search");
    settle(*table);
    print_figure(QStringLiteral("products listed"), QString::number(table->model()->rowCount()));

    measure(QStringLiteral("refresh, every active product"), n, [&] {
        page.refresh();
        settle(*table);
    });
    const double after = resident_mb();
    print_figure(QStringLiteral("resident memory growth, page built and reloaded"),
                 QStringLiteral("%1 MB (%2 -> %3 MB)")
                     .arg(after - before, 0, 'f', 1)
                     .arg(before, 0, 'f', 1)
                     .arg(after, 0, 'f', 1));

    // Each keystroke runs a refresh; alternate two texts so every run really changes the list.
    const QString texts[] = {QStringLiteral("Product 0012"), QStringLiteral("Product 0013")};
    search->setText(texts[1]);
    settle(*table);
    print_figure(QStringLiteral("products matching one search"), QString::number(table->model()->rowCount()));
    int turn = 0;
    measure(QStringLiteral("search keystroke, at most 50 matches"), n, [&] {
        search->setText(texts[turn++ % 2]);
        settle(*table);
    });
    // Where a keystroke's time goes: the two catalogue reads it cannot do without.
    measure(QStringLiteral("  of which search_products"), n, [&] { catalogue.search_products(texts[turn++ % 2]); });
    measure(QStringLiteral("  of which get_categories"), n, [&] { catalogue.get_categories(); });
    print_figure(QStringLiteral("resident memory growth, after the searches"),
                 QStringLiteral("%1 MB").arg(resident_mb() - before, 0, 'f', 1));
}

Register reg(QStringLiteral("inventory"), run_inventory);

} // namespace

} // namespace kestrova::bench
