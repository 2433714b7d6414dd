#include "core/database.h"
#include "core/translation.h"
#include "support/modal.h"
#include "support/box_watcher.h"
#include "support/sales_page.h"
#include "support/store_fixture.h"
#include "ui/pos_screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace kestrova;
using kestrova::testing::BoxWatcher;
using kestrova::testing::TempStore;
using kestrova::testing::cart_lines;
using kestrova::testing::click;
using kestrova::testing::quick_button;
using kestrova::testing::totals;

namespace {

std::int64_t add(const QString& name, double price, std::int64_t stock, const QString& barcode = QString())
{
    ProductData data;
    data.name = name;
    data.price = price;
    data.stock = stock;
    if (!barcode.isEmpty())
        data.barcode = barcode;
    return add_product(data);
}

// A small shop: three active products with barcodes, one priced over a thousand, and a
// deleted one whose barcode still exists.
void stock_the_shop()
{
    add(QStringLiteral("Coffee"), 25.0, 10, QStringLiteral("8850002"));
    add(QStringLiteral("Cola"), 15.0, 10, QStringLiteral("8850001"));
    add(QStringLiteral("Milk coffee"), 30.0, 10, QStringLiteral("8850003"));
    add(QStringLiteral("Rice"), 1234.5, 10, QStringLiteral("8851234"));
    delete_product(add(QStringLiteral("Cocoa"), 40.0, 10, QStringLiteral("8850009")));
}

QStringList result_names(const POSScreen& page)
{
    QStringList names;
    if (page.search_results->isHidden())
        return names;
    for (int row = 0; row < page.search_results->rowCount(); ++row)
        names << page.search_results->item(row, 0)->text();
    return names;
}



QSpinBox* quantity_box(const POSScreen& page, int row)
{
    return qobject_cast<QSpinBox*>(page.cart_table->cellWidget(row, 2));
}

QPushButton* remove_button(const POSScreen& page, int row)
{
    return qobject_cast<QPushButton*>(page.cart_table->cellWidget(row, 4));
}

void type_quantity(QSpinBox* box, int quantity)
{
    box->selectAll();
    QTest::keyClicks(box, QString::number(quantity));
}



} // namespace

class TestPOSScreen : public QObject {
    Q_OBJECT
private slots:
    void typing_searches_from_two_characters_data();
    void typing_searches_from_two_characters();
    void enter_adds_an_exact_barcode_or_searches_data();
    void enter_adds_an_exact_barcode_or_searches();
    void result_row_adds_its_snapshot();
    void quick_grid_holds_the_first_twenty_by_name();
    void quick_button_shows_whole_baht_data();
    void quick_button_shows_whole_baht();
    void quick_buttons_keep_their_snapshot_until_rebuilt();
    void same_product_twice_is_one_line();
    void out_of_stock_is_refused_on_every_route_data();
    void out_of_stock_is_refused_on_every_route();
    void quantity_change_updates_only_that_line();
    void removing_the_first_line_keeps_the_others_bound_right();
    void quantity_stops_at_999();
    void discount_is_capped_when_entered_only();
    void clear_asks_first_data();
    void clear_asks_first();
    void scanner_burst_ended_by_enter_adds_the_product();
    void scanner_burst_ended_by_silence_adds_the_product();
    void unknown_or_deleted_code_lands_in_search_data();
    void unknown_or_deleted_code_lands_in_search();
    void scan_into_focused_search_field_goes_through_enter();
    void relabels_in_both_languages_data();
    void relabels_in_both_languages();
};

// ---- searching ---------------------------------------------------------------------

void TestPOSScreen::typing_searches_from_two_characters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QStringList>("results");   // empty: the table is hidden
    QTest::newRow("one character") << "c" << 0 << QStringList();
    QTest::newRow("two characters") << "co" << 0 << QStringList{"Coffee", "Cola", "Milk coffee"};
    QTest::newRow("back to one") << "co" << 1 << QStringList();
    QTest::newRow("a blank counts") << " c" << 0 << QStringList{"Milk coffee"};
    QTest::newRow("no match hides") << "zz" << 0 << QStringList();
    QTest::newRow("part of a barcode") << "885" << 0 << QStringList{"Coffee", "Cola", "Milk coffee", "Rice"};
    QTest::newRow("deleted product is not found") << "coc" << 0 << QStringList();
}

