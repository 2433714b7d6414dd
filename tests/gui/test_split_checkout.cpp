// Paying one sale in parts on the sales page: the cashier adds a cash part and a PromptPay
// part with clicks, the PromptPay part's own code is for its amount, and the sale is stored
// with its parts and a receipt that lists them. No scan and no bare Enter adds a part,
// confirms a PromptPay part or the sale.

#include "core/display/customer_display.h"
#include "core/money.h"
#include "core/sale/promptpay.h"
#include "core/sale/receipt.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/qr_decode.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/sales/split_payment_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString PROMPTPAY_ID = QStringLiteral("0812345678");

// Rice 120.00 and soap 33.30 with 7% VAT on top: 164.03, in the cart on the sales page.
struct SplitCounter {
    SplitCounter()
        : shop("en")
    {
        shop.set("tax_enabled", "1");
        shop.set("prices_include_vat", "0");
        shop.set("promptpay_id", PROMPTPAY_ID);
        shop.add("Rice", 120.0, 5);
        shop.add("Soap", 33.30, 5);
        shop.add("Water", 7.0, 5, "8850002");
        page = std::make_unique<POSScreen>(shop.context());
        show_page(page.get());
        click(quick_button(page.get(), "Rice"));
        click(quick_button(page.get(), "Soap"));
    }

    SplitPaymentDialog* open_split()
    {
        click(find<QPushButton>(page.get(), "btn_split"));
        auto* dialog = shown<SplitPaymentDialog>();
        if (dialog) {
            for (int waited = 0; QApplication::activeWindow() != dialog && waited < WAIT_MS; waited += 20)
                QTest::qWait(20);
        }
        return dialog;
    }

    TestShop shop;
    std::unique_ptr<POSScreen> page;
};

QString text_of(const QWidget* dialog, const char* name)
{
    const auto* label = find<QLabel>(dialog, name);
    return label && label->isVisible() ? label->text() : QString();
}

QString part_code(const QWidget* dialog)
{
    const auto* code = find<QLabel>(dialog, "part_qr_lbl");
    return code && code->isVisible() && !code->pixmap().isNull() ? decode_qr(code->pixmap().toImage()) : QString();
}

// A part added as the cashier does it: the amount typed over what is offered, then its button.
void add_part(SplitPaymentDialog* dialog, const QString& amount, const char* button)
{
    retype(find<QLineEdit>(dialog, "part_amount_input"), amount);
    click(find<QPushButton>(dialog, button));
}

} // namespace

class TestSplitCheckout : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup() { KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes); }
    void cashier_pays_part_in_cash_and_part_by_promptpay();
    void scan_or_enter_never_confirms_a_part_or_the_sale_data();
    void scan_or_enter_never_confirms_a_part_or_the_sale();
    void refund_goes_back_by_the_parts_or_one_way_data();
    void refund_goes_back_by_the_parts_or_one_way();
};

