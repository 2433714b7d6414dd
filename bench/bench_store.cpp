// The store operations a shop runs most, each through the program's own connection
// policy (open, three PRAGMAs, close per operation) and, beside it, the same query on
// one connection kept open, so that the cost of the policy shows as a ratio.

#include "bench.h"

#include "core/database.h"

#include <QDate>

#include <SQLiteCpp/SQLiteCpp.h>

namespace kestrova::bench {

namespace {

void drain(SQLite::Statement& q)
{
    while (q.executeStep()) {
    }
}

void compare(const QString& name, int repeats, const std::function<void()>& policy,
             SQLite::Database& open, const std::string& sql, const std::vector<std::string>& values)
{
    const double with_policy = measure(name, repeats, policy);
    const double kept_open = measure(name + QStringLiteral(" (one open connection)"), repeats, [&] {
        SQLite::Statement q(open, sql);
        int index = 1;
        for (const std::string& value : values)
            q.bind(index++, value);
        drain(q);
    });
    print_figure(QStringLiteral("  connection policy ratio"),
                 QStringLiteral("%1x").arg(kept_open > 0 ? with_policy / kept_open : 0.0, 0, 'f', 1));
}

void run_store(const Context& c)
{
    const int n = c.size.repeats;
    const QString week_from = QDate::fromString(c.last_day, Qt::ISODate).addDays(-6).toString(Qt::ISODate)
                              + QStringLiteral(" 00:00:00");
    const QString year_from = c.first_day + QStringLiteral(" 00:00:00");
    const QString to = c.last_day + QStringLiteral(" 23:59:59");
    const QString barcode = QStringLiteral("885%1").arg(c.size.products / 2, 10, 10, QLatin1Char('0'));
    SQLite::Database open(c.db_path.toStdString(), SQLite::OPEN_READWRITE);
    open.exec("PRAGMA foreign_keys = ON");

    compare(QStringLiteral("get_product_by_barcode"), n, [&] { get_product_by_barcode(barcode); }, open,
            "SELECT * FROM products WHERE barcode = ? AND active = 1", {barcode.toStdString()});
    compare(QStringLiteral("search_products, 2 letters"), n, [&] { search_products(QStringLiteral("Sn")); }, open,
            "SELECT * FROM products WHERE active = 1 AND (name LIKE ?1 OR barcode LIKE ?1 OR category LIKE ?1)"
            " ORDER BY name LIMIT 50", {"%Sn%"});
    compare(QStringLiteral("search_products, 5 letters"), n, [&] { search_products(QStringLiteral("04999")); }, open,
            "SELECT * FROM products WHERE active = 1 AND (name LIKE ?1 OR barcode LIKE ?1 OR category LIKE ?1)"
            " ORDER BY name LIMIT 50", {"%04999%"});
    compare(QStringLiteral("get_all_products"), n, [&] { get_all_products(); }, open,
            "SELECT * FROM products WHERE active = 1 ORDER BY name", {});

    for (const auto& [label, from] : {std::pair{QStringLiteral("7 days"), week_from},
                                      std::pair{QStringLiteral("whole year"), year_from}}) {
        compare(QStringLiteral("get_transactions + get_cogs + get_expenses, ") + label, label == "7 days" ? n : std::max(3, n / 5),
                [&] {
                    get_transactions(from, to);
                    get_cogs(from, to);
                    get_expenses(from, to);
                },
                open,
                "SELECT (SELECT COUNT(*) FROM (SELECT * FROM transactions WHERE date >= ?1 AND date <= ?2 ORDER BY date DESC)),"
                " (SELECT SUM(ti.quantity * p.cost) FROM transaction_items ti JOIN transactions t ON t.id = ti.transaction_id"
                "  JOIN products p ON p.id = ti.product_id WHERE t.date >= ?1 AND t.date <= ?2),"
                " (SELECT COUNT(*) FROM (SELECT * FROM expenses WHERE date >= ?1 AND date <= ?2 ORDER BY date DESC))",
                {from.toStdString(), to.toStdString()});
    }
    const std::string middle = std::to_string(std::max(1, c.size.sales / 2));
    compare(QStringLiteral("get_transaction_items"), n, [&] { get_transaction_items(c.size.sales / 2); }, open,
            "SELECT ti.*, p.name, p.barcode FROM transaction_items ti JOIN products p ON p.id = ti.product_id"
            " WHERE ti.transaction_id = ? ORDER BY ti.id", {middle});

    std::vector<NewTransactionItem> lines;
    for (int i = 1; i <= 5; ++i)
        lines.push_back({std::int64_t(i * std::max(1, c.size.products / 6)), 2, 10.0, 20.0});
    NewTransaction sale;
    sale.subtotal = sale.total = sale.received = 100.0;
    measure(QStringLiteral("save_transaction, 5 lines"), n, [&] { save_transaction(sale, lines); });
}

const Register reg(QStringLiteral("store"), run_store);

} // namespace

} // namespace kestrova::bench
