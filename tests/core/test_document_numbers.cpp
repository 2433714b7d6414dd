// The numbers a shop prints never come round again, on either engine: a counter or an id
// sequence set back behind what its table holds (a server put back from its own dump, an
// edit by hand) goes on after the highest number issued; and a store rolled back whole,
// which cannot know what it gave after its copy was made, may give a sale's number again
// but never writes over the receipt printed with it.

#include "core/sale/checkout.h"
#include "core/store/expense_book.h"
#include "core/store/invoice_book.h"
#include "core/store/sales_book.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

QByteArray file_hash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Issues the next number of `series` as the shop does, and returns it.
std::int64_t issue(TestShop& shop, const QString& series, std::int64_t product)
{
    if (series == QLatin1String("z_report")) {
        shop.store().shifts().open(0, shop.access().actor());
        return shop.store().shifts().close(CashCount{}, shop.access().actor()).z_number.value_or(0);
    }
    const std::int64_t sale = shop.sell({{product, 1}}).id;
    if (series == QLatin1String("tax_invoice"))
        return shop.store().sales().get_transaction(sale)->invoice_no.value_or(0);
    const Buyer buyer{QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("99/1 Bang Na-Trat Road"),
                      QStringLiteral("0115556789012"), QStringLiteral("00001")};
    return shop.store().invoices().issue_full(sale, buyer, shop.access().actor()).invoice_no;
}

void issues_tax_invoices(TestShop& shop)
{
    shop.set("tax_enabled", "1");
    shop.set("tax_invoice_mode", "1");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
    shop.set("pos_registration", "E051234567890");
}

} // namespace

class TestDocumentNumbers : public QObject {
    Q_OBJECT
private slots:
    void counter_set_back_goes_on_after_the_highest_issued_data();
    void counter_set_back_goes_on_after_the_highest_issued();
    void sequence_set_back_goes_on_after_the_highest_id_data() { add_engine_column(); }
    void sequence_set_back_goes_on_after_the_highest_id();
    void store_rolled_back_whole_never_writes_over_a_receipt_data() { add_engine_column(); }
    void store_rolled_back_whole_never_writes_over_a_receipt();
};

void TestDocumentNumbers::counter_set_back_goes_on_after_the_highest_issued_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("series");
    for (Engine engine : ENGINES) {
        for (const char* series : {"tax_invoice", "full_tax_invoice", "z_report"})
            engine_row(engine, QString::fromLatin1(series)) << QString::fromLatin1(series);
    }
}

void TestDocumentNumbers::counter_set_back_goes_on_after_the_highest_issued()
{
    QFETCH(Engine, engine);
    QFETCH(QString, series);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    issues_tax_invoices(shop);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 20, 100);
    for (std::int64_t n = 1; n <= 3; ++n)
        QCOMPARE(issue(shop, series, rice), n);

    const QString set_back = QStringLiteral("UPDATE document_numbers SET last_number = %1 WHERE series = '%2'");
    shop.exec(set_back.arg(1).arg(series));
    QCOMPARE(issue(shop, series, rice), std::int64_t(4));
    // Set back while the program is closed: it starts with the counter where it belongs.
    shop.close();
    shop.restart();
    shop.exec(set_back.arg(0).arg(series));
    shop.restart();
    QCOMPARE(shop.scalar(QStringLiteral("SELECT last_number FROM document_numbers WHERE series = '%1'").arg(series)),
             QStringLiteral("4"));
    QCOMPARE(issue(shop, series, rice), std::int64_t(5));
    if (series == QLatin1String("tax_invoice"))
        QCOMPARE(shop.invoice_numbering_fault(), QString());
    if (series == QLatin1String("z_report"))
        QCOMPARE(shop.z_numbering_fault(), QString());
}

void TestDocumentNumbers::sequence_set_back_goes_on_after_the_highest_id()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 20, 100);
    for (int i = 0; i < 3; ++i)
        shop.sell({{rice, 1}});
    const std::int64_t expense
        = shop.store().expenses().add_expense(QStringLiteral("Ice"), 50, QString(), QString(), shop.access().actor());
    for (const char* table : {"transactions", "expenses"}) {
        if (engine == Engine::PostgreSQL)
            shop.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), 1)").arg(QLatin1String(table)));
        else
            shop.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 1 WHERE name = '%1'").arg(QLatin1String(table)));
    }
    shop.restart();
    QCOMPARE(shop.sell({{rice, 1}}).id, std::int64_t(4));
    QCOMPARE(
        shop.store().expenses().add_expense(QStringLiteral("Ice"), 50, QString(), QString(), shop.access().actor()),
        expense + 1);
}

void TestDocumentNumbers::store_rolled_back_whole_never_writes_over_a_receipt()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 20, 100);
    for (int i = 0; i < 3; ++i)
        shop.sell({{rice, 1}});
    const QString third = QDir(shop.receipts_dir()).filePath(QStringLiteral("receipt_3.txt"));
    const QByteArray printed = file_hash(third);
    QVERIFY(!printed.isEmpty());

    // The store as a copy made after the second sale has it: the third sale is not there,
    // and nothing in the store tells that number 3 was given.
    shop.exec(QStringLiteral("DELETE FROM transaction_items WHERE transaction_id = 3"));
    shop.exec(QStringLiteral("DELETE FROM transactions WHERE id = 3"));
    if (engine == Engine::PostgreSQL)
        shop.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('transactions', 'id'), 2)"));
    else
        shop.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 2 WHERE name = 'transactions'"));
    // A file's numbers noted beside it would lift it again: here they went with the folder.
    shop.close();
    QFile::remove(QDir(QFileInfo(shop.db_file()).absolutePath()).filePath(QStringLiteral("numbers.ini")));
    shop.restart();

    const CompletedSale again = shop.sell({{rice, 1}});
    QCOMPARE(again.id, std::int64_t(3));
    QCOMPARE(file_hash(third), printed);
    QCOMPARE(again.receipt_path, QDir::toNativeSeparators(QStringLiteral("receipts/receipt_3-2.txt")));
    QCOMPARE(again.receipt_name_taken,
             std::optional<QString>(QDir::toNativeSeparators(QStringLiteral("receipts/receipt_3.txt"))));
    QVERIFY(shop.receipt_text(3) != QString());
    QFile written(QDir(shop.receipts_dir()).filePath(QStringLiteral("receipt_3-2.txt")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("#3"));
}

KESTROVA_TEST_MAIN(TestDocumentNumbers)
#include "test_document_numbers.moc"
