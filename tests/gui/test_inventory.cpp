/*
 * GUI tests of the inventory page: how it lists, searches and filters products by category, how it
 * paints and counts low stock, and how its row buttons, stock dialog, delete question and product
 * form change the store. Most tests build a TestShop, add products through the local add() helper,
 * show an InventoryScreen and drive it by object names; they then check both the widgets and the
 * stored rows through SQL. A box is answered by queuing MessageBox::set_next_answer before the
 * click that raises it, and cleanup() fails the test if any box is left unanswered. Failures in
 * the store are produced on purpose with SQLite triggers or by moving the database file away, and
 * the tests expect a warning in the log and a box telling the user. The cashier tests sign users
 * in with PINs and check the owner's approval prompt, the audit records and the stock ledger.
 */
#include "core/store/catalogue.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/catalogue/inventory_model.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/stock_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <tuple>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The background that a low-stock row's cells report; it is compared both with the model's
// BackgroundRole and with the pixel shown on screen.
const QColor LOW_BACKGROUND(0xff, 0xf3, 0xcd);
// The column indices follow the model's header order: name 1, price 3, cost 4, stock 5, minimum 6
// (STOCK + 1), and the row buttons in 7.
constexpr int NAME = 1;
constexpr int STOCK = 5;
constexpr int ACTIONS = 7;

// The price is fixed at 10 and the cost at 1, so tests vary only the name, the category, the
// stock, the minimum (5 unless given) and the barcode (empty unless given); returns the new
// product's id.
std::int64_t add(TestShop& shop, const QString& name, const QString& category, std::int64_t stock,
                 std::int64_t min_stock = 5, const QString& barcode = QString())
{
    return shop.add({.name = name,
                     .price = 10,
                     .stock = stock,
                     .barcode = barcode,
                     .category = category,
                     .cost = 1,
                     .min_stock = min_stock});
}

DataTableView* table(const QWidget* page)
{
    return find<DataTableView>(page, "table");
}

QStringList names(const QWidget* page)
{
    // The names in the order the page shows them, top to bottom.
    return column(table(page), NAME);
}

int row_of(const QWidget* page, const QString& name)
{
    // Gives -1 when the name is not listed, as indexOf does.
    return int(names(page).indexOf(name));
}

QStringList filter_items(const QWidget* page)
{
    // Every entry of the category filter, the "all" label first.
    auto* filter = find<QComboBox>(page, "cat_filter");
    QStringList items;
    for (int i = 0; i < filter->count(); ++i)
        items << filter->itemText(i);
    return items;
}

QString summary(const QWidget* page)
{
    return find<QLabel>(page, "summary_lbl")->text();
}

QString thai_summary(int count, int low)
{
    // The summary text that the page shows in Thai, with the count of listed products and the
    // count of low ones filled in.
    return QStringLiteral("สินค้าทั้งหมด %1 รายการ  |  สินค้าใกล้หมด %2 รายการ").arg(count).arg(low);
}

// The painted background of a cell, or an invalid colour when it has none of its own.
QColor background(const QWidget* page, int row, int column)
{
    const QVariant brush = table(page)->model()->index(row, column).data(Qt::BackgroundRole);
    // An invalid BackgroundRole means the model sets no colour for the cell; it is mapped to an
    // invalid QColor, so comparing with QColor() means "no background of its own".
    return brush.isValid() ? brush.value<QBrush>().color() : QColor();
}

// The colour on screen a little inside the cell's top left corner.
QColor pixel(const QWidget* page, int row, int column)
{
    DataTableView* view = table(page);
    // The point sits 2 pixels inside the cell's top-left corner, so the sample falls inside the
    // cell rather than on its edge; the whole viewport is grabbed as an image to read it.
    const QPoint inside = view->visualRect(view->model()->index(row, column)).topLeft() + QPoint(2, 2);
    return view->viewport()->grab().toImage().pixelColor(inside);
}

QLineEdit* amount_field(QDialog* dialog)
{
    return find<QLineEdit>(dialog, "stock_change");
}

// Types `typed` as the stock change, picks `reason` from the list (none when empty), and
// presses OK, or Cancel.
void answer_stock(QDialog* dialog, const QString& typed, const QString& reason, bool confirm)
{
    // A dialog that did not open fails here, instead of passing null on to find().
    QVERIFY2(dialog, "the stock dialog did not open");
    retype(amount_field(dialog), typed);
    if (!reason.isEmpty())
        choose(find<QComboBox>(dialog, "stock_reason"), reason);
    click(find<QPushButton>(dialog, confirm ? "stock_ok" : "stock_cancel"));
}

// The PINs given to the owner and the cashier in the tests that switch PINs on; each test uses one
// as the wrong PIN for the other.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// The record of the changes, oldest first: "action|user|approved by|till|detail" (setting
// up the users and their approvals left out), this till written as "till".
QString changes_recorded(TestShop& shop)
{
    // The rows helper joins the fields with "|" and the rows with ",", as the expected strings
    // show, and null names come out empty through COALESCE; replacing "|<till>|" with "|till|"
    // keeps the expected strings the same whatever this till is called.
    return shop
        .rows(
            QStringLiteral("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, ''), till, detail"
                           " FROM audit_log WHERE action NOT IN ('owner_created', 'user_added', 'sign_in', 'approval',"
                           " 'approval_refused') ORDER BY id"))
        .replace(QStringLiteral("|") + shop.store().till_name() + QStringLiteral("|"), QStringLiteral("|till|"));
}

} // namespace

class TestInventory : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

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
    void search_without_the_store_keeps_the_list();
    void stock_changes_in_the_products_unit_data();
    void stock_changes_in_the_products_unit();
    void a_cashier_at_the_inventory_data();
    void a_cashier_at_the_inventory();
    void costs_are_the_owners_data();
    void costs_are_the_owners();
    void an_edit_keeps_the_stock_sold_meanwhile_and_a_stale_one_is_refused_data() { add_engine_column(); }
    void an_edit_keeps_the_stock_sold_meanwhile_and_a_stale_one_is_refused();

