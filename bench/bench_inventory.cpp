// The inventory page on the full catalogue: a reload listing every active product, and a
// search keystroke that narrows the list to a handful, each until the rows are painted.

#include "bench.h"

#include "core/database.h"
#include "core/translation.h"
#include "ui/inventory.h"
#include "ui/table_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

namespace kestrova::bench {

namespace {

// Lets the page lay out and paint what changed, as the screen would before the next frame.
void settle(InventoryScreen& page)
{
    QApplication::processEvents();
    page.table->viewport()->repaint();
}

void run_inventory(const Context& c)
{
    const int n = c.size.repeats;
    set_db_path(c.db_path);
    reset_translation_state();

    const double before = resident_mb();
    InventoryScreen page;
    page.resize(1100, 680);
    page.show();
    settle(page);
    print_figure(QStringLiteral("products listed"), QString::number(page.model->rowCount()));

    measure(QStringLiteral("refresh, every active product"), n, [&page] {
        page.refresh();
        settle(page);
    });
    const double after = resident_mb();
    print_figure(QStringLiteral("resident memory growth, page built and reloaded"),
                 QStringLiteral("%1 MB (%2 -> %3 MB)")
                     .arg(after - before, 0, 'f', 1)
                     .arg(before, 0, 'f', 1)
                     .arg(after, 0, 'f', 1));

    // Each keystroke runs a refresh; alternate two texts so every run really changes the list.
    const QString texts[] = {QStringLiteral("Product 0012"), QStringLiteral("Product 0013")};
    page.search->setText(texts[1]);
    settle(page);
    print_figure(QStringLiteral("products matching one search"), QString::number(page.model->rowCount()));
    int turn = 0;
    measure(QStringLiteral("search keystroke, at most 50 matches"), n, [&] {
        page.search->setText(texts[turn++ % 2]);
        settle(page);
    });
    // Where a keystroke's time goes: the two catalogue reads it cannot do without.
    measure(QStringLiteral("  of which search_products"), n, [&] { search_products(texts[turn++ % 2]); });
    measure(QStringLiteral("  of which get_categories"), n, [] { get_categories(); });
    print_figure(QStringLiteral("resident memory growth, after the searches"),
                 QStringLiteral("%1 MB").arg(resident_mb() - before, 0, 'f', 1));
}

Register reg(QStringLiteral("inventory"), run_inventory);

} // namespace

} // namespace kestrova::bench
