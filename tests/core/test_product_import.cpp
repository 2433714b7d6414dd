// Products from a spreadsheet: every row's fate in the preview, nothing stored until the
// import is confirmed, then all accepted rows in one unit of work. Real files, as
// spreadsheet programs save them.

#include "core/product_import.h"
#include "core/store/catalogue.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QByteArray BOM("\xEF\xBB\xBF");

QByteArray cp874(const QString& text)
{
    QStringEncoder encoder("windows-874");
    Q_ASSERT(encoder.isValid());
    const QByteArray bytes = encoder(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

QString write_file(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("products.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

QString fate_text(const ImportRow& row)
{
    switch (row.fate) {
    case ImportFate::Added:
        return QStringLiteral("%1 added %2").arg(row.row).arg(row.product.name);
    case ImportFate::Updated:
        return QStringLiteral("%1 updated %2").arg(row.row).arg(row.product.name);
    case ImportFate::Refused:
        return QStringLiteral("%1 refused: %2").arg(row.row).arg(row.reason());
    }
    return QString();
}

QStringList fates(const ProductImport& import)
{
    QStringList all;
    for (const ImportRow& row : import.rows())
        all << fate_text(row);
    return all;
}

// Every product, as "barcode|name|price|cost|stock|min_stock|category", by id.
QString catalogue(TestShop& shop)
{
    return shop.scalar(QStringLiteral("SELECT group_concat(line, '\n') FROM (SELECT COALESCE(barcode, '-') || '|' ||"
                                      " name || '|' || price || '|' || cost || '|' || stock || '|' || min_stock || '|'"
                                      " || category || '|' || active AS line FROM products ORDER BY id)"));
}

// The shop every case starts from: one product to update, one deleted.
void stock_shop(TestShop& shop)
{
    NewProduct water;
    water.name = QStringLiteral("น้ำดื่ม 600 มล.");
    water.price = 7;
    water.cost = 4;
    water.stock = 40;
    water.min_stock = 12;
    water.barcode = QStringLiteral("8850001");
    water.category = QStringLiteral("Drinks");
    shop.add(water);
    const std::int64_t gone = shop.add(QStringLiteral("Old soap"), 15, 0, QStringLiteral("8850999"));
    shop.store().catalogue().delete_product(gone, shop.access().actor());
}

} // namespace

class TestProductImport : public QObject {
    Q_OBJECT
private slots:
    void rows_get_their_fates_data();
    void rows_get_their_fates();
    void refused_files_data();
    void refused_files();
    void nothing_is_stored_until_confirmed();
    void an_update_keeps_what_the_file_leaves_empty_and_logs_stock();
    void a_store_refusal_stores_no_row_at_all();
    void ten_thousand_rows();
};

void TestProductImport::rows_get_their_fates_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("stored");   // what the catalogue holds after confirming

    const QString before_water = QStringLiteral("8850001|น้ำดื่ม 600 มล.|7.0|4.0|40|12|Drinks|1");
    const QString deleted = QStringLiteral("8850999|Old soap|15.0|0.0|0|5|General|0");
    const QByteArray thai_rows = QStringLiteral("barcode,name,price,cost,stock,min_stock,category\r\n"
                                                "8850002,ข้าวหอมมะลิ 5 กก.,185.50,150,20,3,ข้าวสาร\r\n"
                                                "8850001,น้ำดื่ม 600 มล. (แพ็ค),8,,48,,\r\n")
                                     .toUtf8();
    const QStringList thai_fates = {QStringLiteral("2 added ข้าวหอมมะลิ 5 กก."), QStringLiteral("3 updated น้ำดื่ม 600 มล. (แพ็ค)")};
    const QString thai_stored = QStringLiteral("8850001|น้ำดื่ม 600 มล. (แพ็ค)|8.0|4.0|48|12|Drinks|1\n") + deleted
        + QStringLiteral("\n8850002|ข้าวหอมมะลิ 5 กก.|185.5|150.0|20|3|ข้าวสาร|1");

    QTest::newRow("UTF-8 without BOM") << thai_rows << thai_fates << "UTF-8" << thai_stored;
    QTest::newRow("UTF-8 with BOM") << BOM + thai_rows << thai_fates << "UTF-8 (BOM)" << thai_stored;
    QTest::newRow("Thai Windows (CP874), Thai header names")
        << cp874(QStringLiteral("บาร์โค้ด,ชื่อสินค้า,ราคาขาย,ต้นทุน,คงเหลือ,ขั้นต่ำ,หมวดหมู่\r\n"
                                "8850002,ข้าวหอมมะลิ 5 กก.,185.50,150,20,3,ข้าวสาร\r\n"
                                "8850001,น้ำดื่ม 600 มล. (แพ็ค),8,,48,,\r\n"))
        << thai_fates << "Windows Thai (CP874)" << thai_stored;
    QTest::newRow("quoted commas, quotes and line breaks; columns in any order")
        << QByteArray("Category,Price,Name,Notes\n"
                      "Rice,\"1,250.00\",\"Rice, jasmine, 15 kg\",\"kept, not read\"\n"
                      "Snacks,12,\"Chips \"\"Original\"\"\nfamily pack\",x\n"
                      "Snacks,9,After the break,\n")
        << QStringList{"2 added Rice, jasmine, 15 kg", "3 added Chips \"Original\"\nfamily pack", "4 added After the break"}
        << "UTF-8"
        << before_water + "\n" + deleted
               + "\n-|Rice, jasmine, 15 kg|1250.0|0.0|0|5|Rice|1\n-|Chips \"Original\"\nfamily pack|12.0|0.0|0|5|Snacks|1"
                 "\n-|After the break|9.0|0.0|0|5|Snacks|1";
    QTest::newRow("duplicate barcode in the file: the first one counts")
        << QByteArray("barcode,name,price\n8850005,First,10\n8850005,Second,11\n8850001,Water,7\n8850001,Water again,7\n")
        << QStringList{"2 added First", "3 refused: The barcode is already on row 2 of the file.", "4 updated Water",
                       "5 refused: The barcode is already on row 4 of the file."}
        << "UTF-8"
        << "8850001|Water|7.0|4.0|40|12|Drinks|1\n" + deleted + "\n8850005|First|10.0|0.0|0|5|General|1";
    QTest::newRow("bad prices")
        << QByteArray("name,price\nNo price,\nWords,twelve\nNegative,-5\nNot a number,nan\nFine,0\n")
        << QStringList{"2 refused: The price is not a number.", "3 refused: The price is not a number.",
                       "4 refused: The price is below zero.", "5 refused: The price is not a number.", "6 added Fine"}
        << "UTF-8" << before_water + "\n" + deleted + "\n-|Fine|0.0|0.0|0|5|General|1";
    QTest::newRow("stock and names")
        << QByteArray("name,price,stock,barcode\n  ,10,1,\nMinus,10,-3,\nHalf,10,2.5,\nWhole as decimal,10,4.00,\n"
                      "Soap again,15,1,8850999\n,,,\n")
        << QStringList{"2 refused: The name is empty.", "3 refused: The stock is below zero.",
                       "4 refused: The stock is not a whole number.", "5 added Whole as decimal",
                       "6 refused: The barcode belongs to a deleted product."}
        << "UTF-8" << before_water + "\n" + deleted + "\n-|Whole as decimal|10.0|0.0|4|5|General|1";
}

void TestProductImport::rows_get_their_fates()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, encoding);
    QFETCH(QString, stored);
    set_lang(QStringLiteral("en"));
    TestShop shop(QStringLiteral("en"));
    stock_shop(shop);
    QTemporaryDir dir;
    const QString before = catalogue(shop);

    const ProductImport import = ProductImport::preview(shop.store(), write_file(dir, file));
    QCOMPARE(fates(import), expected);
    QCOMPARE(CsvReader::encoding_name(import.encoding()), encoding);
    QCOMPARE(catalogue(shop), before);

    QCOMPARE(import.commit(shop.store(), shop.access().actor()), import.count(ImportFate::Added) + import.count(ImportFate::Updated));
    QCOMPARE(catalogue(shop), stored);
}

