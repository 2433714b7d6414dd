// The sales page on the full catalogue: a scanned code reaching the cart with its totals,
// and a completed checkout (store, receipt file, reset, quick grid rebuilt) without the
// time the payment dialog and the confirmation wait for the cashier.

#include "bench.h"

#include "core/database.h"
#include "ui/pos_screen.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

namespace kestrova::bench {

namespace {

// Receipts go under the working directory: keep them out of wherever the benchmark runs.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& path)
        : _previous(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~WorkingDirectory() { QDir::setCurrent(_previous); }

private:
    QString _previous;
};

// Lets the page lay out and paint what changed, as the screen would before the next frame.
void settle(POSScreen& page)
{
    QApplication::processEvents();
    page.cart_table->viewport()->repaint();
    page.lbl_total->repaint();
}

std::vector<QString> barcodes_in_stock(int count)
{
    Connection db = get_connection();
    SQLite::Statement q(*db, "SELECT barcode FROM products WHERE active = 1 AND stock >= 100"
                             " AND barcode IS NOT NULL ORDER BY id LIMIT ?");
    q.bind(1, count);
    std::vector<QString> codes;
    while (q.executeStep())
        codes.push_back(QString::fromUtf8(q.getColumn(0).getText()));
    return codes;
}

std::int64_t count_sales()
{
    Connection db = get_connection();
    return db->execAndGet("SELECT COUNT(*) FROM transactions").getInt64();
}

void scan_keys(POSScreen& page, const QString& code)
{
    for (const QChar ch : code) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&page, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&page, &enter);
}

void run_sales(const Context& c)
{
    const int n = c.size.repeats;
    set_db_path(c.db_path);
    QTemporaryDir home;
    WorkingDirectory cwd(home.path());

    POSScreen page;
    page.resize(920, 680);
    page.show();
    QApplication::processEvents();
    // The scanner is heard while the search field does not have the focus.
    page.setFocus();
    QApplication::processEvents();
    print_figure(QStringLiteral("quick buttons"), QString::number(page.quick_grid->count()));

    const std::vector<QString> codes = barcodes_in_stock(2 * n + 5);
    if (codes.size() < std::size_t(2 * n + 5)) {
        print_figure(QStringLiteral("skipped"), QStringLiteral("too few products in stock"));
        return;
    }

    // A code of a product not yet in the cart: a new line, the table and totals redrawn.
    std::size_t next = 0;
    measure(QStringLiteral("scanned code to cart, totals shown (on_barcode)"), n, [&] {
        page.on_barcode(codes[next++]);
        settle(page);
    });
    measure(QStringLiteral("scanned keys + Enter to cart, totals shown"), n, [&] {
        scan_keys(page, codes[next++]);
        settle(page);
    });
    print_figure(QStringLiteral("cart lines after the scans (expected %1)").arg(2 * n),
                 QString::number(page.cart.size()));
    print_figure(QStringLiteral("payable after the scans"), page.lbl_total->text());

    // Five lines, as a typical basket; each run stores one sale of them.
    page.cart.clear();
    for (int i = 0; i < 5; ++i)
        page.add_to_cart(*get_product_by_barcode(codes[next++]));
    const std::vector<CartItem> basket = page.cart;
    const SettingsMap settings = get_all_settings();
    const std::int64_t sales_before = count_sales();
    measure(QStringLiteral("completed checkout: store, receipt, reset, quick grid"), n, [&] {
        page.cart = basket;
        page._refresh_cart();
        const SaleAmounts amounts = page._sale_amounts(settings);
        page._record_sale(QStringLiteral("cash"), amounts, amounts.total);
        page._reset_after_sale();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(page);
    });
    print_figure(QStringLiteral("sales stored by the checkout runs"),
                 QString::number(count_sales() - sales_before));
    print_figure(QStringLiteral("receipt files written"),
                 QString::number(QDir(home.filePath(QStringLiteral("receipts"))).entryList(QDir::Files).size()));
}

} // namespace

static Register reg(QStringLiteral("sales"), run_sales);

} // namespace kestrova::bench
