#include "core/database.h"
#include "core/translation.h"
#include "support/modal.h"
#include "support/store_fixture.h"
#include "ui/inventory.h"
#include "ui/product_dialog.h"
#include "ui/row_buttons_delegate.h"
#include "ui/table_model.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using namespace kestrova;
using kestrova::testing::answer_box;
using kestrova::testing::BoxSeen;
using kestrova::testing::answer_box_then;
using kestrova::testing::TempStore;
using kestrova::testing::when_modal;

namespace {

const QColor LOW_BACKGROUND(0xff, 0xf3, 0xcd);

// min_stock and barcode are SQL literals, so NULL can be stored.
void add(const TempStore& store, const QString& name, const QString& category, int stock,
         const QString& min_stock = QStringLiteral("5"), double price = 10, const QString& barcode = QStringLiteral("NULL"),
         int active = 1)
{
    store.exec(QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock, category, active)"
                              " VALUES (%1, '%2', %3, 1, %4, %5, '%6', %7)")
                   .arg(barcode, name, QString::number(price), QString::number(stock), min_stock, category,
                        QString::number(active)));
}

void show(InventoryScreen& screen)
{
    screen.resize(1100, 680);
    screen.show();
    if (!QTest::qWaitForWindowExposed(&screen))
        qFatal("The inventory page was not shown");
}

QStringList shown_names(const InventoryScreen& screen)
{
    QStringList names;
    for (int row = 0; row < screen.model->rowCount(); ++row)
        names << screen.model->index(row, 1).data().toString();
    return names;
}

QStringList filter_items(const InventoryScreen& screen)
{
    QStringList items;
    for (int i = 0; i < screen.cat_filter->count(); ++i)
        items << screen.cat_filter->itemText(i);
    return items;
}

int row_of(const InventoryScreen& screen, const QString& name)
{
    return int(shown_names(screen).indexOf(name));
}

QRect button_rect(const InventoryScreen& screen, int row, int button)
{
    const QModelIndex index = screen.model->index(row, 7);
    screen.table->scrollTo(index);
    return screen.row_buttons->button_rect(screen.table->visualRect(index), button);
}

void click_row_button(InventoryScreen& screen, int row, int button)
{
    QTest::mouseClick(screen.table->viewport(), Qt::LeftButton, {}, button_rect(screen, row, button).center());
}

// The painted background of a cell, or an invalid colour when it has none of its own.
QColor background(const QModelIndex& index)
{
    const QVariant brush = index.data(Qt::BackgroundRole);
    return brush.isValid() ? brush.value<QBrush>().color() : QColor();
}

QColor pixel(const InventoryScreen& screen, const QPoint& at)
{
    return screen.table->viewport()->grab().toImage().pixelColor(at);
}

// Answers the stock dialog: records its texts, types `typed` and confirms or cancels.
struct StockAsked {
    QString title;
    QString label;
    int start = 12345;
};
void answer_stock_dialog(const QString& typed, bool confirm, StockAsked* asked)
{
    when_modal([=](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        if (!dialog)
            qFatal("The modal widget is no input dialog: %s", widget->metaObject()->className());
        auto* spin = dialog->findChild<QSpinBox*>();
        asked->title = dialog->windowTitle();
        asked->label = dialog->labelText();
        asked->start = spin->value();
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, typed);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
}



} // namespace

class TestInventory : public QObject {
    Q_OBJECT
private slots:
    void listing_follows_search_and_filter_data();
    void listing_follows_search_and_filter();
    void all_label_follows_the_language_data();
    void all_label_follows_the_language();
    void vanished_category_empties_one_refresh_data();
    void vanished_category_empties_one_refresh();
    void row_shows_the_product();
    void low_stock_rows_are_painted_data();
    void low_stock_rows_are_painted();
    void summary_counts_only_shown_rows();
    void low_stock_box_lists_every_low_product_data();
    void low_stock_box_lists_every_low_product();
    void row_buttons_are_painted_in_full();
    void adjusting_stock_data();
    void adjusting_stock();
    void delete_asks_first_data();
    void delete_asks_first();
    void edit_button_edits_its_own_row();
    void refused_changes_are_told_data();
    void refused_changes_are_told();
};

