// The store operations a shop runs most, each through the store object the program keeps
// open, as the screens call them.

#include "bench.h"

#include "core/access/access.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"

#include <QDate>

namespace kestrova::bench {

namespace {

// Each measurement runs its call `n` times through `measure`, against the store already filled by
// build_store, with the day strings taken from the context.
void run_store(const Context& c)
{
    const int n = c.size.repeats;
    Store& store = *c.store;
    Catalogue& catalogue = store.catalogue();
    const QString to = c.last_day + QStringLiteral(" 23:59:59");
    // Both ranges end at 23:59:59 on the last day. The week starts six days earlier at 00:00:00,
    // so it covers seven calendar days: a last day of the 10th gives the 4th to the 10th.
    const DateRange week{
        QDate::fromString(c.last_day, Qt::ISODate).addDays(-6).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"), to};
    const DateRange year{c.first_day + QStringLiteral(" 00:00:00"), to};
    // Follows the builder's barcode form, "885" and the product number padded to ten digits, for
    // the middle product. With 1000 products this is 8850000000500.
    const QString barcode = QStringLiteral("885%1").arg(c.size.products / 2, 10, 10, QLatin1Char('0'));

    // The least a statement costs: on a server, what the network's round trip adds to each one.
    measure(QStringLiteral("round trip: SELECT 1"), n,
            [&] { store.read([](SqlDatabase& db) { return db.scalar_int(QStringLiteral("SELECT 1")); }); });
    measure(QStringLiteral("get_product_by_barcode"), n, [&] { catalogue.get_product_by_barcode(barcode); });
    measure(QStringLiteral("search_products, 2 letters"), n, [&] { catalogue.search_products(QStringLiteral("Sn")); });
    measure(QStringLiteral("search_products, 5 letters"), n,
            [&] { catalogue.search_products(QStringLiteral("04999")); });
    measure(QStringLiteral("get_all_products"), n, [&] { catalogue.get_all_products(); });

    for (const auto& [label, range] :
         {std::pair{QStringLiteral("7 days"), week}, std::pair{QStringLiteral("whole year"), year}}) {
        measure(QStringLiteral("get_transactions + get_cogs + get_expenses, ") + label,
                label == QLatin1String("7 days") ? n : std::max(3, n / 5), [&] {
                    store.sales().get_transactions(range);
                    store.sales().get_cogs(range);
                    // The Access and its actor are made inside the lambda, so their cost is
                    // counted in every repeat.
                    store.expenses().get_expenses(range, Access(store).actor());
                });
    }
    measure(QStringLiteral("get_transaction_items"), n,
            [&] { store.sales().get_transaction_items(std::max(1, c.size.sales / 2)); });

    std::vector<NewTransactionItem> lines;
    for (int i = 1; i <= 5; ++i)
        lines.push_back({std::int64_t(i * std::max(1, c.size.products / 6)), 2, 10.0, 20.0});
    NewTransaction sale;
    sale.subtotal = sale.total = sale.received = 100.0;
    // The actor is made once, outside the timed call, unlike the one in the expenses measurement
    // above.
    const Actor seller = Access(store).actor();
    measure(QStringLiteral("save_transaction, 5 lines"), n,
            [&] { store.sales().save_transaction(sale, lines, seller); });
}

// A namespace-scope object, so `run_store` is handed to `Register` under the name "store" when
// this file's statics are initialised, before main.
const Register reg(QStringLiteral("store"), run_store);

} // namespace

} // namespace kestrova::bench
