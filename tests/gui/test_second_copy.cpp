// Another program holds the store's write lock while the cashier checks out: the sale
// waits out the store's busy time-out, the cashier is told it was not saved (in a box and
// on the status line) and keeps the cart; once the other program lets go, the same
// checkout stores the sale once.

#include "core/store/catalogue.h"
#include "support/gui.h"
#include "support/other_programs.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/sales/payment_dialog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

class TestSecondCopy : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void checkout_during_a_lock_keeps_the_cart_then_stores_once_data();
    void checkout_during_a_lock_keeps_the_cart_then_stores_once();
};

void TestSecondCopy::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestSecondCopy::checkout_during_a_lock_keeps_the_cart_then_stores_once_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<bool>("holder_crashes");
    QTest::newRow("cash, the other program finishes") << "cash" << false;
    QTest::newRow("PromptPay, the other program is killed mid-write") << "promptpay" << true;
}

void TestSecondCopy::checkout_during_a_lock_keeps_the_cart_then_stores_once()
{
    QFETCH(QString, payment);
    QFETCH(bool, holder_crashes);
    TestShop shop("en");
    shop.set("promptpay_id", "0812345678");
    const std::int64_t cola = shop.add("Cola", 15.0, 10, "8850001");
    const std::int64_t rice = shop.add("Rice", 40.0, 10, "8850002");

    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const char* code : {"8850001", "8850001", "8850002"})
        scan(nullptr, code);
    enter_discount(&window, "5");
    const QStringList cart_before{"Cola x2", "Rice x1"};
    const QStringList totals_before{"฿ 70.00", "฿ 5.00", "฿ 65.00"};
    QCOMPARE(cart_lines(&window), cart_before);
    QCOMPARE(totals(&window), totals_before);

    // A second program takes the write lock and writes, and commits nothing yet.
    HeldLock other(shop.db_file());
    auto* pay = find<QPushButton>(&window, payment == QLatin1String("cash") ? "btn_cash" : "btn_qr");
    click(pay);
    auto* dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->total(), 65.0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[Checkout\] Sale not saved: .*locked)"));
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    click(find<QPushButton>(dialog, "confirm_btn"));
    // The store gives the other program its busy time-out (5 s) before it gives up.
    QVERIFY2(clock.elapsed() >= 4500, "the checkout did not wait for the other program");

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::last().title, QStringLiteral("Sale Not Saved"));
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("The sale was not saved: Another program is using the shop's data; try again in a "
                            "moment.\ndatabase is locked\nThe cart is unchanged; please try again."));
    const QString status = find<QStatusBar>(&window, "status_line")->currentMessage();
    QVERIFY2(status.contains("Sale not saved Another program is using the shop's data")
                 && status.endsWith("(database is locked)"),
             qPrintable(status));
    // Nothing of the sale is stored, and the cashier still has it in hand.
    QCOMPARE(cart_lines(&window), cart_before);
    QCOMPARE(totals(&window), totals_before);
    QCOMPARE(shop.count("transactions"), 0);
    QCOMPARE(shop.count("transaction_items"), 0);
    QCOMPARE(shop.count("stock_logs"), 0);
    QCOMPARE(shop.store().catalogue().get_product_by_id(cola)->stock, std::int64_t(10));
    QVERIFY(!QFileInfo::exists(shop.receipts_dir()));

    if (holder_crashes)
        other.crash();
    else
        other.release();

    click(pay);
    dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->total(), 65.0);
    click(find<QPushButton>(dialog, "confirm_btn"));
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QVERIFY2(sale_banner(&window).startsWith("✓  Sale #1 saved!   Total: ฿65.00"), qPrintable(sale_banner(&window)));
    QCOMPARE(cart_lines(&window), QStringList());
    QCOMPARE(totals(&window), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));
    QCOMPARE(shop.count("transactions"), 1);
    QCOMPARE(shop.scalar("SELECT payment_type || ' ' || subtotal || ' ' || discount || ' ' || total FROM transactions"),
             payment + QStringLiteral(" 70.0 5.0 65.0"));
    QCOMPARE(shop.count("transaction_items"), 2);
    QCOMPARE(shop.count("stock_logs"), 2);
    QCOMPARE(shop.store().catalogue().get_product_by_id(cola)->stock, std::int64_t(8));
    QCOMPARE(shop.store().catalogue().get_product_by_id(rice)->stock, std::int64_t(9));
    QVERIFY(shop.receipt_text(1).contains("TOTAL:"));
    // The other program's unfinished write did not come through with it.
    QCOMPARE(shop.count("expenses"), 0);
}

KESTROVA_TEST_MAIN(TestSecondCopy)
#include "test_second_copy.moc"