private:
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestInventory::cleanup()
{
    // Clears any queued answer that a test set but never used, so it cannot answer a box in the
    // next test; then any box left unanswered fails this test.
    MessageBox::set_next_answer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestInventory::listing_follows_search_and_filter_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("summary");
    // The four active products in the order the page lists them: "coke zero" comes after "Water"
    // because lowercase letters sort after capitals.
    const QStringList all = {"Chips", "Coke", "Water", "coke zero"};
    // The filter offers "Drinks" and "drinks" as two separate categories; "Retired" is missing
    // because its only product is deleted.
    const QStringList thai_items = {"ทุกหมวดหมู่", "Drinks", "Snacks", "drinks"};
    // A search made only of blanks is taken as no search at all.
    QTest::newRow("blanks-only search lists every active product") << "th"
                                                                   << "   "
                                                                   << "" << all << thai_items << thai_summary(4, 0);
    // "COKE" finds both "Coke" and "coke zero": case is ignored for Latin letters.
    QTest::newRow("search ignores Latin letter case")
        << "th"
        << "COKE"
        << "" << QStringList{"Coke", "coke zero"} << thai_items << thai_summary(2, 0);
    // "snack" matches the category "Snacks" and none of the names.
    QTest::newRow("search matches a category") << "th"
                                               << "snack"
                                               << "" << QStringList{"Chips"} << thai_items << thai_summary(1, 0);
    // The category filter compares case exactly, so "Drinks" excludes "coke zero" in "drinks".
    QTest::newRow("category Drinks leaves out drinks")
        << "th"
        << ""
        << "Drinks" << QStringList{"Coke", "Water"} << thai_items << thai_summary(2, 0);
    QTest::newRow("category drinks leaves out Drinks")
        << "th"
        << ""
        << "drinks" << QStringList{"coke zero"} << thai_items << thai_summary(1, 0);
    // Every Drinks product contains an "e", so both are listed; the search and the filter apply
    // together.
    QTest::newRow("search and category together")
        << "th"
        << "e"
        << "Drinks" << QStringList{"Coke", "Water"} << thai_items << thai_summary(2, 0);
    // Each stock of 20 is above its minimum of 5, so none is low.
    QTest::newRow("English all label") << "en"
                                       << ""
                                       << "" << all << QStringList{"All Categories", "Drinks", "Snacks", "drinks"}
                                       << "4 products  |  0 low stock";
}

void TestInventory::listing_follows_search_and_filter()
{
    QFETCH(QString, language);
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(QStringList, names);
    QFETCH(QStringList, items);
    QFETCH(QString, summary);
    TestShop shop(language);
    add(shop, "Coke", "Drinks", 20);
    add(shop, "coke zero", "drinks", 20);
    add(shop, "Chips", "Snacks", 20);
    add(shop, "Water", "Drinks", 20);
    // The product is created and then deleted before the page opens, so it must appear in neither
    // the list nor the filter.
    shop.store().catalogue().delete_product(add(shop, "Cola of old", "Retired", 20), shop.access().actor());
    InventoryScreen page(shop.context());
    show_page(&page);

    QTest::keyClicks(find<QLineEdit>(&page, "search"), search);
    if (!category.isEmpty())
        choose(find<QComboBox>(&page, "cat_filter"), category);

    QCOMPARE(::names(&page), names);
    QCOMPARE(filter_items(&page), items);
    // The filter shows the chosen category, or the "all" label when none was chosen.
    QCOMPARE(find<QComboBox>(&page, "cat_filter")->currentText(), category.isEmpty() ? items.first() : category);
    QCOMPARE(::summary(&page), summary);
}

void TestInventory::all_label_follows_the_language_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("label");
    QTest::newRow("Thai to English") << "th"
                                     << "English"
                                     << "All Categories";
    QTest::newRow("English to Thai") << "en"
                                     << "ไทย (Thai)"
                                     << "ทุกหมวดหมู่";
}

void TestInventory::all_label_follows_the_language()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, label);
    TestShop shop(from);
    add(shop, "Coke", "Drinks", 20);
    add(shop, "Chips", "Snacks", 20);
    // The whole main window is used, so the language switch on its settings page reaches the
    // inventory page.
    MainWindow window(shop.context());
    window.show();
    // The inventory page is visited first, so it has been loaded in the old language before the
    // switch.
    click(find<QPushButton>(&window, "nav_inventory"));
    click(find<QPushButton>(&window, "nav_settings"));

    // The switch reloads the inventory while its filter still shows the old language's label.
    choose(find<QComboBox>(&window, "language"), to);

    const QWidget* page = find<QWidget>(&window, "inventory_screen");
    auto* filter = find<QComboBox>(page, "cat_filter");
    // The first entry takes the new language's label and stays selected, and both products are
    // still listed.
    QCOMPARE(filter->itemText(0), label);
    QCOMPARE(filter->currentIndex(), 0);
    QCOMPARE(names(page), (QStringList{"Chips", "Coke"}));
}

void TestInventory::vanished_category_empties_one_refresh_data()
{
    QTest::addColumn<bool>("by_delete"); // else the last product moves to another category
    QTest::addColumn<QStringList>("afterwards");
    QTest::newRow("last product deleted") << true << QStringList{"Chips"};
    QTest::newRow("last product moved") << false << QStringList{"Chips", "Tea"};
}

void TestInventory::vanished_category_empties_one_refresh()
{
    QFETCH(bool, by_delete);
    QFETCH(QStringList, afterwards);
    TestShop shop;
    add(shop, "Tea", "Leaves", 20);
    add(shop, "Chips", "Snacks", 20);
    InventoryScreen page(shop.context());
    show_page(&page);
    // With the filter on "Leaves", only Tea is listed.
    choose(find<QComboBox>(&page, "cat_filter"), "Leaves");
    QCOMPARE(names(&page), QStringList{"Tea"});

    if (by_delete) {
        // Yes answers the delete question, so the product is removed.
        MessageBox::set_next_answer(MessageBox::Yes);
        click_row_button(table(&page), 0, ACTIONS, InventoryScreen::DeleteButton);
    } else {
        click_row_button(table(&page), 0, ACTIONS, InventoryScreen::EditButton);
        auto* form = shown<ProductDialog>();
        QVERIFY(form);
        // Moving Tea to "Drinks" leaves "Leaves" without products, just as deleting Tea does.
        retype(find<QLineEdit>(form, "category"), "Drinks");
        click(find<QPushButton>(form, "ok_btn"));
    }
    // That refresh still filtered by the vanished category; the filter is back on "all".
    QCOMPARE(table(&page)->model()->rowCount(), 0);
    QCOMPARE(find<QComboBox>(&page, "cat_filter")->currentIndex(), 0);
    QVERIFY(!filter_items(&page).contains("Leaves"));
    QCOMPARE(summary(&page), thai_summary(0, 0));

    page.refresh(); // as the main window does when the page is shown again
    // After the delete only Chips is left; after the move, Tea is listed again under its new
    // category.
    QCOMPARE(names(&page), afterwards);
}

