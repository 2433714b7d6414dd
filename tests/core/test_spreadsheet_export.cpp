// The store's lists as CSV: what Python's csv module (a reader written by others) reads
// back from the files is exactly the rows the shop holds.

#include "core/product_import.h"
#include "core/spreadsheet_export.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

using Rows = QList<QStringList>;

// The rows of `path` as Python's csv module reads them.
Rows read_with_python(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                 "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n"),
                  path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning("python3 failed: %s", python.readAllStandardError().constData());
        return {};
    }
    Rows rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

bool starts_with_bom(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArray("\xEF\xBB\xBF");
}

} // namespace

class TestSpreadsheetExport : public QObject {
    Q_OBJECT
private slots:
    void products_read_back_as_stored_and_import_again_unchanged();
    void sales_of_the_range_with_their_lines();
    void expenses_of_the_range();
    void refunds_of_the_range_with_their_lines();
};

void TestSpreadsheetExport::products_read_back_as_stored_and_import_again_unchanged()
{
    TestShop shop;
    NewProduct rice{QStringLiteral("ข้าวหอมมะลิ, 5 กก."), 185.5, 20, QStringLiteral("8850002"), QStringLiteral("ข้าวสาร"), 150, 3};
    shop.add(rice);
    shop.add(QStringLiteral("Chips \"Original\"\nfamily pack"), 12, 0, QStringLiteral("0012"));
    shop.add(QStringLiteral(" Space at both ends "), 0.1, 7);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("products.csv"));

    QCOMPARE(SpreadsheetExport::products(shop.store(), path), 3);
    QVERIFY(starts_with_bom(path));
    const Rows expected = {
        {"barcode", "name", "price", "cost", "stock", "min_stock", "category"},
        {"", " Space at both ends ", "0.10", "0.00", "7", "5", "General"},
        {"0012", "Chips \"Original\"\nfamily pack", "12.00", "0.00", "0", "5", "General"},
        {"8850002", "ข้าวหอมมะลิ, 5 กก.", "185.50", "150.00", "20", "3", "ข้าวสาร"},
    };
    QCOMPARE(read_with_python(path), expected);

    // The list goes back in: the products with a barcode are updated to what they are
    // already; those without one can only come back as new products.
    const QString with_barcodes = QStringLiteral("SELECT group_concat(barcode || '|' || name || '|' || price || '|' || cost"
                                                 " || '|' || stock || '|' || min_stock || '|' || category, ';')"
                                                 " FROM products WHERE barcode IS NOT NULL");
    const QString before = shop.scalar(with_barcodes);
    const ProductImport again = ProductImport::preview(shop.store(), path);
    QCOMPARE(again.count(ImportFate::Updated), 2);
    QCOMPARE(again.count(ImportFate::Added), 1);
    QCOMPARE(again.count(ImportFate::Refused), 0);
    again.commit(shop.store(), shop.access().actor());
    QCOMPARE(shop.scalar(with_barcodes), before);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
}

void TestSpreadsheetExport::sales_of_the_range_with_their_lines()
{
    TestShop shop;
    const std::int64_t water = shop.add(QStringLiteral("น้ำดื่ม"), 7, 100, QStringLiteral("8850001"));
    const std::int64_t chips = shop.add(QStringLiteral("Chips, salted"), 12.5, 100);
    shop.sale_at(QStringLiteral("2026-02-28 23:59:59"), {{water, 1}});                     // before the range
    const std::int64_t first = shop.sale_at(QStringLiteral("2026-03-01 00:00:00"), {{water, 2}, {chips, 1}});
    const std::int64_t second = shop.sale_at(QStringLiteral("2026-03-31 23:59:59"), {{chips, 3}}, PaymentType::PromptPay, 2.5);
    shop.sale_at(QStringLiteral("2026-04-01 00:00:00"), {{water, 1}});                     // after it
    shop.exec(QStringLiteral("UPDATE transactions SET note = 'Table 4, \"regular\"\npaid later' WHERE id = %1").arg(second));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.csv"));

    QCOMPARE(SpreadsheetExport::sales(shop.store(), QDate(2026, 3, 1), QDate(2026, 3, 31), path), 3);
    QVERIFY(starts_with_bom(path));
    const QString a = QString::number(first);
    const QString b = QString::number(second);
    const Rows expected = {
        {"sale_id", "date", "payment_type", "subtotal", "discount", "tax", "total", "received", "change", "note", "line",
         "barcode", "product", "quantity", "unit_price", "line_total"},
        {a, "2026-03-01 00:00:00", "cash", "26.50", "0.00", "0.00", "26.50", "26.50", "0.00", "", "1", "8850001", "น้ำดื่ม",
         "2", "7.00", "14.00"},
        {a, "2026-03-01 00:00:00", "cash", "26.50", "0.00", "0.00", "26.50", "26.50", "0.00", "", "2", "", "Chips, salted",
         "1", "12.50", "12.50"},
        {b, "2026-03-31 23:59:59", "promptpay", "37.50", "2.50", "0.00", "35.00", "35.00", "0.00",
         "Table 4, \"regular\"\npaid later", "1", "", "Chips, salted", "3", "12.50", "37.50"},
    };
    QCOMPARE(read_with_python(path), expected);

    // A range without sales: the header alone.
    QCOMPARE(SpreadsheetExport::sales(shop.store(), QDate(2025, 1, 1), QDate(2025, 12, 31), path), 0);
    QCOMPARE(read_with_python(path), Rows{expected.front()});
}

