/*
 * Drives the inventory screen's product dialog through its widgets against a fresh TestShop
 * database in each test. It checks what the store then holds, what the form shows and which
 * message boxes come up. The helpers fill and read the form as text, so typed and held values
 * compare as string lists. A test that expects a box sets the next answer to Ok before clicking,
 * and compares MessageBox::last().count with a count taken beforehand. Qt runs cleanup after every
 * test row, which resets that answer and fails the row on any box left unanswered.
 */
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/widgets/data_table_view.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// open_edit_form passes this to click_row_button together with the row and
// InventoryScreen::EditButton.
constexpr int ACTIONS = 7;

// What is typed into the form, field by field, as text.
struct Typed {
    // Every field is text, price and cost included, so the same struct holds both what fill types
    // and what held reads back.
    QString barcode, name, category, price, cost, stock, min_stock;
};

// The stock field is skipped when it is read-only. Filling an edit form therefore leaves the
// stored stock in place, which taken_barcode_keeps_the_form_open counts on when it expects the
// stock to stay at 4.
void fill(QWidget* form, const Typed& typed)
{
    retype(find<QLineEdit>(form, "barcode"), typed.barcode);
    retype(find<QLineEdit>(form, "name"), typed.name);
    retype(find<QLineEdit>(form, "category"), typed.category);
    retype(find<QDoubleSpinBox>(form, "price"), typed.price);
    retype(find<QDoubleSpinBox>(form, "cost"), typed.cost);
    if (!find<QLineEdit>(form, "stock")->isReadOnly())
        retype(find<QLineEdit>(form, "stock"), typed.stock);
    retype(find<QLineEdit>(form, "min_stock"), typed.min_stock);
}

// What the form holds now, in the same shape.
Typed held(const QWidget* form)
{
    // With 'g' and 12 digits, a spin box value of 12.5 reads "12.5", 25 reads "25" with no
    // trailing zeros, and 9999999.99 keeps every digit, so the result matches the text that was
    // typed or expected.
    return {find<QLineEdit>(form, "barcode")->text(),
            find<QLineEdit>(form, "name")->text(),
            find<QLineEdit>(form, "category")->text(),
            QString::number(find<QDoubleSpinBox>(form, "price")->value(), 'g', 12),
            QString::number(find<QDoubleSpinBox>(form, "cost")->value(), 'g', 12),
            find<QLineEdit>(form, "stock")->text(),
            find<QLineEdit>(form, "min_stock")->text()};
}

QStringList as_list(const Typed& typed)
{
    // The order is barcode, name, category, price, cost, stock, minimum, and the expected lists in
    // form_shows_the_stored_product_data follow it. This differs from the column order
    // insert_product takes.
    return {typed.barcode, typed.name, typed.category, typed.price, typed.cost, typed.stock, typed.min_stock};
}

ProductDialog* open_add_form(InventoryScreen& page)
{
    // Callers check the result with QVERIFY before they use it.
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
    // The values are spliced into the SQL as they stand, so callers pass literals in the order
    // barcode, name, price, cost, stock, min_stock, category, image_path, active. The largest id
    // is returned, and taken_barcode_keeps_the_form_open uses it as the id of the row just
    // inserted.
    shop.exec(QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock, category, "
                             "image_path, active) VALUES (%1)")
                  .arg(values));
    return shop.scalar(QStringLiteral("SELECT max(id) FROM products")).toLongLong();
}

// In SQL, a NULL joined with || makes the whole string NULL, so each nullable column is coalesced
// to the text "NULL". A product with no barcode and no image then reads, for example,
// "NULL|Tea|General|12.5|8.25|40|3|NULL|1".
const QString EVERY_COLUMN = QStringLiteral(
    "SELECT coalesce(barcode, 'NULL') || '|' || name || '|' || coalesce(category, 'NULL') || '|' || price || '|'"
    " || cost || '|' || stock || '|' || coalesce(min_stock, 'NULL') || '|' || coalesce(image_path, 'NULL')"
    " || '|' || active FROM products");

} // namespace