void TestInventory::row_shows_the_product()
{
    TestShop shop;
    shop.add({.name = "Rice 5kg",
              .price = 1234.5,
              .stock = 12,
              .barcode = "",
              .category = "Food",
              .cost = 1000,
              .min_stock = 3});
    shop.add(
        {.name = "Salt", .price = 8, .stock = 4, .barcode = "8850001", .category = "Food", .cost = 1, .min_stock = 5});
    // add() always gives a minimum, so SQL clears Salt's minimum to test an empty minimum cell.
    shop.exec("UPDATE products SET min_stock = NULL WHERE name = 'Salt'");
    InventoryScreen page(shop.context());
    // The model is read without showing the page.
    const QAbstractItemModel* model = table(&page)->model();
    QStringList headers, rice, salt;
    for (int c = 0; c < model->columnCount(); ++c) {
        headers << model->headerData(c, Qt::Horizontal).toString();
        rice << cell(table(&page), 0, c);
        salt << cell(table(&page), 1, c);
    }
    // Eight headers, the last for the actions column; that column's cells hold empty text, because
    // its buttons are painted.
    QCOMPARE(headers, (QStringList{"บาร์โค้ด", "ชื่อสินค้า", "หมวดหมู่", "ราคาขาย", "ทุนสินค้า", "สต็อก", "ขั้นต่ำ", "ดำเนินการ"}));
    // Prices show the baht sign, a thousands comma and two decimals, so 1234.5 shows as
    // "฿1,234.50"; the empty barcode shows as an empty cell.
    QCOMPARE(rice, (QStringList{"", "Rice 5kg", "Food", "฿1,234.50", "฿1,000.00", "12", "3", ""}));
    // The cleared minimum shows as an empty cell.
    QCOMPARE(salt, (QStringList{"8850001", "Salt", "Food", "฿8.00", "฿1.00", "4", "", ""}));
    // As wide as the page is in the smallest main window, the names still have room to be read.
    page.resize(820, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // At that width the name column must be at least 140 pixels wide.
    QVERIFY2(table(&page)->columnWidth(NAME) >= 140, qPrintable(QString::number(table(&page)->columnWidth(NAME))));
}

void TestInventory::low_stock_rows_are_painted_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("min_stock");
    QTest::addColumn<bool>("low");
    // A row is low when its stock is at or below its minimum: 5 against 5 is low, 6 against 5 is
    // not.
    QTest::newRow("stock equal to its minimum") << 5 << 5 << true;
    QTest::newRow("one above its minimum") << 6 << 5 << false;
    // A minimum of 0 still counts a stock of 0, or -2 below it, as low, while 1 is not low.
    QTest::newRow("minimum 0 and stock 0") << 0 << 0 << true;
    QTest::newRow("one above a minimum of 0") << 1 << 0 << false;
    QTest::newRow("negative stock") << -2 << 0 << true;
}

void TestInventory::low_stock_rows_are_painted()
{
    QFETCH(int, stock);
    QFETCH(int, min_stock);
    QFETCH(bool, low);
    TestShop shop;
    add(shop, "Flour", "Baking", stock, min_stock);
    add(shop, "Yeast", "Baking", 50, 5);
    InventoryScreen page(shop.context());
    show_page(&page);
    const int row = row_of(&page, "Flour");
    const int other = row_of(&page, "Yeast");
    // Every column before the actions column takes the low colour when the row is low; Yeast, at
    // 50 against 5, never does.
    for (int c = 0; c < ACTIONS; ++c) {
        QCOMPARE(background(&page, row, c), low ? LOW_BACKGROUND : QColor());
        QCOMPARE(background(&page, other, c), QColor());
    }
    // The actions column never gets a background, even on a low row.
    QCOMPARE(background(&page, row, ACTIONS), QColor());
    // What a person sees: the cell's colour on screen, next to a row that is not low.
    QCOMPARE(pixel(&page, row, STOCK) == LOW_BACKGROUND, low);
    QVERIFY(pixel(&page, other, STOCK) != LOW_BACKGROUND);
    // Two products listed, with one low when Flour is low.
    QCOMPARE(summary(&page), thai_summary(2, low ? 1 : 0));
}

void TestInventory::summary_counts_only_shown_rows()
{
    TestShop shop("en");
    // Sugar (3 against 5) and Salt (-2 against 0) are low; Pepper and Rice are not, so 2 of the 4
    // are low.
    add(shop, "Sugar", "Baking", 3, 5);
    add(shop, "Salt", "Spice", -2, 0);
    add(shop, "Pepper", "Spice", 9, 5);
    add(shop, "Rice", "Food", 40, 5);
    InventoryScreen page(shop.context());
    show_page(&page);
    QCOMPARE(summary(&page), QStringLiteral("4 products  |  2 low stock"));
    choose(find<QComboBox>(&page, "cat_filter"), "Spice");
    // Filtered to "Spice", Salt and Pepper remain, one of them low.
    QCOMPARE(summary(&page), QStringLiteral("2 products  |  1 low stock"));
    QTest::keyClicks(find<QLineEdit>(&page, "search"), "Pep");
    // The search "Pep" leaves only Pepper, which is not low, and the word "product" becomes
    // singular.
    QCOMPARE(summary(&page), QStringLiteral("1 product  |  0 low stock"));
}

void TestInventory::low_stock_box_lists_every_low_product_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("any_low");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("English, none low") << "en" << false << "Low Stock"
                                       << "All products are adequately stocked!" << int(QMessageBox::Information);
    QTest::newRow("Thai, none low") << "th" << false << "สินค้าใกล้หมด"
                                    << "สินค้าทั้งหมดมีจำนวนเพียงพอ!" << int(QMessageBox::Information);
    // Low products are listed in order of name, Salt before Sugar, one bullet line each with the
    // stock left and the minimum; in this data the item lines are the same in both languages.
    QTest::newRow("English, two low")
        << "en" << true << "Low Stock (2 items)"
        << "Low stock products:\n\n  • Salt: -2 left (min: 0)\n  • Sugar: 3 left (min: 5)\n"
        << int(QMessageBox::Warning);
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
    TestShop shop(language);
    add(shop, "Rice", "Food", 40, 5);
    if (any_low) {
        add(shop, "Sugar", "Baking", 3, 5);
        add(shop, "Salt", "Spice", -2, 0);
    }
    shop.store().catalogue().delete_product(add(shop, "Old stock", "Food", 0, 5),
                                            shop.access().actor()); // deleted: never listed
    InventoryScreen page(shop.context());
    show_page(&page);
    // The box ignores what the search shows.
    QTest::keyClicks(find<QLineEdit>(&page, "search"), "Rice");
    QCOMPARE(names(&page), QStringList{"Rice"});
    // The number of boxes shown so far, so exactly one new box can be checked for after the click.
    const int before = MessageBox::last().count;

    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "low_stock_btn"));

    QCOMPARE(MessageBox::last().count, before + 1);
    QCOMPARE(MessageBox::last().title, title);
    QCOMPARE(MessageBox::last().text, text);
    QCOMPARE(int(MessageBox::last().icon), icon);
}

