// Several tills on one store on a PostgreSQL server: every sale each till was told was
// stored is there once, under its till's name, with a number no other sale has, and the
// stock equals its start plus its ledger. A till whose connection is cut mid-sale has
// the sale whole or not at all, is told the store is unreachable, and stores the same sale
// once when the connection is back. Each sale and refund names its till on both engines.

#include "core/store/catalogue.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/schema.h"
#include "core/store/server_roles.h"
#include "core/store/sqlite_database.h"
#include "support/other_programs.h"
#include "support/test_main.h"
#include "support/test_roles.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>

Q_DECLARE_METATYPE(kestrova::StoreError::Kind)

using namespace kestrova;
using namespace kestrova::testing;

namespace {

long long number(TestShop& shop, const QString& sql)
{
    return shop.scalar(sql).toLongLong();
}

// What one till process reported: the numbers of the sales it was told were stored.
struct TillRun {
    std::vector<std::int64_t> sales;
    long long busy = 0;
};

NewTransaction sale_of(double total)
{
    NewTransaction sale;
    sale.subtotal = total;
    sale.total = total;
    sale.received = total;
    return sale;
}

// The server's connection of the till named `till` to `database`: its process id, or 0.
long long backend_of(const QString& database, const QString& till)
{
    auto admin = PostgresDatabase::open(TestServer::admin_config());
    return admin
        ->scalar_int(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ? AND application_name = ?"),
                     {database, till})
        .value_or(0);
}

// Cuts the till's connection from the server's side, as a restarted server or a broken
// network does; returns how many connections were cut.
long long cut_connection(const QString& database, const QString& till)
{
    auto admin = PostgresDatabase::open(TestServer::admin_config());
    return admin
        ->scalar_int(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                    " WHERE datname = ? AND application_name = ?"),
                     {database, till})
        .value_or(0);
}

} // namespace

class TestTills : public QObject {
    Q_OBJECT
private slots:
    void tills_selling_at_once_lose_nothing_data();
    void tills_selling_at_once_lose_nothing();
    void cut_or_held_connection_keeps_the_sale_whole_data();
    void cut_or_held_connection_keeps_the_sale_whole();
    void sales_and_refunds_name_their_till_data() { add_engine_column(); }
    void sales_and_refunds_name_their_till();
    void store_from_before_tills_opens_with_its_rows_data() { add_engine_column(); }
    void store_from_before_tills_opens_with_its_rows();
};

void TestTills::tills_selling_at_once_lose_nothing_data()
{
    QTest::addColumn<int>("tills");
    QTest::addColumn<bool>("till_role"); // the tills connect as the tills' role, not as the tables' owner
    QTest::newRow("2 tills") << 2 << false;
    QTest::newRow("4 tills") << 4 << false;
    QTest::newRow("2 tills as the tills' role") << 2 << true;
}

