// The sales page as the cashier works it: finding products by typing, by the quick
// buttons and with the scanner wherever the focus is; the cart's lines, quantities,
// removal and discount; refusals said on the page.

#include "core/money.h"
#include "core/store/catalogue.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/held_carts_dialog.h"
#include "ui/sales/hold_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/sales/search_results_model.h"
#include "ui/widgets/data_table_view.h"

#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

using Arrow = QuantityDelegate::Arrow;

namespace {

// A small shop: four active products with barcodes, one priced over a thousand, and a
// deleted one whose barcode still exists.
void stock_the_shop(TestShop& shop)
{
    shop.add("Coffee", 25.0, 10, "8850002");
    shop.add("Cola", 15.0, 10, "8850001");
    shop.add("Milk coffee", 30.0, 10, "8850003");
    shop.add("Rice", 1234.5, 10, "8851234");
    shop.store().catalogue().delete_product(shop.add("Cocoa", 40.0, 10, "8850009"), shop.access().actor());
}

QLineEdit* search_field(const QWidget* page)
{
    return find<QLineEdit>(page, "search_input");
}

DataTableView* results(const QWidget* page)
{
    return find<DataTableView>(page, "search_results");
}

DataTableView* cart(const QWidget* page)
{
    return find<DataTableView>(page, "cart_table");
}

// Double-click, or Enter, on the search result of `row`.
void pick_result(QWidget* page, int row, const QString& how)
{
    DataTableView* view = results(page);
    QVERIFY(view && view->isVisible());
    const QRect rect = view->visualRect(view->model()->index(row, SearchResultsModel::Name));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    if (how == QLatin1String("double-click"))
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    else
        QTest::keyClick(view, Qt::Key_Return);
}

} // namespace

class TestPOSScreen : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void typing_searches_from_two_characters_data();
    void typing_searches_from_two_characters();
    void enter_adds_an_exact_barcode_or_searches_data();
    void enter_adds_an_exact_barcode_or_searches();
    void result_row_adds_its_snapshot_data();
    void result_row_adds_its_snapshot();
    void quick_grid_holds_the_first_twenty_by_name();
    void quick_button_shows_the_price_data();
    void quick_button_shows_the_price();
    void quick_button_checks_the_stock_as_stored();
    void same_product_twice_is_one_line();
    void out_of_stock_is_refused_on_every_route_data();
    void out_of_stock_is_refused_on_every_route();
    void quantity_change_updates_only_that_line_data();
    void quantity_change_updates_only_that_line();
    void removing_a_line_keeps_the_others_bound_right_data();
    void removing_a_line_keeps_the_others_bound_right();
    void quantity_stops_at_999();
    void amount_columns_fit_the_lines_data();
    void amount_columns_fit_the_lines();
    void discount_never_exceeds_the_subtotal();
    void payable_total_is_what_the_customer_pays_data();
    void payable_total_is_what_the_customer_pays();
    void clear_asks_first_data();
    void clear_asks_first();
    void scanner_burst_ended_by_enter_adds_the_product_data();
    void scanner_burst_ended_by_enter_adds_the_product();
    void scanner_burst_ended_by_silence_adds_the_product();
    void unknown_or_deleted_code_lands_in_search_data();
    void unknown_or_deleted_code_lands_in_search();
    void scan_into_focused_search_field_goes_through_enter();
    void scan_adds_the_product_wherever_the_focus_is_data();
    void scan_adds_the_product_wherever_the_focus_is();
    void scan_while_a_box_asks_answers_nothing_data();
    void scan_while_a_box_asks_answers_nothing();
    void relabels_in_both_languages_data();
    void relabels_in_both_languages();
};

void TestPOSScreen::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

// ---- searching ---------------------------------------------------------------------

void TestPOSScreen::typing_searches_from_two_characters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("then"); // "backspace", "clear button" or nothing
    QTest::addColumn<QStringList>("results"); // empty: the table is hidden
    QTest::newRow("one character") << "c"
                                   << "" << QStringList();
    QTest::newRow("two characters") << "co"
                                    << "" << QStringList{"Coffee", "Cola", "Milk coffee"};
    QTest::newRow("back to one") << "co"
                                 << "backspace" << QStringList();
    QTest::newRow("cleared with the cross") << "co"
                                            << "clear button" << QStringList();
    QTest::newRow("a blank counts") << " c"
                                    << "" << QStringList{"Milk coffee"};
    QTest::newRow("no match hides") << "zz"
                                    << "" << QStringList();
    QTest::newRow("part of a barcode") << "885"
                                       << "" << QStringList{"Coffee", "Cola", "Milk coffee", "Rice"};
    QTest::newRow("deleted product is not found") << "coc"
                                                  << "" << QStringList();
}

void TestPOSScreen::typing_searches_from_two_characters()
{
    QFETCH(QString, typed);
    QFETCH(QString, then);
    QFETCH(QStringList, results);
    TestShop shop;
    stock_the_shop(shop);
    POSScreen page(shop.context());
    show_page(&page);
    QVERIFY(::results(&page)->isHidden());

    QTest::keyClicks(search_field(&page), typed);
    if (then == QLatin1String("backspace"))
        QTest::keyClick(search_field(&page), Qt::Key_Backspace);
    else if (then == QLatin1String("clear button"))
        click(find<QPushButton>(&page, "search_clear"));
    QCOMPARE(result_names(&page), results);
    if (then == QLatin1String("clear button"))
        QCOMPARE(search_field(&page)->text(), QString());
    if (typed == QLatin1String("885")) {
        QCOMPARE(cell(::results(&page), 3, SearchResultsModel::Price), QStringLiteral("฿1,234.50"));
        QCOMPARE(cell(::results(&page), 3, SearchResultsModel::Stock), QStringLiteral("10"));
        QCOMPARE(cell(::results(&page), 1, SearchResultsModel::Price), QStringLiteral("฿15.00"));
    }
    QCOMPARE(cart_lines(&page), QStringList());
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
    TestShop shop;
    stock_the_shop(shop);
    POSScreen page(shop.context());
    show_page(&page);

    QTest::keyClicks(search_field(&page), typed);
    QTest::keyClick(search_field(&page), Qt::Key_Return);
    QCOMPARE(cart_lines(&page), cart);
    QCOMPARE(search_field(&page)->text(), field_after);
    QCOMPARE(result_names(&page), results);
}