void TestInventory::row_buttons_are_painted_in_full()
{
    TestShop shop;
    add(shop, "Sugar", "Baking", 30, 5);
    InventoryScreen page(shop.context());
    show_page(&page);
    DataTableView* view = table(&page);
    // The actions column is painted by a RowButtonsDelegate; the test fails if another delegate is
    // set for it.
    auto* buttons = qobject_cast<RowButtonsDelegate*>(view->itemDelegateForColumn(ACTIONS));
    QVERIFY(buttons);
    const QRect cell = view->visualRect(view->model()->index(0, ACTIONS));
    const QImage screen = view->viewport()->grab().toImage();
    // The expected colour of each button and its greatest width, listed in button order.
    const QColor colours[] = {QColor(Qt::white), QColor(0x34, 0x98, 0xdb), QColor(0xe7, 0x4c, 0x3c)};
    const int widest[] = {60, 60, 50};
    // A default QRect has a right edge of -1, so the first button passes the "starts to the right
    // of the previous one" check as long as its left edge is at 0 or more.
    QRect previous;
    for (int button = 0; button < 3; ++button) {
        const QRect rect = buttons->button_rect(cell, button);
        QVERIFY2(cell.contains(rect), "every button lies whole inside the actions column");
        QVERIFY(rect.width() <= widest[button]);
        QVERIFY(rect.left() > previous.right());
        // The sample is taken 3 pixels inside the button's left edge at its vertical centre, and
        // must show that button's colour.
        QCOMPARE(screen.pixelColor(QPoint(rect.left() + 3, rect.center().y())), colours[button]);
        previous = rect;
    }
    // The stock button's label comes in Thai in the default shop.
    QCOMPARE(buttons->buttons().at(InventoryScreen::StockButton).text, QStringLiteral("สต็อก"));
}

void TestInventory::adjusting_stock_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("stock");
    QTest::addColumn<QString>("ledger"); // "change|reason|note" of the one new row, or empty
    // Sugar starts at 3: -5 leaves -2, because stock may go below zero, and +7 leaves 10.
    QTest::newRow("-5 on 3 leaves -2") << "-5"
                                       << "สินค้าเสียหาย" << true << -2 << "-5|adjust|สินค้าเสียหาย";
    QTest::newRow("+7 on 3 leaves 10") << "7"
                                       << "พบสินค้าเพิ่ม" << true << 10 << "7|adjust|พบสินค้าเพิ่ม";
    // A change of 0 with no reason is accepted and stores nothing.
    QTest::newRow("0 writes nothing") << "0"
                                      << "" << true << 3 << "";
    QTest::newRow("cancel writes nothing") << "-5"
                                           << "สินค้าเสียหาย" << false << 3 << "";
}

void TestInventory::adjusting_stock()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QFETCH(bool, confirm);
    QFETCH(int, stock);
    QFETCH(QString, ledger);
    TestShop shop;
    add(shop, "Apple", "Fruit", 30, 5);
    // Sugar's minimum is 2, which makes -2 low and 10 not low.
    const std::int64_t sugar = add(shop, "Sugar", "Baking", 3, 2);
    InventoryScreen page(shop.context());
    show_page(&page);
    // Added behind the page's back: it shows only if the page reloads.
    add(shop, "Zucchini", "Vegetable", 8, 1);

    click_row_button(table(&page), row_of(&page, "Sugar"), ACTIONS, InventoryScreen::StockButton);
    auto* dialog = shown<StockDialog>("stock_input");
    QVERIFY(dialog);
    // The dialog opens titled and labelled for Sugar, with 0 typed and no reason chosen.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ปรับปรุงสต็อก"));
    QCOMPARE(find<QLabel>(dialog, "stock_text")->text(), QStringLiteral("เพิ่ม/ลด สต็อกสินค้าสำหรับ:\nSugar\n(ใส่ค่าลบเพื่อลด)"));
    QCOMPARE(amount_field(dialog)->text(), QStringLiteral("0"));
    QCOMPARE(find<QComboBox>(dialog, "stock_reason")->currentText(), QString());
    answer_stock(dialog, typed, reason, confirm);

    QCOMPARE(shop.scalar("SELECT stock FROM products WHERE name = 'Sugar'").toInt(), stock);
    QCOMPARE(shop.scalar("SELECT stock FROM products WHERE name = 'Apple'"), QStringLiteral("30"));
    // All stock log rows joined with ";" hold at most the one new row, ending with Sugar's id;
    // with no rows the expected value is an empty string.
    QCOMPARE(shop.scalar("SELECT group_concat(change || '|' || reason || '|' || note || '|' || product_id, ';')"
                         " FROM stock_logs"),
             ledger.isEmpty() ? QString() : ledger + QStringLiteral("|%1").arg(sugar));
    const bool stored = !ledger.isEmpty();
    // A stored change reloads the table, which also brings in Zucchini, added behind the page's
    // back (3 rows); with nothing stored the page keeps its 2 rows.
    QCOMPARE(table(&page)->model()->rowCount(), stored ? 3 : 2);
    const int row = row_of(&page, "Sugar");
    QCOMPARE(cell(table(&page), row, STOCK), QString::number(stock));
    // -2 is at or below the minimum of 2, 10 is not.
    QCOMPARE(background(&page, row, STOCK) == LOW_BACKGROUND, stock <= 2);
    // Each stored change writes exactly one audit row.
    QCOMPARE(shop.count("audit_log"), stored ? 1 : 0);
}

void TestInventory::delete_asks_first_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("names");
    // Yes sets the product inactive (0); No keeps it active (1).
    QTest::newRow("Yes deletes") << int(MessageBox::Yes) << "0" << QStringList{"Apple"};
    QTest::newRow("No keeps") << int(MessageBox::No) << "1" << QStringList{"Apple", "Sugar"};
}

