#include "store_builder.h"

#include "core/database.h"

#include <QDate>

#include <SQLiteCpp/SQLiteCpp.h>

#include <random>

namespace kestrova::bench {

void build_store(Context& context)
{
    set_db_path(context.db_path);
    init_db();
    const Size& size = context.size;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> price_satang(500, 50000);
    std::uniform_int_distribution<int> stock(0, 500);
    std::uniform_int_distribution<int> lines(1, 6);
    std::uniform_int_distribution<int> quantity(1, 4);
    std::uniform_int_distribution<int> seconds(8 * 3600, 21 * 3600);
    std::uniform_int_distribution<int> product_pick(1, std::max(1, size.products));

    Connection db = get_connection();
    SQLite::Transaction unit(*db);   // bulk SQL, one commit: building is not what is measured

    std::vector<double> prices(std::size_t(size.products) + 1, 0.0);
    SQLite::Statement product(*db, "INSERT INTO products (barcode, name, price, cost, stock, min_stock, category)"
                                   " VALUES (?, ?, ?, ?, ?, 5, ?)");
    for (int i = 1; i <= size.products; ++i) {
        const double price = price_satang(random) / 100.0;
        prices[std::size_t(i)] = price;
        const QString category = QStringLiteral("Category %1").arg(i % size.categories, 2, 10, QLatin1Char('0'));
        product.bind(1, QStringLiteral("885%1").arg(i, 10, 10, QLatin1Char('0')).toStdString());
        product.bind(2, QStringLiteral("Product %1 %2").arg(i, 5, 10, QLatin1Char('0'))
                            .arg(i % 3 == 0 ? QStringLiteral("น้ำดื่ม") : QStringLiteral("Snack")).toStdString());
        product.bind(3, price);
        product.bind(4, std::round(price * 70.0) / 100.0);
        product.bind(5, stock(random));
        product.bind(6, category.toStdString());
        product.exec();
        product.reset();
    }

    const QDate last = QDate::currentDate();
    const QDate first = last.addDays(-(size.days - 1));
    context.first_day = first.toString(QStringLiteral("yyyy-MM-dd"));
    context.last_day = last.toString(QStringLiteral("yyyy-MM-dd"));

    SQLite::Statement sale(*db, "INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type,"
                                " received, change_given, note) VALUES (?, ?, 0, 0, ?, ?, ?, ?, '')");
    SQLite::Statement line(*db, "INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                " subtotal) VALUES (?, ?, ?, ?, ?)");
    SQLite::Statement log(*db, "INSERT INTO stock_logs (product_id, change, reason, note, date)"
                               " VALUES (?, ?, 'sale', '', ?)");
    for (int i = 0; i < size.sales && size.products > 0; ++i) {
        const QDate day = first.addDays(qint64(i) * size.days / std::max(1, size.sales));
        const std::string date = (day.toString(QStringLiteral("yyyy-MM-dd ")) +
                                  QTime(0, 0).addSecs(seconds(random)).toString(QStringLiteral("HH:mm:ss")))
                                     .toStdString();
        struct Line { int product; int quantity; };
        std::vector<Line> picked;
        double subtotal = 0.0;
        for (int n = lines(random); n > 0; --n) {
            picked.push_back({product_pick(random), quantity(random)});
            subtotal += prices[std::size_t(picked.back().product)] * picked.back().quantity;
        }
        const bool cash = i % 3 != 0;
        const double received = cash ? std::ceil(subtotal / 100.0) * 100.0 : subtotal;
        sale.bind(1, date);
        sale.bind(2, subtotal);
        sale.bind(3, subtotal);
        sale.bind(4, cash ? "cash" : "promptpay");
        sale.bind(5, received);
        sale.bind(6, received - subtotal);
        sale.exec();
        sale.reset();
        const std::int64_t id = db->getLastInsertRowid();
        for (const Line& l : picked) {
            line.bind(1, id);
            line.bind(2, l.product);
            line.bind(3, l.quantity);
            line.bind(4, prices[std::size_t(l.product)]);
            line.bind(5, prices[std::size_t(l.product)] * l.quantity);
            line.exec();
            line.reset();
            log.bind(1, l.product);
            log.bind(2, -l.quantity);
            log.bind(3, date);
            log.exec();
            log.reset();
        }
    }

    const char* const categories[] = {"Utilities", "Rent", "Salary", "Inventory", "Marketing", "Others"};
    SQLite::Statement expense(*db, "INSERT INTO expenses (date, category, amount, note) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < size.expenses; ++i) {
        const QDate day = first.addDays(qint64(i) * size.days / std::max(1, size.expenses));
        expense.bind(1, day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")).toStdString());
        expense.bind(2, categories[i % 6]);
        expense.bind(3, price_satang(random) / 10.0);
        expense.bind(4, "Bench expense");
        expense.exec();
        expense.reset();
    }
    unit.commit();
}

} // namespace kestrova::bench
