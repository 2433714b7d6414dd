// Packs at the counter: the cashier scans a pack and a piece of one product at scanner
// speed, pays, and the sale, the stock, the ledger and the receipt count the pack's pieces.

#include "core/money.h"
#include "core/store/packs.h"
#include "core/store/sales_book.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/catalogue/packs_dialog.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The owner's and the cashier's PINs for the form test. The owner's is the one pressed into each
// approval prompt.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

} // namespace

class TestPacksGui : public QObject {
    Q_OBJECT
private slots:
    // The data function adds an engine column, so the test runs once per engine.
    // KESTROVA_SKIP_WITHOUT_SERVER skips a row whose engine it cannot reach.
    void scanned_pack_and_piece_sell_their_pieces_data() { add_engine_column(); }
    void scanned_pack_and_piece_sell_their_pieces();
    void packs_are_changed_from_the_products_form_data();
    void packs_are_changed_from_the_products_form();
};

void TestPacksGui::scanned_pack_and_piece_sell_their_pieces()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    // Price 7.0 and 30 in stock. The barcode 8850100 sells a single piece.
    const std::int64_t water = shop.add(
        NewProduct{QStringLiteral("Water 600 ml"), 7.0, 30, QStringLiteral("8850100"), QStringLiteral("Drinks"), 4.0});
    // This pack has no label, so the cart names it "(pack of 12)". The carton's label replaces
    // that wording.
    Packs(shop.store()).add(water, {QStringLiteral("8850112"), 12, 75.0, {}}, shop.access().actor());
    Packs(shop.store())
        .add(water, {QStringLiteral("8850124"), 24, 140.0, QStringLiteral("carton")}, shop.access().actor());
    POSScreen page(shop.context());
    show_page(&page);

    // Scanning the same pack twice merges into one line with quantity x2. Lines keep the order of
    // their first scan.
    scan(nullptr, "8850112");
    scan(nullptr, "8850100");
    scan(nullptr, "8850112");
    QCOMPARE(cart_lines(&page), (QStringList{"Water 600 ml (pack of 12) x2", "Water 600 ml x1"}));
    // The carton needs 24 pieces; 30 are on the books, and the cart does not count its own.
    scan(nullptr, "8850124");
    QCOMPARE(cart_lines(&page).last(), QStringLiteral("Water 600 ml (carton) x1"));
    // Row 2 is the carton line, the third in the cart.
    click_row_button(find<DataTableView>(&page, "cart_table"), 2, CartModel::Remove);
    // The total is 2 × 75.00 + 7.00 = 157.00.
    QCOMPARE(totals(&page).last(), baht_spaced(157.0));

    click(find<QPushButton>(&page, "btn_cash"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    click(find<QPushButton>(dialog, "confirm_btn"));

    // The pack line stores its quantity in packs at the pack price, with pack_pieces 12. A single
    // piece has pack_pieces NULL.
    QCOMPARE(shop.rows(QStringLiteral("SELECT quantity, unit_price, subtotal, pack_pieces FROM transaction_items"
                                      " ORDER BY id")),
             QStringLiteral("2|75|150|12,1|7|7|NULL"));
    // Stock leaves in pieces: 2 packs × 12 = 24, then 1 for the single piece.
    QCOMPARE(shop.rows(QStringLiteral("SELECT change FROM stock_logs ORDER BY id")), QStringLiteral("-24,-1"));
    // 30 − 24 − 1 = 5 pieces left.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products")), QStringLiteral("5"));
    const QString receipt = shop.receipt_text(1);
    // The receipt shows the pack's name with its count and its pack price, not pieces.
    QVERIFY2(receipt.contains(QStringLiteral("Water 600 ml (pack of 12)\n  2 x 75.00")), qPrintable(receipt));
    QVERIFY2(receipt.contains(QStringLiteral("Water 600 ml\n  1 x 7.00")), qPrintable(receipt));

    // With 5 pieces left, the pack is refused and the cashier told why; a piece still sells.
    // Into the search field: no window manager gives the page the keyboard back once the
    // dialog is gone.
    auto* search = find<QLineEdit>(&page, "search_input");
    // A pack needs 12 pieces and only 5 remain. The empty cart also shows that the finished sale
    // cleared the cart.
    scan(search, "8850112");
    QVERIFY(page.cart().empty());
    QVERIFY2(page_notice(&page).contains(QStringLiteral("Water 600 ml (pack of 12)")), qPrintable(page_notice(&page)));
    scan(search, "8850100");
    QCOMPARE(cart_lines(&page), QStringList{"Water 600 ml x1"});
}

void TestPacksGui::packs_are_changed_from_the_products_form_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("recorded");
    // With PINs off there are no users, so neither the user nor the approver is recorded.
    QTest::newRow("PINs off") << "PINs off"
                              << "pack_added||,pack_changed||,pack_removed||";
    // Each of the three changes opens a prompt for the owner's PIN.
    QTest::newRow("cashier, the owner's PIN each time")
        << "cashier"
        << "pack_added|Nok|Malee,pack_changed|Nok|Malee,pack_removed|Nok|Malee";
    // A till left signed out changes nothing, whoever would give a PIN.
    QTest::newRow("nobody signed in") << "nobody"
                                      << "";
}