void TestPOSScreen::result_row_adds_its_snapshot_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Enter on the row") << "Enter";
}

void TestPOSScreen::result_row_adds_its_snapshot()
{
    QFETCH(QString, how);
    TestShop shop;
    stock_the_shop(shop);
    POSScreen page(shop.context());
    show_page(&page);
    QTest::keyClicks(search_field(&page), QStringLiteral("co"));
    QCOMPARE(result_names(&page), (QStringList{"Coffee", "Cola", "Milk coffee"}));

    // Repriced meanwhile: the row keeps the price of the moment of the search.
    const ProductRow cola = *shop.store().catalogue().get_product_by_barcode("8850001");
    ProductEdit repriced = ProductEdit::of(cola);
    repriced.price = 99.0;
    shop.store().catalogue().update_product(cola.id, repriced, shop.access().actor());

    pick_result(&page, 1, how);
    QCOMPARE(cart_lines(&page), QStringList{"Cola x1"});
    QCOMPARE(cell(cart(&page), 0, CartModel::Price), QStringLiteral("฿15.00"));
    QCOMPARE(totals(&page), (QStringList{"฿ 15.00", "฿ 0.00", "฿ 15.00"}));
    QCOMPARE(search_field(&page)->text(), QString());
    QVERIFY(results(&page)->isHidden());
}

// ---- the quick grid --------------------------------------------------------------------

void TestPOSScreen::quick_grid_holds_the_first_twenty_by_name()
{
    TestShop shop;
    // Added in reverse, so the order on screen can only come from the names.
    for (int i = 21; i >= 1; --i)
        shop.add(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 10.0, 5);
    // Deleted products take no place, even where their names come first.
    shop.store().catalogue().delete_product(shop.add("P00", 10.0, 5), shop.access().actor());
    shop.store().catalogue().delete_product(shop.add("A", 10.0, 5), shop.access().actor());
    POSScreen page(shop.context());
    show_page(&page);

    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(quick_names(&page), expected);
    QVERIFY(!quick_button(&page, "P21"));
    // Three to a row, read from the left: P01 P02 P03 side by side, P04 below P01, the
    // last row holding P19 and P20.
    const auto at = [&page](const char* name) { return quick_button(&page, name)->geometry(); };
    QCOMPARE(at("P02").top(), at("P01").top());
    QCOMPARE(at("P03").top(), at("P01").top());
    QVERIFY(at("P01").left() < at("P02").left() && at("P02").left() < at("P03").left());
    QCOMPARE(at("P04").left(), at("P01").left());
    QVERIFY(at("P04").top() > at("P01").bottom());
    QCOMPARE(at("P19").left(), at("P01").left());
    QCOMPARE(at("P20").top(), at("P19").top());
    QVERIFY(at("P19").top() > at("P16").bottom());
}

void TestPOSScreen::quick_button_shows_the_price_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cart_price");
    QTest::newRow("7.50 is not 8") << 7.5 << "Tea\n฿7.50"
                                   << "฿7.50";
    QTest::newRow("12.50 is not 12") << 12.5 << "Tea\n฿12.50"
                                     << "฿12.50";
    QTest::newRow("whole, thousands grouped") << 1234.0 << "Tea\n฿1,234"
                                              << "฿1,234.00";
    QTest::newRow("9.99 is not 10") << 9.99 << "Tea\n฿9.99"
                                    << "฿9.99";
}

void TestPOSScreen::quick_button_shows_the_price()
{
    QFETCH(double, price);
    QFETCH(QString, text);
    QFETCH(QString, cart_price);
    TestShop shop;
    shop.add("Tea", price, 3);
    POSScreen page(shop.context());
    show_page(&page);
    QPushButton* button = quick_button(&page, "Tea");
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    // The cart keeps the exact price.
    click(button);
    QCOMPARE(cell(cart(&page), 0, CartModel::Price), cart_price);
}