void TestProductImport::refused_files_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no price column") << QByteArray("barcode,name,stock\n1,Rice,3\n");
    QTest::newRow("no header naming the columns") << QByteArray("8850001,Rice,20\n8850002,Salt,10\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("a quote never closed") << QByteArray("name,price\n\"Rice,20\nSalt,10\n");
    QTest::newRow("text after a closing quote") << QByteArray("name,price\n\"Rice\" 5kg,20\n");
}

void TestProductImport::refused_files()
{
    QFETCH(QByteArray, file);
    TestShop shop;
    stock_shop(shop);
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(ImportRefused, ProductImport::preview(shop.store(), write_file(dir, file)));
    QVERIFY_THROWS_EXCEPTION(ImportRefused, ProductImport::preview(shop.store(), dir.filePath(QStringLiteral("missing.csv"))));
}

void TestProductImport::nothing_is_stored_until_confirmed()
{
    TestShop shop;
    stock_shop(shop);
    QTemporaryDir dir;
    const QString path = write_file(dir, "barcode,name,price,stock\n8850001,Water,9,99\n8850007,Salt,12,5\n");
    const QString before = catalogue(shop);
    const int ledger = shop.count(QStringLiteral("stock_logs"));
    {
        const ProductImport cancelled = ProductImport::preview(shop.store(), path);
        QCOMPARE(cancelled.count(ImportFate::Updated), 1);
        QCOMPARE(cancelled.count(ImportFate::Added), 1);
    }
    QCOMPARE(catalogue(shop), before);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), ledger);

    // A product added by another till between preview and confirmation is updated, not doubled.
    const ProductImport confirmed = ProductImport::preview(shop.store(), path);
    shop.add(QStringLiteral("Salt (till 2)"), 10, 1, QStringLiteral("8850007"));
    QCOMPARE(confirmed.commit(shop.store(), shop.access().actor()), 2);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT name || ' ' || price || ' ' || stock FROM products WHERE barcode = '8850007'")),
             QStringLiteral("Salt 12.0 5"));
    QCOMPARE(shop.count(QStringLiteral("products")), 3);
}