void TestPacksGui::packs_are_changed_from_the_products_form()
{
    QFETCH(QString, who);
    QFETCH(QString, recorded);
    TestShop shop(QStringLiteral("en"));
    shop.add(NewProduct{QStringLiteral("Water"), 7.0, 30, QStringLiteral("8850100")});
    // The owner is created first, so the cashier is added under the owner's actor. Signing out
    // leaves the till signed out unless the cashier row signs in again.
    if (who != QLatin1String("PINs off")) {
        shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
        const std::int64_t nok
            = shop.access().add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, shop.access().actor());
        shop.access().sign_out();
        if (who == QLatin1String("cashier"))
            shop.access().sign_in(nok, CASHIER_PIN);
    }
    // For the cashier, the owner's PIN is pressed and the prompt must close. For the other rows,
    // no prompt may appear within 50 ms. A failed check here returns only from the lambda.
    const auto owner_approves = [&] {
        if (who == QLatin1String("cashier")) {
            press_pin(shown<ApprovalDialog>("approval_dialog"), OWNER_PIN);
            QTRY_VERIFY_WITH_TIMEOUT(!is_showing<ApprovalDialog>(), WAIT_MS);
        } else {
            QTest::qWait(50);
            QVERIFY2(!is_showing<ApprovalDialog>(), "an owner's PIN was asked for");
        }
    };
    InventoryScreen page(shop.context());
    show_page(&page);
    // Row 0, column 7 holds the edit button of the only product.
    click_row_button(find<DataTableView>(&page, "table"), 0, 7, InventoryScreen::EditButton);
    auto* form = shown<ProductDialog>();
    QVERIFY(form);
    click(find<QPushButton>(form, "packs_btn"));
    auto* packs = shown<PacksDialog>("packs_dialog");
    QVERIFY(packs);

    retype(find<QLineEdit>(packs, "pack_barcode"), "8850112");
    retype(find<QSpinBox>(packs, "pack_pieces"), "12");
    retype(find<QDoubleSpinBox>(packs, "pack_price"), "75");
    // The box count is taken before the click, so the nobody row can detect the one box it
    // expects.
    const int boxes = MessageBox::last().count;
    // The Ok answers the refusal box in the nobody row. The other rows clear it again before their
    // prompt.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(packs, "pack_add_btn"));
    if (who == QLatin1String("nobody")) {
        // Told, and nothing stored.
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::last().count, boxes + 1, WAIT_MS);
        MessageBox::set_next_answer(MessageBox::NoButton);
        QVERIFY(!is_showing<ApprovalDialog>());
        // Neither the database nor the dialog's table gains the pack.
        QCOMPARE(shop.count(QStringLiteral("product_packs")), 0);
        QCOMPARE(find<QTableWidget>(packs, "packs_table")->rowCount(), 0);
        return;
    }
    MessageBox::set_next_answer(MessageBox::NoButton);
    owner_approves();
    auto* table = find<QTableWidget>(packs, "packs_table");
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 1, WAIT_MS);
    // The label was left empty, so the row ends in "|".
    QCOMPARE(shop.rows(QStringLiteral("SELECT barcode, pieces, price, label FROM product_packs")),
             QStringLiteral("8850112|12|75|"));

    // The pack chosen in the list, its price changed.
    const QRect first = table->visualItemRect(table->item(0, 0));
    // Clicking the row loads that pack back into the form's fields, which the check below
    // confirms.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(find<QLineEdit>(packs, "pack_barcode")->text(), QStringLiteral("8850112"));
    retype(find<QDoubleSpinBox>(packs, "pack_price"), "72");
    retype(find<QLineEdit>(packs, "pack_label"), "dozen");
    click(find<QPushButton>(packs, "pack_save_btn"));
    owner_approves();
    QTRY_COMPARE_WITH_TIMEOUT(shop.rows(QStringLiteral("SELECT barcode, pieces, price, label FROM product_packs")),
                              QStringLiteral("8850112|12|72|dozen"), WAIT_MS);
    // Column 3 of the table shows the label.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("dozen"));

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    // Yes answers the question before removal.
    MessageBox::set_next_answer(MessageBox::Yes);
    click(find<QPushButton>(packs, "pack_remove_btn"));
    owner_approves();
    QTRY_COMPARE_WITH_TIMEOUT(shop.count(QStringLiteral("product_packs")), 0, WAIT_MS);
    QCOMPARE(table->rowCount(), 0);
    // COALESCE turns missing names into "", so each PINs-off entry ends in "||".
    QCOMPARE(
        shop.rows(QStringLiteral("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, '') FROM audit_log"
                                 " WHERE action LIKE 'pack_%' ORDER BY id")),
        recorded);
}

KESTROVA_TEST_MAIN(TestPacksGui)
#include "test_packs_gui.moc"