// Each slot ending in _data supplies rows to the slot of the same name, which reads them with
// QFETCH.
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
    void product_sold_by_weight_is_added_data();
    void product_sold_by_weight_is_added();
    void weighed_refusals_keep_the_form_data();
    void weighed_refusals_keep_the_form();

private:
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestProductDialog::cleanup()
{
    // Resetting the answer stops an Ok set for one row from silently answering a box in the next.
    MessageBox::set_next_answer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestProductDialog::added_product_is_stored_as_typed_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("stored"); // barcode|name|category as stored ("NULL" for none)
    // A barcode of blanks is stored as NULL, but a blank category is stored as General.
    QTest::newRow("blank barcode and category") << "   "
                                                << "Tea"
                                                << "  "
                                                << "NULL|Tea|General";
    QTest::newRow("texts are trimmed") << " 8850999 "
                                       << "  Green Tea "
                                       << " Drinks "
                                       << "8850999|Green Tea|Drinks";
    // The blank barcode here is an empty string rather than spaces, and it too becomes NULL.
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
    // A new form offers 5 as the minimum stock, the same value an edit form shows for a NULL
    // minimum.
    QCOMPARE(find<QLineEdit>(form, "min_stock")->text(), QStringLiteral("5"));
    fill(form, {barcode, name, category, "12.5", "8.25", "40", "3"});
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(shop.count("products"), 1);
    // The fixed tail adds price 12.5, cost 8.25, stock 40 and minimum 3 as typed, then a NULL
    // image and active 1.
    QCOMPARE(shop.scalar(EVERY_COLUMN), stored + QStringLiteral("|12.5|8.25|40|3|NULL|1"));
    // The page shows the new product at once; its opening stock came in through the ledger.
    QCOMPARE(column(find<DataTableView>(&page, "table"), 1), QStringList{stored.section('|', 1, 1)});
    // group_concat would join any further rows, so this exact match also proves the opening stock
    // wrote a single ledger entry.
    QCOMPARE(shop.scalar("SELECT group_concat(change || '|' || reason || '|' || note) FROM stock_logs"),
             QStringLiteral("40|adjust|opening stock"));
}

void TestProductDialog::blank_barcodes_are_stored_as_null()
{
    TestShop shop;
    InventoryScreen page(shop.context());
    show_page(&page);
    // Two products with blank barcodes are both accepted. A taken barcode, by contrast, is refused
    // in taken_barcode_keeps_the_form_open.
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

    // Answering Ok ahead of time lets the warning box return at once instead of waiting on the
    // test.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(MessageBox::last().count, before + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("จำเป็นต้องระบุข้อมูลนี้"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("จำเป็นต้องระบุข้อมูลนี้"));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    QVERIFY(form->isVisible());
    // The refused form keeps every typed value, the blank name included.
    QCOMPARE(as_list(held(form)), as_list({"12345", name, "Drinks", "9.75", "5", "10", "2"}));
    click(find<QPushButton>(form, "cancel_btn"));
    QVERIFY(!form->isVisible());
    // Cancel closes the form without storing anything.
    QCOMPARE(shop.count("products"), 0);
}

void TestProductDialog::form_shows_the_stored_product_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("shown");
    // A NULL minimum shows as 5, while a stored 0 (next row) shows as 0.
    QTest::newRow("null minimum shows 5") << "'111', 'Tea', 25, 10, 8, NULL, 'Drinks', NULL, 1"
                                          << QStringList{"111", "Tea", "Drinks", "25", "10", "8", "5"};
    QTest::newRow("minimum 0 shows 0") << "'222', 'Tea', 25, 10, 8, 0, 'Drinks', NULL, 1"
                                       << QStringList{"222", "Tea", "Drinks", "25", "10", "8", "0"};
    // A NULL barcode and a NULL category both show as empty fields.
    QTest::newRow("negative stock shows as stored")
        << "NULL, 'Tea', 1234.5, 10, -7, 3, NULL, NULL, 1" << QStringList{"", "Tea", "", "1234.5", "10", "-7", "3"};
    // QDoubleSpinBox clamps to its range, so showing 9999999.99 whole proves the price field
    // reaches that value.
    QTest::newRow("every amount and stock the store may hold shows as stored")
        << "'333', 'Tea', 9999999.99, 10, 2000000, 20, 'X', NULL, 1"
        << QStringList{"333", "Tea", "X", "9999999.99", "10", "2000000", "20"};
    QTest::newRow("a large minimum shows whole")
        << "'333', 'Tea', 5, 10, 2, 20000, 'X', NULL, 1" << QStringList{"333", "Tea", "X", "5", "10", "2", "20000"};
}