void TestTills::tills_selling_at_once_lose_nothing()
{
    QFETCH(int, tills);
    QFETCH(bool, till_role);
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    // How long the tills sell: 20 s each row in the suite; KESTROVA_TILLS_SECONDS=60 for the
    // issue's minute.
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("KESTROVA_TILLS_SECONDS", &ok);
    if (!ok || seconds <= 0)
        seconds = 20;

    std::optional<TestRole> role;
    if (till_role)
        role.emplace(QStringLiteral("kestrova_till"));
    TestShop shop(Engine::PostgreSQL);
    if (role)
        grant_till_role(*PostgresDatabase::open(shop.server_database().config()), role->name());
    // Few products with little stock: the tills keep selling the same rows, past zero.
    std::map<std::int64_t, std::int64_t> starting_stock;
    for (int i = 0; i < 5; ++i)
        starting_stock[shop.add(QStringLiteral("Product %1").arg(i), 20.0 + i, i)] = i;

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < tills; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        if (role) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PGUSER"), role->name());
            processes.back()->setProcessEnvironment(environment);
        }
        processes.back()->start(tool_path(QStringLiteral("sale_writer")),
                                {QStringLiteral("postgresql:") + shop.server_database().name(), QString::number(i + 1),
                                 QString::number(seconds), QStringLiteral("--refunds"), QStringLiteral("--ids"),
                                 QStringLiteral("--till"), QStringLiteral("Till %1").arg(i + 1)});
    }
    if (role) {
        // The tills sell as the tills' role, as the server sees them.
        const auto user_of_till_1 = [&] {
            auto admin = PostgresDatabase::open(TestServer::admin_config());
            auto q = admin->query(
                QStringLiteral("SELECT usename FROM pg_stat_activity WHERE datname = ? AND application_name = ?"),
                {shop.server_database().name(), QStringLiteral("Till 1")});
            return q->next() ? q->text(0) : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(user_of_till_1(), role->name(), 10000);
    }
    const QRegularExpression sale_line(QStringLiteral("^sale (\\d+)$"));
    const QRegularExpression last_line(QStringLiteral("^committed (\\d+) busy (\\d+)$"));
    std::vector<TillRun> runs(tills);
    for (int i = 0; i < tills; ++i) {
        QProcess& process = *processes[i];
        QVERIFY2(process.waitForFinished((seconds + 60) * 1000), qPrintable(process.errorString()));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(out.right(500) + QString::fromLocal8Bit(process.readAllStandardError())));
        const QStringList lines = out.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (const QRegularExpressionMatch match = sale_line.match(line); match.hasMatch())
                runs[i].sales.push_back(match.captured(1).toLongLong());
        }
        const QRegularExpressionMatch last = last_line.match(lines.last());
        QVERIFY2(last.hasMatch(), qPrintable(lines.last()));
        QCOMPARE(last.captured(1).toLongLong(), qint64(runs[i].sales.size()));
        runs[i].busy = last.captured(2).toLongLong();
        QVERIFY2(!runs[i].sales.empty(), "a till stored nothing");
    }

    // Every sale a till was told was stored is there once, under that till's name and
    // mark, and there is no other sale: the numbers are unique across the tills.
    std::set<std::int64_t> all;
    long long told = 0;
    for (int i = 0; i < tills; ++i) {
        for (std::int64_t id : runs[i].sales) {
            QVERIFY2(all.insert(id).second, qPrintable(QStringLiteral("sale %1 was reported twice").arg(id)));
            ++told;
        }
        const QString till = QStringLiteral("Till %1").arg(i + 1);
        QCOMPARE(number(shop, QStringLiteral("SELECT COUNT(*) FROM transactions WHERE till = '%1'").arg(till)),
                 qint64(runs[i].sales.size()));
        QCOMPARE(number(shop,
                        QStringLiteral("SELECT COUNT(*) FROM transactions WHERE till = '%1'"
                                       " AND note NOT LIKE '%2:%'")
                            .arg(till)
                            .arg(i + 1)),
                 0LL);
        QCOMPARE(number(shop,
                        QStringLiteral("SELECT COUNT(*) FROM refunds WHERE till = '%1'"
                                       " AND note NOT LIKE '%2:%'")
                            .arg(till)
                            .arg(i + 1)),
                 0LL);
    }
    QCOMPARE(number(shop, QStringLiteral("SELECT COUNT(*) FROM transactions")), told);
    QCOMPARE(number(shop, QStringLiteral("SELECT COUNT(DISTINCT id) FROM transactions")), told);
    for (std::int64_t id : all) {
        if (shop.scalar(QStringLiteral("SELECT till FROM transactions WHERE id = %1").arg(id)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("sale %1 is not stored").arg(id)));
    }
    // Their tax invoices share one run of numbers, each number once, however they met.
    QCOMPARE(shop.invoice_numbering_fault(), QString());
    QVERIFY(number(shop, QStringLiteral("SELECT COUNT(invoice_no) FROM transactions")) > 0);
    // The tills really sold side by side: the first till's numbers are not one block.
    QVERIFY(number(shop, QStringLiteral("SELECT MIN(id) FROM transactions WHERE till = 'Till 2'"))
            < number(shop, QStringLiteral("SELECT MAX(id) FROM transactions WHERE till = 'Till 1'")));
    // Each sale is whole, and each product's stock is its start plus its ledger, which
    // holds exactly its sales and refunds.
    QCOMPARE(
        number(shop,
               QStringLiteral(
                   "SELECT COUNT(*) FROM transactions t"
                   " LEFT JOIN (SELECT transaction_id, COUNT(*) AS n FROM transaction_items GROUP BY transaction_id) c"
                   " ON c.transaction_id = t.id"
                   " WHERE COALESCE(c.n, 0) != CAST(substr(t.note, strpos(t.note, ':') + 1) AS INTEGER)")),
        0LL);
    for (const auto& [id, stock] : starting_stock) {
        const long long sold = number(
            shop,
            QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM transaction_items WHERE product_id = %1").arg(id));
        const long long returned = number(
            shop, QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM refund_items WHERE product_id = %1").arg(id));
        const long long logged = number(
            shop, QStringLiteral("SELECT COALESCE(SUM(change), 0) FROM stock_logs WHERE product_id = %1").arg(id));
        QCOMPARE(logged, returned - sold);
        QCOMPARE(shop.store().catalogue().get_product_by_id(id)->stock, stock + logged);
    }
    QString summary;
    for (int i = 0; i < tills; ++i)
        summary
            += QStringLiteral(" till %1: %2 sales, %3 busy;").arg(i + 1).arg(runs[i].sales.size()).arg(runs[i].busy);
    qInfo("%d s,%s %lld refunds", seconds, qPrintable(summary),
          number(shop, QStringLiteral("SELECT COUNT(*) FROM refunds")));
}

void TestTills::cut_or_held_connection_keeps_the_sale_whole_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<StoreError::Kind>("kind");
    QTest::newRow("connection cut before the sale") << "cut before" << StoreError::Kind::Unavailable;
    QTest::newRow("connection cut while the sale waits for a row")
        << "cut while waiting" << StoreError::Kind::Unavailable;
    QTest::newRow("another till holds a row past the lock time-out") << "held" << StoreError::Kind::Busy;
}

