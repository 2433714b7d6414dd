// A second copy of the program on the same file: SQLite's locks keep the two apart, a
// sale that meets a held lock fails whole after the busy time-out, and two copies selling
// at once lose nothing.

#include "core/store/catalogue.h"
#include "core/store/sales_book.h"
#include "support/other_programs.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <map>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

long long count_of(TestShop& shop, const QString& sql)
{
    return shop.scalar(sql).toLongLong();
}

std::map<std::int64_t, std::int64_t> add_products(TestShop& shop, int count, std::int64_t stock)
{
    std::map<std::int64_t, std::int64_t> starting_stock;
    for (int i = 0; i < count; ++i)
        starting_stock[shop.add(QStringLiteral("Product %1").arg(i), 20.0 + i, stock)] = stock;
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
    // How long the copies sell: 20 s in the suite (some thousands of sales between
    // them); KESTROVA_CONCURRENT_SECONDS=60 or more for a longer soak.
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("KESTROVA_CONCURRENT_SECONDS", &ok);
    if (!ok || seconds <= 0)
        seconds = 20;

    TestShop shop;
    const std::map<std::int64_t, std::int64_t> starting_stock = add_products(shop, 6, 0);

    // Seeds 1 and 2 mark each copy's sales in their notes ("1:<lines>", "2:<lines>").
    QProcess writers[2];
    for (int i = 0; i < 2; ++i)
        writers[i].start(
            tool_path(QStringLiteral("sale_writer")),
            {shop.db_file(), QString::number(i + 1), QString::number(seconds), QStringLiteral("--shifts")});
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
    QCOMPARE(count_of(shop, QStringLiteral("SELECT COUNT(*) FROM transactions")), committed[0] + committed[1]);
    QCOMPARE(count_of(shop, QStringLiteral("SELECT COUNT(*) FROM transactions WHERE note LIKE '1:%'")), committed[0]);
    QCOMPARE(count_of(shop, QStringLiteral("SELECT COUNT(*) FROM transactions WHERE note LIKE '2:%'")), committed[1]);
    // The two really ran side by side: their sales interleave.
    QVERIFY(count_of(shop, QStringLiteral("SELECT MIN(id) FROM transactions WHERE note LIKE '2:%'"))
            < count_of(shop, QStringLiteral("SELECT MAX(id) FROM transactions WHERE note LIKE '1:%'")));
    QVERIFY(count_of(shop, QStringLiteral("SELECT MIN(id) FROM transactions WHERE note LIKE '1:%'"))
            < count_of(shop, QStringLiteral("SELECT MAX(id) FROM transactions WHERE note LIKE '2:%'")));
    // And each sale is whole, with the stock where its ledger says.
    QCOMPARE(
        count_of(
            shop,
            QStringLiteral(
                "SELECT COUNT(*) FROM transactions t"
                " LEFT JOIN (SELECT transaction_id, COUNT(*) AS n FROM transaction_items GROUP BY transaction_id) c"
                " ON c.transaction_id = t.id"
                " WHERE COALESCE(c.n, 0) != CAST(substr(t.note, 3) AS INTEGER)")),
        0LL);
    QCOMPARE(count_of(shop, QStringLiteral("SELECT COUNT(*) FROM stock_logs")),
             count_of(shop, QStringLiteral("SELECT COUNT(*) FROM transaction_items")));
    for (const auto& [id, stock] : starting_stock) {
        const long long sold = count_of(
            shop,
            QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM transaction_items WHERE product_id = %1").arg(id));
        const long long logged = count_of(
            shop, QStringLiteral("SELECT COALESCE(SUM(change), 0) FROM stock_logs WHERE product_id = %1").arg(id));
        QCOMPARE(logged, -sold);
        QCOMPARE(shop.store().catalogue().get_product_by_id(id)->stock, stock + logged);
    }
    // Tax invoices of both copies share one run of numbers, each number once.
    QCOMPARE(shop.invoice_numbering_fault(), QString());
    QVERIFY(count_of(shop, QStringLiteral("SELECT COUNT(invoice_no) FROM transactions")) > 0);
    // Both copies close and open the till's shifts: one run of Z numbers, each Z its own sales.
    QCOMPARE(shop.z_numbering_fault(), QString());
    QVERIFY(count_of(shop, QStringLiteral("SELECT COUNT(z_number) FROM shifts")) > 0);
    QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    qInfo("%d s: copy 1 stored %lld sales (%lld busy retries), copy 2 stored %lld (%lld busy retries), "
          "%lld rows counted",
          seconds, committed[0], busy[0], committed[1], busy[1],
          count_of(shop, QStringLiteral("SELECT COUNT(*) FROM transactions")));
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
    TestShop shop;
    const std::int64_t id = shop.add(QStringLiteral("Rice"), 10.0, 10);
    NewTransaction sale;
    sale.subtotal = 30.0;
    sale.total = 30.0;
    sale.received = 50.0;
    sale.change_given = 20.0;
    const std::vector<NewTransactionItem> lines{{id, 3, 10.0, 30.0}};

    HeldLock other_copy(shop.db_file());
    QElapsedTimer clock;
    clock.start();
    try {
        shop.store().sales().save_transaction(sale, lines, shop.access().actor());
        QFAIL("the sale went through a lock held by another copy");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Busy);
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("database is locked")), e.what());
    }
    // It waited out the busy time-out rather than giving up at once.
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shop.count(QStringLiteral("transactions")), 0);
    QCOMPARE(shop.count(QStringLiteral("transaction_items")), 0);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.store().catalogue().get_product_by_id(id)->stock, 10);

    if (holder_crashes)
        other_copy.crash();
    else
        other_copy.release();

    // The same sale now goes through, once, and the other copy's unfinished write is gone.
    const std::int64_t tx_id = shop.store().sales().save_transaction(sale, lines, shop.access().actor()).id;
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    QCOMPARE(count_of(shop, QStringLiteral("SELECT id FROM transactions")), static_cast<long long>(tx_id));
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 1);
    QCOMPARE(shop.store().catalogue().get_product_by_id(id)->stock, 7);
    QCOMPARE(shop.count(QStringLiteral("expenses")), 0);
    QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

KESTROVA_TEST_MAIN(TestConcurrency)
#include "test_concurrency.moc"
