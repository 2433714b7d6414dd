// Products from a spreadsheet: every row's fate in the preview, nothing stored until the
// import is confirmed, then all accepted rows in one unit of work. Real files, as
// spreadsheet programs save them.

#include "core/access/permission_refused.h"
#include "core/data/product_import.h"
#include "core/data/spreadsheet_export.h"
#include "core/store/catalogue.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// These three bytes are put before the rows for the "with BOM" case, which must then report its
// encoding as "UTF-8 (BOM)".
const QByteArray BOM("\xEF\xBB\xBF");

QByteArray cp874(const QString& text)
{
    // Thai text is encoded as windows-874 for the CP874 case. The asserts require the codec to
    // exist and every character to be encodable, so the file really is CP874 and not a lossy copy.
    QStringEncoder encoder("windows-874");
    Q_ASSERT(encoder.isValid());
    const QByteArray bytes = encoder(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

QString write_file(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // Every file is written as products.csv, truncating any earlier one. The stock ledger and the
    // audit record this file name, so the expected "products.csv" text depends on it.
    const QString path = dir.filePath(QStringLiteral("products.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    // The path is returned even if opening failed. Such a file is then missing when preview reads
    // it.
    return path;
}

QString fate_text(const ImportRow& row)
{
    switch (row.fate) {
    case ImportFate::Added:
        // The row number is the file's record number, where the header is row 1. A quoted line
        // break does not advance it.
        return QStringLiteral("%1 added %2").arg(row.row).arg(row.product.name);
    case ImportFate::Updated:
        return QStringLiteral("%1 updated %2").arg(row.row).arg(row.product.name);
    case ImportFate::Refused:
        return QStringLiteral("%1 refused: %2").arg(row.row).arg(row.reason());
    }
    // This return is reached only for a fate value outside the three cases handled above.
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
    // One line per product, ordered by id. Besides what the comment above lists, the last field is
    // `active` (1, or 0 for a deleted product), and a missing barcode shows as '-'. group_concat
    // with a separator is the SQLite form, and every shop that calls this here is built without an
    // engine.
    return shop.scalar(QStringLiteral("SELECT group_concat(line, '\n') FROM (SELECT COALESCE(barcode, '-') || '|' ||"
                                      " name || '|' || price || '|' || cost || '|' || stock || '|' || min_stock || '|'"
                                      " || category || '|' || active AS line FROM products ORDER BY id)"));
}

QString audit(TestShop& shop)
{
    // Access events are filtered out so that only import records remain. The till's name between
    // pipes is replaced with "till", so the expected text does not depend on the name the shop
    // gave the till.
    return shop
        .rows(
            QStringLiteral("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, ''), till, detail"
                           " FROM audit_log WHERE action NOT IN ('owner_created', 'user_added', 'sign_in', 'approval')"
                           " ORDER BY id"))
        .replace(QStringLiteral("|") + shop.store().till_name() + QStringLiteral("|"), QStringLiteral("|till|"));
}

// The shop every case starts from: one product to update, one deleted.
void stock_shop(TestShop& shop)
{
    // Water has every field set, so a row that leaves cells empty shows which values an update
    // keeps (cost 4, minimum 12, Drinks).
    NewProduct water;
    water.name = QStringLiteral("น้ำดื่ม 600 มล.");
    water.price = 7;
    water.cost = 4;
    water.stock = 40;
    water.min_stock = 12;
    water.barcode = QStringLiteral("8850001");
    water.category = QStringLiteral("Drinks");
    shop.add(water);
    // The soap is marked inactive to stand as a deleted product; its barcode 8850999 is later
    // refused as belonging to one. Water and soap take ids 1 and 2, which the weighed-goods query
    // skips with `id > 2`.
    const std::int64_t gone = shop.add(QStringLiteral("Old soap"), 15, 0, QStringLiteral("8850999"));
    shop.exec(QStringLiteral("UPDATE products SET active = 0 WHERE id = %1").arg(gone));
}

} // namespace

// Each case starts from stock_shop's two products. preview only reads and classifies rows; commit
// stores all accepted rows in one unit of work, returns how many it stored, and throws if the
// store or the actor's rights refuse.
class TestProductImport : public QObject {
    Q_OBJECT
private slots:
    void rows_get_their_fates_data();
    void rows_get_their_fates();
    void refused_files_data();
    void refused_files();
    void a_huge_field_is_refused();
    void an_import_is_recorded_and_moves_stock_through_the_ledger_data();
    void an_import_is_recorded_and_moves_stock_through_the_ledger();
    void nothing_is_stored_until_confirmed();
    void an_update_keeps_what_the_file_leaves_empty_and_logs_stock();
    void a_store_refusal_stores_no_row_at_all();
    void ten_thousand_rows();
    void goods_sold_by_weight_data();
    void goods_sold_by_weight();
    void products_come_back_as_they_were_exported();
};

void TestProductImport::rows_get_their_fates_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("stored"); // what the catalogue holds after confirming

    // These are the two products as stock_shop leaves them. The soap shows shop.add's defaults:
    // cost 0, minimum 5, category General.
    const QString before_water = QStringLiteral("8850001|น้ำดื่ม 600 มล.|7.0|4.0|40|12|Drinks|1");
    const QString deleted = QStringLiteral("8850999|Old soap|15.0|0.0|0|5|General|0");
    // Row 2 is new. Row 3 updates water by barcode with cost, minimum and category empty, so
    // thai_stored keeps 4.0, 12 and Drinks while the name, price 8 and stock 48 change.
    const QByteArray thai_rows = QStringLiteral("barcode,name,price,cost,stock,min_stock,category\r\n"
                                                "8850002,ข้าวหอมมะลิ 5 กก.,185.50,150,20,3,ข้าวสาร\r\n"
                                                "8850001,น้ำดื่ม 600 มล. (แพ็ค),8,,48,,\r\n")
                                     .toUtf8();
    const QStringList thai_fates
        = {QStringLiteral("2 added ข้าวหอมมะลิ 5 กก."), QStringLiteral("3 updated น้ำดื่ม 600 มล. (แพ็ค)")};
    const QString thai_stored = QStringLiteral("8850001|น้ำดื่ม 600 มล. (แพ็ค)|8.0|4.0|48|12|Drinks|1\n") + deleted
        + QStringLiteral("\n8850002|ข้าวหอมมะลิ 5 กก.|185.5|150.0|20|3|ข้าวสาร|1");

    // The same two rows are read from three encodings, and each must give the same fates and
    // catalogue while reporting which encoding was found.
    QTest::newRow("UTF-8 without BOM") << thai_rows << thai_fates << "UTF-8" << thai_stored;
    QTest::newRow("UTF-8 with BOM") << BOM + thai_rows << thai_fates << "UTF-8 (BOM)" << thai_stored;
    QTest::newRow("Thai Windows (CP874), Thai header names")
        << cp874(QStringLiteral("บาร์โค้ด,ชื่อสินค้า,ราคาขาย,ต้นทุน,คงเหลือ,ขั้นต่ำ,หมวดหมู่\r\n"
                                "8850002,ข้าวหอมมะลิ 5 กก.,185.50,150,20,3,ข้าวสาร\r\n"
                                "8850001,น้ำดื่ม 600 มล. (แพ็ค),8,,48,,\r\n"))
        << thai_fates << "Windows Thai (CP874)" << thai_stored;
    // Header names are matched in any case and order, and the Notes column is ignored. "1,250.00"
    // is read as 1250. A doubled quote becomes one quote. The quoted line break keeps Chips on
    // record 3, so "After the break" is row 4.
    QTest::newRow("quoted commas, quotes and line breaks; columns in any order")
        << QByteArray("Category,Price,Name,Notes\n"
                      "Rice,\"1,250.00\",\"Rice, jasmine, 15 kg\",\"kept, not read\"\n"
                      "Snacks,12,\"Chips \"\"Original\"\"\nfamily pack\",x\n"
                      "Snacks,9,After the break,\n")
        << QStringList{"2 added Rice, jasmine, 15 kg", "3 added Chips \"Original\"\nfamily pack",
                       "4 added After the break"}
        << "UTF-8"
        << before_water + "\n" + deleted
            + "\n-|Rice, jasmine, 15 kg|1250.0|0.0|0|5|Rice|1\n-|Chips \"Original\"\nfamily pack|12.0|0.0|0|5|Snacks|1"
              "\n-|After the break|9.0|0.0|0|5|Snacks|1";
    // The first row with a barcode wins. Row 3 is refused with row 2's number, row 4 updates
    // water, and row 5 is refused with row 4's number, so only "Water" is stored.
    QTest::newRow("duplicate barcode in the file: the first one counts")
        << QByteArray(
               "barcode,name,price\n8850005,First,10\n8850005,Second,11\n8850001,Water,7\n8850001,Water again,7\n")
        << QStringList{"2 added First", "3 refused: The barcode is already on row 2 of the file.", "4 updated Water",
                       "5 refused: The barcode is already on row 4 of the file."}
        << "UTF-8"
        << "8850001|Water|7.0|4.0|40|12|Drinks|1\n" + deleted + "\n8850005|First|10.0|0.0|0|5|General|1";
    // An empty price, "twelve" and "nan" are all not a number, -5 is below zero, and 0 is
    // accepted.
    QTest::newRow("bad prices")
        << QByteArray("name,price\nNo price,\nWords,twelve\nNegative,-5\nNot a number,nan\nFine,0\n")
        << QStringList{"2 refused: The price is not a number.", "3 refused: The price is not a number.",
                       "4 refused: The price is below zero.", "5 refused: The price is not a number.", "6 added Fine"}
        << "UTF-8" << before_water + "\n" + deleted + "\n-|Fine|0.0|0.0|0|5|General|1";
    // A name of blanks counts as empty. "4.00" is taken as the whole number 4 while 2.5 is
    // refused. The fully empty seventh row gets no fate at all, so six data rows give five fates.
    QTest::newRow("stock and names")
        << QByteArray("name,price,stock,barcode\n  ,10,1,\nMinus,10,-3,\nHalf,10,2.5,\nWhole as decimal,10,4.00,\n"
                      "Soap again,15,1,8850999\n,,,\n")
        << QStringList{"2 refused: The name is empty.", "3 refused: The stock is below zero.",
                       "4 refused: The stock is not a whole number.", "5 added Whole as decimal",
                       "6 refused: The barcode belongs to a deleted product."}
        << "UTF-8" << before_water + "\n" + deleted + "\n-|Whole as decimal|10.0|0.0|4|5|General|1";
    // Each of these values is exactly at its limit. The rows below append one more character to
    // exceed it, and row 13 uses all three exactly and is added.
    const QString long_name(MAX_NAME_LENGTH, QChar(0x0e01));
    const QString long_category(MAX_CATEGORY_LENGTH, QLatin1Char('c'));
    const QString long_barcode(MAX_BARCODE_LENGTH, QLatin1Char('8'));
    // Rows 2 to 9 each break one bound by the smallest step: 10000000.01 is over ฿10,000,000.00
    // and 1000001 is over 1,000,000. Rows 10 to 12 carry NUL, BEL and ESC as raw bytes. Prices and
    // costs are rounded to two places (12.3456 to 12.35, 1.006 to 1.01). A leading apostrophe is
    // dropped from '=SUM(A1) and from ''+1 but kept in 'plain, as the stored rows show.
    QTest::newRow("bounds")
        << (QStringLiteral("name,price,cost,stock,min_stock,category,barcode\n") + long_name
            + QStringLiteral("ก,1,,,,,\n") + QStringLiteral("Long barcode,1,,,,,") + long_barcode
            + QStringLiteral("8\n") + QStringLiteral("Long category,1,,,,") + long_category + QStringLiteral("c,\n")
            + QStringLiteral("Huge price,1e300,,,,,\nPrice above,10000000.01,,,,,\nCost above,1,10000001,,,,\n"
                             "Stock above,1,,1000001,,,\nMinimum above,1,,,1000001,,\n"))
                .toUtf8()
            + QByteArray("Bad") + QByteArray(1, '\0')
            + QByteArray("name,1,,,,,\n\"Bell\a\",1,,,,,\n\"Escape\x1b@\",1,,,,,\n")
            + (long_name + QStringLiteral(",10000000,10000000,1000000,1000000,") + long_category + QLatin1Char(',')
               + long_barcode
               + QStringLiteral("\nRounded,12.3456,1.006,,,,\n'=SUM(A1),1,,,,,\n'plain,2,,,,,\n"
                                "\"''+1\",3,,,,,\n"))
                  .toUtf8()
        << QStringList{"2 refused: The name is longer than 200 characters.",
                       "3 refused: The barcode is longer than 64 characters.",
                       "4 refused: The category is longer than 100 characters.",
                       "5 refused: The price is more than ฿10,000,000.00.",
                       "6 refused: The price is more than ฿10,000,000.00.",
                       "7 refused: The cost is more than ฿10,000,000.00.",
                       "8 refused: The stock is more than 1,000,000.",
                       "9 refused: The minimum stock is more than 1,000,000.",
                       "10 refused: The row holds a control character (a NUL or the like), which no product may hold.",
                       "11 refused: The row holds a control character (a NUL or the like), which no product may hold.",
                       "12 refused: The row holds a control character (a NUL or the like), which no product may hold.",
                       "13 added " + long_name,
                       "14 added Rounded",
                       "15 added =SUM(A1)",
                       "16 added 'plain",
                       "17 added '+1"}
        << "UTF-8"
        << before_water + "\n" + deleted + "\n" + long_barcode + "|" + long_name
            + "|10000000.0|10000000.0|1000000|1000000|" + long_category
            + "|1\n-|Rounded|12.35|1.01|0|5|General|1\n-|=SUM(A1)|1.0|0.0|0|5|General|1"
              "\n-|'plain|2.0|0.0|0|5|General|1\n-|'+1|3.0|0.0|0|5|General|1";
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

    // The preview must leave the catalogue exactly as it was. Only commit writes.
    const ProductImport import = ProductImport::preview(shop.store(), write_file(dir, file));
    QCOMPARE(fates(import), expected);
    QCOMPARE(CsvReader::encoding_name(import.encoding()), encoding);
    QCOMPARE(catalogue(shop), before);

    // commit returns the number of rows it stored, which must be the added rows plus the updated
    // ones.
    QCOMPARE(import.commit(shop.store(), shop.access().actor()),
             import.count(ImportFate::Added) + import.count(ImportFate::Updated));
    QCOMPARE(catalogue(shop), stored);
}

void TestProductImport::refused_files_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("why"); // the start of what the owner is told
    QByteArray too_many_rows("name,price\n");
    // The loop runs from 0 to MAX_ROWS inclusive, so the file has MAX_ROWS + 1 data rows, one more
    // than allowed.
    for (int i = 0; i <= ProductImport::MAX_ROWS; ++i)
        too_many_rows += "x,1\n";
    // Exactly the most a file may have, in rows with a wide column that is not read.
    QByteArray the_most("name,price,note\n");
    while (the_most.size() < CsvReader::MAX_FILE_BYTES) {
        // Each row adds the note plus 5 bytes ("x,1," and "\n"), so the last note is cut to land
        // the file exactly on MAX_FILE_BYTES. For example, with 100 bytes left the note is 95.
        // Capping notes at 16000 keeps every cell under the cell limit.
        const qsizetype note = std::min<qsizetype>(16000, CsvReader::MAX_FILE_BYTES - the_most.size() - 5);
        the_most += "x,1," + QByteArray(note, 'n') + "\n";
    }
    QTest::newRow("no price column") << QByteArray("barcode,name,stock\n1,Rice,3\n")
                                     << "The file has no \"price\" column; its first row must name the columns.";
    // Without a header, the first data row is taken as column names, so the refusal names the
    // missing "name" column.
    QTest::newRow("no header naming the columns")
        << QByteArray("8850001,Rice,20\n8850002,Salt,10\n") << "The file has no \"name\" column";
    QTest::newRow("empty file") << QByteArray() << "The file is empty.";
    QTest::newRow("a quote never closed")
        << QByteArray("name,price\n\"Rice,20\nSalt,10\n") << "The file is not a well-formed CSV file (row 2).";
    QTest::newRow("text after a closing quote")
        << QByteArray("name,price\n\"Rice\" 5kg,20\n") << "The file is not a well-formed CSV file (row 2).";
    // The quoted cell one byte over MAX_FIELD_BYTES must stop the file and name its row, 3. The
    // next case, at exactly the limit, reads with no refusal.
    QTest::newRow("a field longer than the most")
        << QByteArray("name,price\nTea,1\n\"") + QByteArray(CsvReader::MAX_FIELD_BYTES + 1, 'x') + QByteArray("\",2\n")
        << "Row 3 has a cell longer than 16384 bytes, so the file is not read.";
    QTest::newRow("a field of the most is read")
        << QByteArray("name,price,note\nTea,1,") + QByteArray(CsvReader::MAX_FIELD_BYTES, 'x') + QByteArray("\n") << "";
    // "Tea,1" is 2 fields, and MAX_FIELDS - 1 commas add that many more, giving MAX_FIELDS + 1:
    // one over the limit.
    QTest::newRow("more columns than the most")
        << QByteArray("name,price\nTea,1") + QByteArray(CsvReader::MAX_FIELDS - 1, ',') + QByteArray("\n")
        << "Row 2 has more than 256 columns, so the file is not read.";
    QTest::newRow("more rows than the most")
        << too_many_rows << "The file has more than 50,000 rows. Split it into smaller files.";
    // One byte past the_most is refused for size, while the_most itself reads with no row refused.
    QTest::newRow("larger than the most") << the_most + "x"
                                          << "The file is larger than 16 MB.";
    QTest::newRow("just the most") << the_most << "";
}

void TestProductImport::refused_files()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);
    set_lang(QStringLiteral("en"));
    TestShop shop(QStringLiteral("en"));
    stock_shop(shop);
    QTemporaryDir dir;
    const QString before = catalogue(shop);
    // An empty `why` means the file must be read, and none of its rows refused.
    if (why.isEmpty()) {
        QCOMPARE(ProductImport::preview(shop.store(), write_file(dir, file)).count(ImportFate::Refused), 0);
        return;
    }
    try {
        ProductImport::preview(shop.store(), write_file(dir, file));
        QFAIL("the file was read");
    } catch (const ImportRefused& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(why), e.what());
    }
    QCOMPARE(catalogue(shop), before);
    // A missing path is refused with ImportRefused, like a malformed file.
    QVERIFY_THROWS_EXCEPTION(ImportRefused,
                             ProductImport::preview(shop.store(), dir.filePath(QStringLiteral("missing.csv"))));
    // A device never ends: it is no file to read.
    QVERIFY_THROWS_EXCEPTION(ImportRefused, ProductImport::preview(shop.store(), QStringLiteral("/dev/zero")));
}