void TestInventory::listing_follows_search_and_filter_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("items");
    const QStringList all = {"Chips", "Coke", "Water", "coke zero"};
    const QStringList thai_items = {"ทุกหมวดหมู่", "Drinks", "Snacks", "drinks"};
    QTest::newRow("blanks-only search lists every active product") << "th" << "   " << "" << all << thai_items;
    QTest::newRow("search ignores Latin letter case") << "th" << "COKE" << "" << QStringList{"Coke", "coke zero"}
                                                      << thai_items;
    QTest::newRow("search matches a category") << "th" << "snack" << "" << QStringList{"Chips"} << thai_items;
    QTest::newRow("category Drinks leaves out drinks")
        << "th" << "" << "Drinks" << QStringList{"Coke", "Water"} << thai_items;
    QTest::newRow("category drinks leaves out Drinks") << "th" << "" << "drinks" << QStringList{"coke zero"}
                                                       << thai_items;
    QTest::newRow("search and category together") << "th" << "e" << "Drinks" << QStringList{"Coke", "Water"}
                                                  << thai_items;
    QTest::newRow("English all label") << "en" << "" << "" << all
                                       << QStringList{"All Categories", "Drinks", "Snacks", "drinks"};
}

void TestInventory::listing_follows_search_and_filter()
{
    QFETCH(QString, language);
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(QStringList, names);
    QFETCH(QStringList, items);
    TempStore store;
    set_setting(QStringLiteral("language"), language);
    add(store, "Coke", "Drinks", 20);
    add(store, "coke zero", "drinks", 20);
    add(store, "Chips", "Snacks", 20);
    add(store, "Water", "Drinks", 20);
    add(store, "Cola of old", "Retired", 20, "5", 10, "NULL", 0);
    InventoryScreen screen;
    show(screen);
    QTest::keyClicks(screen.search, search);
    if (!category.isEmpty())
        screen.cat_filter->setCurrentIndex(screen.cat_filter->findText(category));
    QCOMPARE(shown_names(screen), names);
    QCOMPARE(filter_items(screen), items);
    QCOMPARE(screen.cat_filter->currentText(), category.isEmpty() ? items.first() : category);
    const QString summary = language == "en" ? QStringLiteral("%1 products  |  0 low stock")
                                             : QStringLiteral("สินค้าทั้งหมด %1 รายการ  |  สินค้าใกล้หมด 0 รายการ");
    QCOMPARE(screen.summary_lbl->text(), summary.arg(names.size()));
}

void TestInventory::all_label_follows_the_language_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("label");
    QTest::newRow("Thai to English") << "th" << "en" << "All Categories";
    QTest::newRow("English to Thai") << "en" << "th" << "ทุกหมวดหมู่";
}

void TestInventory::all_label_follows_the_language()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, label);
    TempStore store;
    set_setting(QStringLiteral("language"), from);
    add(store, "Coke", "Drinks", 20);
    add(store, "Chips", "Snacks", 20);
    InventoryScreen screen;
    QCOMPARE(screen.model->rowCount(), 2);
    // The switch refreshes the page while the filter still shows the old language's label.
    set_lang(to);
    QCOMPARE(screen.cat_filter->itemText(0), label);
    QCOMPARE(screen.cat_filter->currentIndex(), 0);
    QCOMPARE(shown_names(screen), (QStringList{"Chips", "Coke"}));
}

void TestInventory::vanished_category_empties_one_refresh_data()
{
    QTest::addColumn<bool>("by_delete");   // else the last product moves to another category
    QTest::addColumn<QStringList>("afterwards");
    QTest::newRow("last product deleted") << true << QStringList{"Chips"};
    QTest::newRow("last product moved") << false << QStringList{"Chips", "Tea"};
}

