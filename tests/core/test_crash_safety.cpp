// A sale, and a refund, is stored whole or not at all, even when the program dies in the
// middle of one, its lines of packs and of weights with the rest; so is every change with its audit row. A copy of the program stores random sales and refunds in a loop and is
// killed (SIGKILL on Unix) at random moments; after every kill the shop starts again on
// the file, which must be intact, with every sale and every refund complete.

#include "core/store/packs.h"
#include "support/other_programs.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

int env_int(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

long long count_of(TestShop& shop, const QString& sql)
{
    return shop.scalar(sql).toLongLong();
}

struct LedgerOfProduct {
    std::int64_t id = 0;
    std::int64_t stock = 0;
    std::int64_t lines = 0;
    std::int64_t sold = 0;
    std::int64_t refund_lines = 0;
    std::int64_t refunded = 0;
    std::int64_t ledger_rows = 0;
    std::int64_t ledger_sum = 0;
};

std::vector<LedgerOfProduct> ledgers(TestShop& shop)
{
    return shop.store().read([](SqlDatabase& db) {
        auto q = db.query(
            QStringLiteral("SELECT p.id, p.stock,"
                           " (SELECT COUNT(*) FROM transaction_items i WHERE i.product_id = p.id),"
                           // Pieces: a line of packs moves its packs' pieces.
                           " (SELECT COALESCE(SUM(i.quantity * COALESCE(i.pack_pieces, 1)), 0) FROM transaction_items i"
                           "  WHERE i.product_id = p.id),"
                           " (SELECT COUNT(*) FROM refund_items r WHERE r.product_id = p.id),"
                           " (SELECT COALESCE(SUM(r.quantity * COALESCE(i.pack_pieces, 1)), 0) FROM refund_items r"
                           "  JOIN transaction_items i ON i.id = r.transaction_item_id WHERE r.product_id = p.id),"
                           " (SELECT COUNT(*) FROM stock_logs l WHERE l.product_id = p.id),"
                           " (SELECT COALESCE(SUM(l.change), 0) FROM stock_logs l WHERE l.product_id = p.id)"
                           " FROM products p ORDER BY p.id"));
        std::vector<LedgerOfProduct> rows;
        while (q->next())
            rows.push_back({q->int64(0), q->int64(1), q->int64(2), q->int64(3), q->int64(4), q->int64(5), q->int64(6),
                            q->int64(7)});
        return rows;
    });
}

// A product sold by the kilogram, its stock in grams: a fixture, as TestShop::add makes one.
std::int64_t add_weighed(TestShop& shop, const NewProduct& product)
{
    const std::int64_t id = shop.add(product);
    shop.store().write([&](SqlDatabase& db) {
        db.execute(QStringLiteral("UPDATE products SET unit = 'kg' WHERE id = ?"), {id});
    });
    return id;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killed_writer_leaves_only_whole_sales_and_refunds();
};

void TestCrashSafety::killed_writer_leaves_only_whole_sales_and_refunds()
{
    const int kills = env_int("KESTROVA_KILLS", 50);
    const unsigned seed
        = static_cast<unsigned>(env_int("KESTROVA_SEED", static_cast<int>(std::random_device()() >> 1)));
    qInfo("seed %u (set KESTROVA_SEED to repeat)", seed);
    std::mt19937 rng(seed);

    TestShop shop;
    std::map<std::int64_t, std::int64_t> starting_stock;
    for (int i = 0; i < 8; ++i) {
        NewProduct product;
        product.name = QStringLiteral("Product %1").arg(i);
        product.barcode = QStringLiteral("88500000%1").arg(i);
        product.price = 10.0 + i;
        // Two are sold by the kilogram, their stock and lines in grams.
        const bool weighed = i == 2 || i == 6;
        product.stock = 100 * i * (weighed ? 1000 : 1); // product 0 starts empty and goes below zero at once
        const std::int64_t id = weighed ? add_weighed(shop, product) : shop.add(product);
        starting_stock[id] = product.stock;
        // Half the products are sold by the pack as well, one of them by two packs.
        for (int pack = 0; pack < (i % 2) * (i == 3 ? 2 : 1); ++pack)
            Packs(shop.store())
                .add(id, {QStringLiteral("77%1%2").arg(i).arg(pack), 6 + 6 * pack, 50.0 + pack, {}},
                     shop.access().actor());
    }
    QCOMPARE(shop.count(QStringLiteral("product_packs")), 5);

    const QString writer = tool_path(QStringLiteral("sale_writer"));
    QVERIFY2(QFileInfo(writer).isExecutable(), qPrintable(writer + " is missing"));

    long long sales = 0;
    long long refunds = 0;
    int kills_while_storing = 0; // kills that came after the writer had stored something
    int kills_while_refunding = 0; // kills that came after the writer had stored a refund
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess process;
        process.start(writer,
                      {shop.db_file(), QString::number(rng()), QStringLiteral("--refunds"), QStringLiteral("--shifts"),
                       QStringLiteral("--packs"), QStringLiteral("--ready")});
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        // The kill is timed from the open store: a start-up slowed by a busy machine or a
        // sanitizer would otherwise eat the whole delay, and every kill would hit nothing.
        while (!process.canReadLine() && process.state() == QProcess::Running)
            process.waitForReadyRead(100);
        QCOMPARE(process.readLine().trimmed(), QByteArray("ready"));
        QThread::msleep(std::uniform_int_distribution<int>(5, 150)(rng));
        // A writer that stopped on its own failed; that is a fault of its own, not a kill.
        QVERIFY2(process.state() == QProcess::Running,
                 qPrintable(QStringLiteral("writer stopped before kill %1: %2")
                                .arg(kill)
                                .arg(QString::fromLocal8Bit(process.readAllStandardError()))));
        process.kill();
        QVERIFY(process.waitForFinished(10000));

        // The shop starts again on the file, recovering the write-ahead log as it opens.
        shop.restart();
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // Each sale's note holds the number of lines it was stored with.
        QCOMPARE(count_of(shop,
                          QStringLiteral(
                              "SELECT COUNT(*) FROM transactions t"
                              " LEFT JOIN (SELECT transaction_id, COUNT(*) AS n FROM transaction_items"
                              "            GROUP BY transaction_id) c ON c.transaction_id = t.id"
                              " WHERE COALESCE(c.n, 0) != CAST(substr(t.note, instr(t.note, ':') + 1) AS INTEGER)")),
                 0LL);
        QCOMPARE(count_of(shop,
                          QStringLiteral("SELECT COUNT(*) FROM transaction_items"
                                         " WHERE transaction_id NOT IN (SELECT id FROM transactions)")),
                 0LL);
        // The same for each refund, and its money is its lines' money.
        QCOMPARE(count_of(shop,
                          QStringLiteral(
                              "SELECT COUNT(*) FROM refunds r"
                              " LEFT JOIN (SELECT refund_id, COUNT(*) AS n, SUM(amount) AS amount FROM refund_items"
                              "            GROUP BY refund_id) c ON c.refund_id = r.id"
                              " WHERE COALESCE(c.n, 0) != CAST(substr(r.note, instr(r.note, ':') + 1) AS INTEGER)"
                              " OR abs(COALESCE(c.amount, 0) - (r.total - r.tax)) > 0.005")),
                 0LL);
        QCOMPARE(count_of(shop,
                          QStringLiteral("SELECT COUNT(*) FROM refund_items"
                                         " WHERE refund_id NOT IN (SELECT id FROM refunds)")),
                 0LL);
        // No line was ever taken back more than it was sold.
        QCOMPARE(
            count_of(
                shop,
                QStringLiteral(
                    "SELECT COUNT(*) FROM transaction_items i WHERE i.quantity <"
                    " (SELECT COALESCE(SUM(r.quantity), 0) FROM refund_items r WHERE r.transaction_item_id = i.id)")),
            0LL);
        QCOMPARE(
            count_of(shop, QStringLiteral("SELECT COUNT(*) FROM stock_logs WHERE reason NOT IN ('sale', 'refund')")),
            0LL);
        // Per product: one ledger row per sale line and per refund line, the ledger's changes
        // are what was sold less what came back, and the stock is where the ledger says.
        const std::vector<LedgerOfProduct> products = ledgers(shop);
        QCOMPARE(int(products.size()), 8);
        for (const LedgerOfProduct& product : products) {
            QCOMPARE(product.ledger_rows, product.lines + product.refund_lines);
            QCOMPARE(product.ledger_sum, product.refunded - product.sold);
            QCOMPARE(product.stock, starting_stock.at(product.id) + product.ledger_sum);
        }
        // Each refund, each shift opened or closed and each cash movement has its one audit row,
        // and each audit row its change: the two are stored together or not at all.
        for (const auto& [changes, recorded] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("SELECT COUNT(*) FROM refunds"), QStringLiteral("'refund', 'void'")},
                 {QStringLiteral("SELECT COUNT(*) FROM shifts"), QStringLiteral("'open_shift'")},
                 {QStringLiteral("SELECT COUNT(closed_at) FROM shifts"), QStringLiteral("'close_shift'")},
                 {QStringLiteral("SELECT COUNT(*) FROM cash_movements"), QStringLiteral("'cash_in', 'cash_out'")}}) {
            QCOMPARE(
                count_of(shop, QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action IN (%1)").arg(recorded)),
                count_of(shop, changes));
        }
        // Tax invoice numbers run on without a gap or a repeat, however the writer was stopped.
        QCOMPARE(shop.invoice_numbering_fault(), QString());
        // So do the Z report numbers, and each Z counts exactly the sales of its shift.
        QCOMPARE(shop.z_numbering_fault(), QString());
        const long long now_stored = count_of(shop, QStringLiteral("SELECT COUNT(*) FROM transactions"));
        QVERIFY(now_stored >= sales);
        kills_while_storing += now_stored > sales;
        sales = now_stored;
        const long long now_refunded = count_of(shop, QStringLiteral("SELECT COUNT(*) FROM refunds"));
        QVERIFY(now_refunded >= refunds);
        kills_while_refunding += now_refunded > refunds;
        refunds = now_refunded;
    }
    // Kills that all came before the first sale or refund would have proved nothing.
    QVERIFY2(kills_while_storing > 0, "the writer never stored a sale");
    QVERIFY2(kills_while_refunding > 0, "the writer never stored a refund");
    QVERIFY2(count_of(shop, QStringLiteral("SELECT COUNT(z_number) FROM shifts")) > 0,
             "the writer never closed a shift");
    QVERIFY2(count_of(shop, QStringLiteral("SELECT COUNT(*) FROM audit_log")) > 0, "nothing was recorded");
    QVERIFY2(count_of(shop,
                      QStringLiteral("SELECT COUNT(*) FROM refund_items r JOIN transaction_items i"
                                     " ON i.id = r.transaction_item_id WHERE i.pack_id IS NOT NULL"))
                 > 0,
             "the writer never refunded a pack");
    qInfo("kills survived: %d (%d of them while storing sales, %d after refunds), sales stored: %lld,"
          " refunds stored: %lld",
          kills, kills_while_storing, kills_while_refunding, sales, refunds);
}

KESTROVA_TEST_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
