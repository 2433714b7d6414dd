// A cashier at the sales page sells one line at another price: the line says both prices,
// the totals follow, a cut above the limit asks the owner's PIN, and the sale, its record
// and its receipt carry the price sold. A scan while the price is being typed never sets it.

#include "core/money.h"
#include "core/store/catalogue.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/held_carts_dialog.h"
#include "ui/sales/hold_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/sales/split_payment_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");
const QString TEA_CODE = QStringLiteral("8850001000017");
const QString WATER_CODE = QStringLiteral("8850002000014");

DataTableView* cart_table(const QWidget* root)
{
    return find<DataTableView>(root, QStringLiteral("cart_table"));
}

// Types `price` over what the price box offers, as a person does.
QDoubleSpinBox* price_field(QInputDialog* input)
{
    return input ? input->findChild<QDoubleSpinBox*>() : nullptr;
}

// Nok signs in at the PIN pad: her name clicked, her PIN typed, then Enter.
void sign_in_nok(MainWindow& window)
{
    auto* users = find<QListWidget>(&window, "pin_users");
    QVERIFY(users);
    const QList<QListWidgetItem*> nok = users->findItems(QStringLiteral("Nok"), Qt::MatchStartsWith);
    QCOMPARE(nok.size(), 1);
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(nok[0]).center());
    type_as_person(find<QWidget>(&window, "pin_pad"), CASHIER_PIN);
    QTest::keyClick(find<QWidget>(&window, "pin_pad"), Qt::Key_Return);
    QTRY_VERIFY(find<POSScreen>(&window, "pos_screen")->isVisible());
}

// The owner's PIN on the prompt's keys, then OK.
void owner_approves(ApprovalDialog* prompt)
{
    QVERIFY(prompt);
    press_pin(prompt, OWNER_PIN);
}

} // namespace

class TestLinePriceGui : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void cashier_cuts_a_price_the_owner_approves_and_the_sale_carries_it();
    void scan_into_the_price_box_never_sets_a_price();
    void cut_back_from_a_hold_is_approved_when_paid_in_parts();

private:
    UnexpectedBoxes _boxes;
};

