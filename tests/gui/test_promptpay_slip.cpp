// The customer's transfer slip scanned into the PromptPay dialog at scanner speed: read and
// shown with what it cannot tell, stored with the sale when the cashier confirms, refused
// with the earlier receipt's number when it paid before (also when another till stores it
// a moment before this one), shown as unreadable when damaged; any other code goes where
// scans in a dialog always go. No scan, at any speed, ever confirms the payment.

#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/payment_slips.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/slip_code.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/reports/sale_actions.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString REFERENCE = QStringLiteral("015349103812ATF07742");

// The sales page with Soap in the cart and the PromptPay dialog open over it.
struct PromptPayAtTheCounter {
    TestShop shop;
    std::int64_t soap = 0;
    POSScreen page;
    QPointer<PaymentDialog> dialog;

    explicit PromptPayAtTheCounter(const QString& language)
        : shop(language)
        , soap(add_products(shop))
        , page(shop.context())
    {
        show_page(&page);
        click(quick_button(&page, "Soap"));
        click(find<QPushButton>(&page, "btn_qr"));
        dialog = shown<PaymentDialog>();
    }

    static std::int64_t add_products(TestShop& shop)
    {
        shop.set("promptpay_id", "0812345678");
        shop.add("Water", 7.0, 5, "8850002");
        return shop.add("Soap", 20.0, 5);
    }

    // The dialog is up and has the keyboard, where the scanner's keys go.
    bool ready() const
    {
        return dialog
            && QTest::qWaitFor([this] { return QApplication::activeWindow() == dialog && QApplication::focusWidget(); },
                               WAIT_MS);
    }

    QLabel* slip_label() const { return find<QLabel>(dialog, "slip_lbl"); }
    QString slip_text() const { return slip_label()->isVisible() ? slip_label()->text() : QString(); }
    QString note_text() const
    {
        auto* note = find<QLabel>(dialog, "slip_note_lbl");
        return note->isVisible() ? note->text() : QString();
    }
    bool scan_set_aside() const
    {
        auto* hint = find<QLabel>(dialog, "scan_hint");
        return hint && hint->isVisible();
    }

    // A sale of one Soap with the slip, stored by the checkout as another till would.
    std::int64_t sold_elsewhere_with(const QString& bank, const QString& reference)
    {
        Cart cart;
        cart.add(*shop.store().catalogue().get_product_by_id(soap));
        const ShopSettings settings = shop.store().settings().load();
        const SaleAmounts amounts = SaleAmounts::of(cart, settings);
        return shop.checkout()
            .complete(cart, amounts, PaymentType::PromptPay, amounts.total, settings, Actor{},
                      read_slip(slip_code(bank, reference)).slip)
            .id;
    }
};

} // namespace

class TestPromptPaySlip : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void slip_is_shown_then_stored_with_the_sale_data();
    void slip_is_shown_then_stored_with_the_sale();
    void used_slip_is_refused_and_the_sale_paid_without_it();
    void slip_stored_by_another_till_meanwhile_is_refused_at_confirm();
    void damaged_slip_or_other_code_data();
    void damaged_slip_or_other_code();
    void no_scan_pays_at_any_speed_data();
    void no_scan_pays_at_any_speed();
};

void TestPromptPaySlip::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestPromptPaySlip::slip_is_shown_then_stored_with_the_sale_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("in_detail");
    QTest::newRow("Thai") << "th"
                          << "สลิปโอนเงิน: ธนาคารกสิกรไทย\nเลขที่อ้างอิง 015349103812ATF07742"
                          << "สลิปแสดงว่ามีการโอนเงิน แต่ยอดเงินและบัญชีผู้รับตรวจไม่ได้หากไม่มีข้อมูลจากธนาคาร "
                             "กรุณาตรวจในแอปธนาคารของร้านก่อนยืนยัน"
                          << "สลิปโอนเงิน: ธนาคารกสิกรไทย เลขที่อ้างอิง 015349103812ATF07742";
    QTest::newRow("English") << "en"
                             << "Transfer slip: Kasikornbank\nReference 015349103812ATF07742"
                             << "The slip shows a transfer was made. The amount and the receiver cannot be checked "
                                "without the bank: check them in the shop's bank app before you confirm."
                             << "Transfer slip: Kasikornbank, reference 015349103812ATF07742";
}