void TestInventory::delete_asks_first()
{
    QFETCH(int, answer);
    QFETCH(QString, active);
    QFETCH(QStringList, names);
    TestShop shop;
    add(shop, "Apple", "Fruit", 30, 5, "111");
    add(shop, "Sugar", "Baking", 3, 2, "222");
    InventoryScreen page(shop.context());
    show_page(&page);

    MessageBox::set_next_answer(MessageBox::Button(answer));
    click_row_button(table(&page), row_of(&page, "Sugar"), ACTIONS, InventoryScreen::DeleteButton);

    QCOMPARE(MessageBox::last().title, QStringLiteral("ลบ"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("คุณแน่ใจหรือไม่ว่าต้องการลบรายการนี้?"));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Question);
    // A deleted product stays in the store with its barcode.
    QCOMPARE(shop.scalar("SELECT active || barcode FROM products WHERE name = 'Sugar'"), active + "222");
    QCOMPARE(shop.scalar("SELECT active FROM products WHERE name = 'Apple'"), QStringLiteral("1"));
    QCOMPARE(::names(&page), names);
}

void TestInventory::edit_button_edits_its_own_row()
{
    TestShop shop;
    add(shop, "Apple", "Fruit", 30, 5);
    add(shop, "Banana", "Fruit", 12, 5);
    add(shop, "Cherry", "Fruit", 7, 5);
    InventoryScreen page(shop.context());
    show_page(&page);

    // Row 1 is Banana, because the rows are listed in order of name.
    click_row_button(table(&page), 1, ACTIONS, InventoryScreen::EditButton);
    auto* form = shown<ProductDialog>();
    QVERIFY(form);
    QCOMPARE(find<QLineEdit>(form, "name")->text(), QStringLiteral("Banana"));
    retype(find<QLineEdit>(form, "name"), "Blueberry");
    click(find<QPushButton>(form, "ok_btn"));

    QCOMPARE(names(&page), (QStringList{"Apple", "Blueberry", "Cherry"}));
    // The rename keeps Banana's stock of 12 and writes no stock log.
    QCOMPARE(shop.scalar("SELECT stock FROM products WHERE name = 'Blueberry'"), QStringLiteral("12"));
    QCOMPARE(shop.count("stock_logs"), 0);
}

void TestInventory::refused_changes_are_told_data()
{
    // Each row supplies whether the refused change is a stock adjustment rather than a delete.
    QTest::addColumn<bool>("adjusting"); // else deleting
    QTest::newRow("stock change") << true;
    QTest::newRow("delete") << false;
}

void TestInventory::refused_changes_are_told()
{
    QFETCH(bool, adjusting);
    TestShop shop("en");
    add(shop, "Sugar", "Baking", 3, 2);
    InventoryScreen page(shop.context());
    show_page(&page);
    // The trigger makes the store refuse either the stock log insert or the product update; a
    // delete is an update of the product row, since delete_asks_first shows the row stays with
    // active set to 0.
    shop.exec(adjusting
                  ? "CREATE TRIGGER refuse BEFORE INSERT ON stock_logs BEGIN SELECT RAISE(ABORT, 'disk is full'); END"
                  : "CREATE TRIGGER refuse BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    // QTest also fails the test if this warning is never printed.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(adjusting
                                                ? "^\\[Inventory\\] The stock change could not be saved: .*disk is full"
                                                : "^\\[Inventory\\] The product could not be deleted: .*disk is full"));
    const int before = MessageBox::last().count;

    if (adjusting) {
        click_row_button(table(&page), 0, ACTIONS, InventoryScreen::StockButton);
        auto* first = shown<StockDialog>("stock_input");
        // Without a reason the change is not taken: the dialog asks for one and stays.
        MessageBox::set_next_answer(MessageBox::Ok);
        // With no reason given, the dialog raises the missing-reason box and stays open.
        answer_stock(first, "-5", QString(), true);
        QCOMPARE(MessageBox::last().count, before + 1);
        QCOMPARE(MessageBox::last().text, QStringLiteral("Choose or type why the stock changes."));
        QVERIFY(first->isVisible());
        MessageBox::set_next_answer(MessageBox::Ok);
        // With a reason, the insert hits the trigger and the error box appears, answered by the
        // queued Ok.
        answer_stock(first, "-5", "Expired", true);
        // After the message the change is asked again, filled in; this time the user cancels.
        auto* again = shown<StockDialog>("stock_input");
        QVERIFY(again);
        QCOMPARE(amount_field(again)->text(), QStringLiteral("-5"));
        QCOMPARE(find<QComboBox>(again, "stock_reason")->currentText(), QStringLiteral("Expired"));
        // Cancel closes the dialog after exactly two boxes: the missing reason and the error.
        answer_stock(again, "-5", QString(), false);
        QCOMPARE(MessageBox::last().count, before + 2);
    } else {
        MessageBox::set_next_answer(MessageBox::Yes);
        // Yes answers the delete question and Ok the error box that follows, which makes two boxes
        // in all.
        press_on_next_box(QMessageBox::Ok);
        click_row_button(table(&page), 0, ACTIONS, InventoryScreen::DeleteButton);
        QCOMPARE(MessageBox::last().count, before + 2);
    }
    // The last box is the error, and it names the store's own reason.
    QCOMPARE(MessageBox::last().title, QStringLiteral("Error"));
    QVERIFY2(MessageBox::last().text.startsWith(adjusting ? "The stock change could not be saved.\n"
                                                          : "The product could not be deleted.\n"),
             qPrintable(MessageBox::last().text));
    QVERIFY(MessageBox::last().text.contains("disk is full"));
    // Stock 3 and active 1 are unchanged, no stock log was written, and Sugar is still listed.
    QCOMPARE(shop.scalar("SELECT stock || '|' || active FROM products"), QStringLiteral("3|1"));
    QCOMPARE(shop.count("stock_logs"), 0);
    QCOMPARE(names(&page), QStringList{"Sugar"});
}

void TestInventory::search_without_the_store_keeps_the_list()
{
    TestShop shop;
    add(shop, "Coke", "Drinks", 20);
    add(shop, "Chips", "Snacks", 20);
    InventoryScreen page(shop.context());
    show_page(&page);
    auto* search = find<QLineEdit>(&page, "search");
    const int before = MessageBox::last().count;

    // With the database file moved away, the next reload cannot open the store.
    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    // QTest also fails the test if this warning is never printed.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Inventory\\] The products could not be reloaded: .*cannot be found"));
    QTest::keyClick(search, Qt::Key_C);
    // No box for a keystroke: the list stays as it was.
    QCOMPARE(names(&page), (QStringList{"Chips", "Coke"}));
    QCOMPARE(summary(&page), thai_summary(2, 0));
    // No box was shown for the keystroke.
    QCOMPARE(MessageBox::last().count, before);

    // Back in place, the next keystroke reads the store again.
    QVERIFY(QFile::rename(shop.db_file() + ".away", shop.db_file()));
    QTest::keyClick(search, Qt::Key_O);
    // "co" matches only "Coke"; neither "Chips" nor any category contains it.
    QCOMPARE(names(&page), QStringList{"Coke"});
}