void TestInventory::vanished_category_empties_one_refresh()
{
    QFETCH(bool, by_delete);
    QFETCH(QStringList, afterwards);
    TempStore store;
    add(store, "Tea", "Leaves", 20);
    add(store, "Chips", "Snacks", 20);
    InventoryScreen screen;
    show(screen);
    screen.cat_filter->setCurrentIndex(screen.cat_filter->findText("Leaves"));
    QCOMPARE(shown_names(screen), QStringList{"Tea"});

    if (by_delete) {
        answer_box(QMessageBox::Yes);
        click_row_button(screen, 0, InventoryScreen::DeleteButton);
    } else {
        when_modal([](QWidget* widget) {
            auto* dialog = qobject_cast<ProductDialog*>(widget);
            dialog->category->setFocus();
            QTest::keyClick(dialog->category, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->category, "Drinks");
            QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        click_row_button(screen, 0, InventoryScreen::EditButton);
    }
    // That refresh still filtered by the vanished category; the filter is back on "all".
    QCOMPARE(screen.model->rowCount(), 0);
    QCOMPARE(screen.cat_filter->currentIndex(), 0);
    QVERIFY(!filter_items(screen).contains("Leaves"));
    QCOMPARE(screen.summary_lbl->text(), QStringLiteral("สินค้าทั้งหมด 0 รายการ  |  สินค้าใกล้หมด 0 รายการ"));
    screen.refresh();
    QCOMPARE(shown_names(screen), afterwards);
}

void TestInventory::row_shows_the_product()
{
    TempStore store;
    add(store, "Rice 5kg", "Food", 12, "3", 1234.5);
    store.exec("UPDATE products SET cost = 1000");
    add(store, "Salt", "Food", 4, "NULL", 8, "'8850001'");
    InventoryScreen screen;
    QStringList headers;
    for (int column = 0; column < 8; ++column)
        headers << screen.model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"บาร์โค้ด", "ชื่อสินค้า", "หมวดหมู่", "ราคาขาย", "ทุนสินค้า", "สต็อก", "ขั้นต่ำ", "ดำเนินการ"}));
    QStringList rice, salt;
    for (int column = 0; column < 8; ++column) {
        rice << screen.model->index(0, column).data().toString();
        salt << screen.model->index(1, column).data().toString();
    }
    QCOMPARE(rice, (QStringList{"", "Rice 5kg", "Food", "฿1,234.50", "฿1,000.00", "12", "3", ""}));
    QCOMPARE(salt, (QStringList{"8850001", "Salt", "Food", "฿8.00", "฿1.00", "4", "", ""}));
}

void TestInventory::low_stock_rows_are_painted_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("min_stock");
    QTest::addColumn<bool>("low");
    QTest::newRow("stock equal to its minimum") << 5 << 5 << true;
    QTest::newRow("one above its minimum") << 6 << 5 << false;
    QTest::newRow("minimum 0 and stock 0") << 0 << 0 << true;
    QTest::newRow("one above a minimum of 0") << 1 << 0 << false;
    QTest::newRow("negative stock") << -2 << 0 << true;
}

void TestInventory::low_stock_rows_are_painted()
{
    QFETCH(int, stock);
    QFETCH(int, min_stock);
    QFETCH(bool, low);
    TempStore store;
    add(store, "Flour", "Baking", stock, QString::number(min_stock));
    add(store, "Yeast", "Baking", 50, "5");
    InventoryScreen screen;
    show(screen);
    const int row = row_of(screen, "Flour");
    const int other = row_of(screen, "Yeast");
    for (int column = 0; column < 7; ++column) {
        QCOMPARE(background(screen.model->index(row, column)), low ? LOW_BACKGROUND : QColor());
        QCOMPARE(background(screen.model->index(other, column)), QColor());
    }
    QVERIFY(!screen.model->index(row, 7).data(Qt::BackgroundRole).isValid());
    // What a person sees: the cell's colour on screen, next to a row that is not low.
    const QPoint inside = screen.table->visualRect(screen.model->index(row, 5)).topLeft() + QPoint(2, 2);
    const QPoint inside_other = screen.table->visualRect(screen.model->index(other, 5)).topLeft() + QPoint(2, 2);
    QCOMPARE(pixel(screen, inside) == LOW_BACKGROUND, low);
    QVERIFY(pixel(screen, inside_other) != LOW_BACKGROUND);
    QCOMPARE(screen.summary_lbl->text(),
             QStringLiteral("สินค้าทั้งหมด 2 รายการ  |  สินค้าใกล้หมด %1 รายการ").arg(low ? 1 : 0));
}