void TestProductImport::a_huge_field_is_refused()
{
    set_lang(QStringLiteral("en"));
    TestShop shop(QStringLiteral("en"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,price\nTea,1\n\"");
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < 15; ++i)
            file.write(block);
        file.write("\",2\n");
    }
    const QString before = catalogue(shop);
    // The reader stops at the cell's limit; what that costs in memory is the benchmark's figure.
    try {
        ProductImport::preview(shop.store(), path);
        QFAIL("a 15 MB field was read");
    } catch (const ImportRefused& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QLatin1String("Row 3 has a cell longer than 16384 bytes")),
                 e.what());
    }
    QCOMPARE(catalogue(shop), before);
}

void TestProductImport::an_import_is_recorded_and_moves_stock_through_the_ledger_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("who");
    // Every engine runs with PINs off. The cashier-with-approval case runs on SQLite only.
    for (Engine engine : ENGINES)
        engine_row(engine, QStringLiteral("PINs off")) << QStringLiteral("PINs off");
    engine_row(Engine::SQLite, QStringLiteral("a cashier, the owner approving")) << QStringLiteral("cashier");
}

void TestProductImport::an_import_is_recorded_and_moves_stock_through_the_ledger()
{
    QFETCH(Engine, engine);
    QFETCH(QString, who);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    stock_shop(shop);
    // Salt is added with the exact values the file gives it, so its row is counted as unchanged.
    shop.add(QStringLiteral("Salt"), 12, 5, QStringLiteral("8850003"));
    Actor actor = shop.access().actor();
    if (who == QLatin1String("cashier")) {
        shop.access().create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
        const std::int64_t nok = shop.access().add_user(QStringLiteral("Nok"), Role::Cashier, QStringLiteral("1357"),
                                                        shop.access().actor());
        shop.access().sign_in(nok, QStringLiteral("1357"));
        actor = shop.access().actor();
    }
    QTemporaryDir dir;
    // The file holds a water update (price 7.50, stock 25, cost left empty), a new rice, an
    // unchanged salt and a new noodles with no barcode.
    const ProductImport import = ProductImport::preview(
        shop.store(),
        write_file(dir,
                   "barcode,name,price,cost,stock\n8850001,Water,7.50,,25\n8850002,Rice,185,150,20\n"
                   "8850003,Salt,12,,5\n,Noodles,6,,\n"));
    const QString before = shop.rows(QStringLiteral("SELECT * FROM products ORDER BY id"));
    if (who == QLatin1String("cashier")) {
        // Alone, the cashier stores nothing; the owner's approval for it lets it through.
        QVERIFY_THROWS_EXCEPTION(PermissionRefused, import.commit(shop.store(), actor));
        QCOMPARE(shop.rows(QStringLiteral("SELECT * FROM products ORDER BY id")), before);
        QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
        QCOMPARE(audit(shop), QString());
        // The owner's PIN approves ImportProducts, and the actor returned carries both the cashier
        // and the approver into the audit record.
        actor = shop.access().actor(shop.access().approve(QStringLiteral("4821"), {Permission::ImportProducts}));
    }
    // commit returns 4 although only three products change: the unchanged salt row is counted with
    // the updated ones.
    QCOMPARE(import.commit(shop.store(), actor), 4);

    // Only real stock movements are logged, each noting the file: water 40 to 25 is -15, and rice
    // opens at 20. Salt's stock did not move and noodles opened at 0.
    QCOMPARE(shop.rows(QStringLiteral("SELECT p.name, l.change, l.reason, l.note FROM stock_logs l"
                                      " JOIN products p ON p.id = l.product_id ORDER BY l.id")),
             QStringLiteral("Water|-15|import|products.csv,Rice|20|import|products.csv"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT name, price, stock FROM products ORDER BY id")),
             QStringLiteral("Water|7.5|25,Old soap|15|0,Salt|12|5,Rice|185|20,Noodles|6|0"));
    // The audit's user and approver are "Nok|Malee" when the cashier was approved, and both empty
    // with PINs off.
    const QString by = who == QLatin1String("cashier") ? QStringLiteral("Nok|Malee") : QStringLiteral("|");
    // One record for the one import, naming what it did to each product.
    QCOMPARE(audit(shop),
             "products_imported|" + by
                 + "|till|products.csv: 2 added, 1 changed, 1 unchanged, 0 rows refused\n"
                   "changed #1 น้ำดื่ม 600 มล.: price 7.00 → 7.50; name \"น้ำดื่ม 600 มล.\" → \"Water\"; stock 40 → 25\n"
                   "added #4 Rice: price 185.00, cost 150.00, barcode \"8850002\", opening stock 20\n"
                   "added #5 Noodles: price 6.00, cost 0.00");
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
        // This preview goes out of scope without commit, so nothing may be stored or logged.
        const ProductImport cancelled = ProductImport::preview(shop.store(), path);
        QCOMPARE(cancelled.count(ImportFate::Updated), 1);
        QCOMPARE(cancelled.count(ImportFate::Added), 1);
    }
    QCOMPARE(catalogue(shop), before);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), ledger);

    // A product added by another till between preview and confirmation is updated, not doubled.
    const ProductImport confirmed = ProductImport::preview(shop.store(), path);
    // A product with barcode 8850007 appears after the preview. Commit must match by barcode at
    // that moment and update it, so Salt 12.0 5 replaces it and there are still 3 products.
    shop.add(QStringLiteral("Salt (till 2)"), 10, 1, QStringLiteral("8850007"));
    QCOMPARE(confirmed.commit(shop.store(), shop.access().actor()), 2);
    QCOMPARE(shop.scalar(
                 QStringLiteral("SELECT name || ' ' || price || ' ' || stock FROM products WHERE barcode = '8850007'")),
             QStringLiteral("Salt 12.0 5"));
    QCOMPARE(shop.count(QStringLiteral("products")), 3);
}