void TestInventory::stock_changes_in_the_products_unit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ledger"); // the one new row's change, or empty when refused
    QTest::addColumn<QString>("listed"); // the stock column afterwards
    QTest::addColumn<QString>("refusal"); // the box's text, when refused
    const QString no_kilograms = QStringLiteral(
        "Type the change in kilograms with a point and at most 3 decimals, with - in front for less (for example -0.250).");
    // For a product sold by weight the stock is kept in thousandths of a kilogram: 1000 shows as
    // 1.000 kg, and -0.250 kg is stored as -250, leaving 0.750 kg.
    QTest::newRow("a quarter kilo less") << "kg" << "-0.250" << "-250" << "0.750 kg" << "";
    // 1.5 kg is stored as +1500, leaving 2.500 kg.
    QTest::newRow("a kilo and a half more") << "kg" << "1.5" << "1500" << "2.500 kg" << "";
    // Four decimals is one more than allowed, so the change is refused and the stock stays at
    // 1.000 kg.
    QTest::newRow("less than a gram") << "kg" << "0.0005" << "" << "1.000 kg" << no_kilograms;
    QTest::newRow("a comma for the point") << "kg" << "0,5" << "" << "1.000 kg" << no_kilograms;
    // A product sold by the piece takes only whole numbers, so 1.5 is refused and the stock stays
    // at 1000.
    QTest::newRow("a piece and a half")
        << "piece" << "1.5" << "" << "1000"
        << "Type the change as a whole number of pieces, with - in front for fewer (for example -3).";
}

void TestInventory::stock_changes_in_the_products_unit()
{
    QFETCH(QString, unit);
    QFETCH(QString, typed);
    QFETCH(QString, ledger);
    QFETCH(QString, listed);
    QFETCH(QString, refusal);
    TestShop shop("en");
    // The fields are given in order: name, price, stock, barcode, category, cost and minimum, so
    // the minimum of 200 shows as 0.200 kg.
    const std::int64_t pork = shop.add({"Pork", 180, 1000, "", "Meat", 0, 200});
    // The unit is set through SQL, since add() does not set one.
    shop.exec(QStringLiteral("UPDATE products SET unit = '%1' WHERE id = %2").arg(unit).arg(pork));
    InventoryScreen page(shop.context());
    show_page(&page);
    const bool by_weight = unit == QLatin1String("kg");
    QCOMPARE(cell(table(&page), 0, STOCK), by_weight ? QStringLiteral("1.000 kg") : QStringLiteral("1000"));
    QCOMPARE(cell(table(&page), 0, STOCK + 1), by_weight ? QStringLiteral("0.200 kg") : QStringLiteral("200"));
    // Column 3, the price, shows "/kg" after the amount for a product sold by weight.
    QCOMPARE(cell(table(&page), 0, 3), by_weight ? QStringLiteral("฿180.00/kg") : QStringLiteral("฿180.00"));

    click_row_button(table(&page), 0, ACTIONS, InventoryScreen::StockButton);
    auto* dialog = shown<StockDialog>("stock_input");
    QVERIFY(dialog);
    const int boxes = MessageBox::last().count;
    // A refused change raises a box, answered by the queued Ok.
    if (!refusal.isEmpty())
        MessageBox::set_next_answer(MessageBox::Ok);
    // Every row uses the reason "Damaged".
    answer_stock(dialog, typed, "Damaged", true);

    // An accepted change leaves one ledger row; a refused one leaves none.
    QCOMPARE(shop.rows("SELECT change, reason, note FROM stock_logs"),
             ledger.isEmpty() ? QString() : ledger + QStringLiteral("|adjust|Damaged"));
    QCOMPARE(cell(table(&page), 0, STOCK), listed);
    QCOMPARE(MessageBox::last().count, boxes + (refusal.isEmpty() ? 0 : 1));
    if (refusal.isEmpty())
        return;
    // Refused, the dialog stays with what was typed, to be put right.
    QCOMPARE(MessageBox::last().text, refusal);
    QVERIFY(dialog->isVisible());
    QCOMPARE(amount_field(dialog)->text(), typed);
    click(find<QPushButton>(dialog, "stock_cancel"));
}

void TestInventory::a_cashier_at_the_inventory_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("pins");
    QTest::addColumn<QString>("products"); // name|barcode|stock, by id, afterwards
    QTest::addColumn<QString>("ledger"); // change|reason|note of each new row
    QTest::addColumn<QString>("recorded"); // the changes' records, "user|approver" as {by}
    // The two products as they start: Coffee has no barcode, shown as NULL, Tea has 8 in stock and
    // Coffee 5.
    const QString before = QStringLiteral("Tea|8850001|8,Coffee|NULL|5");
    // Each entry gives the action, the products afterwards, the new ledger rows and the audit
    // records; {by} stands for user and approver, and {cashier} for the user alone, since a rename
    // needs no approval.
    const QList<std::tuple<const char*, QString, QString, QString>> actions = {
        {"stock through the form", "Thai tea|8850001|8,Coffee|NULL|5", "",
         "product_changed|{cashier}||till|Tea: name \"Tea\" → \"Thai tea\""},
        {"adjust stock", "Tea|8850001|5,Coffee|NULL|5", "-3|adjust|Damaged",
         "stock_adjustment|{by}|till|Tea: stock 8 → 5 (-3, adjust: Damaged)"},
        {"adjust stock from the form", "Tea|8850001|6,Coffee|NULL|5", "-2|adjust|Expired",
         "stock_adjustment|{by}|till|Tea: stock 8 → 6 (-2, adjust: Expired)"},
        {"move a barcode", "Tea|NULL|8,Coffee|8850001|5", "",
         "barcode_change|{by}|till|Tea: barcode \"8850001\" → none,"
         "barcode_change|{by}|till|Coffee: barcode none → \"8850001\""},
        {"add a product", before + ",Cocoa|8850002|50", "50|adjust|opening stock",
         "product_added|{by}|till|#3 Cocoa: price 99999.00, cost 0.00, barcode \"8850002\", opening stock 50"},
    };
    // Each action becomes two rows: with PINs on, {by} is "Nok|Malee"; with PINs off it is "|",
    // both names empty.
    for (const auto& [action, products, ledger, recorded] : actions) {
        QTest::addRow("%s, PINs on", action)
            << QString::fromLatin1(action) << true << products << ledger
            << QString(recorded).replace("{by}", "Nok|Malee").replace("{cashier}", "Nok");
        QTest::addRow("%s, PINs off", action) << QString::fromLatin1(action) << false << products << ledger
                                              << QString(recorded).replace("{by}", "|").replace("{cashier}", "");
    }
}