void TestProductDialog::form_shows_the_stored_product()
{
    QFETCH(QString, values);
    QFETCH(QStringList, shown);
    TestShop shop;
    insert_product(shop, values);
    InventoryScreen page(shop.context());
    show_page(&page);

    // Row 0 is the only product in the table.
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
    QCOMPARE(find<QLineEdit>(form, "stock")->text(), QStringLiteral("-3"));
    // Only the price changes; stock, image and barcode are left to the form.
    retype(find<QDoubleSpinBox>(form, "price"), "12");
    click(find<QPushButton>(form, "ok_btn"));

    // The price column holds a real, so SQLite joins 12 as "12.0". The image path and barcode
    // survive the save unchanged.
    QCOMPARE(shop.scalar("SELECT price || '|' || stock || '|' || image_path || '|' || barcode FROM products"),
             QStringLiteral("12.0|-3|img/noodles.png|777"));
    // An edit that leaves the stock alone writes nothing to the ledger.
    QCOMPARE(shop.count("stock_logs"), 0);
    // Column 5 of the table shows the stock.
    QCOMPARE(cell(find<DataTableView>(&page, "table"), 0, 5), QStringLiteral("-3"));
}

void TestProductDialog::taken_barcode_keeps_the_form_open_data()
{
    QTest::addColumn<bool>("holder_active");
    QTest::addColumn<bool>("editing"); // else adding
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The rows cross an active or deleted holder with adding or editing, in both languages. Text
    // for a deleted holder adds a sentence saying it keeps its barcode.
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
    // holder_active sets the active column of the row holding barcode 885.
    insert_product(shop, QStringLiteral("'885', 'Cola', 15, 9, 10, 5, 'Drinks', NULL, %1").arg(holder_active));
    // own is the id of the product being edited in the editing rows.
    const std::int64_t own = insert_product(shop, "'900', 'Soda', 12, 7, 4, 5, 'Drinks', NULL, 1");
    // The snapshot lists id, barcode, name and price for each row, so any write made while the
    // form is refused changes it.
    const QString products = QStringLiteral("SELECT group_concat(id || barcode || name || price, ';') FROM products");
    const QString before = shop.scalar(products);
    InventoryScreen page(shop.context());
    show_page(&page);

    // Soda's row is found by its name in column 1 rather than assumed to be at a fixed position.
    ProductDialog* form = editing ? open_edit_form(page, column(find<DataTableView>(&page, "table"), 1).indexOf("Soda"))
                                  : open_add_form(page);
    QVERIFY(form);
    // The barcode is trimmed to 885, which clashes with the row inserted first.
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
    // When editing, Soda's own row takes barcode 886 and keeps stock 4. When adding, a new row
    // takes the next id, own + 1, with the typed stock 6.
    QCOMPARE(shop.scalar("SELECT id || '|' || name || '|' || category || '|' || price || '|' || stock"
                         " FROM products WHERE barcode = '886'"),
             QStringLiteral("%1|Lemon Soda|Fizzy|14.5|%2").arg(editing ? own : own + 1).arg(kept.stock));
    // Editing leaves two products; adding makes a third.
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
    // QTest fails the test if this warning is never logged, so the store's error must reach the
    // log.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Inventory\\] The product could not be saved: .*disk is full"));
    const int boxes = MessageBox::last().count;

    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("เกิดข้อผิดพลาด"));
    // The text is a heading line followed by the store's own message.
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("บันทึกสินค้าไม่สำเร็จ\n")),
             qPrintable(MessageBox::last().text));
    QVERIFY(MessageBox::last().text.contains(QStringLiteral("disk is full")));
    // The form comes back with everything in it; once the store takes it, it is stored.
    ProductDialog* again = shown<ProductDialog>();
    QVERIFY(again);
    QCOMPARE(as_list(held(again)), as_list(typed));
    QCOMPARE(shop.count("products"), 0);
    // With the trigger gone, the same filled-in form stores the product.
    shop.exec("DROP TRIGGER refuse");
    click(find<QPushButton>(again, "ok_btn"));
    QCOMPARE(shop.scalar("SELECT name || '|' || stock FROM products WHERE barcode = '555'"),
             QStringLiteral("Rice 5kg|12"));
    QCOMPARE(column(find<DataTableView>(&page, "table"), 1), QStringList{"Rice 5kg"});
}

