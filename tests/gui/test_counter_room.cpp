// The sales page at a busy counter: the cart shows at least eight lines at the smallest
// screen with the shift, the last sale and a notice all showing; the line just rung up is
// marked and in view; the payable total is the largest figure and in view. Carts held and
// recalled with keys and clicks, and a shift closed with carts still held.

#include "core/store/held_carts.h"
#include "core/store/shift_book.h"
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
#include "ui/shifts/close_shift_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QApplication>
#include <QFontInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The rows of the cart wholly inside its viewport.
QList<int> rows_in_view(const DataTableView* table)
{
    QList<int> rows;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QRect cell = table->visualRect(table->model()->index(row, CartModel::Item));
        if (table->viewport()->rect().contains(cell))
            rows << row;
    }
    return rows;
}

QList<int> marked_rows(const DataTableView* table)
{
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

// The window shown at `size` with the keyboard, as a maximized window on a screen of
// that size less a taskbar: the offscreen screen takes the window's focus away when the
// window is made larger than the screen, so it is given back.
void show_at(MainWindow& window, const QSize& size)
{
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    find<QWidget>(&window, "pos_screen")->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());
}

// Whether `widget` shows wholly inside `window`.
bool wholly_in(const QWidget* widget, const QWidget* window)
{
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return widget->isVisible() && window->rect().contains(place);
}

} // namespace

class TestCounterRoom : public QObject {
    Q_OBJECT
private slots:
    void cart_keeps_eight_lines_and_shows_the_last_one_data();
    void cart_keeps_eight_lines_and_shows_the_last_one();
    void hold_and_recall_with_keys_and_clicks();
    void closing_a_shift_with_held_carts_asks_first_data();
    void closing_a_shift_with_held_carts_asks_first();
};

void TestCounterRoom::cart_keeps_eight_lines_and_shows_the_last_one_data()
{
    QTest::addColumn<QSize>("window_size"); // a maximized window on the screen, less a taskbar
    QTest::addColumn<QString>("language");
    QTest::newRow("1024x768, Thai") << QSize(1024, 700) << "th";
    QTest::newRow("1024x768, English") << QSize(1024, 700) << "en";
    QTest::newRow("1366x768, Thai") << QSize(1366, 700) << "th";
    QTest::newRow("1920x1080, English") << QSize(1920, 1010) << "en";
}

void TestCounterRoom::cart_keeps_eight_lines_and_shows_the_last_one()
{
    QFETCH(QSize, window_size);
    QFETCH(QString, language);
    TestShop shop(language);
    QStringList codes;
    for (int i = 1; i <= 15; ++i) {
        const QString code = QStringLiteral("88500%1").arg(i, 2, 10, QLatin1Char('0'));
        shop.add(QStringLiteral("Product %1").arg(i, 2, 10, QLatin1Char('0')), 10.0 + i, 50, code);
        codes << code;
    }
    shop.add("Sold out", 5.0, 0, "8859999");
    shop.store().shifts().open(500, shop.access().actor());
    MainWindow window(shop.context());
    show_at(window, window_size);
    QCOMPARE(window.size(), window_size);

    // A sale paid, so that its banner shows, then a product out of stock, so that a notice shows.
    scan(nullptr, codes[0]);
    click(find<QPushButton>(&window, "btn_cash"));
    auto* payment = shown<PaymentDialog>("payment_dialog");
    QVERIFY(payment);
    click(find<QPushButton>(payment, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<PaymentDialog>(), WAIT_MS);
    keyboard_to(window);
    QVERIFY(!sale_banner(&window).isEmpty());

    // Fifteen products rung up one after another: each is marked and in view as it comes.
    auto* cart = find<DataTableView>(&window, "cart_table");
    for (int i = 0; i < codes.size(); ++i) {
        scan(nullptr, codes[i]);
        QCOMPARE(cart->model()->rowCount(), i + 1);
        QCOMPARE(marked_rows(cart), QList<int>{i});
        // In view once the screen has drawn what the scan changed.
        QTRY_VERIFY2_WITH_TIMEOUT(rows_in_view(cart).contains(i),
                                  qPrintable(QStringLiteral("line %1 out of view").arg(i)), WAIT_MS);
    }
    scan(nullptr, QStringLiteral("8859999"));
    QVERIFY(!page_notice(&window).isEmpty());
    QVERIFY(!sale_banner(&window).isEmpty());
    QVERIFY(find<QLabel>(&window, "shift_state")->isVisible());
    QVERIFY2(rows_in_view(cart).size() >= 8,
             qPrintable(QStringLiteral("%1 lines in view").arg(rows_in_view(cart).size())));

    // The first product again: its line, far up, is the one marked and brought into view.
    scan(nullptr, codes[0]);
    QCOMPARE(cart_lines(&window).first(), QStringLiteral("Product 01 x2"));
    QCOMPARE(marked_rows(cart), QList<int>{0});
    QTRY_VERIFY_WITH_TIMEOUT(rows_in_view(cart).contains(0), WAIT_MS);

    // The amount to pay is in view, and larger than any other text of the page.
    auto* payable = find<QLabel>(&window, "lbl_total");
    QVERIFY(wholly_in(payable, &window));
    QCOMPARE(payable->text(), QStringLiteral("฿ 281.00")); // 11 + 12 + ... + 25, and 11 again
    const int payable_px = QFontInfo(payable->font()).pixelSize();
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label != payable && label->isVisible())
            QVERIFY2(QFontInfo(label->font()).pixelSize() < payable_px, qPrintable(label->objectName()));
    }
    for (const char* name : {"btn_cash", "btn_qr", "disc_btn", "btn_clear", "btn_drawer"})
        QVERIFY2(wholly_in(find<QWidget>(&window, QString::fromLatin1(name)), &window), name);
}