void TestInventory::summary_counts_only_shown_rows()
{
    TempStore store;
    set_setting(QStringLiteral("language"), "en");
    add(store, "Sugar", "Baking", 3, "5");
    add(store, "Salt", "Spice", -2, "0");
    add(store, "Pepper", "Spice", 9, "5");
    add(store, "Rice", "Food", 40, "5");
    InventoryScreen screen;
    QCOMPARE(screen.summary_lbl->text(), QStringLiteral("4 products  |  2 low stock"));
    screen.cat_filter->setCurrentIndex(screen.cat_filter->findText("Spice"));
    QCOMPARE(screen.summary_lbl->text(), QStringLiteral("2 products  |  1 low stock"));
    QTest::keyClicks(screen.search, "Pep");
    QCOMPARE(screen.summary_lbl->text(), QStringLiteral("1 products  |  0 low stock"));
}

void TestInventory::low_stock_box_lists_every_low_product_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("any_low");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("English, none low") << "en" << false << "Low Stock" << "All products are adequately stocked!"
                                       << int(QMessageBox::Information);
    QTest::newRow("Thai, none low") << "th" << false << "สินค้าใกล้หมด" << "สินค้าทั้งหมดมีจำนวนเพียงพอ!"
                                    << int(QMessageBox::Information);
    QTest::newRow("English, two low")
        << "en" << true << "Low Stock (2 items)"
        << "Low stock products:\n\n  • Salt: -2 left (min: 0)\n  • Sugar: 3 left (min: 5)\n" << int(QMessageBox::Warning);
    QTest::newRow("Thai, two low") << "th" << true << "สินค้าใกล้หมด (2 รายการ)"
                                   << "รายการสินค้าใกล้หมด:\n\n  • Salt: -2 left (min: 0)\n  • Sugar: 3 left (min: 5)\n"
                                   << int(QMessageBox::Warning);
}

void TestInventory::low_stock_box_lists_every_low_product()
{
    QFETCH(QString, language);
    QFETCH(bool, any_low);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    TempStore store;
    set_setting(QStringLiteral("language"), language);
    add(store, "Rice", "Food", 40, "5");
    if (any_low) {
        add(store, "Sugar", "Baking", 3, "5");
        add(store, "Salt", "Spice", -2, "0");
    }
    add(store, "Old stock", "Food", 0, "5", 10, "NULL", 0);   // deleted: never listed
    InventoryScreen screen;
    show(screen);
    // The box ignores what the search shows.
    QTest::keyClicks(screen.search, "Rice");
    QCOMPARE(screen.model->rowCount(), 1);
    BoxSeen seen;
    answer_box(QMessageBox::Ok, &seen);
    QTest::mouseClick(screen.low_stock_btn, Qt::LeftButton);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.icon, icon);
}