namespace {

const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

QString label_of(QWidget* form, const char* field)
{
    // The label is the one the form's QFormLayout pairs with the named field; anything that is not
    // a QLabel yields an empty string.
    auto* label = qobject_cast<QLabel*>(form->findChild<QFormLayout*>()->labelForField(find<QWidget>(form, field)));
    return label ? label->text() : QString();
}

// What the weighed fields hold: unit|scale code|stock|minimum.
QString weighed_fields(QWidget* form)
{
    // Joining the four fields lets the whole set compare as one string before and after a refusal.
    return QStringList{find<QComboBox>(form, "unit")->currentText(), find<QLineEdit>(form, "scale_code")->text(),
                       find<QLineEdit>(form, "stock")->text(), find<QLineEdit>(form, "min_stock")->text()}
        .join(QLatin1Char('|'));
}

} // namespace

void TestProductDialog::product_sold_by_weight_is_added_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("by"); // user|approver on the record
    // The expected value is user|approver; with PINs off both parts are empty.
    QTest::newRow("PINs off") << "nobody" << "|";
    QTest::newRow("the owner") << "owner" << "Malee|";
    QTest::newRow("a cashier, the owner approving") << "cashier" << "Nok|Malee";
}

void TestProductDialog::product_sold_by_weight_is_added()
{
    QFETCH(QString, who);
    QFETCH(QString, by);
    TestShop shop("en");
    // For the nobody row, no owner is created and no one signs in.
    if (who != QLatin1String("nobody")) {
        shop.access().create_first_owner("Malee", OWNER_PIN);
        if (who == QLatin1String("cashier")) {
            // The cashier is added with the owner as actor, then signed in, so the cashier is the
            // one saving.
            const std::int64_t nok = shop.access().add_user("Nok", Role::Cashier, CASHIER_PIN, shop.access().actor());
            shop.access().sign_in(nok, CASHIER_PIN);
        }
    }
    InventoryScreen page(shop.context());
    show_page(&page);
    ProductDialog* form = open_add_form(page);
    QVERIFY(form);
    // Before a unit is chosen, the price label carries no per-kg wording.
    QCOMPARE(label_of(form, "price"), QStringLiteral("Price (฿):"));
    retype(find<QLineEdit>(form, "name"), "Jasmine rice");
    choose(find<QComboBox>(form, "unit"), "By weight (kg)");
    // The form now asks for kilograms.
    QCOMPARE(label_of(form, "price"), QStringLiteral("Price per kg (฿):"));
    QCOMPARE(label_of(form, "stock"), QStringLiteral("Opening stock (kg):"));
    QCOMPARE(label_of(form, "min_stock"), QStringLiteral("Min Stock (kg):"));
    // The trailing x is not a digit and never reaches the field.
    retype(find<QLineEdit>(form, "scale_code"), "00123x");
    retype(find<QDoubleSpinBox>(form, "price"), "42.5");
    retype(find<QLineEdit>(form, "stock"), "2.5");
    retype(find<QLineEdit>(form, "min_stock"), "1.25");
    // Only digits go into a scale code.
    QCOMPARE(find<QLineEdit>(form, "scale_code")->text(), QStringLiteral("00123"));
    click(find<QPushButton>(form, "ok_btn"));
    // For the cashier, saving opens an approval prompt. Nothing is stored until the owner's PIN is
    // entered.
    if (who == QLatin1String("cashier")) {
        auto* prompt = shown<ApprovalDialog>("approval_dialog");
        QVERIFY(prompt);
        QCOMPARE(shop.count("products"), 0);
        press_pin(prompt, OWNER_PIN);
    }

    // The code is text: its leading zeros are part of it.
    QTRY_COMPARE_WITH_TIMEOUT(
        shop.rows("SELECT name, unit, '[' || scale_code || ']', price, stock, min_stock FROM products"),
        QStringLiteral("Jasmine rice|kg|[00123]|42.5|2500|1250"), WAIT_MS);
    // Typed 2.5 kg is stored as 2500 and 1.25 as 1250 for the minimum, and the opening ledger
    // entry records 2500.
    QCOMPARE(shop.rows("SELECT change, reason, note FROM stock_logs"), QStringLiteral("2500|adjust|opening stock"));
    // The detail gives cost 0.00 because no cost was typed, #1 for the new id, and the amounts
    // formatted with fixed decimals.
    QCOMPARE(shop.rows("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, ''), detail FROM audit_log"
                       " WHERE action = 'product_added'"),
             "product_added|" + by
                 + "|#1 Jasmine rice: price 42.50, cost 0.00, sold by the kg, scale code 00123, opening stock 2.500 kg");
    // Column 5 shows the stored 2500 as "2.500 kg", and column 3 shows the price per kg.
    QCOMPARE(cell(find<DataTableView>(&page, "table"), 0, 5), QStringLiteral("2.500 kg"));
    QCOMPARE(cell(find<DataTableView>(&page, "table"), 0, 3), QStringLiteral("฿42.50/kg"));
}