void TestCounterRoom::hold_and_recall_with_keys_and_clicks()
{
    TestShop shop(QStringLiteral("en"));
    const std::int64_t tea = shop.add("Tea", 20.0, 10, "8850001");
    shop.add("Water", 7.0, 10, "8850002");
    MainWindow window(shop.context());
    show_at(window, QSize(1366, 700));
    auto* held_button = find<QPushButton>(&window, "btn_held");
    QCOMPARE(held_button->text(), QStringLiteral("▶  Held carts (0)"));

    // The first customer's tea and water, put aside with a note.
    scan(nullptr, "8850001");
    scan(nullptr, "8850001");
    scan(nullptr, "8850002");
    click(find<QPushButton>(&window, "btn_hold"));
    auto* hold = shown<HoldDialog>("hold_dialog");
    QVERIFY(hold);
    auto* note = find<QLineEdit>(hold, "hold_note");
    type_as_person(note, "Somchai");
    // Neither a bare Enter nor a scan holds it; the scan is not typed into the note either.
    QTest::keyClick(note, Qt::Key_Return);
    QTest::qWait(100);
    scan(note, "8850002");
    QTest::qWait(100);
    QVERIFY(hold->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Somchai"));
    QCOMPARE(shop.count("held_carts"), 0);
    click(find<QPushButton>(hold, "hold_confirm"));
    QTRY_VERIFY(!is_showing<HoldDialog>());
    keyboard_to(window);
    QCOMPARE(held_button->text(), QStringLiteral("▶  Held carts (1)"));
    QCOMPARE(shop.rows("SELECT note FROM held_carts"), QStringLiteral("Somchai"));
    // The water scanned in the note waited for the cart: it starts the next customer's,
    // in a cart of its own.
    QTRY_COMPARE(cart_lines(&window), QStringList{"Water x1"});

    // The next customer pays; the held tea is still on the shelf as far as the stock goes.
    click(find<QPushButton>(&window, "btn_cash"));
    auto* payment = shown<PaymentDialog>("payment_dialog");
    QVERIFY(payment);
    click(find<QPushButton>(payment, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<PaymentDialog>(), WAIT_MS);
    keyboard_to(window);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(tea)), QStringLiteral("10"));

    // The list: a bare Enter before any cart is chosen recalls none; Down, then Enter does.
    click(held_button);
    auto* list_dialog = shown<HeldCartsDialog>("held_carts_dialog");
    QVERIFY(list_dialog);
    auto* list = find<QListWidget>(list_dialog, "held_list");
    QCOMPARE(list->count(), 1);
    QVERIFY2(list->item(0)->text().endsWith(QStringLiteral("2 lines  ·  ฿ 47.00  ·  Somchai")),
             qPrintable(list->item(0)->text()));
    QTest::keyClick(list, Qt::Key_Return);
    QTest::qWait(100);
    QVERIFY(list_dialog->isVisible());
    QCOMPARE(shop.count("held_carts"), 1);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!is_showing<HeldCartsDialog>());
    keyboard_to(window);
    QCOMPARE(cart_lines(&window), (QStringList{"Tea x2", "Water x1"}));
    QCOMPARE(shop.count("held_carts"), 0);
    QCOMPARE(held_button->text(), QStringLiteral("▶  Held carts (0)"));
    QCOMPARE(shop.rows("SELECT action FROM audit_log WHERE action LIKE 'cart_%' ORDER BY id"),
             QStringLiteral("cart_held,cart_recalled"));
    click(find<QPushButton>(&window, "btn_cash"));
    payment = shown<PaymentDialog>("payment_dialog");
    QVERIFY(payment);
    click(find<QPushButton>(payment, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<PaymentDialog>(), WAIT_MS);
    keyboard_to(window);
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(tea)), QStringLiteral("8"));

    // Two held, one recalled with a double-click, the other discarded with a click and a Yes.
    scan(nullptr, "8850001");
    click(find<QPushButton>(&window, "btn_hold"));
    click(find<QPushButton>(shown<HoldDialog>("hold_dialog"), "hold_confirm"));
    QTRY_VERIFY(!is_showing<HoldDialog>());
    keyboard_to(window);
    scan(nullptr, "8850002");
    click(find<QPushButton>(&window, "btn_hold"));
    click(find<QPushButton>(shown<HoldDialog>("hold_dialog"), "hold_confirm"));
    QTRY_VERIFY(!is_showing<HoldDialog>());
    keyboard_to(window);
    QCOMPARE(held_button->text(), QStringLiteral("▶  Held carts (2)"));
    click(held_button);
    list = find<QListWidget>(shown<HeldCartsDialog>("held_carts_dialog"), "held_list");
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTRY_VERIFY(!is_showing<HeldCartsDialog>());
    keyboard_to(window);
    QCOMPARE(cart_lines(&window), QStringList{"Water x1"});
    click(held_button);
    auto* last = shown<HeldCartsDialog>("held_carts_dialog");
    list = find<QListWidget>(last, "held_list");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    MessageBox::set_next_answer(MessageBox::Yes);
    click(find<QPushButton>(last, "held_discard"));
    QTRY_VERIFY(!is_showing<HeldCartsDialog>());
    keyboard_to(window);
    QCOMPARE(shop.count("held_carts"), 0);
    QCOMPARE(cart_lines(&window), QStringList{"Water x1"});
    QCOMPARE(shop.scalar("SELECT action FROM audit_log ORDER BY id DESC LIMIT 1"), QStringLiteral("cart_discarded"));
}