void TestPOSScreen::quick_button_checks_the_stock_as_stored()
{
    TestShop shop("en");
    const std::int64_t tea = shop.add("Tea", 20.0, 0);
    const std::int64_t soap = shop.add("Soap", 12.0, 5);
    shop.add("Water", 7.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    QPushButton* tea_button = quick_button(&page, "Tea");
    QVERIFY(tea_button);
    const int boxes = MessageBox::last().count;
    click(tea_button);
    QCOMPARE(page_notice(&page), QStringLiteral("⚠  Tea is out of stock."));
    QCOMPARE(cart_lines(&page), QStringList());

    // Restocked and repriced on the inventory page: the button sells it at once, at the
    // name and price it shows, and the refusal goes from the page.
    shop.store().catalogue().adjust_stock(tea, 5, "restock", QString(), shop.access().actor());
    ProductEdit repriced = ProductEdit::of(*shop.store().catalogue().get_product_by_id(tea));
    repriced.price = 25.0;
    shop.store().catalogue().update_product(tea, repriced, shop.access().actor());
    click(tea_button);
    QCOMPARE(cart_lines(&page), QStringList{"Tea x1"});
    QCOMPARE(cell(cart(&page), 0, CartModel::Price), QStringLiteral("฿20.00"));
    QCOMPARE(page_notice(&page), QString());
    QCOMPARE(tea_button->text(), QStringLiteral("Tea\n฿20"));

    // Deleted meanwhile: refused on the page.
    shop.store().catalogue().delete_product(soap, shop.access().actor());
    click(quick_button(&page, "Soap"));
    QCOMPARE(page_notice(&page), QStringLiteral("⚠  Soap is no longer in the catalogue."));
    QCOMPARE(cart_lines(&page), QStringList{"Tea x1"});
    QCOMPARE(MessageBox::last().count, boxes);

    // A sale rebuilds the grid from the store.
    QPointer<QPushButton> old_tea = tea_button;
    click(find<QPushButton>(&page, "btn_cash"));
    auto* dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    click(find<QPushButton>(dialog, "confirm_btn"));
    QCOMPARE(shop.count("transactions"), 1);
    QCOMPARE(MessageBox::last().count, boxes);
    QVERIFY(old_tea.isNull() || old_tea->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_tea.isNull());
    // The new buttons show once control is back in the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(quick_names(&page), (QStringList{"Tea", "Water"}), WAIT_MS);
    QPushButton* fresh = quick_button(&page, "Tea");
    QCOMPARE(fresh->text(), QStringLiteral("Tea\n฿25"));
    click(fresh);
    QCOMPARE(cart_lines(&page), QStringList{"Tea x1"});
    QCOMPARE(cell(cart(&page), 0, CartModel::Price), QStringLiteral("฿25.00"));
}

// ---- the cart --------------------------------------------------------------------------

void TestPOSScreen::same_product_twice_is_one_line()
{
    TestShop shop;
    shop.add("Last one", 12.5, 1);
    POSScreen page(shop.context());
    show_page(&page);
    QPushButton* button = quick_button(&page, "Last one");
    click(button);
    click(button); // a stock of 1 does not limit the cart

    QCOMPARE(cart_lines(&page), QStringList{"Last one x2"});
    QCOMPARE(cell(cart(&page), 0, CartModel::Price), QStringLiteral("฿12.50"));
    QCOMPARE(cell(cart(&page), 0, CartModel::Total), QStringLiteral("฿25.00"));
    QCOMPARE(totals(&page), (QStringList{"฿ 25.00", "฿ 0.00", "฿ 25.00"}));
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
    TestShop shop(language);
    shop.add("Water", 7.0, 5);
    shop.add("Ice", 10.0, stock, "4400123");
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    click(quick_button(&window, "Water"));

    const int boxes = MessageBox::last().count;
    if (route == QLatin1String("quick")) {
        click(quick_button(&window, "Ice"));
    } else if (route == QLatin1String("scan")) {
        // The focus is where the last click left it, on a quick button.
        scan(nullptr, "4400123");
    } else if (route == QLatin1String("enter")) {
        QTest::keyClicks(search_field(&window), "4400123");
        QTest::keyClick(search_field(&window), Qt::Key_Return);
    } else {
        QTest::keyClicks(search_field(&window), "Ice");
        pick_result(&window, 0, "double-click");
    }
    // Said on the page, where the next scan is not swallowed by a box; English in both languages.
    QCOMPARE(MessageBox::last().count, boxes);
    QCOMPARE(page_notice(&window), QStringLiteral("⚠  Ice is out of stock."));
    QCOMPARE(cart_lines(&window), QStringList{"Water x1"});
    QCOMPARE(totals(&window), (QStringList{"฿ 7.00", "฿ 0.00", "฿ 7.00"}));
    // The next product added takes the notice away.
    click(quick_button(&window, "Water"));
    QCOMPARE(page_notice(&window), QString());
    QCOMPARE(cart_lines(&window), QStringList{"Water x2"});
}

void TestPOSScreen::quantity_change_updates_only_that_line_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("line_total");
    QTest::addColumn<QString>("payable");
    QTest::newRow("up arrow, twice") << "up up" << 3 << "฿7.50"
                                     << "฿ 117.50";
    QTest::newRow("down arrow at 1 stays") << "down" << 1 << "฿2.50"
                                           << "฿ 112.50";
    QTest::newRow("plus key, twice") << "+ +" << 3 << "฿7.50"
                                     << "฿ 117.50";
    QTest::newRow("minus key at 1 stays") << "-" << 1 << "฿2.50"
                                          << "฿ 112.50";
    QTest::newRow("click on the number, type") << "click 3" << 3 << "฿7.50"
                                               << "฿ 117.50";
    QTest::newRow("F2, type") << "F2 12" << 12 << "฿30.00"
                              << "฿ 140.00";
    QTest::newRow("double-click, type") << "double-click 40" << 40 << "฿100.00"
                                        << "฿ 210.00";
    QTest::newRow("typed 0 is refused") << "click 0" << 1 << "฿2.50"
                                        << "฿ 112.50";
    QTest::newRow("typed, then down arrow") << "click 5 down" << 4 << "฿10.00"
                                            << "฿ 120.00";
    QTest::newRow("typed, then minus key") << "F2 5 -" << 4 << "฿10.00"
                                           << "฿ 120.00";
}

