#include "core/database.h"
#include "core/translation.h"
#include "support/modal.h"
#include "support/store_fixture.h"
#include "support/typing.h"
#include "ui/inventory.h"
#include "ui/product_dialog.h"
#include "ui/table_model.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace kestrova;
using kestrova::testing::answer_box;
using kestrova::testing::BoxSeen;
using kestrova::testing::answer_box_then;
using kestrova::testing::TempStore;
using kestrova::testing::retype;
using kestrova::testing::when_modal;

namespace {

void press(QDialogButtonBox* buttons, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

struct Typed {
    QString barcode, name, category, price, cost, stock, min_stock;
};

void fill(ProductDialog* dialog, const Typed& typed)
{
    retype(dialog->barcode, typed.barcode);
    retype(dialog->name, typed.name);
    retype(dialog->category, typed.category);
    retype(dialog->price, typed.price);
    retype(dialog->cost, typed.cost);
    retype(dialog->stock, typed.stock);
    retype(dialog->min_stock, typed.min_stock);
}

ProductDialog* as_dialog(QWidget* widget)
{
    auto* dialog = qobject_cast<ProductDialog*>(widget);
    if (!dialog)
        qFatal("The modal widget is no product form: %s", widget->metaObject()->className());
    return dialog;
}

std::int64_t insert_product(const TempStore& store, const QString& values)
{
    store.exec(QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock, category, "
                              "image_path, active) VALUES (%1)")
                   .arg(values));
    return store.scalar(QStringLiteral("SELECT max(id) FROM products")).toLongLong();
}



} // namespace

class TestProductDialog : public QObject {
    Q_OBJECT
private slots:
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
};

void TestProductDialog::added_product_is_stored_as_typed_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("stored_barcode");   // "NULL" for a null barcode
    QTest::addColumn<QString>("stored_name");
    QTest::addColumn<QString>("stored_category");
    QTest::newRow("blank barcode and category") << "   " << "Tea" << "  " << "NULL" << "Tea" << "General";
    QTest::newRow("texts are trimmed") << " 8850999 " << "  Green Tea " << " Drinks " << "8850999" << "Green Tea"
                                       << "Drinks";
    QTest::newRow("category keeps its letter case") << "" << "Chips" << "snacks" << "NULL" << "Chips" << "snacks";
}

void TestProductDialog::added_product_is_stored_as_typed()
{
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, stored_barcode);
    QFETCH(QString, stored_name);
    QFETCH(QString, stored_category);
    TempStore store;
    InventoryScreen screen;
    QString title;
    int first_minimum = -1;
    when_modal([&](QWidget* widget) {
        ProductDialog* dialog = as_dialog(widget);
        title = dialog->windowTitle();
        first_minimum = dialog->min_stock->value();
        fill(dialog, {barcode, name, category, "12.5", "8.25", "40", "3"});
        press(dialog->buttons, QDialogButtonBox::Ok);
    });
    screen._add_product();
    QCOMPARE(title, QStringLiteral("เพิ่มสินค้า"));
    QCOMPARE(first_minimum, 5);
    QCOMPARE(store.scalar("SELECT count(*) FROM products"), QStringLiteral("1"));
    QCOMPARE(store.scalar("SELECT coalesce(barcode, 'NULL') || '|' || name || '|' || category || '|' || price || '|'"
                          " || cost || '|' || stock || '|' || min_stock || '|' || coalesce(image_path, 'NULL')"
                          " || '|' || active FROM products"),
             QStringLiteral("%1|%2|%3|12.5|8.25|40|3|NULL|1").arg(stored_barcode, stored_name, stored_category));
    // The page shows the new product at once, and no ledger row is written for its opening stock.
    QCOMPARE(screen.model->rowCount(), 1);
    QCOMPARE(screen.model->index(0, 1).data().toString(), stored_name);
    QCOMPARE(store.scalar("SELECT count(*) FROM stock_logs"), QStringLiteral("0"));
}

void TestProductDialog::blank_barcodes_are_stored_as_null()
{
    TempStore store;
    InventoryScreen screen;
    for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second")}) {
        when_modal([&](QWidget* widget) {
            ProductDialog* dialog = as_dialog(widget);
            retype(dialog->barcode, QStringLiteral("  "));
            retype(dialog->name, name);
            press(dialog->buttons, QDialogButtonBox::Ok);
        });
        screen._add_product();
    }
    QCOMPARE(store.scalar("SELECT count(*) FROM products WHERE barcode IS NULL"), QStringLiteral("2"));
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
    TempStore store;
    InventoryScreen screen;
    BoxSeen seen;
    bool still_open = false;
    QString kept_barcode;
    double kept_price = 0;
    when_modal([&](QWidget* widget) {
        ProductDialog* dialog = as_dialog(widget);
        fill(dialog, {"12345", name, "Drinks", "9.75", "5", "10", "2"});
        answer_box(QMessageBox::Ok, &seen);
        press(dialog->buttons, QDialogButtonBox::Ok);
        still_open = dialog->isVisible();
        kept_barcode = dialog->barcode->text();
        kept_price = dialog->price->value();
        press(dialog->buttons, QDialogButtonBox::Cancel);
    });
    screen._add_product();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("จำเป็นต้องระบุข้อมูลนี้"));
    QCOMPARE(seen.text, QStringLiteral("จำเป็นต้องระบุข้อมูลนี้"));
    QCOMPARE(seen.icon, int(QMessageBox::Warning));
    QVERIFY(still_open);
    QCOMPARE(kept_barcode, QStringLiteral("12345"));
    QCOMPARE(kept_price, 9.75);
    QCOMPARE(store.scalar("SELECT count(*) FROM products"), QStringLiteral("0"));
}

