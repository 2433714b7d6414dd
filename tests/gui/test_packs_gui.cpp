// Packs at the counter: the cashier scans a pack and a piece of one product at scanner
// speed, pays, and the sale, the stock, the ledger and the receipt count the pack's pieces.

#include "core/store/packs.h"
#include "core/store/sales_book.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

class TestPacksGui : public QObject {
    Q_OBJECT
private slots:
    void scanned_pack_and_piece_sell_their_pieces_data() { add_engine_column(); }
    void scanned_pack_and_piece_sell_their_pieces();
};

void TestPacksGui::scanned_pack_and_piece_sell_their_pieces()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    const std::int64_t water = shop.add(
        NewProduct{QStringLiteral("Water 600 ml"), 7.0, 30, QStringLiteral("8850100"), QStringLiteral("Drinks"), 4.0});
    Packs(shop.store()).add(water, {QStringLiteral("8850112"), 12, 75.0, {}}, shop.access().actor());
    Packs(shop.store())
        .add(water, {QStringLiteral("8850124"), 24, 140.0, QStringLiteral("carton")}, shop.access().actor());
    POSScreen page(shop.context());
    show_page(&page);

    scan(nullptr, "8850112");
    scan(nullptr, "8850100");
    scan(nullptr, "8850112");
    QCOMPARE(cart_lines(&page), (QStringList{"Water 600 ml (pack of 12) x2", "Water 600 ml x1"}));
    // The carton needs 24 pieces; 30 are on the books, and the cart does not count its own.
    scan(nullptr, "8850124");
    QCOMPARE(cart_lines(&page).last(), QStringLiteral("Water 600 ml (carton) x1"));
    click_row_button(find<DataTableView>(&page, "cart_table"), 2, CartModel::Remove);
    QCOMPARE(totals(&page).last(), baht_spaced(157.0));

    click(find<QPushButton>(&page, "btn_cash"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    click(find<QPushButton>(dialog, "confirm_btn"));

    QCOMPARE(shop.rows(QStringLiteral("SELECT quantity, unit_price, subtotal, pack_pieces FROM transaction_items"
                                      " ORDER BY id")),
             QStringLiteral("2|75|150|12,1|7|7|NULL"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT change FROM stock_logs ORDER BY id")), QStringLiteral("-24,-1"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products")), QStringLiteral("5"));
    const QString receipt = shop.receipt_text(1);
    QVERIFY2(receipt.contains(QStringLiteral("Water 600 ml (pack of 12)\n  2 x 75.00")), qPrintable(receipt));
    QVERIFY2(receipt.contains(QStringLiteral("Water 600 ml\n  1 x 7.00")), qPrintable(receipt));

    // With 5 pieces left, the pack is refused and the cashier told why; a piece still sells.
    scan(nullptr, "8850112");
    QVERIFY(page.cart().empty());
    QVERIFY2(page_notice(&page).contains(QStringLiteral("Water 600 ml (pack of 12)")), qPrintable(page_notice(&page)));
    scan(nullptr, "8850100");
    QCOMPARE(cart_lines(&page), QStringList{"Water 600 ml x1"});
}

KESTROVA_TEST_MAIN(TestPacksGui)
#include "test_packs_gui.moc"