void TestProductDialog::weighed_refusals_keep_the_form_data()
{
    QTest::addColumn<bool>("editing"); // the product with stock, else a new one
    QTest::addColumn<QString>("refusal"); // the store's words in the box
    // The refusal texts are matched as parts of the box text, not as the whole of it.
    QTest::newRow("another product's scale code")
        << false << "The scale item code 77 is already the code of \"Pork\"";
    QTest::newRow("a unit change while there is stock")
        << true << "\"Sugar\" still has stock: its unit changes once the stock is 0";
}

void TestProductDialog::weighed_refusals_keep_the_form()
{
    QFETCH(bool, editing);
    QFETCH(QString, refusal);
    TestShop shop("en");
    const std::int64_t pork = shop.add("Pork", 180, 0);
    // Making Pork weighed with scale code 77 gives the adding row a code to clash with.
    shop.exec(QStringLiteral("UPDATE products SET unit = 'kg', scale_code = '77' WHERE id = %1").arg(pork));
    shop.add("Sugar", 30, 4);
    // The snapshot covers the fields a weighed save would change, so any partial write shows up.
    const QString products = QStringLiteral("SELECT name, unit, scale_code, stock FROM products ORDER BY id");
    const QString before = shop.rows(products);
    InventoryScreen page(shop.context());
    show_page(&page);
    ProductDialog* form = editing ? open_edit_form(page, column(find<DataTableView>(&page, "table"), 1).indexOf("Sugar"))
                                  : open_add_form(page);
    QVERIFY(form);
    // Only a new product needs a name and an opening stock typed in.
    if (!editing) {
        retype(find<QLineEdit>(form, "name"), "Chicken");
        retype(find<QLineEdit>(form, "stock"), "1.2");
    }
    choose(find<QComboBox>(form, "unit"), "By weight (kg)");
    // The edit row uses the free code 78, so that only the unit change is refused; the add row
    // reuses Pork's 77.
    retype(find<QLineEdit>(form, "scale_code"), editing ? "78" : "77");
    retype(find<QLineEdit>(form, "min_stock"), "0.5");
    const QString typed = weighed_fields(form);
    // Only the prefix is matched, because the store's wording differs between rows.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Inventory\\] The product could not be saved: "));
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QVERIFY2(MessageBox::last().text.contains(refusal), qPrintable(MessageBox::last().text));
    ProductDialog* again = shown<ProductDialog>();
    QVERIFY(again);
    // The form that comes back holds the same unit, scale code, stock and minimum that were typed.
    QCOMPARE(weighed_fields(again), typed);
    QCOMPARE(shop.rows(products), before);
    // Cancelling closes the returned form, so no dialog is left open for the next row.
    click(find<QPushButton>(again, "cancel_btn"));
}

KESTROVA_TEST_MAIN(TestProductDialog)
#include "test_product_dialog.moc"