void TestProductImport::an_update_keeps_what_the_file_leaves_empty_and_logs_stock()
{
    TestShop shop;
    stock_shop(shop);
    QTemporaryDir dir;
    const ProductImport import = ProductImport::preview(shop.store(),
                                                        write_file(dir,
                                                                   "barcode,name,price,cost,stock\n"
                                                                   "8850001,Water,7.5,,25\n"));
    import.commit(shop.store(), shop.access().actor());
    // The file gave water an empty cost. The update keeps cost 4.0, minimum 12 and category Drinks
    // while the name, price and stock change.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT name || '|' || price || '|' || cost || '|' || stock || '|' || min_stock"
                                        " || '|' || category FROM products WHERE barcode = '8850001'")),
             QStringLiteral("Water|7.5|4.0|25|12|Drinks"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT change || ' ' || reason FROM stock_logs")),
             QStringLiteral("-15 import"));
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
    const ProductImport import = ProductImport::preview(shop.store(),
                                                        write_file(dir,
                                                                   "barcode,name,price,stock\n"
                                                                   "8850001,Water,9,1\n"
                                                                   ",First,1,1\n,Last,2,2\n"));
    // The preview cannot foresee the store's rule, so every row is accepted here.
    QCOMPARE(import.count(ImportFate::Refused), 0);
    QVERIFY_THROWS_EXCEPTION(StoreError, import.commit(shop.store(), shop.access().actor()));
    // The failing insert undoes the whole unit. The water update and First are gone too: no
    // catalogue change, no ledger entry, no audit record.
    QCOMPARE(catalogue(shop), before);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(audit(shop), QString());
}