void TestPOSScreen::typing_searches_from_two_characters()
{
    QFETCH(QString, typed);
    QFETCH(int, backspaces);
    QFETCH(QStringList, results);
    TempStore store;
    stock_the_shop();
    POSScreen page;
    QVERIFY(page.search_results->isHidden());

    QTest::keyClicks(page.search_input, typed);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(page.search_input, Qt::Key_Backspace);
    QCOMPARE(result_names(page), results);
    if (typed == QLatin1String("885")) {
        QCOMPARE(page.search_results->item(3, 1)->text(), QStringLiteral("฿1,234.50"));
        QCOMPARE(page.search_results->item(3, 2)->text(), QStringLiteral("10"));
        QCOMPARE(page.search_results->item(1, 1)->text(), QStringLiteral("฿15.00"));
    }
    QVERIFY(page.cart.empty());
}

void TestPOSScreen::enter_adds_an_exact_barcode_or_searches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("cart");
    QTest::addColumn<QString>("field_after");
    QTest::addColumn<QStringList>("results");
    QTest::newRow("barcode with blanks around") << "  8850001  " << QStringList{"Cola x1"} << "" << QStringList();
    QTest::newRow("text that is no barcode") << " cola " << QStringList() << " cola " << QStringList{"Cola"};
    QTest::newRow("part of a barcode") << "885000" << QStringList() << "885000"
                                       << QStringList{"Coffee", "Cola", "Milk coffee"};
    QTest::newRow("barcode of a deleted product") << "8850009" << QStringList() << "8850009" << QStringList();
    QTest::newRow("blanks only") << "   " << QStringList() << "   " << QStringList();
}

void TestPOSScreen::enter_adds_an_exact_barcode_or_searches()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, cart);
    QFETCH(QString, field_after);
    QFETCH(QStringList, results);
    TempStore store;
    stock_the_shop();
    POSScreen page;

    QTest::keyClicks(page.search_input, typed);
    QTest::keyClick(page.search_input, Qt::Key_Return);
    QCOMPARE(cart_lines(page), cart);
    QCOMPARE(page.search_input->text(), field_after);
    QCOMPARE(result_names(page), results);
}

void TestPOSScreen::result_row_adds_its_snapshot()
{
    TempStore store;
    stock_the_shop();
    POSScreen page;
    page.show();
    QTest::keyClicks(page.search_input, QStringLiteral("co"));
    QCOMPARE(result_names(page), (QStringList{"Coffee", "Cola", "Milk coffee"}));

    // The row keeps the price of the moment of the search.
    const std::int64_t cola = get_product_by_barcode(QStringLiteral("8850001"))->id;
    ProductData changed{QStringLiteral("8850001"), QStringLiteral("Cola"), 99.0, 0.0, 10, 5, QStringLiteral("General"), {}};
    update_product(cola, changed);

    const QRect cell = page.search_results->visualRect(page.search_results->model()->index(1, 0));
    QTest::mouseClick(page.search_results->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(page.search_results->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(cart_lines(page), QStringList{"Cola x1"});
    QCOMPARE(page.cart[0].price, 15.0);
    QCOMPARE(page.search_input->text(), QString());
    QVERIFY(page.search_results->isHidden());
}

// ---- the quick grid --------------------------------------------------------------------

void TestPOSScreen::quick_grid_holds_the_first_twenty_by_name()
{
    TempStore store;
    // Added in reverse, so the order on screen can only come from the names.
    for (int i = 21; i >= 1; --i)
        add(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 10.0, 5);
    // Deleted products take no place, even where their names come first.
    delete_product(add(QStringLiteral("P00"), 10.0, 5));
    delete_product(add(QStringLiteral("A"), 10.0, 5));
    POSScreen page;

    QCOMPARE(page.quick_grid->count(), 20);
    QCOMPARE(page.quick_grid->rowCount(), 7);
    QStringList names;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 3; ++column) {
            QLayoutItem* item = page.quick_grid->itemAtPosition(row, column);
            if (row == 6 && column == 2) {
                QVERIFY(!item);   // the last row holds two
                continue;
            }
            QVERIFY(item);
            names << qobject_cast<QPushButton*>(item->widget())->text().section(QLatin1Char('\n'), 0, 0);
        }
    }
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(names, expected);
    QVERIFY(!quick_button(page, QStringLiteral("P21")));
}

