#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/widgets/data_table_view.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

constexpr int ACTIONS = 7;

// What is typed into the form, field by field, as text.
struct Typed {
    QString barcode, name, category, price, cost, stock, min_stock;
};

void fill(QWidget* form, const Typed& typed)
{
    retype(find<QLineEdit>(form, "barcode"), typed.barcode);
    retype(find<QLineEdit>(form, "name"), typed.name);
    retype(find<QLineEdit>(form, "category"), typed.category);
    retype(find<QDoubleSpinBox>(form, "price"), typed.price);
    retype(find<QDoubleSpinBox>(form, "cost"), typed.cost);
    retype(find<QSpinBox>(form, "stock"), typed.stock);
    retype(find<QSpinBox>(form, "min_stock"), typed.min_stock);
}

// What the form holds now, in the same shape.
Typed held(const QWidget* form)
{
    return {find<QLineEdit>(form, "barcode")->text(),
            find<QLineEdit>(form, "name")->text(),
            find<QLineEdit>(form, "category")->text(),
            QString::number(find<QDoubleSpinBox>(form, "price")->value(), 'g', 12),
            QString::number(find<QDoubleSpinBox>(form, "cost")->value(), 'g', 12),
            QString::number(find<QSpinBox>(form, "stock")->value()),
            QString::number(find<QSpinBox>(form, "min_stock")->value())};
}

QStringList as_list(const Typed& typed)
{
    return {typed.barcode, typed.name, typed.category, typed.price, typed.cost, typed.stock, typed.min_stock};
}

ProductDialog* open_add_form(InventoryScreen& page)
{
    click(find<QPushButton>(&page, "add_btn"));
    return shown<ProductDialog>();
}

ProductDialog* open_edit_form(InventoryScreen& page, int row)
{
    click_row_button(find<DataTableView>(&page, "table"), row, ACTIONS, InventoryScreen::EditButton);
    return shown<ProductDialog>();
}

std::int64_t insert_product(TestShop& shop, const QString& values)
{
    shop.exec(QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock, category, "
                             "image_path, active) VALUES (%1)")
                  .arg(values));
    return shop.scalar(QStringLiteral("SELECT max(id) FROM products")).toLongLong();
}

const QString EVERY_COLUMN = QStringLiteral(
    "SELECT coalesce(barcode, 'NULL') || '|' || name || '|' || coalesce(category, 'NULL') || '|' || price || '|'"
    " || cost || '|' || stock || '|' || coalesce(min_stock, 'NULL') || '|' || coalesce(image_path, 'NULL')"
    " || '|' || active FROM products");

} // namespace

class TestProductDialog : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void added_product_is_stored_as_typed_data();
    void added_product_is_stored_as_typed();
    void blank_barcodes_are_stored_as_null();
    void name_is_required_data();
    void name_is_required();
    void form_shows_the_stored_product_data();
    void form_shows_the_stored_product();
    void editing_keeps_negative_stock_and_image();
    void taken_barcode_keeps_the_form_open_data();
    void taken_barcode_keeps_the_form_open();
    void refused_save_reopens_the_form_filled_in();

private:
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestProductDialog::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestProductDialog::added_product_is_stored_as_typed_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("stored"); // barcode|name|category as stored ("NULL" for none)
    QTest::newRow("blank barcode and category") << "   "
                                                << "Tea"
                                                << "  "
                                                << "NULL|Tea|General";
    QTest::newRow("texts are trimmed") << " 8850999 "
                                       << "  Green Tea "
                                       << " Drinks "
                                       << "8850999|Green Tea|Drinks";
    QTest::newRow("category keeps its letter case") << ""
                                                    << "Chips"
                                                    << "snacks"
                                                    << "NULL|Chips|snacks";
}

void TestProductDialog::added_product_is_stored_as_typed()
{
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, stored);
    TestShop shop;
    InventoryScreen page(shop.context());
    show_page(&page);

    ProductDialog* form = open_add_form(page);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("เพิ่มสินค้า"));
    QCOMPARE(find<QSpinBox>(form, "min_stock")->value(), 5);
    fill(form, {barcode, name, category, "12.5", "8.25", "40", "3"});
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(shop.count("products"), 1);
    QCOMPARE(shop.scalar(EVERY_COLUMN), stored + QStringLiteral("|12.5|8.25|40|3|NULL|1"));
    // The page shows the new product at once; its opening stock came in through the ledger.
    QCOMPARE(column(find<DataTableView>(&page, "table"), 1), QStringList{stored.section('|', 1, 1)});
    QCOMPARE(shop.scalar("SELECT group_concat(change || '|' || reason || '|' || note) FROM stock_logs"),
             QStringLiteral("40|adjust|opening stock"));
}