void TestSplitCheckout::cashier_pays_part_in_cash_and_part_by_promptpay()
{
    SplitCounter counter;
    QPointer<SplitPaymentDialog> dialog = counter.open_split();
    QVERIFY(dialog);
    QCOMPARE(text_of(dialog, "remaining_lbl"), QStringLiteral("Still to pay ฿ 164.03"));
    QCOMPARE(find<QLineEdit>(dialog, "part_amount_input")->text(), QStringLiteral("164.03"));
    QVERIFY(!find<QPushButton>(dialog, "confirm_btn")->isEnabled());

    // 100 in notes first; the rest by PromptPay.
    add_part(dialog, "100", "add_cash_part_btn");
    QCOMPARE(text_of(dialog, "parts_lbl"), QStringLiteral("1.  Cash ฿ 100.00 (handed over ฿ 100.00)"));
    QCOMPARE(text_of(dialog, "remaining_lbl"), QStringLiteral("Still to pay ฿ 64.03"));
    QCOMPARE(find<QLineEdit>(dialog, "part_amount_input")->text(), QStringLiteral("64.03"));

    // A PromptPay part above what is left is refused: a transfer cannot be given change.
    MessageBox::set_next_answer(MessageBox::Ok);
    add_part(dialog, "70", "add_qr_part_btn");
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("Type an amount above 0. A PromptPay part is at most what is still to pay (฿ 64.03)."));
    QCOMPARE(part_code(dialog), QString());

    add_part(dialog, "64.03", "add_qr_part_btn");
    QCOMPARE(part_code(dialog), build_payload(PROMPTPAY_ID, 64.03));
    QCOMPARE(text_of(dialog, "part_qr_caption_lbl"), QStringLiteral("Scan to pay ฿ 64.03"));
    // Shown, not yet paid: the sale cannot be confirmed and nothing more can be added.
    QCOMPARE(text_of(dialog, "remaining_lbl"), QStringLiteral("Still to pay ฿ 64.03"));
    QVERIFY(!find<QPushButton>(dialog, "confirm_btn")->isEnabled());
    QVERIFY(!find<QPushButton>(dialog, "add_cash_part_btn")->isEnabled());

    click(find<QPushButton>(dialog, "part_qr_received_btn"));
    QCOMPARE(text_of(dialog, "parts_lbl"),
             QStringLiteral("1.  Cash ฿ 100.00 (handed over ฿ 100.00)\n2.  PromptPay ฿ 64.03"));
    QCOMPARE(text_of(dialog, "remaining_lbl"), QStringLiteral("Still to pay ฿ 0.00"));
    QCOMPARE(part_code(dialog), QString());
    QCOMPARE(counter.shop.count("transactions"), 0);

    click(find<QPushButton>(dialog, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), WAIT_MS);
    QCOMPARE(counter.shop.rows("SELECT payment_type, total, received, change_given FROM transactions"),
             QStringLiteral("split|164.03|100|0"));
    QCOMPARE(counter.shop.rows("SELECT position, method, amount, received FROM sale_tenders ORDER BY position"),
             QStringLiteral("1|cash|100|100,2|promptpay|64.03|NULL"));
    const QString receipt = counter.shop.receipt_text(1);
    QVERIFY2(receipt.contains(_left_right("Payment:", "SPLIT")), qPrintable(receipt));
    QVERIFY2(receipt.contains(_left_right("  Cash", "100.00") + _left_right("  PromptPay", "64.03")),
             qPrintable(receipt));
    QVERIFY2(receipt.contains(_left_right("Cash received:", "100.00") + _left_right("Change:", "0.00")),
             qPrintable(receipt));
    QCOMPARE(cart_lines(counter.page.get()), QStringList());
    // The customer is thanked for all they paid, the transfer included.
    const CustomerView& thanks = counter.page->customer_display().view();
    QCOMPARE(int(thanks.state), int(CustomerView::State::Thanks));
    QCOMPARE(format_2f(thanks.paid), QStringLiteral("164.03"));
    QCOMPARE(format_2f(thanks.change), QStringLiteral("0.00"));
}

void TestSplitCheckout::scan_or_enter_never_confirms_a_part_or_the_sale_data()
{
    QTest::addColumn<QString>("stage"); // "start", "code shown", "all paid"
    QTest::addColumn<bool>("scanned"); // a scan, else a bare Enter
    for (const char* stage : {"start", "code shown", "all paid"}) {
        QTest::addRow("scan, %s", stage) << QString::fromLatin1(stage) << true;
        QTest::addRow("Enter, %s", stage) << QString::fromLatin1(stage) << false;
    }
}