void TestPOSScreen::quantity_change_updates_only_that_line()
{
    QFETCH(QString, route);
    QFETCH(int, quantity);
    QFETCH(QString, line_total);
    QFETCH(QString, payable);
    TestShop shop;
    shop.add("A", 10.0, 5);
    shop.add("B", 2.5, 5);
    shop.add("C", 100.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    for (const char* name : {"A", "B", "C"})
        click(quick_button(&page, name));

    // The steps of the route, on the line of B.
    DataTableView* table = cart(&page);
    const QStringList steps = route.split(QLatin1Char(' '));
    for (int i = 0; i < steps.size(); ++i) {
        const QString& step = steps[i];
        if (step == QLatin1String("up") || step == QLatin1String("down")) {
            click_quantity_arrow(&page, 1, step == QLatin1String("up") ? Arrow::Up : Arrow::Down);
        } else if (step == QLatin1String("+") || step == QLatin1String("-")) {
            if (!table->hasFocus() || table->currentIndex() != table->model()->index(1, CartModel::Quantity)) {
                // To the quantity cell with the keyboard: B's name, then two to the right.
                click_cart_cell(&page, 1, CartModel::Item);
                QTest::keyClick(table, Qt::Key_Right);
                QTest::keyClick(table, Qt::Key_Right);
            }
            QTest::keyClick(table, step.at(0).toLatin1());
        } else if (step == QLatin1String("click")) {
            click_cart_cell(&page, 1, CartModel::Quantity);
        } else if (step == QLatin1String("F2")) {
            click_cart_cell(&page, 1, CartModel::Item);
            QTest::keyClick(table, Qt::Key_Right);
            QTest::keyClick(table, Qt::Key_Right);
            QTest::keyClick(table, Qt::Key_F2);
        } else if (step == QLatin1String("double-click")) {
            // The first click opens the editor over the cell; the second lands in it.
            click_cart_cell(&page, 1, CartModel::Quantity);
            auto* editor = find<QSpinBox>(&page, "quantity_editor");
            QVERIFY(editor);
            QTest::mouseDClick(editor->findChild<QLineEdit*>(), Qt::LeftButton);
        } else {
            type_into_quantity_editor(&page, step);
        }
    }

    // A key that could start a code lands once it is clear no scanner sent it.
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), (QStringList{"A x1", QStringLiteral("B x%1").arg(quantity), "C x1"}),
                              WAIT_MS);
    QCOMPARE(column(table, CartModel::Total), (QStringList{"฿10.00", line_total, "฿100.00"}));
    QCOMPARE(totals(&page).last(), payable);
    QVERIFY(!find<QSpinBox>(&page, "quantity_editor") || !find<QSpinBox>(&page, "quantity_editor")->isVisible());
}

void TestPOSScreen::removing_a_line_keeps_the_others_bound_right_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
}

void TestPOSScreen::removing_a_line_keeps_the_others_bound_right()
{
    QFETCH(bool, keyboard);
    TestShop shop;
    shop.add("A", 10.0, 5);
    shop.add("B", 20.0, 5);
    shop.add("C", 30.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    DataTableView* table = cart(&page);
    const auto remove = [&](int row) {
        if (keyboard) {
            // On the line's total, one to the right is its remove button; Space presses it
            // once it is clear no scanner sent it.
            const int lines = table->model()->rowCount();
            click_cart_cell(&page, row, CartModel::Total);
            QTest::keyClick(table, Qt::Key_Right);
            QTest::keyClick(table, Qt::Key_Space);
            QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), lines - 1, WAIT_MS);
        } else {
            click_row_button(table, row, CartModel::Remove);
        }
    };
    for (const char* name : {"A", "B", "C"})
        click(quick_button(&page, name));
    click_quantity_arrow(&page, 1, Arrow::Up);

    remove(0);
    QCOMPARE(cart_lines(&page), (QStringList{"B x2", "C x1"}));
    QCOMPARE(totals(&page), (QStringList{"฿ 70.00", "฿ 0.00", "฿ 70.00"}));

    // The arrow on the second row now steps C, its button removes C.
    click_quantity_arrow(&page, 1, Arrow::Up);
    click_quantity_arrow(&page, 1, Arrow::Up);
    click_quantity_arrow(&page, 1, Arrow::Up);
    QCOMPARE(cart_lines(&page), (QStringList{"B x2", "C x4"}));
    QCOMPARE(cell(table, 1, CartModel::Total), QStringLiteral("฿120.00"));
    QCOMPARE(totals(&page), (QStringList{"฿ 160.00", "฿ 0.00", "฿ 160.00"}));
    remove(1);
    QCOMPARE(cart_lines(&page), QStringList{"B x2"});
    QCOMPARE(totals(&page), (QStringList{"฿ 40.00", "฿ 0.00", "฿ 40.00"}));

    // A line added again after a removal is a line of its own, at the end.
    click(quick_button(&page, "A"));
    click_cart_cell(&page, 1, CartModel::Quantity);
    type_into_quantity_editor(&page, "3");
    QCOMPARE(cart_lines(&page), (QStringList{"B x2", "A x3"}));
    QCOMPARE(cell(table, 1, CartModel::Total), QStringLiteral("฿30.00"));
    remove(0);
    QCOMPARE(cart_lines(&page), QStringList{"A x3"});
    QCOMPARE(cell(table, 0, CartModel::Price), QStringLiteral("฿10.00"));
    QCOMPARE(totals(&page), (QStringList{"฿ 30.00", "฿ 0.00", "฿ 30.00"}));
}

// Every amount of every line is shown whole, and the remove button stays in view: the
// columns widen for a wider line and narrow again once it has gone.
void TestPOSScreen::amount_columns_fit_the_lines_data()
{
    QTest::addColumn<QString>("then"); // what follows two lines, the second a wide one
    QTest::newRow("as scanned") << "";
    QTest::newRow("wide line raised to 999") << "999";
    QTest::newRow("wide line removed") << "remove";
    QTest::newRow("held and recalled") << "hold";
    QTest::newRow("cart cleared") << "clear";
}