void TestLinePriceGui::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestLinePriceGui::cashier_cuts_a_price_the_owner_approves_and_the_sale_carries_it()
{
    TestShop shop(QStringLiteral("en"));
    shop.add(NewProduct{QStringLiteral("Tea"), 20, 10, TEA_CODE, QStringLiteral("General"), 12});
    shop.add(NewProduct{QStringLiteral("Water"), 7, 10, WATER_CODE, QStringLiteral("General"), 3});
    shop.set(QStringLiteral("line_price_limit"), QStringLiteral("5"));
    const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
    MainWindow window(shop.context());
    window.show();
    sign_in_nok(window);
    auto* page = find<POSScreen>(&window, "pos_screen");

    scan(nullptr, TEA_CODE);
    scan(nullptr, TEA_CODE);
    scan(nullptr, WATER_CODE);
    QTRY_COMPARE(cart_lines(page), (QStringList{"Tea x2", "Water x1"}));

    // Water, 1 down to 3.00: a cut of 4, within the limit of 5, needs nobody. The line is
    // chosen with a click and its price opened with a double-click on it.
    const QModelIndex water_price = cart_table(page)->model()->index(1, CartModel::Price);
    const QPoint on_price = cart_table(page)->visualRect(water_price).center();
    // A double-click as the mouse sends it: the first press and release, then the second.
    QTest::mouseClick(cart_table(page)->viewport(), Qt::LeftButton, {}, on_price);
    QTest::mouseDClick(cart_table(page)->viewport(), Qt::LeftButton, {}, on_price);
    auto* input = shown<QInputDialog>(QStringLiteral("line_price_input"));
    QVERIFY(input);
    retype(price_field(input), QStringLiteral("3"));
    QTest::keyClick(price_field(input), Qt::Key_Return);
    QTRY_VERIFY(!input->isVisible());
    QTest::qWait(50);
    QVERIFY(!is_showing<ApprovalDialog>());
    QCOMPARE(cell(cart_table(page), 1, CartModel::Price), QStringLiteral("฿3.00 (was ฿7.00)"));

    // Tea, 2 down to 12.00 each: a cut of 16, so the owner gives her PIN on the spot.
    click_cart_cell(page, 0, CartModel::Item);
    click(find<QPushButton>(page, "line_price_btn"));
    input = shown<QInputDialog>(QStringLiteral("line_price_input"));
    QVERIFY(input);
    QCOMPARE(price_field(input)->value(), 20.0);
    retype(price_field(input), QStringLiteral("12"));
    QTest::keyClick(price_field(input), Qt::Key_Return);
    owner_approves(shown<ApprovalDialog>());
    QTRY_COMPARE(cell(cart_table(page), 0, CartModel::Price), QStringLiteral("฿12.00 (was ฿20.00)"));
    QCOMPARE(cell(cart_table(page), 0, CartModel::Total), baht(24));
    QCOMPARE(totals(page), (QStringList{baht_spaced(27), baht_spaced(0), baht_spaced(27)}));

    click(find<QPushButton>(page, "btn_cash"));
    auto* payment = shown<PaymentDialog>(QStringLiteral("payment_dialog"));
    QVERIFY(payment);
    QCOMPARE(payment->total(), 27.0);
    click(find<QPushButton>(payment, "confirm_btn"));
    QTRY_COMPARE(shop.count(QStringLiteral("transactions")), 1);

    QCOMPARE(shop.rows(QStringLiteral("SELECT p.name, i.quantity, i.unit_price, i.subtotal FROM transaction_items i"
                                      " JOIN products p ON p.id = i.product_id ORDER BY i.id")),
             QStringLiteral("Tea|2|12|24,Water|1|3|3"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT subtotal, total, user_id FROM transactions")),
             QStringLiteral("27|27|%1").arg(staff.cashier));
    // Only the cut above the limit is on the record, naming the cashier and the owner.
    QCOMPARE(shop.rows(QStringLiteral("SELECT user_name, approved_by_name, detail FROM audit_log"
                                      " WHERE action = 'line_price_changed'")),
             QStringLiteral("Nok|Malee|sale #1: Tea (#1) 20.00 -> 12.00 x 2"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT name, price FROM products ORDER BY id")),
             QStringLiteral("Tea|20,Water|7"));
    const QString receipt = shop.receipt_text(1);
    QVERIFY2(receipt.contains(QStringLiteral("  2 x 12.00")) && receipt.contains(QStringLiteral("  1 x 3.00")),
             qPrintable(receipt));
    QVERIFY2(!receipt.contains(QStringLiteral("20.00")), qPrintable(receipt));
}

void TestLinePriceGui::scan_into_the_price_box_never_sets_a_price()
{
    TestShop shop(QStringLiteral("en"));
    shop.add(QStringLiteral("Soap"), 20.0, 5);
    shop.add(QStringLiteral("Water"), 7.0, 5, QStringLiteral("8850002"));
    POSScreen page(shop.context());
    show_page(&page);
    // The line just added is the one marked, and the one whose price the button changes.
    click(quick_button(&page, "Soap"));
    click(find<QPushButton>(&page, "line_price_btn"));
    QPointer<QInputDialog> input = shown<QInputDialog>(QStringLiteral("line_price_input"));
    QVERIFY(input);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), input.data(), WAIT_MS);

    // The next customer's water is scanned into the box, keys 10 ms apart, then Enter.
    scan(nullptr, QStringLiteral("8850002"));
    QTest::qWait(200); // whatever was held back is judged by now
    QVERIFY(input && input->isVisible());
    QCOMPARE(price_field(input)->value(), 20.0);
    QCOMPARE(cell(cart_table(&page), 0, CartModel::Price), baht(20));

    // Cancelled: the soap keeps its price, and the scan waited for the box to close.
    QTest::keyClick(price_field(input), Qt::Key_Escape);
    QTRY_VERIFY(input.isNull() || !input->isVisible());
    QTRY_COMPARE(cart_lines(&page), (QStringList{"Soap x1", "Water x1"}));
    QCOMPARE(cell(cart_table(&page), 0, CartModel::Price), baht(20));
    QCOMPARE(totals(&page).last(), baht_spaced(27));
}