void TestProductImport::ten_thousand_rows()
{
    TestShop shop;
    stock_shop(shop);
    QByteArray file = BOM + QByteArray("barcode,name,price,cost,stock,min_stock,category\r\n");
    for (int i = 1; i <= 10000; ++i) {
        // Every thousandth row has the price "n/a", so 10 of 10,000 rows are refused. The others
        // cost i % 500 + 0.25.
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
    // rows()[999] holds i = 1000, whose price is "n/a". It is file row 1001 because the header is
    // row 1.
    QCOMPARE(import.rows()[999].row, 1001);
    QCOMPARE(import.rows()[999].refusal, ImportRefusal::PriceNotNumber);
    QCOMPARE(shop.count(QStringLiteral("products")), 2);

    QCOMPARE(import.commit(shop.store(), shop.access().actor()), 9990);
    QCOMPARE(shop.count(QStringLiteral("products")), 9992);
    // For i = 9999 the barcode is 8860000000000 + 9999. The size is 9999 % 7 = 3, the price 9999 %
    // 500 + 0.25 = 499.25, the stock 9999 % 50 = 49 and the category 9999 % 40 = 39.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT name || '|' || price || '|' || stock || '|' || category FROM products"
                                        " WHERE barcode = '8860000009999'")),
             QStringLiteral("สินค้า 9999, ขนาด 3|499.25|49|หมวด 39"));
}