void TestProductDialog::blank_barcodes_are_stored_as_null()
{
    TestShop shop;
    InventoryScreen page(shop.context());
    show_page(&page);
    for (const QString name : {"First", "Second"}) {
        ProductDialog* form = open_add_form(page);
        QVERIFY(form);
        retype(find<QLineEdit>(form, "barcode"), "  ");
        retype(find<QLineEdit>(form, "name"), name);
        click(find<QPushButton>(form, "ok_btn"));
    }
    QCOMPARE(shop.scalar("SELECT count(*) FROM products WHERE barcode IS NULL"), QStringLiteral("2"));
}

void TestProductDialog::name_is_required_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << "    ";
}

void TestProductDialog::name_is_required()
{
    QFETCH(QString, name);
    TestShop shop;
    InventoryScreen page(shop.context());
    show_page(&page);
    ProductDialog* form = open_add_form(page);
    QVERIFY(form);
    fill(form, {"12345", name, "Drinks", "9.75", "5", "10", "2"});
    const int before = MessageBox::last().count;

    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(MessageBox::last().count, before + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("จำเป็นต้องระบุข้อมูลนี้"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("จำเป็นต้องระบุข้อมูลนี้"));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    QVERIFY(form->isVisible());
    QCOMPARE(as_list(held(form)), as_list({"12345", name, "Drinks", "9.75", "5", "10", "2"}));
    click(find<QPushButton>(form, "cancel_btn"));
    QVERIFY(!form->isVisible());
    QCOMPARE(shop.count("products"), 0);
}

void TestProductDialog::form_shows_the_stored_product_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("null minimum shows 5") << "'111', 'Tea', 25, 10, 8, NULL, 'Drinks', NULL, 1"
                                          << QStringList{"111", "Tea", "Drinks", "25", "10", "8", "5"};
    QTest::newRow("minimum 0 shows 0") << "'222', 'Tea', 25, 10, 8, 0, 'Drinks', NULL, 1"
                                       << QStringList{"222", "Tea", "Drinks", "25", "10", "8", "0"};
    QTest::newRow("negative stock shows as stored")
        << "NULL, 'Tea', 1234.5, 10, -7, 3, NULL, NULL, 1" << QStringList{"", "Tea", "", "1234.5", "10", "-7", "3"};
    QTest::newRow("every amount and stock the store may hold shows as stored")
        << "'333', 'Tea', 9999999.99, 10, 2000000, 20, 'X', NULL, 1"
        << QStringList{"333", "Tea", "X", "9999999.99", "10", "2000000", "20"};
    QTest::newRow("a minimum beyond the field shows at its bound")
        << "'333', 'Tea', 5, 10, 2, 20000, 'X', NULL, 1" << QStringList{"333", "Tea", "X", "5", "10", "2", "9999"};
}

void TestProductDialog::form_shows_the_stored_product()
{
    QFETCH(QString, values);
    QFETCH(QStringList, shown);
    TestShop shop;
    insert_product(shop, values);
    InventoryScreen page(shop.context());
    show_page(&page);

    ProductDialog* form = open_edit_form(page, 0);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("แก้ไขสินค้า"));
    QCOMPARE(as_list(held(form)), shown);
    click(find<QPushButton>(form, "cancel_btn"));
}

void TestProductDialog::editing_keeps_negative_stock_and_image()
{
    TestShop shop;
    insert_product(shop, "'777', 'Noodles', 10, 6, -3, 5, 'Food', 'img/noodles.png', 1");
    InventoryScreen page(shop.context());
    show_page(&page);

    ProductDialog* form = open_edit_form(page, 0);
    QVERIFY(form);
    QCOMPARE(find<QSpinBox>(form, "stock")->value(), -3);
    retype(find<QDoubleSpinBox>(form, "price"), "12");
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(shop.scalar("SELECT price || '|' || stock || '|' || image_path || '|' || barcode FROM products"),
             QStringLiteral("12.0|-3|img/noodles.png|777"));
    QCOMPARE(shop.count("stock_logs"), 0);
    QCOMPARE(cell(find<DataTableView>(&page, "table"), 0, 5), QStringLiteral("-3"));
}