// A held cart comes back without the owner's approval of its cut price: paid in parts, the
// owner is asked at the confirm, on the spot, and the same parts are stored once.
void TestLinePriceGui::cut_back_from_a_hold_is_approved_when_paid_in_parts()
{
    TestShop shop(QStringLiteral("en"));
    shop.add(NewProduct{QStringLiteral("Tea"), 20, 10, TEA_CODE, QStringLiteral("General"), 12});
    shop.set(QStringLiteral("line_price_limit"), QStringLiteral("5"));
    shop.set(QStringLiteral("promptpay_id"), QStringLiteral("0812345678"));
    const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
    MainWindow window(shop.context());
    window.show();
    sign_in_nok(window);
    auto* page = find<POSScreen>(&window, "pos_screen");
    scan(nullptr, TEA_CODE);
    scan(nullptr, TEA_CODE);
    QTRY_COMPARE(cart_lines(page), QStringList{"Tea x2"});
    click(find<QPushButton>(page, "line_price_btn"));
    auto* input = shown<QInputDialog>(QStringLiteral("line_price_input"));
    QVERIFY(input);
    retype(price_field(input), QStringLiteral("12"));
    QTest::keyClick(price_field(input), Qt::Key_Return);
    owner_approves(shown<ApprovalDialog>());
    QTRY_COMPARE(cell(cart_table(page), 0, CartModel::Price), QStringLiteral("฿12.00 (was ฿20.00)"));

    click(find<QPushButton>(page, "btn_hold"));
    click(find<QPushButton>(shown<HoldDialog>("hold_dialog"), "hold_confirm"));
    QTRY_VERIFY(!is_showing<HoldDialog>());
    keyboard_to(window);
    click(find<QPushButton>(page, "btn_held"));
    auto* list = find<QListWidget>(shown<HeldCartsDialog>("held_carts_dialog"), "held_list");
    const QPoint first = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    QTRY_VERIFY(!is_showing<HeldCartsDialog>());
    keyboard_to(window);
    QCOMPARE(cell(cart_table(page), 0, CartModel::Price), QStringLiteral("฿12.00 (was ฿20.00)"));

    // 10 in notes, 14 by PromptPay, then Confirm: the owner is asked for the cut as it stands.
    click(find<QPushButton>(page, "btn_split"));
    QPointer<SplitPaymentDialog> split = shown<SplitPaymentDialog>();
    QVERIFY(split);
    retype(find<QLineEdit>(split, "part_amount_input"), QStringLiteral("10"));
    click(find<QPushButton>(split, "add_cash_part_btn"));
    retype(find<QLineEdit>(split, "part_amount_input"), QStringLiteral("14"));
    click(find<QPushButton>(split, "add_qr_part_btn"));
    click(find<QPushButton>(split, "part_qr_received_btn"));
    click(find<QPushButton>(split, "confirm_btn"));
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    QCOMPARE(shop.count(QStringLiteral("transactions")), 0);
    owner_approves(prompt);
    QTRY_VERIFY_WITH_TIMEOUT(split.isNull() || !split->isVisible(), WAIT_MS);

    QCOMPARE(shop.rows(QStringLiteral("SELECT payment_type, total, user_id FROM transactions")),
             QStringLiteral("split|24|%1").arg(staff.cashier));
    QCOMPARE(shop.rows(QStringLiteral("SELECT quantity, unit_price FROM transaction_items")), QStringLiteral("2|12"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT method, amount FROM sale_tenders ORDER BY position")),
             QStringLiteral("cash|10,promptpay|14"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT user_name, approved_by_name, detail FROM audit_log"
                                      " WHERE action = 'line_price_changed'")),
             QStringLiteral("Nok|Malee|sale #1: Tea (#1) 20.00 -> 12.00 x 2"));
    QCOMPARE(cart_lines(page), QStringList());
}

KESTROVA_TEST_MAIN(TestLinePriceGui)
#include "test_line_price_gui.moc"