namespace {

// Pork is sold by the kilogram and has stock; Chicken is sold by the piece and has none.
void stock_weighed_goods(TestShop& shop)
{
    // Stock of a kg product is held in grams: Pork's 1500 is exported as 1.500 kg, and its minimum
    // of 500 as 0.500.
    const std::int64_t pork = shop.add(QStringLiteral("Pork"), 180, 1500, QStringLiteral("8850100"));
    shop.exec(QStringLiteral("UPDATE products SET unit = 'kg', scale_code = '201', min_stock = 500 WHERE id = %1")
                  .arg(pork));
    // Chicken has no stock, so its unit may change. These two products take ids 3 and 4.
    shop.add(QStringLiteral("Chicken"), 90, 0, QStringLiteral("8850101"));
}

const QString WEIGHED_HEADER = QStringLiteral("barcode,name,price,stock,min_stock,unit,scale_code\n");
// Chicken shows the defaults for a piece: no scale code and a minimum of 5.
const QString WEIGHED_BEFORE = QStringLiteral("Pork|kg|201|1500|500,Chicken|piece|NULL|0|5");

} // namespace

void TestProductImport::goods_sold_by_weight_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("stored"); // name|unit|scale_code|stock|min_stock of every product but the first two
    // Each case is one data row under the weighed header, so its fate is always for row 2.
    const auto row = [](const char* name, const QString& line, const QString& fate, const QString& stored) {
        QTest::newRow(name) << WEIGHED_HEADER + line + QStringLiteral("\n") << QStringList{fate} << stored;
    };
    const QString refused = QStringLiteral("2 refused: ");
    // 12.5 kg is stored as 12500 g and the 0.25 kg minimum as 250.
    row("a new product by the kg, to the gram", ",Beef,320,12.5,0.25,kg,301", "2 added Beef",
        WEIGHED_BEFORE + ",Beef|kg|301|12500|250");
    // The unit is trimmed and read in any case. 0.005 kg becomes 5 g, and an empty minimum on a kg
    // product becomes 5000 g.
    row("the unit in any case, the usual minimum in kg", ",Beef,320,0.005,, KG ,", "2 added Beef",
        WEIGHED_BEFORE + ",Beef|kg|NULL|5|5000");
    row("no unit is a piece", ",Soap,20,7,,,", "2 added Soap", WEIGHED_BEFORE + ",Soap|piece|NULL|7|5");
    row("a fraction of a piece", ",Soap,20,1.5,,piece,", refused + "The stock is not a whole number.",
        WEIGHED_BEFORE);
    row("more than grams", ",Beef,320,1.2345,,kg,",
        refused + "The stock is not a weight in kilograms with a point and at most 3 decimals.", WEIGHED_BEFORE);
    row("a comma for the point", ",Beef,320,\"1,5\",,kg,",
        refused + "The stock is not a weight in kilograms with a point and at most 3 decimals.", WEIGHED_BEFORE);
    row("negative kilograms", ",Beef,320,-0.5,,kg,", refused + "The stock is below zero.", WEIGHED_BEFORE);
    // 1000.001 kg is one gram over the 1000.000 kg limit.
    row("a tonne and a gram", ",Beef,320,1000.001,,kg,", refused + "The stock is more than 1000.000 kg.",
        WEIGHED_BEFORE);
    row("a minimum that is no weight", ",Beef,320,1,abc,kg,",
        refused + "The minimum stock is not a weight in kilograms of at least 0, with a point and at most 3 decimals.",
        WEIGHED_BEFORE);
    row("an unknown unit", ",Beef,320,1,,gram,", refused + "The unit is neither piece nor kg.", WEIGHED_BEFORE);
    row("a scale code with a letter", ",Beef,320,1,,kg,12A", refused + "The scale item code is not 1 to 10 digits.",
        WEIGHED_BEFORE);
    row("a scale code of 11 digits", ",Beef,320,1,,kg,12345678901",
        refused + "The scale item code is not 1 to 10 digits.", WEIGHED_BEFORE);
    row("another product's scale code", ",Beef,320,1,,kg,201",
        refused + "The scale item code is already the code of Pork.", WEIGHED_BEFORE);
    // With the unit cell empty, 1.75 is read in Pork's own kg and stored as 1750.
    row("an update reads the stock in the product's unit", "8850100,Pork,190,1.75,,,", "2 updated Pork",
        "Pork|kg|201|1750|500,Chicken|piece|NULL|0|5");
    row("an update keeps its own scale code", "8850100,Pork,190,,,kg,201", "2 updated Pork", WEIGHED_BEFORE);
    // Pork holds 1500 g, so moving it to pieces is refused. Chicken, at stock 0, changes to kg
    // below, with 2.5 becoming 2500 and 0.5 becoming 500.
    row("no unit change while there is stock", "8850100,Pork,190,,,piece,",
        refused + "The product still has stock: its unit changes once its stock is 0.", WEIGHED_BEFORE);
    row("a unit change at stock 0", "8850101,Chicken,90,2.5,0.5,kg,202", "2 updated Chicken",
        "Pork|kg|201|1500|500,Chicken|kg|202|2500|500");
    QTest::newRow("one scale code twice in the file")
        << WEIGHED_HEADER + QStringLiteral(",Beef,320,1,,kg,301\n,Lamb,400,1,,kg,301\n")
        << QStringList{"2 added Beef", "3 refused: The scale item code is already on row 2 of the file."}
        << WEIGHED_BEFORE + ",Beef|kg|301|1000|5000";
    // A file with no unit column still updates Pork in kg (2.25 to 2250), and new rows default to
    // piece.
    QTest::newRow("a file from before units, updating a product sold by the kg")
        << QStringLiteral("barcode,name,price,stock\n8850100,Pork,190,2.25\n,Soap,20,7\n")
        << QStringList{"2 updated Pork", "3 added Soap"}
        << "Pork|kg|201|2250|500,Chicken|piece|NULL|0|5,Soap|piece|NULL|7|5";
}