void TestInventory::a_cashier_at_the_inventory()
{
    QFETCH(QString, action);
    QFETCH(bool, pins);
    QFETCH(QString, products);
    QFETCH(QString, ledger);
    QFETCH(QString, recorded);
    TestShop shop("en");
    shop.add({.name = "Tea", .price = 20, .stock = 8, .barcode = "8850001", .category = "Drinks", .cost = 12});
    shop.add({.name = "Coffee", .price = 30, .stock = 5, .barcode = "", .category = "Drinks", .cost = 18});
    // With PINs on, Malee is created as owner and Nok as a cashier, and Nok is signed in, so the
    // page works for a cashier.
    if (pins) {
        shop.access().create_first_owner("Malee", OWNER_PIN);
        const std::int64_t nok = shop.access().add_user("Nok", Role::Cashier, CASHIER_PIN, shop.access().actor());
        shop.access().sign_in(nok, CASHIER_PIN);
    }
    InventoryScreen page(shop.context());
    show_page(&page);
    // With PINs on, the owner's PIN is asked for each change a cashier may not make alone:
    // a wrong PIN is refused on the prompt and changes nothing; the right one lets it through.
    const auto owner_approves = [&] {
        // With PINs off, 50 milliseconds give any prompt time to appear, and then none may be
        // showing.
        if (!pins) {
            QTest::qWait(50);
            QVERIFY2(!is_showing<ApprovalDialog>(), "an owner's PIN was asked for with PINs off");
            return;
        }
        auto* prompt = shown<ApprovalDialog>("approval_dialog");
        QVERIFY(prompt);
        // The products as they stand before the wrong PIN, to prove that the refused PIN changed
        // nothing.
        const QString stored = shop.rows("SELECT name, barcode, stock FROM products ORDER BY id");
        // The cashier's own PIN does not count as the owner's approval.
        press_pin(prompt, CASHIER_PIN);
        QCOMPARE(find<QLabel>(prompt, "pin_message")->text(), QStringLiteral("Wrong PIN. Try again."));
        QVERIFY(prompt->isVisible());
        QCOMPARE(shop.rows("SELECT name, barcode, stock FROM products ORDER BY id"), stored);
        press_pin(prompt, OWNER_PIN);
        // The owner's PIN closes the prompt within WAIT_MS.
        QTRY_VERIFY_WITH_TIMEOUT(!is_showing<ApprovalDialog>(), WAIT_MS);
    };
    const auto edit = [&](const QString& name) -> ProductDialog* {
        // Clicks Edit on the named product's row and returns the form that opens, or null.
        click_row_button(table(&page), row_of(&page, name), ACTIONS, InventoryScreen::EditButton);
        return shown<ProductDialog>();
    };

    if (action == QLatin1String("stock through the form")) {
        ProductDialog* form = edit("Tea");
        QVERIFY(form);
        // The stock shows as it stands and takes no typing; the name is the cashier's to change.
        auto* stock = find<QLineEdit>(form, "stock");
        QVERIFY(stock->isReadOnly());
        QCOMPARE(stock->text(), QStringLiteral("8"));
        stock->setFocus();
        QTest::keyClick(stock, Qt::Key_A, Qt::ControlModifier);
        // "2" typed after selecting everything leaves "8", because the field is read-only.
        QTest::keyClicks(stock, "2");
        QCOMPARE(stock->text(), QStringLiteral("8"));
        retype(find<QLineEdit>(form, "name"), "Thai tea");
        click(find<QPushButton>(form, "ok_btn"));
        // A rename by the cashier raises no approval prompt.
        QTest::qWait(50);
        QVERIFY(!is_showing<ApprovalDialog>());
    } else if (action == QLatin1String("adjust stock")) {
        click_row_button(table(&page), row_of(&page, "Tea"), ACTIONS, InventoryScreen::StockButton);
        // shown<StockDialog>() is passed straight on; answer_stock fails the test if it is null.
        answer_stock(shown<StockDialog>("stock_input"), "-3", "Damaged", true);
        owner_approves();
    } else if (action == QLatin1String("adjust stock from the form")) {
        ProductDialog* form = edit("Tea");
        QVERIFY(form);
        click(find<QPushButton>(form, "stock_adjust_btn"));
        answer_stock(shown<StockDialog>("stock_input"), "-2", "Expired", true);
        owner_approves();
        // The form shows the stock as it now stands, and is closed without saving anything.
        QTRY_COMPARE_WITH_TIMEOUT(find<QLineEdit>(form, "stock")->text(), QStringLiteral("6"), WAIT_MS);
        click(find<QPushButton>(form, "cancel_btn"));
    } else if (action == QLatin1String("move a barcode")) {
        // The barcode moves in two saves, first cleared from Tea and then given to Coffee, and
        // each save needs its own approval, which writes two records.
        ProductDialog* tea = edit("Tea");
        QVERIFY(tea);
        retype(find<QLineEdit>(tea, "barcode"), "");
        click(find<QPushButton>(tea, "ok_btn"));
        owner_approves();
        ProductDialog* coffee = edit("Coffee");
        QVERIFY(coffee);
        retype(find<QLineEdit>(coffee, "barcode"), "8850001");
        click(find<QPushButton>(coffee, "ok_btn"));
        owner_approves();
    } else {
        click(find<QPushButton>(&page, "add_btn"));
        auto* form = shown<ProductDialog>();
        QVERIFY(form);
        // The new product's category is left empty; its stock of 50 is logged as opening stock.
        retype(find<QLineEdit>(form, "barcode"), "8850002");
        retype(find<QLineEdit>(form, "name"), "Cocoa");
        retype(find<QDoubleSpinBox>(form, "price"), "99999");
        retype(find<QLineEdit>(form, "stock"), "50");
        click(find<QPushButton>(form, "ok_btn"));
        owner_approves();
    }

    // QTRY waits, because the change may be stored only after the approval prompt closes.
    QTRY_COMPARE_WITH_TIMEOUT(shop.rows("SELECT name, barcode, stock FROM products ORDER BY id"), products, WAIT_MS);
    QCOMPARE(shop.rows("SELECT change, reason, note FROM stock_logs ORDER BY id"), ledger);
    QCOMPARE(changes_recorded(shop), recorded);
    QVERIFY(!is_showing<ProductDialog>());
    QVERIFY(!is_showing<StockDialog>());
    // The page shows what was stored.
    QCOMPARE(names(&page).size(), products.count(',') + 1);
}

