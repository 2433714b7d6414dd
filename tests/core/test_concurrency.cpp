// A second copy of the program on the same file: SQLite's locks keep the two apart, a
// sale that meets a held lock fails whole after the busy time-out, and two copies selling
// at once lose nothing.

#include "core/database.h"
#include "support/store_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>

using namespace kestrova;
using kestrova::testing::TempStore;

namespace {

QString tool_path(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

long long count_of(const TempStore& store, const QString& sql)
{
    return store.scalar(sql).toLongLong();
}

std::map<std::int64_t, std::int64_t> add_products(int count, std::int64_t stock)
{
    std::map<std::int64_t, std::int64_t> starting_stock;
    for (int i = 0; i < count; ++i) {
        ProductData product;
        product.name = QStringLiteral("Product %1").arg(i);
        product.price = 20.0 + i;
        product.stock = stock;
        starting_stock[add_product(product)] = stock;
    }
    return starting_stock;
}

} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void two_copies_selling_at_once_lose_nothing();
    void sale_waits_for_a_lock_held_by_another_copy_data();
    void sale_waits_for_a_lock_held_by_another_copy();
};

void TestConcurrency::two_copies_selling_at_once_lose_nothing()
{
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("KESTROVA_CONCURRENT_SECONDS", &ok);
    if (!ok || seconds <= 0)
        seconds = 60;

    TempStore store;
    const std::map<std::int64_t, std::int64_t> starting_stock = add_products(6, 0);

    // Seeds 1 and 2 mark each copy's sales in their notes ("1:<lines>", "2:<lines>").
    QProcess writers[2];
    for (int i = 0; i < 2; ++i)
        writers[i].start(tool_path(QStringLiteral("sale_writer")),
                         {store.db_file(), QString::number(i + 1), QString::number(seconds)});
    long long committed[2] = {0, 0};
    long long busy[2] = {0, 0};
    const QRegularExpression report(QStringLiteral("^committed (\\d+) busy (\\d+)$"));
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(writers[i].waitForFinished((seconds + 60) * 1000), qPrintable(writers[i].errorString()));
        const QString out = QString::fromLocal8Bit(writers[i].readAllStandardOutput()).trimmed();
        QVERIFY2(writers[i].exitStatus() == QProcess::NormalExit && writers[i].exitCode() == 0,
                 qPrintable(out + QString::fromLocal8Bit(writers[i].readAllStandardError())));
        const QRegularExpressionMatch match = report.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        committed[i] = match.captured(1).toLongLong();
        busy[i] = match.captured(2).toLongLong();
        QVERIFY2(committed[i] > 0, "a copy stored nothing");
    }

    // Every sale each copy was told was stored is there, under its own mark, and no other.
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM transactions")), committed[0] + committed[1]);
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM transactions WHERE note LIKE '1:%'")), committed[0]);
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM transactions WHERE note LIKE '2:%'")), committed[1]);
    // The two really ran side by side: their sales interleave.
    QVERIFY(count_of(store, QStringLiteral("SELECT MIN(id) FROM transactions WHERE note LIKE '2:%'"))
            < count_of(store, QStringLiteral("SELECT MAX(id) FROM transactions WHERE note LIKE '1:%'")));
    QVERIFY(count_of(store, QStringLiteral("SELECT MIN(id) FROM transactions WHERE note LIKE '1:%'"))
            < count_of(store, QStringLiteral("SELECT MAX(id) FROM transactions WHERE note LIKE '2:%'")));
    // And each sale is whole, with the stock where its ledger says.
    QCOMPARE(count_of(store, QStringLiteral(
                 "SELECT COUNT(*) FROM transactions t"
                 " LEFT JOIN (SELECT transaction_id, COUNT(*) AS n FROM transaction_items GROUP BY transaction_id) c"
                 " ON c.transaction_id = t.id"
                 " WHERE COALESCE(c.n, 0) != CAST(substr(t.note, 3) AS INTEGER)")),
             0LL);
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM stock_logs")),
             count_of(store, QStringLiteral("SELECT COUNT(*) FROM transaction_items")));
    for (const auto& [id, stock] : starting_stock) {
        const long long sold = count_of(
            store, QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM transaction_items WHERE product_id = %1").arg(id));
        QCOMPARE(get_product_by_id(id)->stock, stock - sold);
    }
    QCOMPARE(store.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    qInfo("%d s: copy 1 stored %lld sales (%lld busy retries), copy 2 stored %lld (%lld busy retries), "
          "%lld rows counted",
          seconds, committed[0], busy[0], committed[1], busy[1],
          count_of(store, QStringLiteral("SELECT COUNT(*) FROM transactions")));
}

void TestConcurrency::sale_waits_for_a_lock_held_by_another_copy_data()
{
    QTest::addColumn<bool>("holder_crashes");
    QTest::newRow("the other copy finishes") << false;
    QTest::newRow("the other copy is killed while holding the lock") << true;
}

void TestConcurrency::sale_waits_for_a_lock_held_by_another_copy()
{
    QFETCH(bool, holder_crashes);
    TempStore store;
    const std::int64_t id = add_products(1, 10).begin()->first;
    const NewTransaction sale{30.0, 0.0, 0.0, 30.0, QStringLiteral("cash"), 50.0, 20.0, QString()};
    const std::vector<NewTransactionItem> lines{{id, 3, 10.0, 30.0}};

    QProcess holder;
    holder.start(tool_path(QStringLiteral("lock_holder")), {store.db_file()});
    QVERIFY2(holder.waitForReadyRead(10000), qPrintable(holder.readAllStandardError()));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    QElapsedTimer clock;
    clock.start();
    try {
        save_transaction(sale, lines);
        QFAIL("the sale went through a lock held by another copy");
    } catch (const std::exception& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("database is locked")), e.what());
    }
    // It waited out the busy time-out rather than giving up at once.
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM transactions")), 0LL);
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM transaction_items")), 0LL);
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM stock_logs")), 0LL);
    QCOMPARE(get_product_by_id(id)->stock, 10);

    if (holder_crashes) {
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
    } else {
        holder.write("release\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("released"));
    }

    // The same sale now goes through, once, and the other copy's unfinished write is gone.
    const std::int64_t tx_id = save_transaction(sale, lines);
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM transactions")), 1LL);
    QCOMPARE(count_of(store, QStringLiteral("SELECT id FROM transactions")), static_cast<long long>(tx_id));
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM stock_logs")), 1LL);
    QCOMPARE(get_product_by_id(id)->stock, 7);
    QCOMPARE(count_of(store, QStringLiteral("SELECT COUNT(*) FROM expenses")), 0LL);
    QCOMPARE(store.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "test_concurrency.moc"