void TestPOSScreen::amount_columns_fit_the_lines()
{
    QFETCH(QString, then);
    TestShop shop("en");
    shop.add("Nail", 0.5, 5, "4400999");
    shop.add("Generator", 987654.32, 1000, "4400777");
    POSScreen page(shop.context());
    show_page(&page);
    DataTableView* table = cart(&page);
    const auto narrowest = [table] {
        QList<int> widths;
        for (int column : {CartModel::Price, CartModel::Quantity, CartModel::Total})
            widths << table->columnWidth(column);
        return widths;
    };
    const QList<int> empty = narrowest();
    scan(nullptr, "4400999");
    const QList<int> one_nail = narrowest();
    scan(nullptr, "4400777");
    QVERIFY(table->columnWidth(CartModel::Total) > one_nail[2]);

    if (then == QLatin1String("999")) {
        click_cart_cell(&page, 1, CartModel::Quantity);
        type_into_quantity_editor(&page, "999");
        QCOMPARE(cart_lines(&page), (QStringList{"Nail x1", "Generator x999"}));
    } else if (then == QLatin1String("remove")) {
        click_row_button(table, 1, CartModel::Remove);
    } else if (then == QLatin1String("hold")) {
        click(find<QPushButton>(&page, "btn_hold"));
        click(find<QPushButton>(shown<HoldDialog>("hold_dialog"), "hold_confirm"));
        QTRY_VERIFY(page.cart().empty());
        click(find<QPushButton>(&page, "btn_held"));
        auto* list = find<QListWidget>(shown<HeldCartsDialog>("held_carts_dialog"), "held_list");
        const QPoint first = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        QTRY_VERIFY(!is_showing<HeldCartsDialog>());
        QCOMPARE(cart_lines(&page), (QStringList{"Nail x1", "Generator x1"}));
    } else if (then == QLatin1String("clear")) {
        MessageBox::set_next_answer(MessageBox::Yes);
        click(find<QPushButton>(&page, "btn_clear"));
        QCOMPARE(page.cart().size(), 0);
    }
    QApplication::processEvents();

    for (int row = 0; row < page.cart().size(); ++row) {
        for (int column : {CartModel::Price, CartModel::Quantity, CartModel::Total}) {
            const QModelIndex index = table->model()->index(row, column);
            QVERIFY2(table->columnWidth(column) >= table->sizeHintForIndex(index).width(),
                     qPrintable(index.data().toString() + QStringLiteral(" is cut short")));
        }
    }
    const QRect remove = table->visualRect(table->model()->index(0, CartModel::Remove));
    QVERIFY(page.cart().empty() || table->viewport()->rect().contains(remove));
    if (then == QLatin1String("remove"))
        QCOMPARE(narrowest(), one_nail);
    if (then == QLatin1String("clear"))
        QCOMPARE(narrowest(), empty);
}

void TestPOSScreen::quantity_stops_at_999()
{
    TestShop shop("en");
    shop.add("Nail", 0.5, 5, "4400999");
    shop.add("Screw", 1.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    QPushButton* button = quick_button(&page, "Nail");
    click(button);

    // The editor takes no more than three digits' worth: 1000 stops at 100.
    click_cart_cell(&page, 0, CartModel::Quantity);
    QCOMPARE(find<QSpinBox>(&page, "quantity_editor")->maximum(), 999);
    type_into_quantity_editor(&page, "1000");
    QCOMPARE(cart_lines(&page), QStringList{"Nail x100"});

    click_cart_cell(&page, 0, CartModel::Quantity);
    type_into_quantity_editor(&page, "998");
    click(button);
    QCOMPARE(cart_lines(&page), QStringList{"Nail x999"});
    // At the limit a further unit is refused: what adds a unit says so on the page, by
    // button and by scanner; the arrow and the key, on the line itself, simply stop.
    const int boxes = MessageBox::last().count;
    const QString refused = QStringLiteral("⚠  Nail: a line holds at most 999; not added.");
    click(button);
    QCOMPARE(page_notice(&page), refused);
    click(quick_button(&page, "Screw"));
    QCOMPARE(page_notice(&page), QString());
    scan(nullptr, "4400999");
    QCOMPARE(page_notice(&page), refused);
    click_quantity_arrow(&page, 0, Arrow::Up);
    click_cart_cell(&page, 0, CartModel::Total);
    QTest::keyClick(cart(&page), Qt::Key_Left);
    QTest::keyClick(cart(&page), '+');
    QTest::qWait(200); // the key is judged and lands
    QCOMPARE(MessageBox::last().count, boxes);
    QCOMPARE(cart_lines(&page), (QStringList{"Nail x999", "Screw x1"}));
    QCOMPARE(cell(cart(&page), 0, CartModel::Total), QStringLiteral("฿499.50"));
    QCOMPARE(totals(&page).last(), QStringLiteral("฿ 500.50"));
}

void TestPOSScreen::discount_never_exceeds_the_subtotal()
{
    TestShop shop;
    shop.add("Big", 80.0, 5);
    shop.add("Small", 30.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    auto* disc_btn = find<QPushButton>(&page, "disc_btn");

    // With an empty cart the only discount is none: 25 cannot be typed.
    click(disc_btn);
    auto* input = shown<QInputDialog>("discount_input");
    QVERIFY(input);
    QCOMPARE(input->doubleMaximum(), 0.0);
    auto* field = input->findChild<QDoubleSpinBox*>();
    retype(field, "25");
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!input->isVisible(), WAIT_MS);
    QCOMPARE(totals(&page), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));

    click(quick_button(&page, "Big"));
    click(disc_btn);
    input = shown<QInputDialog>("discount_input");
    QVERIFY(input);
    QCOMPARE(input->windowTitle(), QStringLiteral("ส่วนลด"));
    QCOMPARE(input->labelText(), QStringLiteral("ส่วนลด (THB):\nได้ไม่เกิน ฿ 80.00"));
    QCOMPARE(input->doubleMaximum(), 80.0);
    QCOMPARE(input->doubleDecimals(), 2);
    field = input->findChild<QDoubleSpinBox*>();
    retype(field, "50");
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!input->isVisible(), WAIT_MS);
    QCOMPARE(totals(&page), (QStringList{"฿ 80.00", "฿ 50.00", "฿ 30.00"}));

    // Escape keeps the discount; the box started from it.
    click(disc_btn);
    input = shown<QInputDialog>("discount_input");
    QVERIFY(input);
    field = input->findChild<QDoubleSpinBox*>();
    QCOMPARE(field->value(), 50.0);
    retype(field, "10");
    QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!input->isVisible(), WAIT_MS);
    QCOMPARE(totals(&page), (QStringList{"฿ 80.00", "฿ 50.00", "฿ 30.00"}));

    // The cart shrinks below the discount: the discount goes down with it, and stays down.
    click_row_button(cart(&page), 0, CartModel::Remove);
    QCOMPARE(totals(&page), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));
    click(quick_button(&page, "Small"));
    QCOMPARE(totals(&page), (QStringList{"฿ 30.00", "฿ 0.00", "฿ 30.00"}));
}