void TestTills::cut_or_held_connection_keeps_the_sale_whole()
{
    QFETCH(QString, what);
    QFETCH(StoreError::Kind, kind);
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL);
    const QString database = shop.server_database().name();
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 10.0, 10);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 30.0, 10);
    const NewTransaction sale = sale_of(50.0);
    const std::vector<NewTransactionItem> lines{{tea, 2, 10.0, 20.0}, {rice, 1, 30.0, 30.0}};
    const QString till = QStringLiteral("kestrova"); // the shop's connection, as TestShop names it
    QVERIFY(backend_of(database, till) != 0);

    // Another till in the middle of a sale of rice: it holds rice's row.
    auto other_till = PostgresDatabase::open(shop.server_database().config(QStringLiteral("other till")));
    if (what != QLatin1String("cut before")) {
        other_till->begin_write();
        other_till->execute(QStringLiteral("UPDATE products SET stock = stock - 1 WHERE id = ?"), {rice});
    } else {
        QCOMPARE(cut_connection(database, till), 1LL);
    }

    // While the sale waits for rice's row, its connection is cut from the server's side.
    std::atomic<bool> done = false;
    std::thread cutter;
    if (what == QLatin1String("cut while waiting")) {
        cutter = std::thread([&] {
            auto admin = PostgresDatabase::open(TestServer::admin_config());
            while (!done) {
                if (admin
                        ->scalar_int(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?"
                                                    " AND application_name = ? AND wait_event_type = 'Lock'"),
                                     {database, till})
                        .value_or(0)
                    > 0) {
                    admin->execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                                  " WHERE datname = ? AND application_name = ?"),
                                   {database, till});
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    QElapsedTimer clock;
    clock.start();
    try {
        shop.store().sales().save_transaction(sale, lines, shop.access().actor());
        done = true;
        if (cutter.joinable())
            cutter.join();
        QFAIL("the sale was stored through a cut connection or a held row");
    } catch (const StoreError& e) {
        done = true;
        if (cutter.joinable())
            cutter.join();
        QCOMPARE(e.kind(), kind);
        if (kind == StoreError::Kind::Unavailable) // it names the server, for the person
            QVERIFY2(QString::fromUtf8(e.what()).contains(database), e.what());
        else // it waited for the other till first
            QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    }
    if (what != QLatin1String("cut before"))
        other_till->rollback();

    // Nothing of the sale is stored: read on a new connection, the store's own comes back
    // on its next operation.
    QCOMPARE(shop.count(QStringLiteral("transactions")), 0);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 0);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.store().catalogue().get_product_by_id(rice)->stock, 10);

    // The same sale, tried again, is stored once.
    const std::int64_t id = shop.store().sales().save_transaction(sale, lines, shop.access().actor()).id;
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    QCOMPARE(number(shop, QStringLiteral("SELECT id FROM transactions")), qint64(id));
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 2);
    QCOMPARE(shop.store().catalogue().get_product_by_id(tea)->stock, 8);
    QCOMPARE(shop.store().catalogue().get_product_by_id(rice)->stock, 9);
}