void TestProductDialog::form_shows_the_stored_product_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("min_stock");
    QTest::newRow("null minimum shows 5")
        << "'111', 'Tea', 25, 10, 8, NULL, 'Drinks', NULL, 1" << "111" << "Drinks" << 25.0 << 8 << 5;
    QTest::newRow("minimum 0 shows 0") << "'222', 'Tea', 25, 10, 8, 0, 'Drinks', NULL, 1" << "222" << "Drinks" << 25.0
                                       << 8 << 0;
    QTest::newRow("negative stock shows as stored")
        << "NULL, 'Tea', 1234.5, 10, -7, 3, NULL, NULL, 1" << "" << "" << 1234.5 << -7 << 3;
    QTest::newRow("values beyond the fields show at their bounds")
        << "'333', 'Tea', 5000000, 10, 2000000, 20000, 'X', NULL, 1" << "333" << "X" << 999999.0 << 999999 << 9999;
}

void TestProductDialog::form_shows_the_stored_product()
{
    QFETCH(QString, values);
    QFETCH(QString, barcode);
    QFETCH(QString, category);
    QFETCH(double, price);
    QFETCH(int, stock);
    QFETCH(int, min_stock);
    TempStore store;
    const std::int64_t id = insert_product(store, values);
    ProductDialog dialog(get_product_by_id(id));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("แก้ไขสินค้า"));
    QCOMPARE(dialog.barcode->text(), barcode);
    QCOMPARE(dialog.name->text(), QStringLiteral("Tea"));
    QCOMPARE(dialog.category->text(), category);
    QCOMPARE(dialog.price->value(), price);
    QCOMPARE(dialog.cost->value(), 10.0);
    QCOMPARE(dialog.stock->value(), stock);
    QCOMPARE(dialog.min_stock->value(), min_stock);
}

void TestProductDialog::editing_keeps_negative_stock_and_image()
{
    TempStore store;
    const std::int64_t id = insert_product(store, "'777', 'Noodles', 10, 6, -3, 5, 'Food', 'img/noodles.png', 1");
    InventoryScreen screen;
    int shown_stock = 0;
    when_modal([&](QWidget* widget) {
        ProductDialog* dialog = as_dialog(widget);
        shown_stock = dialog->stock->value();
        retype(dialog->price, QStringLiteral("12"));
        press(dialog->buttons, QDialogButtonBox::Ok);
    });
    screen._edit_product(id);
    QCOMPARE(shown_stock, -3);
    QCOMPARE(store.scalar("SELECT price || '|' || stock || '|' || image_path || '|' || barcode FROM products"),
             QStringLiteral("12.0|-3|img/noodles.png|777"));
    QCOMPARE(store.scalar("SELECT count(*) FROM stock_logs"), QStringLiteral("0"));
    QCOMPARE(screen.model->index(0, 5).data().toString(), QStringLiteral("-3"));
}

void TestProductDialog::taken_barcode_keeps_the_form_open_data()
{
    QTest::addColumn<bool>("holder_active");
    QTest::addColumn<bool>("editing");   // else adding
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected_text");
    QTest::newRow("add, active holder, English")
        << true << false << "en"
        << "The barcode \"885\" is already used by the product \"Cola\".\nChange the barcode, or cancel.";
    QTest::newRow("add, deleted holder, English")
        << false << false << "en"
        << "The barcode \"885\" is already used by the deleted product \"Cola\".\n"
           "A deleted product keeps its barcode. Change the barcode, or cancel.";
    QTest::newRow("edit, active holder, Thai") << true << true << "th"
                                               << "บาร์โค้ด \"885\" ถูกใช้แล้วกับสินค้า \"Cola\"\n"
                                                  "กรุณาเปลี่ยนบาร์โค้ด หรือกดยกเลิก";
    QTest::newRow("edit, deleted holder, Thai")
        << false << true << "th"
        << "บาร์โค้ด \"885\" ถูกใช้แล้วกับสินค้าที่ลบไปแล้ว \"Cola\"\n"
           "สินค้าที่ลบแล้วยังคงใช้บาร์โค้ดนี้ กรุณาเปลี่ยนบาร์โค้ด หรือกดยกเลิก";
}