void TestProductImport::goods_sold_by_weight()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, stored);
    set_lang(QStringLiteral("en"));
    TestShop shop(QStringLiteral("en"));
    stock_shop(shop);
    stock_weighed_goods(shop);
    QTemporaryDir dir;

    const ProductImport import = ProductImport::preview(shop.store(), write_file(dir, file.toUtf8()));
    QCOMPARE(fates(import), expected);
    import.commit(shop.store(), shop.access().actor());
    QCOMPARE(shop.rows(QStringLiteral("SELECT name, unit, scale_code, stock, min_stock FROM products WHERE id > 2"
                                      " ORDER BY id")),
             stored);
}

void TestProductImport::products_come_back_as_they_were_exported()
{
    set_lang(QStringLiteral("en"));
    TestShop shop(QStringLiteral("en"));
    stock_shop(shop);
    stock_weighed_goods(shop);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("products.csv"));
    SpreadsheetExport::products(shop.store(), file, shop.access().actor());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"));
    // The exported line writes prices with two decimals, and stock and minimum in kilograms with
    // three, so 1500 g appears as 1.500.
    QCOMPARE(lines.filter(QStringLiteral("Pork")),
             QStringList{QStringLiteral("8850100,Pork,180.00,0.00,1.500,0.500,General,,kg,201")});

    // Into an empty shop, the same products.
    const QString products = QStringLiteral(
        "SELECT barcode, name, price, cost, unit, scale_code, stock, min_stock, category FROM products"
        " WHERE active = 1 ORDER BY barcode");
    TestShop other(QStringLiteral("en"));
    // Importing the exported file into an empty shop must give the same active products, weights
    // and scale codes included.
    ProductImport::preview(other.store(), file).commit(other.store(), other.access().actor());
    QCOMPARE(other.rows(products), shop.rows(products));
    // Into the shop it came from, no change at all.
    const ProductImport again = ProductImport::preview(shop.store(), file);
    QCOMPARE(again.count(ImportFate::Refused), 0);
    const QString before = shop.rows(products);
    again.commit(shop.store(), shop.access().actor());
    QCOMPARE(shop.rows(products), before);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
}

KESTROVA_TEST_MAIN(TestProductImport)
#include "test_product_import.moc"