void TestPOSScreen::payable_total_is_what_the_customer_pays_data()
{
    QTest::addColumn<QString>("tax_enabled");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QStringList>("vat_line"); // its title and amount; empty: no line
    QTest::addColumn<QString>("payable");
    QTest::addColumn<QString>("after_discount"); // payable with 10.00 off
    // 2 x 25.00, then a discount of 10.00 on the same lines.
    QTest::newRow("VAT off") << "0"
                             << "0" << QStringList{} << "฿ 50.00"
                             << "฿ 40.00";
    QTest::newRow("7% added on top") << "1"
                                     << "0" << QStringList{"VAT 7%", "฿ 3.50"} << "฿ 53.50"
                                     << "฿ 42.80";
    QTest::newRow("7% within the prices") << "1"
                                          << "1" << QStringList{"VAT 7% (in the prices)", "฿ 3.27"} << "฿ 50.00"
                                          << "฿ 40.00";
}

void TestPOSScreen::payable_total_is_what_the_customer_pays()
{
    QFETCH(QString, tax_enabled);
    QFETCH(QString, include);
    QFETCH(QStringList, vat_line);
    QFETCH(QString, payable);
    QFETCH(QString, after_discount);
    TestShop shop{QStringLiteral("en")};
    shop.set("tax_enabled", tax_enabled);
    shop.set("tax_rate", "7");
    shop.set("prices_include_vat", include);
    const std::int64_t tea = shop.add("Tea", 25.0, 10);
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Tea"));
    click(quick_button(&page, "Tea"));

    const auto vat_shown = [&page] {
        auto* title = find<QLabel>(&page, "lbl_vat_title");
        auto* amount = find<QLabel>(&page, "lbl_vat");
        return amount->isVisible() ? QStringList{title->text(), amount->text()} : QStringList{};
    };
    QCOMPARE(vat_shown(), vat_line);
    QCOMPARE(totals(&page).last(), payable);
    // The payment asks exactly what the page shows.
    click(find<QPushButton>(&page, "btn_cash"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    QCOMPARE(baht_spaced(dialog->total()), payable);
    dialog->reject();
    QTRY_VERIFY(!is_showing<PaymentDialog>());

    enter_discount(&page, "10");
    QCOMPARE(totals(&page).last(), after_discount);
    // The stored sale keeps its figures as before: the total is the payable amount shown.
    const CompletedSale sale = shop.sell({{tea, 2}}, 10.0);
    QCOMPARE(baht_spaced(sale.total), after_discount);
}

void TestPOSScreen::clear_asks_first_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QStringList>("cart_after");
    QTest::addColumn<QStringList>("totals_after");
    QTest::newRow("empty cart asks nothing")
        << false << int(MessageBox::Yes) << 0 << QStringList() << QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"};
    QTest::newRow("No keeps everything") << true << int(MessageBox::No) << 1 << QStringList{"Soap x2"}
                                         << QStringList{"฿ 40.00", "฿ 5.00", "฿ 35.00"};
    QTest::newRow("Yes empties cart and discount")
        << true << int(MessageBox::Yes) << 1 << QStringList() << QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"};
}

void TestPOSScreen::clear_asks_first()
{
    QFETCH(bool, filled);
    QFETCH(int, answer);
    QFETCH(int, boxes);
    QFETCH(QStringList, cart_after);
    QFETCH(QStringList, totals_after);
    TestShop shop;
    shop.add("Soap", 20.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    if (filled) {
        click(quick_button(&page, "Soap"));
        click(quick_button(&page, "Soap"));
        enter_discount(&page, "5");
    }

    const int before = MessageBox::last().count;
    if (boxes)
        MessageBox::set_next_answer(MessageBox::Button(answer));
    click(find<QPushButton>(&page, "btn_clear"));
    QCOMPARE(MessageBox::last().count, before + boxes);
    if (boxes) {
        QCOMPARE(MessageBox::last().title, QStringLiteral("เคลียร์ตะกร้า"));
        QCOMPARE(MessageBox::last().text, QStringLiteral("คุณแน่ใจหรือไม่ว่าต้องการลบรายการนี้?"));
        QCOMPARE(MessageBox::last().icon, QMessageBox::Question);
    }
    QCOMPARE(cart_lines(&page), cart_after);
    QCOMPARE(totals(&page), totals_after);
    // A discount cleared with the cart does not come back with the next line.
    click(quick_button(&page, "Soap"));
    QCOMPARE(totals(&page).at(1), totals_after.at(1));
}

// ---- the scanner -----------------------------------------------------------------------

void TestPOSScreen::scanner_burst_ended_by_enter_adds_the_product_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("payable");
    QTest::newRow("digits") << "8850001"
                            << "Cola x1"
                            << "฿ 15.00";
    // The scanner presses Shift for each capital, in the middle of the burst too.
    QTest::newRow("capitals sent with Shift") << "KS-2B40"
                                              << "Tote bag x1"
                                              << "฿ 99.00";
}

void TestPOSScreen::scanner_burst_ended_by_enter_adds_the_product()
{
    QFETCH(QString, code);
    QFETCH(QString, line);
    QFETCH(QString, payable);
    TestShop shop;
    stock_the_shop(shop);
    shop.add("Tote bag", 99.0, 5, "KS-2B40");
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    scan(nullptr, code);
    QCOMPARE(cart_lines(&window), QStringList{line});
    QCOMPARE(totals(&window).last(), payable);
    QCOMPARE(search_field(&window)->text(), QString());

    // The timer of the last key still fires; it finds nothing left to add.
    QTest::qWait(200);
    QCOMPARE(cart_lines(&window), QStringList{line});
}

void TestPOSScreen::scanner_burst_ended_by_silence_adds_the_product()
{
    TestShop shop;
    stock_the_shop(shop);
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* page = find<QWidget>(&window, "pos_screen");
    QCOMPARE(QApplication::focusWidget(), page);
    QTest::keyClicks(page, "8850001", Qt::NoModifier, 10);
    QCOMPARE(cart_lines(&window), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&window), QStringList{"Cola x1"}, 2000);
    QTest::qWait(200);
    QCOMPARE(cart_lines(&window), QStringList{"Cola x1"});

    // A search typed meanwhile is left alone by a scan that reaches the page.
    QTest::keyClicks(search_field(&window), "co");
    scan(page, "8850001");
    QCOMPARE(cart_lines(&window), QStringList{"Cola x2"});
    QCOMPARE(search_field(&window)->text(), QStringLiteral("co"));
    QCOMPARE(result_names(&window), (QStringList{"Coffee", "Cola", "Milk coffee"}));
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
    TestShop shop;
    stock_the_shop(shop);
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    scan(nullptr, code);
    QCOMPARE(search_field(&window)->text(), code);
    QCOMPARE(result_names(&window), results);
    QCOMPARE(cart_lines(&window), QStringList());
}