void TestSplitCheckout::scan_or_enter_never_confirms_a_part_or_the_sale()
{
    QFETCH(QString, stage);
    QFETCH(bool, scanned);
    SplitCounter counter;
    QPointer<SplitPaymentDialog> dialog = counter.open_split();
    QVERIFY(dialog);
    if (stage != QLatin1String("start")) {
        add_part(dialog, "64.03", "add_qr_part_btn");
        QCOMPARE(part_code(dialog), build_payload(PROMPTPAY_ID, 64.03));
    }
    if (stage == QLatin1String("all paid")) {
        click(find<QPushButton>(dialog, "part_qr_received_btn"));
        add_part(dialog, "100", "add_cash_part_btn");
        QCOMPARE(text_of(dialog, "remaining_lbl"), QStringLiteral("Still to pay ฿ 0.00"));
    }
    const QString parts_before = text_of(dialog, "parts_lbl");
    const QString code_before = part_code(dialog);

    QVERIFY(QApplication::focusWidget());
    if (scanned)
        scan(nullptr, "8850002");
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(200); // whatever was held back is judged by now

    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(text_of(dialog, "parts_lbl"), parts_before);
    QCOMPARE(part_code(dialog), code_before);
    QCOMPARE(counter.shop.count("transactions"), 0);
    QCOMPARE(cart_lines(counter.page.get()), (QStringList{"Rice x1", "Soap x1"}));

    // Given up: nothing stored; a scanned item waits for the cart.
    click(find<QPushButton>(dialog, "cancel_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), WAIT_MS);
    QCOMPARE(counter.shop.count("transactions"), 0);
    QCOMPARE(counter.shop.count("sale_tenders"), 0);
    QStringList cart_after{"Rice x1", "Soap x1"};
    if (scanned)
        cart_after << "Water x1";
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(counter.page.get()), cart_after, WAIT_MS);
}

// The owner takes back a sale paid 100.00 in cash and 64.03 by PromptPay: the
// dialog offers the ways it was paid first, PromptPay before cash, or one way chosen.
void TestSplitCheckout::refund_goes_back_by_the_parts_or_one_way_data()
{
    QTest::addColumn<QString>("way"); // as chosen in the list; empty: as offered
    QTest::addColumn<QString>("stored"); // the refund's method, then its parts
    QTest::newRow("the ways it was paid") << ""
                                          << "split|promptpay 64.03,cash 100.00";
    QTest::newRow("all in cash") << "CASH"
                                 << "cash|";
    QTest::newRow("all by PromptPay") << "PROMPTPAY"
                                      << "promptpay|";
}

void TestSplitCheckout::refund_goes_back_by_the_parts_or_one_way()
{
    QFETCH(QString, way);
    QFETCH(QString, stored);
    SplitCounter counter;
    QPointer<SplitPaymentDialog> split = counter.open_split();
    QVERIFY(split);
    add_part(split, "100", "add_cash_part_btn");
    add_part(split, "64.03", "add_qr_part_btn");
    click(find<QPushButton>(split, "part_qr_received_btn"));
    click(find<QPushButton>(split, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(split.isNull() || !split->isVisible(), WAIT_MS);
    counter.page->hide();

    ReportsScreen reports(counter.shop.context());
    show_page(&reports);
    auto* history = find<DataTableView>(&reports, "sales_table");
    QVERIFY(history);
    click_row_button(history, 0, SalesHistoryModel::Actions);
    auto* detail = shown<TransactionDetailDialog>();
    QVERIFY(detail);
    click(find<QPushButton>(detail, "refund_btn"));
    QPointer<RefundDialog> dialog = shown<RefundDialog>();
    QVERIFY(dialog);
    QVERIFY2(find<QLabel>(dialog, "sale_line")->text().endsWith(QStringLiteral("CASH ฿ 100.00 + PROMPTPAY ฿ 64.03")),
             qPrintable(find<QLabel>(dialog, "sale_line")->text()));
    auto* method = find<QComboBox>(dialog, "refund_method");
    QCOMPARE(method->currentText(), QStringLiteral("the ways it was paid (PromptPay first)"));
    if (!way.isEmpty())
        choose(method, way);

    // All of it back, as the customer changed their mind: a reason typed, then the button.
    click(find<QPushButton>(dialog, "all_btn"));
    click(find<QLineEdit>(dialog, "refund_reason"));
    QTest::keyClicks(find<QLineEdit>(dialog, "refund_reason"), "Damaged");
    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "refund_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), WAIT_MS);
    if (auto* still = shown<TransactionDetailDialog>())
        still->reject();

    QCOMPARE(counter.shop.rows(QStringLiteral("SELECT total FROM refunds")), QStringLiteral("164.03"));
    const QString parts
        = counter.shop.rows(QStringLiteral("SELECT method || ' ' || printf('%.2f', amount) FROM refund_tenders"
                                           " ORDER BY id"));
    QCOMPARE(counter.shop.rows(QStringLiteral("SELECT method FROM refunds")) + QLatin1Char('|') + parts, stored);
}

KESTROVA_TEST_MAIN(TestSplitCheckout)
#include "test_split_checkout.moc"