void TestProductDialog::taken_barcode_keeps_the_form_open()
{
    QFETCH(bool, holder_active);
    QFETCH(bool, editing);
    QFETCH(QString, language);
    QFETCH(QString, expected_text);
    TempStore store;
    set_setting(QStringLiteral("language"), language);
    insert_product(store, QStringLiteral("'885', 'Cola', 15, 9, 10, 5, 'Drinks', NULL, %1").arg(holder_active));
    const std::int64_t own = insert_product(store, "'900', 'Soda', 12, 7, 4, 5, 'Drinks', NULL, 1");
    const QString before = store.scalar("SELECT group_concat(id || barcode || name || price, ';') FROM products");
    InventoryScreen screen;

    BoxSeen seen;
    bool still_open = false;
    Typed kept;
    QString during;
    when_modal([&](QWidget* widget) {
        ProductDialog* dialog = as_dialog(widget);
        fill(dialog, {"  885 ", "Lemon Soda", "Fizzy", "14.5", "8", "6", "2"});
        answer_box(QMessageBox::Ok, &seen);
        press(dialog->buttons, QDialogButtonBox::Ok);
        still_open = dialog->isVisible();
        kept = {dialog->barcode->text(), dialog->name->text(), dialog->category->text(),
                QString::number(dialog->price->value()), QString::number(dialog->cost->value()),
                QString::number(dialog->stock->value()), QString::number(dialog->min_stock->value())};
        during = store.scalar("SELECT group_concat(id || barcode || name || price, ';') FROM products");
        retype(dialog->barcode, QStringLiteral("886"));
        press(dialog->buttons, QDialogButtonBox::Ok);
    });
    if (editing)
        screen._edit_product(own);
    else
        screen._add_product();

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, language == "en" ? QStringLiteral("Barcode already used") : QStringLiteral("บาร์โค้ดซ้ำ"));
    QCOMPARE(seen.text, expected_text);
    QVERIFY(still_open);
    // Nothing was stored while the form waited for a free barcode.
    QCOMPARE(during, before);
    QCOMPARE(kept.barcode, QStringLiteral("  885 "));
    QCOMPARE(kept.name, QStringLiteral("Lemon Soda"));
    QCOMPARE(kept.category, QStringLiteral("Fizzy"));
    QCOMPARE(kept.price, QStringLiteral("14.5"));
    QCOMPARE(kept.stock, QStringLiteral("6"));
    // With a free barcode the product is stored whole.
    QCOMPARE(store.scalar("SELECT id || '|' || name || '|' || category || '|' || price || '|' || stock"
                          " FROM products WHERE barcode = '886'"),
             QStringLiteral("%1|Lemon Soda|Fizzy|14.5|6").arg(editing ? own : own + 1));
    QCOMPARE(store.scalar("SELECT count(*) FROM products"), editing ? QStringLiteral("2") : QStringLiteral("3"));
}

void TestProductDialog::refused_save_reopens_the_form_filled_in()
{
    TempStore store;
    InventoryScreen screen;
    // A store that refuses every new product, as a full disk would.
    store.exec("CREATE TRIGGER refuse BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Inventory\\] Could not save the product: .*disk is full"));
    BoxSeen seen;
    QString reopened_name;
    double reopened_price = 0;
    int opened = 0;
    std::function<void(QWidget*)> answer;
    answer = [&](QWidget* widget) {
        ProductDialog* dialog = as_dialog(widget);
        ++opened;
        if (opened == 1) {
            fill(dialog, {"555", "Rice 5kg", "Food", "199", "150", "12", "4"});
            // The form comes back after the message.
            answer_box_then(QMessageBox::Ok, &seen, [&] { when_modal(answer); });
            press(dialog->buttons, QDialogButtonBox::Ok);
            return;
        }
        reopened_name = dialog->name->text();
        reopened_price = dialog->price->value();
        store.exec("DROP TRIGGER refuse");
        press(dialog->buttons, QDialogButtonBox::Ok);
    };
    when_modal(answer);
    screen._add_product();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("เกิดข้อผิดพลาด"));
    QVERIFY(seen.text.startsWith(QStringLiteral("บันทึกสินค้าไม่สำเร็จ\n")));
    QVERIFY(seen.text.contains(QStringLiteral("disk is full")));
    QCOMPARE(opened, 2);
    QCOMPARE(reopened_name, QStringLiteral("Rice 5kg"));
    QCOMPARE(reopened_price, 199.0);
    QCOMPARE(store.scalar("SELECT name || '|' || stock FROM products WHERE barcode = '555'"), QStringLiteral("Rice 5kg|12"));
}

QTEST_MAIN(TestProductDialog)
#include "test_product_dialog.moc"