void TestPOSScreen::quick_button_shows_whole_baht_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("text");
    QTest::newRow("half rounds to even, down") << 12.5 << "Tea\n฿12";
    QTest::newRow("half rounds to even, up") << 13.5 << "Tea\n฿14";
    QTest::newRow("thousands grouped") << 1234.0 << "Tea\n฿1,234";
    QTest::newRow("satang round") << 9.99 << "Tea\n฿10";
}

void TestPOSScreen::quick_button_shows_whole_baht()
{
    QFETCH(double, price);
    QFETCH(QString, text);
    TempStore store;
    add(QStringLiteral("Tea"), price, 3);
    POSScreen page;
    QPushButton* button = quick_button(page, QStringLiteral("Tea"));
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    // The cart keeps the exact price.
    click(button);
    QCOMPARE(page.cart.at(0).price, price);
}

void TestPOSScreen::quick_buttons_keep_their_snapshot_until_rebuilt()
{
    TempStore store;
    const std::int64_t tea = add(QStringLiteral("Tea"), 20.0, 0);
    POSScreen page;
    QPointer<QPushButton> old_button = quick_button(page, QStringLiteral("Tea"));

    // Restocked and repriced on the inventory page: the button still knows the old product.
    adjust_stock(tea, 5, QStringLiteral("restock"));
    update_product(tea, ProductData{{}, QStringLiteral("Tea"), 25.0, 0.0, 5, 5, QStringLiteral("General"), {}});
    {
        BoxWatcher boxes;
        click(old_button);
        QCOMPARE(boxes.count, 1);
        QCOMPARE(boxes.title, QStringLiteral("Out of Stock"));
    }
    QVERIFY(page.cart.empty());
    QCOMPARE(old_button->text(), QStringLiteral("Tea\n฿20"));

    page._load_quick_products();
    QCOMPARE(page.quick_grid->count(), 1);
    QVERIFY(old_button->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_button.isNull());
    QPushButton* fresh = quick_button(page, QStringLiteral("Tea"));
    QCOMPARE(fresh->text(), QStringLiteral("Tea\n฿25"));
    click(fresh);
    QCOMPARE(cart_lines(page), QStringList{"Tea x1"});
    QCOMPARE(page.cart[0].price, 25.0);
}

// ---- the cart --------------------------------------------------------------------------

void TestPOSScreen::same_product_twice_is_one_line()
{
    TempStore store;
    add(QStringLiteral("Last one"), 12.5, 1);
    POSScreen page;
    QPushButton* button = quick_button(page, QStringLiteral("Last one"));
    click(button);
    click(button);   // stock 1 does not limit the cart

    QCOMPARE(cart_lines(page), QStringList{"Last one x2"});
    QCOMPARE(page.cart_table->rowCount(), 1);
    QCOMPARE(page.cart_table->item(0, 0)->text(), QStringLiteral("Last one"));
    QCOMPARE(page.cart_table->item(0, 1)->text(), QStringLiteral("฿12.50"));
    QCOMPARE(quantity_box(page, 0)->value(), 2);
    QCOMPARE(page.cart_table->item(0, 3)->text(), QStringLiteral("฿25.00"));
    QCOMPARE(totals(page), (QStringList{"฿ 25.00", "฿ 0.00", "฿ 25.00"}));
}

void TestPOSScreen::out_of_stock_is_refused_on_every_route_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<std::int64_t>("stock");
    QTest::addColumn<QString>("language");
    QTest::newRow("quick button, none left") << "quick" << std::int64_t(0) << "th";
    QTest::newRow("quick button, below zero, English") << "quick" << std::int64_t(-3) << "en";
    QTest::newRow("scanner") << "scan" << std::int64_t(0) << "th";
    QTest::newRow("barcode typed and Enter") << "enter" << std::int64_t(0) << "en";
    QTest::newRow("result row") << "result" << std::int64_t(-1) << "th";
}