void TestInventory::costs_are_the_owners_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("sees_costs");
    // With PINs off, costs are shown to anyone.
    QTest::newRow("PINs off") << "PINs off" << true;
    QTest::newRow("owner") << "owner" << true;
    QTest::newRow("cashier") << "cashier" << false;
}

void TestInventory::costs_are_the_owners()
{
    QFETCH(QString, who);
    QFETCH(bool, sees_costs);
    TestShop shop("en");
    shop.add({.name = "Tea", .price = 20, .stock = 8, .barcode = "8850001", .category = "Drinks", .cost = 12.35});
    // Except with PINs off, an owner and a cashier are created; the "owner" row signs nobody in
    // afterwards.
    if (who != QLatin1String("PINs off")) {
        shop.access().create_first_owner("Malee", OWNER_PIN);
        const std::int64_t nok = shop.access().add_user("Nok", Role::Cashier, CASHIER_PIN, shop.access().actor());
        if (who == QLatin1String("cashier"))
            shop.access().sign_in(nok, CASHIER_PIN);
    }
    InventoryScreen page(shop.context());
    show_page(&page);
    DataTableView* view = table(&page);
    // For a cashier the cost column is hidden, and its cell holds empty text.
    QCOMPARE(!view->isColumnHidden(InventoryModel::Cost), sees_costs);
    QCOMPARE(cell(view, 0, InventoryModel::Cost), sees_costs ? QStringLiteral("฿12.35") : QString());
    // The headers a person sees.
    QStringList headers;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (!view->horizontalHeader()->isSectionHidden(c))
            headers << view->model()->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(headers.contains(QStringLiteral("Cost")), sees_costs);
    // Eight visible headers with costs, seven without.
    QCOMPARE(headers.size(), sees_costs ? 8 : 7);

    click_row_button(view, 0, ACTIONS, InventoryScreen::EditButton);
    auto* form = shown<ProductDialog>();
    QVERIFY(form);
    auto* cost = find<QDoubleSpinBox>(form, "cost");
    // For a cashier the cost field is hidden and holds 0.
    QCOMPARE(cost->isVisible(), sees_costs);
    QCOMPARE(cost->value(), sees_costs ? 12.35 : 0.0);
    // A name changed by one who cannot see the cost leaves the cost as it is, and needs no owner.
    retype(find<QLineEdit>(form, "name"), "Green tea");
    click(find<QPushButton>(form, "ok_btn"));
    QTest::qWait(50);
    QVERIFY(!is_showing<ApprovalDialog>());
    // The cost stays at 12.35 after the rename.
    QTRY_COMPARE_WITH_TIMEOUT(shop.rows("SELECT name, cost FROM products"), QStringLiteral("Green tea|12.35"), WAIT_MS);
    // The first record after setup is a product_changed.
    QCOMPARE(changes_recorded(shop).section('|', 0, 0), QStringLiteral("product_changed"));
}

void TestInventory::an_edit_keeps_the_stock_sold_meanwhile_and_a_stale_one_is_refused()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, "en");
    const std::int64_t tea
        = shop.add({.name = "Tea", .price = 20, .stock = 8, .barcode = "8850001", .category = "Drinks", .cost = 12});
    InventoryScreen page(shop.context());
    show_page(&page);

    // The form is open while the checkout sells 2.
    click_row_button(table(&page), 0, ACTIONS, InventoryScreen::EditButton);
    auto* form = shown<ProductDialog>();
    QVERIFY(form);
    // The checkout sells 2 while the form is open, so the stock goes from 8 to 6.
    shop.sell({{tea, 2}});
    retype(find<QLineEdit>(form, "name"), "Green tea");
    click(find<QPushButton>(form, "ok_btn"));
    // The rename stores stock 6, not the 8 the form loaded: only the fields that changed are
    // written.
    QTRY_COMPARE_WITH_TIMEOUT(shop.rows("SELECT name, price, stock FROM products"), QStringLiteral("Green tea|20|6"),
                              WAIT_MS);
    QCOMPARE(cell(table(&page), 0, STOCK), QStringLiteral("6"));

    // A second form is open while another window changes the price.
    click_row_button(table(&page), 0, ACTIONS, InventoryScreen::EditButton);
    form = shown<ProductDialog>();
    QVERIFY(form);
    // Another window saves price 22 and category "Tea" from the stored product, while the form
    // still holds the old values.
    ProductEdit elsewhere = ProductEdit::of(*shop.store().catalogue().get_product_by_id(tea));
    elsewhere.price = 22;
    elsewhere.category = "Tea";
    shop.store().catalogue().update_product(tea, elsewhere, shop.access().actor());
    // The price is typed over the form's old price of 20.
    retype(find<QDoubleSpinBox>(form, "price"), "25");
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(form, "ok_btn"));

    // Refused, told, and shown again as it is stored now.
    QTRY_COMPARE_WITH_TIMEOUT(MessageBox::last().count, boxes + 1, WAIT_MS);
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("This product was changed at another till or window; it is shown again as it is now."));
    form = shown<ProductDialog>();
    QVERIFY(form);
    // The reopened form shows the stored price of 22 and category "Tea"; the refused save changed
    // nothing in the store.
    QCOMPARE(find<QDoubleSpinBox>(form, "price")->value(), 22.0);
    QCOMPARE(find<QLineEdit>(form, "category")->text(), QStringLiteral("Tea"));
    QCOMPARE(shop.rows("SELECT name, price, stock, category FROM products"), QStringLiteral("Green tea|22|6|Tea"));
    // From what is stored now, the change goes through.
    retype(find<QDoubleSpinBox>(form, "price"), "25");
    // Saved from the values now stored, the new price of 25 goes through and the other fields are
    // kept.
    click(find<QPushButton>(form, "ok_btn"));
    QTRY_COMPARE_WITH_TIMEOUT(shop.rows("SELECT name, price, stock, category FROM products"),
                              QStringLiteral("Green tea|25|6|Tea"), WAIT_MS);
    QVERIFY(!is_showing<ProductDialog>());
}

KESTROVA_TEST_MAIN(TestInventory)
#include "test_inventory.moc"