void TestPromptPaySlip::slip_is_shown_then_stored_with_the_sale()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QFETCH(QString, note);
    QFETCH(QString, in_detail);
    PromptPayAtTheCounter counter(language);
    QVERIFY(counter.ready());
    QCOMPARE(counter.slip_text(), QString());

    // The customer holds out the phone; the scanner reads the slip at its own speed.
    scan(nullptr, slip_code("004", REFERENCE), 5);
    QTRY_COMPARE_WITH_TIMEOUT(counter.slip_text(), expected, WAIT_MS);
    QCOMPARE(counter.note_text(), note);
    QVERIFY(!counter.scan_set_aside());
    // Read, not paid: the scan's Enter confirmed nothing.
    QVERIFY(counter.dialog->isVisible());
    QCOMPARE(counter.shop.count("transactions"), 0);
    QCOMPARE(counter.shop.count("payment_slips"), 0);

    click(find<QPushButton>(counter.dialog, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(counter.dialog.isNull() || !counter.dialog->isVisible(), WAIT_MS);
    QCOMPARE(counter.shop.rows("SELECT t.id, t.payment_type, t.total, s.reference"
                               " FROM transactions t JOIN payment_slips s ON s.transaction_id = t.id"),
             QStringLiteral("1|promptpay|20|") + REFERENCE);
    QCOMPARE(counter.shop.scalar("SELECT bank_code FROM payment_slips"), QStringLiteral("004"));
    QCOMPARE(counter.shop.count("transactions"), 1);
    // The slip was no product: nothing waits for the next cart.
    QTest::qWait(100);
    QCOMPARE(cart_lines(&counter.page), QStringList());

    // The sale's details show the slip it was paid with.
    SaleActions actions(counter.shop.context(), &counter.page);
    actions.show_detail(*counter.shop.store().sales().get_transaction(1));
    auto* detail = shown<TransactionDetailDialog>();
    QVERIFY(detail);
    auto* slip = find<QLabel>(detail, "slip_label");
    QVERIFY(slip && slip->isVisible());
    QCOMPARE(slip->text(), in_detail);
    detail->close();
}

void TestPromptPaySlip::used_slip_is_refused_and_the_sale_paid_without_it()
{
    PromptPayAtTheCounter counter("en");
    QVERIFY(counter.ready());
    const std::int64_t earlier = counter.sold_elsewhere_with("014", REFERENCE);
    QCOMPARE(earlier, 1);

    scan(nullptr, slip_code("014", REFERENCE), 5);
    QTRY_COMPARE_WITH_TIMEOUT(
        counter.slip_text(),
        QStringLiteral("This slip was already used for receipt #1. It is not kept with this sale."), WAIT_MS);
    QVERIFY(counter.slip_label()->property("refused").toBool());
    QCOMPARE(counter.note_text(), QString());
    QVERIFY(counter.dialog->isVisible());

    // A good slip scanned after it is kept; the used one scanned again drops it.
    scan(nullptr, slip_code("002", "B77"), 5);
    QTRY_COMPARE_WITH_TIMEOUT(counter.slip_text(), QStringLiteral("Transfer slip: Bangkok Bank\nReference B77"),
                              WAIT_MS);
    scan(nullptr, slip_code("014", REFERENCE), 5);
    QTRY_VERIFY_WITH_TIMEOUT(counter.slip_text().startsWith(QStringLiteral("This slip was already used")), WAIT_MS);

    click(find<QPushButton>(counter.dialog, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(counter.dialog.isNull() || !counter.dialog->isVisible(), WAIT_MS);
    QCOMPARE(counter.shop.count("transactions"), 2);
    QCOMPARE(counter.shop.rows("SELECT transaction_id, reference FROM payment_slips"),
             QStringLiteral("1|") + REFERENCE);

    // Its details show no slip.
    SaleActions actions(counter.shop.context(), &counter.page);
    actions.show_detail(*counter.shop.store().sales().get_transaction(2));
    auto* detail = shown<TransactionDetailDialog>();
    QVERIFY(detail);
    QVERIFY(!find<QLabel>(detail, "slip_label")->isVisible());
    detail->close();
}

void TestPromptPaySlip::slip_stored_by_another_till_meanwhile_is_refused_at_confirm()
{
    PromptPayAtTheCounter counter("en");
    QVERIFY(counter.ready());
    scan(nullptr, slip_code("006", REFERENCE), 5);
    QTRY_COMPARE_WITH_TIMEOUT(counter.slip_text(),
                              QStringLiteral("Transfer slip: Krungthai Bank\nReference ") + REFERENCE, WAIT_MS);
    // Between the scan and the click, the same slip pays for a sale elsewhere.
    const std::int64_t elsewhere = counter.sold_elsewhere_with("006", REFERENCE);

    click(find<QPushButton>(counter.dialog, "confirm_btn"));
    QTRY_COMPARE_WITH_TIMEOUT(
        counter.slip_text(),
        QStringLiteral("This slip was already used for receipt #%1. It is not kept with this sale.").arg(elsewhere),
        WAIT_MS);
    QVERIFY(counter.dialog->isVisible());
    QCOMPARE(counter.shop.count("transactions"), 1);
    QCOMPARE(counter.shop.store().catalogue().get_product_by_id(counter.soap)->stock, 4);
    QCOMPARE(cart_lines(&counter.page), QStringList{"Soap x1"});

    // Confirmed again, the sale is stored without the slip.
    click(find<QPushButton>(counter.dialog, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(counter.dialog.isNull() || !counter.dialog->isVisible(), WAIT_MS);
    QCOMPARE(counter.shop.count("transactions"), 2);
    QCOMPARE(counter.shop.rows("SELECT transaction_id FROM payment_slips"), QString::number(elsewhere));
    QCOMPARE(counter.shop.store().catalogue().get_product_by_id(counter.soap)->stock, 3);
}

void TestPromptPaySlip::damaged_slip_or_other_code_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown"); // in the dialog; none: set aside as before
    QString misread = slip_code("004", REFERENCE);
    misread[30] = misread[30] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    QTest::newRow("a digit misread") << misread
                                     << "This slip could not be read: its check digits do not match. Scan it again.";
    QTest::newRow("another country's slip")
        << slip_code("004", REFERENCE, "LA")
        << "This slip could not be read: it is not a Thai bank's slip. Scan it again.";
    QTest::newRow("next customer's item") << "8850002"
                                          << "";
}

void TestPromptPaySlip::damaged_slip_or_other_code()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    PromptPayAtTheCounter counter("en");
    QVERIFY(counter.ready());
    scan(nullptr, code, 5);
    QTest::qWait(200); // whatever was held back is judged by now
    QCOMPARE(counter.slip_text(), shown);
    QCOMPARE(counter.scan_set_aside(), shown.isEmpty());
    QVERIFY(counter.dialog->isVisible());
    QCOMPARE(counter.shop.count("transactions"), 0);

    click(find<QPushButton>(counter.dialog, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(counter.dialog.isNull() || !counter.dialog->isVisible(), WAIT_MS);
    QCOMPARE(counter.shop.count("transactions"), 1);
    QCOMPARE(counter.shop.count("payment_slips"), 0);
    // A code set aside starts the next cart; a slip never does.
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&counter.page), shown.isEmpty() ? QStringList{"Water x1"} : QStringList(),
                              WAIT_MS);
}

void TestPromptPaySlip::no_scan_pays_at_any_speed_data()
{
    QTest::addColumn<int>("gap_ms");
    QTest::addColumn<bool>("read"); // taken for a scan and read as a slip
    QTest::newRow("5 ms") << 5 << true;
    QTest::newRow("10 ms") << 10 << true;
    QTest::newRow("60 ms, no scanner") << 60 << false;
}

void TestPromptPaySlip::no_scan_pays_at_any_speed()
{
    QFETCH(int, gap_ms);
    QFETCH(bool, read);
    PromptPayAtTheCounter counter("en");
    QVERIFY(counter.ready());
    for (int round = 0; round < 2; ++round)
        scan(nullptr, slip_code("025", QStringLiteral("R%1").arg(round)), gap_ms);
    QTest::qWait(200);
    QVERIFY(counter.dialog->isVisible());
    QCOMPARE(counter.dialog->result(), 0);
    QCOMPARE(counter.shop.count("transactions"), 0);
    QCOMPARE(counter.slip_text(),
             read ? QStringLiteral("Transfer slip: Krungsri (Bank of Ayudhya)\nReference R1") : QString());
    QCOMPARE(cart_lines(&counter.page), QStringList{"Soap x1"});
    click(find<QPushButton>(counter.dialog, "cancel_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(counter.dialog.isNull() || !counter.dialog->isVisible(), WAIT_MS);
    QCOMPARE(counter.shop.count("transactions"), 0);
}

KESTROVA_TEST_MAIN(TestPromptPaySlip)
#include "test_promptpay_slip.moc"