void TestCounterRoom::closing_a_shift_with_held_carts_asks_first_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("counts");
    QTest::newRow("no: the shift stays open") << int(MessageBox::No) << false;
    QTest::newRow("yes: the count follows") << int(MessageBox::Yes) << true;
}

void TestCounterRoom::closing_a_shift_with_held_carts_asks_first()
{
    QFETCH(int, answer);
    QFETCH(bool, counts);
    TestShop shop(QStringLiteral("en"));
    shop.add("Tea", 20.0, 10, "8850001");
    shop.store().shifts().open(0, shop.access().actor());
    MainWindow window(shop.context());
    show_at(window, QSize(1366, 700));
    scan(nullptr, "8850001");
    click(find<QPushButton>(&window, "btn_hold"));
    click(find<QPushButton>(shown<HoldDialog>("hold_dialog"), "hold_confirm"));
    QTRY_VERIFY(!is_showing<HoldDialog>());
    keyboard_to(window);

    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Button(answer));
    click(find<QPushButton>(&window, "btn_close_shift"));
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QVERIFY2(MessageBox::last().text.contains(QStringLiteral("holds 1 cart that is not sold. It stays held")),
             qPrintable(MessageBox::last().text));
    auto* closing = shown<CloseShiftDialog>("close_shift_dialog");
    QCOMPARE(closing != nullptr, counts);
    if (closing)
        closing->reject();
    QVERIFY(shop.store().shifts().open_shift());
}

KESTROVA_TEST_MAIN(TestCounterRoom)
#include "test_counter_room.moc"