void TestPOSScreen::out_of_stock_is_refused_on_every_route()
{
    QFETCH(QString, route);
    QFETCH(std::int64_t, stock);
    QFETCH(QString, language);
    TempStore store;
    set_lang(language);
    add(QStringLiteral("Water"), 7.0, 5);
    add(QStringLiteral("Ice"), 10.0, stock, QStringLiteral("4400123"));
    POSScreen page;
    page.show();
    click(quick_button(page, QStringLiteral("Water")));

    BoxWatcher boxes;
    if (route == QLatin1String("quick")) {
        click(quick_button(page, QStringLiteral("Ice")));
    } else if (route == QLatin1String("scan")) {
        page.on_barcode(QStringLiteral("4400123"));
    } else if (route == QLatin1String("enter")) {
        QTest::keyClicks(page.search_input, QStringLiteral("4400123"));
        QTest::keyClick(page.search_input, Qt::Key_Return);
    } else {
        QTest::keyClicks(page.search_input, QStringLiteral("Ice"));
        const QRect cell = page.search_results->visualRect(page.search_results->model()->index(0, 0));
        QTest::mouseClick(page.search_results->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(page.search_results->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QCOMPARE(boxes.count, 1);
    // English in both languages.
    QCOMPARE(boxes.title, QStringLiteral("Out of Stock"));
    QCOMPARE(boxes.text, QStringLiteral("Ice is out of stock."));
    QCOMPARE(cart_lines(page), QStringList{"Water x1"});
    QCOMPARE(totals(page), (QStringList{"฿ 7.00", "฿ 0.00", "฿ 7.00"}));
}

void TestPOSScreen::quantity_change_updates_only_that_line()
{
    TempStore store;
    add(QStringLiteral("A"), 10.0, 5);
    add(QStringLiteral("B"), 2.5, 5);
    add(QStringLiteral("C"), 100.0, 5);
    POSScreen page;
    page.show();
    for (const char* name : {"A", "B", "C"})
        click(quick_button(page, QString::fromLatin1(name)));

    QSpinBox* box_b = quantity_box(page, 1);
    QSpinBox* box_c = quantity_box(page, 2);
    QTableWidgetItem* name_a = page.cart_table->item(0, 0);
    type_quantity(box_b, 3);

    QCOMPARE(cart_lines(page), (QStringList{"A x1", "B x3", "C x1"}));
    QCOMPARE(page.cart_table->item(1, 3)->text(), QStringLiteral("฿7.50"));
    QCOMPARE(page.cart_table->item(0, 3)->text(), QStringLiteral("฿10.00"));
    QCOMPARE(totals(page), (QStringList{"฿ 117.50", "฿ 0.00", "฿ 117.50"}));
    // No rebuild: the same boxes and cells are still in place.
    QCOMPARE(quantity_box(page, 1), box_b);
    QCOMPARE(quantity_box(page, 2), box_c);
    QCOMPARE(page.cart_table->item(0, 0), name_a);
}

void TestPOSScreen::removing_the_first_line_keeps_the_others_bound_right()
{
    TempStore store;
    add(QStringLiteral("A"), 10.0, 5);
    add(QStringLiteral("B"), 20.0, 5);
    add(QStringLiteral("C"), 30.0, 5);
    POSScreen page;
    page.show();
    for (const char* name : {"A", "B", "C"})
        click(quick_button(page, QString::fromLatin1(name)));
    type_quantity(quantity_box(page, 1), 2);

    click(remove_button(page, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(cart_lines(page), (QStringList{"B x2", "C x1"}));
    QCOMPARE(page.cart_table->rowCount(), 2);
    QCOMPARE(quantity_box(page, 0)->value(), 2);
    QCOMPARE(quantity_box(page, 1)->value(), 1);

    // The box on the second row now acts on C, the button on the second row removes C.
    type_quantity(quantity_box(page, 1), 4);
    QCOMPARE(cart_lines(page), (QStringList{"B x2", "C x4"}));
    QCOMPARE(page.cart_table->item(1, 3)->text(), QStringLiteral("฿120.00"));
    QCOMPARE(totals(page), (QStringList{"฿ 160.00", "฿ 0.00", "฿ 160.00"}));
    click(remove_button(page, 1));
    QCOMPARE(cart_lines(page), QStringList{"B x2"});
    QCOMPARE(totals(page), (QStringList{"฿ 40.00", "฿ 0.00", "฿ 40.00"}));

    // A line added again in the same turn of the event loop gets controls of its own.
    click(quick_button(page, QStringLiteral("A")));
    QCOMPARE(quantity_box(page, 1)->value(), 1);
    type_quantity(quantity_box(page, 1), 3);
    QCOMPARE(cart_lines(page), (QStringList{"B x2", "A x3"}));
    QCOMPARE(page.cart_table->item(1, 0)->text(), QStringLiteral("A"));
    QCOMPARE(page.cart_table->item(1, 3)->text(), QStringLiteral("฿30.00"));
    click(remove_button(page, 0));
    QCOMPARE(cart_lines(page), QStringList{"A x3"});
    QCOMPARE(quantity_box(page, 0)->value(), 3);
    QCOMPARE(page.cart_table->item(0, 1)->text(), QStringLiteral("฿10.00"));

    // An index outside the cart does nothing.
    page._remove_item(5);
    page._update_qty(-1, 7);
    page._update_qty(1, 7);
    QCOMPARE(cart_lines(page), QStringList{"A x3"});
}

void TestPOSScreen::quantity_stops_at_999()
{
    TempStore store;
    add(QStringLiteral("Nail"), 0.5, 5);
    POSScreen page;
    page.show();
    QPushButton* button = quick_button(page, QStringLiteral("Nail"));
    click(button);
    QCOMPARE(quantity_box(page, 0)->maximum(), 999);
    type_quantity(quantity_box(page, 0), 998);
    click(button);
    QCOMPARE(cart_lines(page), QStringList{"Nail x999"});
    click(button);
    QCOMPARE(cart_lines(page), QStringList{"Nail x999"});
    QCOMPARE(quantity_box(page, 0)->value(), 999);
    QCOMPARE(page.cart_table->item(0, 3)->text(), QStringLiteral("฿499.50"));
    QCOMPARE(page.lbl_total->text(), QStringLiteral("฿ 499.50"));
}

void TestPOSScreen::discount_is_capped_when_entered_only()
{
    TempStore store;
    add(QStringLiteral("Big"), 80.0, 5);
    add(QStringLiteral("Small"), 30.0, 5);
    POSScreen page;
    page.show();

    struct Asked {
        QString title;
        QString label;
        double maximum = -1;
        double start = -1;
        int decimals = -1;
    } asked;
    const auto answer = [&asked](std::optional<double> value) {
        kestrova::testing::when_modal([&asked, value](QWidget* widget) {
            auto* input = qobject_cast<QInputDialog*>(widget);
            QVERIFY(input);
            asked = {input->windowTitle(), input->labelText(), input->doubleMaximum(), input->doubleValue(),
                     input->doubleDecimals()};
            if (value) {
                input->setDoubleValue(*value);
                input->accept();
            } else {
                input->reject();
            }
        });
    };

    // With an empty cart the only discount is none.
    answer(25.0);
    click(page.disc_btn);
    QCOMPARE(asked.maximum, 0.0);
    QCOMPARE(page.discount, 0.0);

    click(quick_button(page, QStringLiteral("Big")));
    answer(50.0);
    click(page.disc_btn);
    QCOMPARE(asked.title, QStringLiteral("ส่วนลด"));
    QCOMPARE(asked.label, QStringLiteral("ส่วนลด (THB):"));
    QCOMPARE(asked.maximum, 80.0);
    QCOMPARE(asked.decimals, 2);
    QCOMPARE(totals(page), (QStringList{"฿ 80.00", "฿ 50.00", "฿ 30.00"}));

    // Cancelling keeps the discount; the dialog started from it.
    answer(std::nullopt);
    click(page.disc_btn);
    QCOMPARE(asked.start, 50.0);
    QCOMPARE(page.discount, 50.0);

    // The cart shrinks below the discount: the payable stops at zero.
    click(remove_button(page, 0));
    QCOMPARE(totals(page), (QStringList{"฿ 0.00", "฿ 50.00", "฿ 0.00"}));
    click(quick_button(page, QStringLiteral("Small")));
    QCOMPARE(totals(page), (QStringList{"฿ 30.00", "฿ 50.00", "฿ 0.00"}));
    QCOMPARE(page.discount, 50.0);
}

void TestPOSScreen::clear_asks_first_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QStringList>("cart_after");
    QTest::addColumn<double>("discount_after");
    QTest::newRow("empty cart asks nothing") << false << int(QMessageBox::Yes) << 0 << QStringList() << 0.0;
    QTest::newRow("No keeps everything") << true << int(QMessageBox::No) << 1 << QStringList{"Soap x2"} << 5.0;
    QTest::newRow("Yes empties cart and discount") << true << int(QMessageBox::Yes) << 1 << QStringList() << 0.0;
}

void TestPOSScreen::clear_asks_first()
{
    QFETCH(bool, filled);
    QFETCH(int, answer);
    QFETCH(int, boxes);
    QFETCH(QStringList, cart_after);
    QFETCH(double, discount_after);
    TempStore store;
    add(QStringLiteral("Soap"), 20.0, 5);
    POSScreen page;
    page.show();
    if (filled) {
        click(quick_button(page, QStringLiteral("Soap")));
        click(quick_button(page, QStringLiteral("Soap")));
        page.discount = 5.0;
        page._update_totals();
    }
    const QStringList totals_before = totals(page);

    BoxWatcher watcher{QMessageBox::StandardButton(answer)};
    click(page.btn_clear);
    QCOMPARE(watcher.count, boxes);
    if (boxes) {
        QCOMPARE(watcher.title, QStringLiteral("เคลียร์ตะกร้า"));
        QCOMPARE(watcher.text, QStringLiteral("คุณแน่ใจหรือไม่ว่าต้องการลบรายการนี้?"));
    }
    QCOMPARE(cart_lines(page), cart_after);
    QCOMPARE(page.discount, discount_after);
    QCOMPARE(page.cart_table->rowCount(), int(cart_after.size()));
    if (cart_after.isEmpty())
        QCOMPARE(totals(page), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));
    else
        QCOMPARE(totals(page), totals_before);
}

// ---- the scanner -----------------------------------------------------------------------

void TestPOSScreen::scanner_burst_ended_by_enter_adds_the_product()
{
    TempStore store;
    stock_the_shop();
    POSScreen page;
    QTest::keyClicks(&page, QStringLiteral("8850001"), Qt::NoModifier, 10);
    QVERIFY(page.cart.empty());
    QTest::keyClick(&page, Qt::Key_Return);
    QCOMPARE(cart_lines(page), QStringList{"Cola x1"});
    QCOMPARE(page.lbl_total->text(), QStringLiteral("฿ 15.00"));
    QCOMPARE(page.search_input->text(), QString());

    // The timer of the last key still fires; it finds nothing left to emit.
    QTest::qWait(200);
    QCOMPARE(cart_lines(page), QStringList{"Cola x1"});
}

void TestPOSScreen::scanner_burst_ended_by_silence_adds_the_product()
{
    TempStore store;
    stock_the_shop();
    POSScreen page;
    QTest::keyClicks(&page, QStringLiteral("8850001"), Qt::NoModifier, 10);
    QVERIFY(page.cart.empty());
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(page), QStringList{"Cola x1"}, 2000);
    QTest::qWait(200);
    QCOMPARE(cart_lines(page), QStringList{"Cola x1"});

    // A second scan adds to the line and leaves the search field and its results alone.
    QTest::keyClicks(page.search_input, QStringLiteral("co"));
    QTest::keyClicks(&page, QStringLiteral("8850001"), Qt::NoModifier, 10);
    QTest::keyClick(&page, Qt::Key_Enter);
    QCOMPARE(cart_lines(page), QStringList{"Cola x2"});
    QCOMPARE(page.search_input->text(), QStringLiteral("co"));
    QCOMPARE(result_names(page), (QStringList{"Coffee", "Cola", "Milk coffee"}));
}

void TestPOSScreen::unknown_or_deleted_code_lands_in_search_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("results");
    QTest::newRow("deleted product") << "8850009" << QStringList();
    QTest::newRow("no product") << "4009999" << QStringList();
    QTest::newRow("part of several barcodes") << "88500" << QStringList{"Coffee", "Cola", "Milk coffee"};
    QTest::newRow("name") << "Rice" << QStringList{"Rice"};
}

void TestPOSScreen::unknown_or_deleted_code_lands_in_search()
{
    QFETCH(QString, code);
    QFETCH(QStringList, results);
    TempStore store;
    stock_the_shop();
    POSScreen page;
    QTest::keyClicks(&page, code, Qt::NoModifier, 10);
    QTest::keyClick(&page, Qt::Key_Return);
    QCOMPARE(page.search_input->text(), code);
    QCOMPARE(result_names(page), results);
    QVERIFY(page.cart.empty());
}

void TestPOSScreen::scan_into_focused_search_field_goes_through_enter()
{
    TempStore store;
    stock_the_shop();
    POSScreen page;
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    page.search_input->setFocus();
    QTRY_VERIFY(page.search_input->hasFocus());

    // Keys that reach the page while the field has the focus are not the scanner's.
    QTest::keyClicks(&page, QStringLiteral("8850001"), Qt::NoModifier, 10);
    QTest::keyClick(&page, Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(page.cart.empty());

    // The scanner types into the field: the live search runs, and its Enter adds the product.
    QTest::keyClicks(page.search_input, QStringLiteral("8850003"), Qt::NoModifier, 10);
    QCOMPARE(result_names(page), QStringList{"Milk coffee"});
    QTest::keyClick(page.search_input, Qt::Key_Return);
    QCOMPARE(cart_lines(page), QStringList{"Milk coffee x1"});
    QCOMPARE(page.search_input->text(), QString());
    QVERIFY(page.search_results->isHidden());
    QTest::qWait(200);
    QCOMPARE(cart_lines(page), QStringList{"Milk coffee x1"});
}

// ---- languages ------------------------------------------------------------------------

void TestPOSScreen::relabels_in_both_languages_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("cart_headers");
    QTest::addColumn<QStringList>("result_headers");
    QTest::newRow("to English")
        << "th" << "en"
        << QStringList{"Search products...", "Quick Select", "Cart", "Subtotal", "Discount", "Payable Amount",
                       "Set Discount", "💵  Cash Payment", "📱  PromptPay", "🗑  Clear"}
        << QStringList{"Item", "Price", "Qty", "Total", ""} << QStringList{"Name", "Price", "Stock"};
    QTest::newRow("to Thai")
        << "en" << "th"
        << QStringList{"ค้นหาสินค้า...", "เลือกด่วน", "ตะกร้าสินค้า", "ยอดรวม", "ส่วนลด", "ยอดเงินสุทธิ",
                       "ตั้งค่าส่วนลด", "💵  เงินสด", "📱  พร้อมเพย์ (QR)", "🗑  เคลียร์ตะกร้า"}
        << QStringList{"สินค้า", "ราคา", "จำนวน", "รวม", ""} << QStringList{"ชื่อสินค้า", "ราคาขาย", "สต็อก"};
}

void TestPOSScreen::relabels_in_both_languages()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, cart_headers);
    QFETCH(QStringList, result_headers);
    TempStore store;
    stock_the_shop();
    set_lang(from);
    POSScreen page;
    click(quick_button(page, QStringLiteral("Cola")));
    page.discount = 5.0;
    page._update_totals();
    QTest::keyClicks(page.search_input, QStringLiteral("co"));
    const QStringList totals_before = totals(page);

    set_lang(to);
    const QStringList shown{page.search_input->placeholderText(), page.quick_lbl->text(),    page.cart_lbl->text(),
                            page._row_subtotal_lbl->text(),        page._row_discount_lbl->text(),
                            page._row_total_lbl->text(),           page.disc_btn->text(),    page.btn_cash->text(),
                            page.btn_qr->text(),                   page.btn_clear->text()};
    QCOMPARE(shown, texts);
    QStringList headers;
    for (int i = 0; i < 5; ++i)
        headers << page.cart_table->horizontalHeaderItem(i)->text();
    QCOMPARE(headers, cart_headers);
    headers.clear();
    for (int i = 0; i < 3; ++i)
        headers << page.search_results->horizontalHeaderItem(i)->text();
    QCOMPARE(headers, result_headers);

    // Relabelling touches no data.
    QCOMPARE(cart_lines(page), QStringList{"Cola x1"});
    QCOMPARE(page.discount, 5.0);
    QCOMPARE(totals(page), totals_before);
    QCOMPARE(result_names(page), (QStringList{"Coffee", "Cola", "Milk coffee"}));
    QCOMPARE(page.quick_grid->count(), 4);
}

QTEST_MAIN(TestPOSScreen)
#include "test_pos_screen.moc"