void TestSpreadsheetExport::expenses_of_the_range()
{
    TestShop shop;
    shop.expense_at(QStringLiteral("2026-03-05 10:00:00"), 1200, QStringLiteral("ค่าเช่า"), QStringLiteral("March, shop front"));
    shop.expense_at(QStringLiteral("2026-03-01 08:30:00"), 89.75, QStringLiteral("Utilities"), QStringLiteral("น้ำ \"ประปา\""));
    shop.expense_at(QStringLiteral("2026-03-06 00:00:00"), 5, QStringLiteral("Others"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("expenses.csv"));

    QCOMPARE(SpreadsheetExport::expenses(shop.store(), QDate(2026, 3, 1), QDate(2026, 3, 5), path), 2);
    QVERIFY(starts_with_bom(path));
    const Rows expected = {
        {"date", "category", "amount", "note"},
        {"2026-03-01 08:30:00", "Utilities", "89.75", "น้ำ \"ประปา\""},
        {"2026-03-05 10:00:00", "ค่าเช่า", "1200.00", "March, shop front"},
    };
    QCOMPARE(read_with_python(path), expected);
}

void TestSpreadsheetExport::refunds_of_the_range_with_their_lines()
{
    TestShop shop;
    const std::int64_t water = shop.add(QStringLiteral("น้ำดื่ม"), 7, 100);
    const std::int64_t chips = shop.add(QStringLiteral("Chips, salted"), 12.5, 100);
    const std::int64_t first = shop.sale_at(QStringLiteral("2026-03-01 09:00:00"), {{water, 2}, {chips, 1}});
    const std::int64_t second = shop.sale_at(QStringLiteral("2026-03-01 10:00:00"), {{chips, 3}}, PaymentType::PromptPay, 2.5);
    const auto refund = [&](std::int64_t sale, const std::vector<RefundLineRequest>& lines, PaymentType method,
                            const QString& reason, const char* date) {
        NewRefund request;
        request.transaction_id = sale;
        request.lines = lines;
        request.method = method;
        request.reason = reason;
        const RefundRow row = shop.store().refunds().save_refund(request, shop.access().actor());
        shop.exec(QStringLiteral("UPDATE refunds SET date = '%1' WHERE id = %2").arg(QLatin1String(date)).arg(row.id));
        return QString::number(row.id);
    };
    const auto line_of = [&](std::int64_t sale, int index) {
        return shop.store().sales().get_transaction_items(sale).at(index).id;
    };
    const QString dented = refund(first, {RefundLineRequest{line_of(first, 0), 1}}, PaymentType::Cash, QStringLiteral("Dented, \"bad\""),
                                  "2026-03-02 11:00:00");
    const QString voided = refund(second, {RefundLineRequest{line_of(second, 0), 3}}, PaymentType::PromptPay, QStringLiteral("สแกนซ้ำ"),
                                  "2026-03-03 12:00:00");
    refund(first, {RefundLineRequest{line_of(first, 1), 1}}, PaymentType::Cash, QStringLiteral("later"), "2026-04-01 00:00:00");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refunds.csv"));

    QCOMPARE(SpreadsheetExport::refunds(shop.store(), QDate(2026, 3, 1), QDate(2026, 3, 31), path), 2);
    QVERIFY(starts_with_bom(path));
    const QString a = QString::number(first);
    const QString b = QString::number(second);
    const Rows expected = {
        {"refund_id", "sale_id", "date", "kind", "method", "subtotal", "discount", "tax", "total", "reason", "note", "line",
         "product", "quantity", "unit_price", "line_total"},
        {dented, a, "2026-03-02 11:00:00", "refund", "cash", "7.00", "0.00", "0.00", "7.00", "Dented, \"bad\"", "", "1",
         "น้ำดื่ม", "1", "7.00", "7.00"},
        {voided, b, "2026-03-03 12:00:00", "void", "promptpay", "37.50", "2.50", "0.00", "35.00", "สแกนซ้ำ", "", "1",
         "Chips, salted", "3", "12.50", "37.50"},
    };
    QCOMPARE(read_with_python(path), expected);
}

KESTROVA_TEST_MAIN(TestSpreadsheetExport)
#include "test_spreadsheet_export.moc"