void TestProductImport::an_update_keeps_what_the_file_leaves_empty_and_logs_stock()
{
    TestShop shop;
    stock_shop(shop);
    QTemporaryDir dir;
    const ProductImport import = ProductImport::preview(shop.store(), write_file(dir, "barcode,name,price,cost,stock\n"
                                                                                      "8850001,Water,7.5,,25\n"));
    import.commit(shop.store(), shop.access().actor());
    QCOMPARE(shop.scalar(QStringLiteral("SELECT name || '|' || price || '|' || cost || '|' || stock || '|' || min_stock"
                                        " || '|' || category FROM products WHERE barcode = '8850001'")),
             QStringLiteral("Water|7.5|4.0|25|12|Drinks"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT change || ' ' || reason FROM stock_logs")), QStringLiteral("-15 import"));
}

void TestProductImport::a_store_refusal_stores_no_row_at_all()
{
    TestShop shop;
    stock_shop(shop);
    // The store refuses the last row (as a full disk or a rule of the store would).
    shop.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON products WHEN NEW.name = 'Last'"
                             " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QTemporaryDir dir;
    const QString before = catalogue(shop);
    const ProductImport import = ProductImport::preview(shop.store(), write_file(dir, "barcode,name,price,stock\n"
                                                                                      "8850001,Water,9,1\n"
                                                                                      ",First,1,1\n,Last,2,2\n"));
    QCOMPARE(import.count(ImportFate::Refused), 0);
    QVERIFY_THROWS_EXCEPTION(StoreError, import.commit(shop.store(), shop.access().actor()));
    QCOMPARE(catalogue(shop), before);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
}

void TestProductImport::ten_thousand_rows()
{
    TestShop shop;
    stock_shop(shop);
    QByteArray file = BOM + QByteArray("barcode,name,price,cost,stock,min_stock,category\r\n");
    for (int i = 1; i <= 10000; ++i) {
        const QString price = i % 1000 == 0 ? QStringLiteral("n/a") : QString::number(i % 500 + 0.25, 'f', 2);
        file += QStringLiteral("%1,\"สินค้า %2, ขนาด %3\",%4,1,%5,2,หมวด %6\r\n")
                    .arg(8860000000000LL + i)
                    .arg(i)
                    .arg(i % 7)
                    .arg(price)
                    .arg(i % 50)
                    .arg(i % 40)
                    .toUtf8();
    }
    QTemporaryDir dir;
    const ProductImport import = ProductImport::preview(shop.store(), write_file(dir, file));
    QCOMPARE(int(import.rows().size()), 10000);
    QCOMPARE(import.count(ImportFate::Added), 9990);
    QCOMPARE(import.count(ImportFate::Refused), 10);
    QCOMPARE(import.rows()[999].row, 1001);
    QCOMPARE(import.rows()[999].refusal, ImportRefusal::PriceNotNumber);
    QCOMPARE(shop.count(QStringLiteral("products")), 2);

    QCOMPARE(import.commit(shop.store(), shop.access().actor()), 9990);
    QCOMPARE(shop.count(QStringLiteral("products")), 9992);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT name || '|' || price || '|' || stock || '|' || category FROM products"
                                        " WHERE barcode = '8860000009999'")),
             QStringLiteral("สินค้า 9999, ขนาด 3|499.25|49|หมวด 39"));
}

KESTROVA_TEST_MAIN(TestProductImport)
#include "test_product_import.moc"