void TestPOSScreen::scan_into_focused_search_field_goes_through_enter()
{
    TestShop shop;
    stock_the_shop(shop);
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit* field = search_field(&window);
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), WAIT_MS);

    // Keys that reach the page while the field has the focus are not the scanner's.
    scan(find<QWidget>(&window, "pos_screen"), "8850001");
    QTest::qWait(200);
    QCOMPARE(cart_lines(&window), QStringList());

    // The scanner types into the field: the live search runs, and its Enter adds the product.
    QTest::keyClicks(field, "8850003", Qt::NoModifier, 10);
    QCOMPARE(result_names(&window), QStringList{"Milk coffee"});
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(cart_lines(&window), QStringList{"Milk coffee x1"});
    QCOMPARE(field->text(), QString());
    QCOMPARE(result_names(&window), QStringList());
    QTest::qWait(200);
    QCOMPARE(cart_lines(&window), QStringList{"Milk coffee x1"});
}

void TestPOSScreen::scan_adds_the_product_wherever_the_focus_is_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("quantity editor opened with F2") << "F2";
    QTest::newRow("quantity editor opened with a click") << "click";
    QTest::newRow("item cell") << "item";
    QTest::newRow("remove button cell") << "remove";
}

void TestPOSScreen::scan_adds_the_product_wherever_the_focus_is()
{
    QFETCH(QString, focus);
    TestShop shop;
    shop.add("Salt", 10.0, 20);
    shop.add("Soy sauce", 35.0, 20, "111222");
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Salt"));
    click(quick_button(&page, "Salt"));
    DataTableView* table = cart(&page);
    if (focus == QLatin1String("F2")) {
        click_cart_cell(&page, 0, CartModel::Item);
        QTest::keyClick(table, Qt::Key_Right);
        QTest::keyClick(table, Qt::Key_Right);
        QTest::keyClick(table, Qt::Key_F2);
    } else if (focus == QLatin1String("click")) {
        click_cart_cell(&page, 0, CartModel::Quantity);
    } else if (focus == QLatin1String("item")) {
        click_cart_cell(&page, 0, CartModel::Item);
    } else {
        click_cart_cell(&page, 0, CartModel::Total);
        QTest::keyClick(table, Qt::Key_Right);
        QCOMPARE(table->currentIndex().column(), int(CartModel::Remove));
    }
    if (focus == QLatin1String("F2") || focus == QLatin1String("click")) {
        auto* editor = find<QSpinBox>(&page, "quantity_editor");
        QVERIFY(editor && editor->hasFocus());
    } else {
        QVERIFY(table->hasFocus());
    }

    // Neither typed into the quantity nor pressing the remove button with its Enter: a
    // code the shop does not know lands in the search and leaves every line as it was.
    scan(nullptr, "4009999");
    QTest::qWait(200);
    QCOMPARE(cart_lines(&page), QStringList{"Salt x2"});
    QCOMPARE(search_field(&page)->text(), QStringLiteral("4009999"));
    search_field(&page)->clear();
    // A product's code adds it, wherever the focus stays.
    scan(nullptr, "111222");
    QCOMPARE(cart_lines(&page), (QStringList{"Salt x2", "Soy sauce x1"}));
    QTest::qWait(200);
    QCOMPARE(cart_lines(&page), (QStringList{"Salt x2", "Soy sauce x1"}));
    QCOMPARE(totals(&page).last(), QStringLiteral("฿ 55.00"));
    QCOMPARE(search_field(&page)->text(), QString());
}