void TestProductDialog::taken_barcode_keeps_the_form_open_data()
{
    QTest::addColumn<bool>("holder_active");
    QTest::addColumn<bool>("editing"); // else adding
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("add, active holder, English")
        << true << false << "en"
        << "Barcode already used"
        << "The barcode \"885\" is already used by the product \"Cola\".\nChange the barcode, or cancel.";
    QTest::newRow("add, deleted holder, English")
        << false << false << "en"
        << "Barcode already used"
        << "The barcode \"885\" is already used by the deleted product \"Cola\".\n"
           "A deleted product keeps its barcode. Change the barcode, or cancel.";
    QTest::newRow("edit, active holder, Thai") << true << true << "th"
                                               << "บาร์โค้ดซ้ำ"
                                               << "บาร์โค้ด \"885\" ถูกใช้แล้วกับสินค้า \"Cola\"\n"
                                                  "กรุณาเปลี่ยนบาร์โค้ด หรือกดยกเลิก";
    QTest::newRow("edit, deleted holder, Thai") << false << true << "th"
                                                << "บาร์โค้ดซ้ำ"
                                                << "บาร์โค้ด \"885\" ถูกใช้แล้วกับสินค้าที่ลบไปแล้ว \"Cola\"\n"
                                                   "สินค้าที่ลบแล้วยังคงใช้บาร์โค้ดนี้ กรุณาเปลี่ยนบาร์โค้ด หรือกดยกเลิก";
}

void TestProductDialog::taken_barcode_keeps_the_form_open()
{
    QFETCH(bool, holder_active);
    QFETCH(bool, editing);
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, text);
    TestShop shop(language);
    insert_product(shop, QStringLiteral("'885', 'Cola', 15, 9, 10, 5, 'Drinks', NULL, %1").arg(holder_active));
    const std::int64_t own = insert_product(shop, "'900', 'Soda', 12, 7, 4, 5, 'Drinks', NULL, 1");
    const QString products = QStringLiteral("SELECT group_concat(id || barcode || name || price, ';') FROM products");
    const QString before = shop.scalar(products);
    InventoryScreen page(shop.context());
    show_page(&page);

    ProductDialog* form = editing ? open_edit_form(page, column(find<DataTableView>(&page, "table"), 1).indexOf("Soda"))
                                  : open_add_form(page);
    QVERIFY(form);
    const Typed typed{"  885 ", "Lemon Soda", "Fizzy", "14.5", "8", "6", "2"};
    fill(form, typed);
    // An edited product's stock takes no typing: it stays as it stands.
    Typed kept = typed;
    if (editing)
        kept.stock = "4";
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, title);
    QCOMPARE(MessageBox::last().text, text);
    QVERIFY(form->isVisible());
    QCOMPARE(as_list(held(form)), as_list(kept));
    // Nothing was stored while the form waits for a free barcode.
    QCOMPARE(shop.scalar(products), before);

    // With a free barcode the product is stored whole.
    retype(find<QLineEdit>(form, "barcode"), "886");
    click(find<QPushButton>(form, "ok_btn"));
    QCOMPARE(shop.scalar("SELECT id || '|' || name || '|' || category || '|' || price || '|' || stock"
                         " FROM products WHERE barcode = '886'"),
             QStringLiteral("%1|Lemon Soda|Fizzy|14.5|%2").arg(editing ? own : own + 1).arg(kept.stock));
    QCOMPARE(shop.count("products"), editing ? 2 : 3);
}

void TestProductDialog::refused_save_reopens_the_form_filled_in()
{
    TestShop shop;
    InventoryScreen page(shop.context());
    show_page(&page);
    // A store that refuses every new product.
    shop.exec("CREATE TRIGGER refuse BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    ProductDialog* form = open_add_form(page);
    QVERIFY(form);
    const Typed typed{"555", "Rice 5kg", "Food", "199", "150", "12", "4"};
    fill(form, typed);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Inventory\\] The product could not be saved: .*disk is full"));
    const int boxes = MessageBox::last().count;

    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("เกิดข้อผิดพลาด"));
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("บันทึกสินค้าไม่สำเร็จ\n")),
             qPrintable(MessageBox::last().text));
    QVERIFY(MessageBox::last().text.contains(QStringLiteral("disk is full")));
    // The form comes back with everything in it; once the store takes it, it is stored.
    ProductDialog* again = shown<ProductDialog>();
    QVERIFY(again);
    QCOMPARE(as_list(held(again)), as_list(typed));
    QCOMPARE(shop.count("products"), 0);
    shop.exec("DROP TRIGGER refuse");
    click(find<QPushButton>(again, "ok_btn"));
    QCOMPARE(shop.scalar("SELECT name || '|' || stock FROM products WHERE barcode = '555'"),
             QStringLiteral("Rice 5kg|12"));
    QCOMPARE(column(find<DataTableView>(&page, "table"), 1), QStringList{"Rice 5kg"});
}

KESTROVA_TEST_MAIN(TestProductDialog)
#include "test_product_dialog.moc"