void TestTills::sales_and_refunds_name_their_till()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // Until the till is named, it is the computer's name.
    QCOMPARE(shop.store().till_name(), QSysInfo::machineHostName());
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 10.0, 10);
    const std::int64_t first = shop.sell({{tea, 3}}).id;
    shop.store().set_till_name(QStringLiteral("เคาน์เตอร์ 2"));
    const std::int64_t second = shop.sell({{tea, 1}}).id;
    QCOMPARE(shop.store().sales().get_transaction(first)->till.value_or(QString()), QSysInfo::machineHostName());
    QCOMPARE(shop.store().sales().get_transaction(second)->till.value_or(QString()), QStringLiteral("เคาน์เตอร์ 2"));
    QVERIFY(second > first);

    shop.store().set_till_name(QStringLiteral("Office"));
    NewRefund refund;
    refund.transaction_id = first;
    refund.lines
        = {{number(shop, QStringLiteral("SELECT id FROM transaction_items WHERE transaction_id = %1").arg(first)), 1}};
    refund.reason = QStringLiteral("Spilt");
    const RefundRow made = shop.store().refunds().save_refund(refund, shop.access().actor());
    QCOMPARE(shop.scalar(QStringLiteral("SELECT till FROM refunds WHERE id = %1").arg(made.id)),
             QStringLiteral("Office"));
    // The refund is the office's; the sale it took back stays the first till's.
    QCOMPARE(shop.store().sales().get_transaction(first)->till.value_or(QString()), QSysInfo::machineHostName());
}

void TestTills::store_from_before_tills_opens_with_its_rows()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // The store as the program before tills left it: the versions up to the one before the
    // till columns, with a product and a sale of that time.
    if (engine == Engine::PostgreSQL) {
        shop.exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        shop.exec(QStringLiteral("CREATE SCHEMA public"));
    }
    shop.close();
    {
        std::unique_ptr<SqlDatabase> db;
        if (engine == Engine::SQLite) {
            QVERIFY(QFile::remove(shop.db_file()));
            db = SqliteDatabase::open(shop.db_file(), SqliteDatabase::Mode::CreateIfMissing);
        } else {
            db = PostgresDatabase::open(shop.server_database().config());
        }
        migrate(*db, 6);
        db->execute(QStringLiteral("INSERT INTO products (id, name, price, stock) VALUES (1, 'Tea', 10, 8)"));
        db->execute(
            QStringLiteral("INSERT INTO transactions (id, date, subtotal, discount, tax, total, payment_type,"
                           " received, change_given) VALUES (1, '2024-05-01 09:00:00', 20, 0, 0, 20, 'cash', 20, 0)"));
        db->execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                   " subtotal, unit_cost) VALUES (1, 1, 2, 10, 20, 0)"));
        if (engine == Engine::PostgreSQL)
            db->execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('transactions', 'id'), 1)"));
    }
    shop.restart();
    QCOMPARE(shop.scalar(QStringLiteral("SELECT MAX(version) FROM schema_version")), QString::number(schema_version()));
    // The old sale is kept, with no till; a new one names this till.
    const TransactionRow old_sale = *shop.store().sales().get_transaction(1);
    QCOMPARE(old_sale.total, 20.0);
    QVERIFY(!old_sale.till);
    shop.store().set_till_name(QStringLiteral("Till 1"));
    const std::int64_t next = shop.sell({{1, 1}}).id;
    QCOMPARE(next, std::int64_t(2));
    QCOMPARE(shop.store().sales().get_transaction(next)->till.value_or(QString()), QStringLiteral("Till 1"));
    QCOMPARE(shop.store().catalogue().get_product_by_id(1)->stock, 7);
}

KESTROVA_TEST_MAIN(TestTills)
#include "test_tills.moc"