void TestInventory::row_buttons_are_painted_in_full()
{
    TempStore store;
    add(store, "Sugar", "Baking", 30, "5");
    InventoryScreen screen;
    show(screen);
    const QRect cell = screen.table->visualRect(screen.model->index(0, 7));
    const QColor expected[] = {QColor(Qt::white), QColor(0x34, 0x98, 0xdb), QColor(0xe7, 0x4c, 0x3c)};
    const int widest[] = {60, 60, 50};
    QRect previous;
    for (int button = 0; button < 3; ++button) {
        const QRect rect = button_rect(screen, 0, button);
        QVERIFY2(cell.contains(rect), "every button lies whole inside the actions column");
        QVERIFY(rect.width() <= widest[button]);
        QVERIFY(rect.left() > previous.right());
        QCOMPARE(pixel(screen, QPoint(rect.left() + 3, rect.center().y())), expected[button]);
        previous = rect;
    }
    QCOMPARE(screen.row_buttons->buttons().at(1).text, QStringLiteral("สต็อก"));
}

void TestInventory::adjusting_stock_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("stock");
    QTest::addColumn<QString>("ledger");   // "change|reason|note" of the one new row, or empty
    QTest::newRow("-5 on 3 leaves -2") << "-5" << true << -2 << "-5|manual|Manual adjustment";
    QTest::newRow("+7 on 3 leaves 10") << "7" << true << 10 << "7|manual|Manual adjustment";
    QTest::newRow("0 writes nothing") << "0" << true << 3 << "";
    QTest::newRow("cancel writes nothing") << "-5" << false << 3 << "";
}

void TestInventory::adjusting_stock()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(int, stock);
    QFETCH(QString, ledger);
    TempStore store;
    add(store, "Apple", "Fruit", 30, "5");
    add(store, "Sugar", "Baking", 3, "2");
    InventoryScreen screen;
    show(screen);
    // Added behind the page's back: it shows only if the page reloads.
    add(store, "Zucchini", "Vegetable", 8, "1");

    StockAsked asked;
    answer_stock_dialog(typed, confirm, &asked);
    click_row_button(screen, row_of(screen, "Sugar"), InventoryScreen::StockButton);
    QCOMPARE(asked.title, QStringLiteral("ปรับปรุงสต็อก"));
    QCOMPARE(asked.label, QStringLiteral("เพิ่ม/ลด สต็อกสินค้าสำหรับ:\nSugar\n(ใส่ค่าลบเพื่อลด)"));
    QCOMPARE(asked.start, 0);

    QCOMPARE(store.scalar("SELECT stock FROM products WHERE name = 'Sugar'").toInt(), stock);
    QCOMPARE(store.scalar("SELECT stock FROM products WHERE name = 'Apple'"), QStringLiteral("30"));
    QCOMPARE(store.scalar("SELECT group_concat(change || '|' || reason || '|' || note || '|' || product_id, ';')"
                          " FROM stock_logs"),
             ledger.isEmpty() ? QString() : ledger + QStringLiteral("|2"));
    const bool stored = !ledger.isEmpty();
    QCOMPARE(screen.model->rowCount(), stored ? 3 : 2);
    const int row = row_of(screen, "Sugar");
    QCOMPARE(screen.model->index(row, 5).data().toString(), QString::number(stored ? stock : 3));
    // -2 is at or below the minimum of 2, 10 is not.
    QCOMPARE(screen.is_low(row), (stored ? stock : 3) <= 2);
}

void TestInventory::delete_asks_first_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Yes deletes") << int(QMessageBox::Yes) << "0" << QStringList{"Apple"};
    QTest::newRow("No keeps") << int(QMessageBox::No) << "1" << QStringList{"Apple", "Sugar"};
}

void TestInventory::delete_asks_first()
{
    QFETCH(int, answer);
    QFETCH(QString, active);
    QFETCH(QStringList, names);
    TempStore store;
    add(store, "Apple", "Fruit", 30, "5", 10, "'111'");
    add(store, "Sugar", "Baking", 3, "2", 10, "'222'");
    InventoryScreen screen;
    show(screen);
    BoxSeen seen;
    answer_box(answer, &seen);
    click_row_button(screen, row_of(screen, "Sugar"), InventoryScreen::DeleteButton);
    QCOMPARE(seen.title, QStringLiteral("ลบ"));
    QCOMPARE(seen.text, QStringLiteral("คุณแน่ใจหรือไม่ว่าต้องการลบรายการนี้?"));
    QCOMPARE(seen.icon, int(QMessageBox::Question));
    // A deleted product stays in the store with its barcode.
    QCOMPARE(store.scalar("SELECT active || barcode FROM products WHERE name = 'Sugar'"), active + "222");
    QCOMPARE(store.scalar("SELECT active FROM products WHERE name = 'Apple'"), QStringLiteral("1"));
    QCOMPARE(shown_names(screen), names);
}