void TestPOSScreen::scan_while_a_box_asks_answers_nothing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("cart_after");
    QTest::newRow("then No: the cart and the scan") << int(QMessageBox::No) << QStringList{"Soap x2", "Water x1"};
    QTest::newRow("then Yes: the scan in the emptied cart") << int(QMessageBox::Yes) << QStringList{"Water x1"};
}

void TestPOSScreen::scan_while_a_box_asks_answers_nothing()
{
    QFETCH(int, answer);
    QFETCH(QStringList, cart_after);
    TestShop shop("en");
    shop.add("Soap", 20.0, 5);
    shop.add("Water", 7.0, 5, "8850123");
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Soap"));
    click(quick_button(&page, "Soap"));

    // The clear-cart question is really on screen; its default answer is No, which a
    // scanner's Enter would press.
    bool box_open_after_scan = false;
    QString hint;
    QStringList cart_while_asked;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), box, WAIT_MS);
        scan(nullptr, "8850123");
        QTest::qWait(200);
        box_open_after_scan = box->isVisible();
        if (auto* label = find<QLabel>(box, "scan_hint"); label && label->isVisible())
            hint = label->text();
        cart_while_asked = cart_lines(&page);
        click(box->button(QMessageBox::StandardButton(answer)));
    });
    click(find<QPushButton>(&page, "btn_clear"));

    QVERIFY(box_open_after_scan);
    QCOMPARE(hint,
             QStringLiteral("Finish or close this window first\n"
                            "The scanned code 8850123 is kept and added to the cart when this window closes."));
    QCOMPARE(cart_while_asked, (QStringList{"Soap x2"}));
    // Once the box is answered, the scan lands in the cart it left.
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), cart_after, WAIT_MS);
}

// ---- languages ------------------------------------------------------------------------

void TestPOSScreen::relabels_in_both_languages_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("cart_headers");
    QTest::addColumn<QStringList>("result_headers");
    QTest::newRow("to English") << "th"
                                << "en" << QStringList{"Search products...", "Quick Select",    "Cart",
                                                       "Subtotal",           "Discount",        "Payable Amount",
                                                       "Set Discount",       "💵  Cash Payment", "📱  PromptPay",
                                                       "🗑  Clear"}
                                << QStringList{"Item", "Price", "Qty", "Total", ""}
                                << QStringList{"Name", "Price", "Stock"};
    QTest::newRow("to Thai") << "en"
                             << "th" << QStringList{"ค้นหาสินค้า...",     "เลือกด่วน",
                                                    "ตะกร้าสินค้า",       "ยอดรวม",
                                                    "ส่วนลด",           "ยอดเงินสุทธิ",
                                                    "ตั้งค่าส่วนลด",       "💵  เงินสด",
                                                    "📱  พร้อมเพย์ (QR)", "🗑  เคลียร์ตะกร้า"}
                             << QStringList{"สินค้า", "ราคา", "จำนวน", "รวม", ""}
                             << QStringList{"ชื่อสินค้า", "ราคาขาย", "สต็อก"};
}

void TestPOSScreen::relabels_in_both_languages()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, cart_headers);
    QFETCH(QStringList, result_headers);
    TestShop shop(from);
    stock_the_shop(shop);
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Cola"));
    enter_discount(&page, "5");
    QTest::keyClicks(search_field(&page), "co");
    const QStringList totals_before = totals(&page);

    shop.set("language", to);
    set_lang(to);
    const auto text_of = [&page](const char* name) -> QString {
        if (auto* label = find<QLabel>(&page, name))
            return label->text();
        if (auto* button = find<QPushButton>(&page, name))
            return button->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    };
    const QStringList shown{search_field(&page)->placeholderText(),
                            text_of("quick_lbl"),
                            text_of("cart_lbl"),
                            text_of("lbl_subtotal_title"),
                            text_of("lbl_discount_title"),
                            text_of("lbl_total_title"),
                            text_of("disc_btn"),
                            text_of("btn_cash"),
                            text_of("btn_qr"),
                            text_of("btn_clear")};
    QCOMPARE(shown, texts);
    const auto headers = [](const DataTableView* view) {
        QStringList texts;
        for (int i = 0; i < view->model()->columnCount(); ++i)
            texts << view->model()->headerData(i, Qt::Horizontal).toString();
        return texts;
    };
    QCOMPARE(headers(cart(&page)), cart_headers);
    QCOMPARE(headers(results(&page)), result_headers);

    // Relabelling touches no data.
    QCOMPARE(cart_lines(&page), QStringList{"Cola x1"});
    QCOMPARE(totals(&page), totals_before);
    QCOMPARE(totals(&page).at(1), QStringLiteral("฿ 5.00"));
    QCOMPARE(result_names(&page), (QStringList{"Coffee", "Cola", "Milk coffee"}));
    QCOMPARE(quick_names(&page), (QStringList{"Coffee", "Cola", "Milk coffee", "Rice"}));
}

KESTROVA_TEST_MAIN(TestPOSScreen)
#include "test_pos_screen.moc"
