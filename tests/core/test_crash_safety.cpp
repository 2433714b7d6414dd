// A sale is stored whole or not at all, even when the program dies in the middle of one.
// A child process stores random sales in a loop and is killed (SIGKILL on Unix) at
// random moments; after every kill the store must be intact and every sale complete.

#include "core/database.h"
#include "support/store_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <random>

using namespace kestrova;
using kestrova::testing::TempStore;

namespace {

int env_int(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QString tool_path(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The number of rows a query finds, run on a connection of the test's own.
long long count_of(SQLite::Database& db, const char* sql)
{
    SQLite::Statement q(db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killed_writer_leaves_only_whole_sales();
};

void TestCrashSafety::killed_writer_leaves_only_whole_sales()
{
    const int kills = env_int("KESTROVA_KILLS", 50);
    const unsigned seed = static_cast<unsigned>(env_int("KESTROVA_SEED", static_cast<int>(std::random_device()() >> 1)));
    qInfo("seed %u (set KESTROVA_SEED to repeat)", seed);
    std::mt19937 rng(seed);

    TempStore store;
    std::map<std::int64_t, std::int64_t> starting_stock;
    for (int i = 0; i < 8; ++i) {
        ProductData product;
        product.name = QStringLiteral("Product %1").arg(i);
        product.barcode = QStringLiteral("88500000%1").arg(i);
        product.price = 10.0 + i;
        product.stock = 100 * i;   // product 0 starts empty and goes below zero at once
        starting_stock[add_product(product)] = product.stock;
    }

    const QString writer = tool_path(QStringLiteral("sale_writer"));
    QVERIFY2(QFileInfo(writer).isExecutable(), qPrintable(writer + " is missing"));

    long long sales = 0;
    int kills_while_storing = 0;   // kills that came after the writer had stored something
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess process;
        process.start(writer, {store.db_file(), QString::number(rng())});
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QThread::msleep(std::uniform_int_distribution<int>(5, 150)(rng));
        // A writer that stopped on its own failed; that is a fault of its own, not a kill.
        QVERIFY2(process.state() == QProcess::Running,
                 qPrintable(QStringLiteral("writer stopped before kill %1: %2")
                                .arg(kill)
                                .arg(QString::fromLocal8Bit(process.readAllStandardError()))));
        process.kill();
        QVERIFY(process.waitForFinished(10000));

        // A new connection recovers the write-ahead log, as the next start of the program would.
        Connection db = get_connection();
        {
            SQLite::Statement check(*db, "PRAGMA integrity_check");
            QVERIFY(check.executeStep());
            QCOMPARE(QString::fromUtf8(check.getColumn(0).getText()), QStringLiteral("ok"));
        }
        // Each sale's note holds the number of lines it was stored with.
        QCOMPARE(count_of(*db, "SELECT COUNT(*) FROM transactions t"
                               " LEFT JOIN (SELECT transaction_id, COUNT(*) AS n FROM transaction_items"
                               "            GROUP BY transaction_id) c ON c.transaction_id = t.id"
                               " WHERE COALESCE(c.n, 0) != CAST(substr(t.note, instr(t.note, ':') + 1) AS INTEGER)"),
                 0LL);
        QCOMPARE(count_of(*db, "SELECT COUNT(*) FROM transaction_items"
                               " WHERE transaction_id NOT IN (SELECT id FROM transactions)"),
                 0LL);
        QCOMPARE(count_of(*db, "SELECT COUNT(*) FROM stock_logs WHERE reason IS NOT 'sale'"), 0LL);
        // Per product: one ledger row per line, the ledger's changes are the lines' quantities,
        // and the stock is where the ledger says.
        SQLite::Statement per_product(*db,
            "SELECT p.id, p.stock,"
            " (SELECT COUNT(*) FROM transaction_items i WHERE i.product_id = p.id),"
            " (SELECT COALESCE(SUM(i.quantity), 0) FROM transaction_items i WHERE i.product_id = p.id),"
            " (SELECT COUNT(*) FROM stock_logs l WHERE l.product_id = p.id),"
            " (SELECT COALESCE(SUM(l.change), 0) FROM stock_logs l WHERE l.product_id = p.id)"
            " FROM products p ORDER BY p.id");
        int products = 0;
        while (per_product.executeStep()) {
            ++products;
            const std::int64_t id = per_product.getColumn(0).getInt64();
            const std::int64_t stock = per_product.getColumn(1).getInt64();
            QCOMPARE(per_product.getColumn(4).getInt64(), per_product.getColumn(2).getInt64());
            QCOMPARE(per_product.getColumn(5).getInt64(), -per_product.getColumn(3).getInt64());
            QCOMPARE(stock, starting_stock.at(id) + per_product.getColumn(5).getInt64());
        }
        QCOMPARE(products, 8);
        const long long now_stored = count_of(*db, "SELECT COUNT(*) FROM transactions");
        kills_while_storing += now_stored > sales;
        sales = now_stored;
    }
    // Kills that all came before the first sale would have proved nothing.
    QVERIFY2(kills_while_storing > 0, "the writer never stored a sale");
    qInfo("kills survived: %d (%d of them while storing sales), sales stored: %lld", kills, kills_while_storing,
          sales);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