void TestInventory::edit_button_edits_its_own_row()
{
    TempStore store;
    add(store, "Apple", "Fruit", 30, "5");
    add(store, "Banana", "Fruit", 12, "5");
    add(store, "Cherry", "Fruit", 7, "5");
    InventoryScreen screen;
    show(screen);
    QString opened;
    when_modal([&opened](QWidget* widget) {
        auto* dialog = qobject_cast<ProductDialog*>(widget);
        opened = dialog->name->text();
        dialog->name->setFocus();
        QTest::keyClick(dialog->name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->name, "Blueberry");
        QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    click_row_button(screen, 1, InventoryScreen::EditButton);
    QCOMPARE(opened, QStringLiteral("Banana"));
    QCOMPARE(shown_names(screen), (QStringList{"Apple", "Blueberry", "Cherry"}));
    QCOMPARE(store.scalar("SELECT stock FROM products WHERE name = 'Blueberry'"), QStringLiteral("12"));
    QCOMPARE(store.scalar("SELECT count(*) FROM stock_logs"), QStringLiteral("0"));
}

void TestInventory::refused_changes_are_told_data()
{
    QTest::addColumn<bool>("adjusting");   // else deleting
    QTest::newRow("stock change") << true;
    QTest::newRow("delete") << false;
}

void TestInventory::refused_changes_are_told()
{
    QFETCH(bool, adjusting);
    TempStore store;
    set_setting(QStringLiteral("language"), "en");
    add(store, "Sugar", "Baking", 3, "2");
    InventoryScreen screen;
    show(screen);
    store.exec(adjusting ? "CREATE TRIGGER refuse BEFORE INSERT ON stock_logs BEGIN SELECT RAISE(ABORT, 'disk is full'); END"
                         : "CREATE TRIGGER refuse BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(adjusting ? "^\\[Inventory\\] Could not adjust the stock: .*disk is full"
                                                      : "^\\[Inventory\\] Could not delete the product: .*disk is full"));
    BoxSeen seen;
    StockAsked again;
    if (adjusting) {
        when_modal([&](QWidget* widget) {
            // After the message the amount is asked again, filled in; this time the user cancels.
            answer_box_then(QMessageBox::Ok, &seen, [&] { answer_stock_dialog(QString(), false, &again); });
            auto* dialog = qobject_cast<QInputDialog*>(widget);
            auto* spin = dialog->findChild<QSpinBox*>();
            spin->setFocus();
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, "-5");
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        click_row_button(screen, 0, InventoryScreen::StockButton);
    } else {
        BoxSeen question;
        answer_box_then(QMessageBox::Yes, &question, [&] { answer_box(QMessageBox::Ok, &seen); });
        click_row_button(screen, 0, InventoryScreen::DeleteButton);
    }
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Error"));
    QVERIFY2(seen.text.startsWith(adjusting ? "The stock change could not be saved.\n" : "The product could not be deleted.\n"),
             qPrintable(seen.text));
    QVERIFY(seen.text.contains("disk is full"));
    if (adjusting)
        QCOMPARE(again.start, -5);
    QCOMPARE(store.scalar("SELECT stock || '|' || active FROM products"), QStringLiteral("3|1"));
    QCOMPARE(store.scalar("SELECT count(*) FROM stock_logs"), QStringLiteral("0"));
    QCOMPARE(shown_names(screen), QStringList{"Sugar"});
}

QTEST_MAIN(TestInventory)
#include "test_inventory.moc"
