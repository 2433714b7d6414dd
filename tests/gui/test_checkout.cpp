// Checking out on the sales page: the payment dialog it opens, the sale it stores whole
// with its receipt file, the page made ready for the next customer with the sale shown
// on it, what the cashier is told when the sale cannot start, is not paid, or is not
// stored, and that no scan or stray Enter takes a payment.

#include "core/money.h"
#include "core/store/catalogue.h"
#include "core/store/sales_book.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Maps the payment code to a button's object name: "cash" gives btn_cash, and every other code,
// "promptpay" included, gives btn_qr.
QPushButton* pay_button(const QWidget* page, const QString& payment)
{
    return find<QPushButton>(page, payment == QLatin1String("cash") ? "btn_cash" : "btn_qr");
}

// Collects the captions of the dialog's quick_amount buttons in the order findChildren yields
// them. The free-sale case compares this list with the single entry "฿ 0".
QStringList quick_amounts(const PaymentDialog* dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>("quick_amount"))
        texts << button->text();
    return texts;
}

// Clicks the suggested amount shown as `text` (none when empty), then confirm.
void confirm_with(PaymentDialog* dialog, const QString& text = QString())
{
    // A failing QVERIFY returns from this helper only, so the calling test's later checks still
    // run against whatever state the dialog is left in.
    QVERIFY(dialog);
    if (!text.isEmpty()) {
        QPushButton* amount = nullptr;
        // When two buttons share a caption, the last one found is the one clicked. When none
        // matches, the failure message names the caption that was wanted.
        for (QPushButton* button : dialog->findChildren<QPushButton*>("quick_amount")) {
            if (button->text() == text)
                amount = button;
        }
        QVERIFY2(amount, qPrintable(text + " is not offered"));
        click(amount);
    }
    // With no text given, the received amount stays as the dialog filled it; the tests expect that
    // amount to be the exact total.
    click(find<QPushButton>(dialog, "confirm_btn"));
}

// The value on the receipt line that starts with `label`, e.g. "TOTAL:" -> "107.00 THB".
QString receipt_value(const QString& receipt, const QString& label)
{
    // Only the first line that starts with the label counts, and the spaces around the rest of
    // that line are trimmed off.
    for (const QString& line : receipt.split(QLatin1Char('\n'))) {
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed();
    }
    // A miss yields a marker naming the label rather than an empty string, so a comparison fails
    // and shows which receipt line was absent.
    return QStringLiteral("<no %1>").arg(label);
}

std::int64_t stock_of(TestShop& shop, std::int64_t product)
{
    // Reads stock from the catalogue rather than from the page, so it reflects what the store
    // holds. Every caller passes an id returned by shop.add.
    return shop.store().catalogue().get_product_by_id(product)->stock;
}

} // namespace

// Each test builds its own TestShop and page. The MessageBox record carries over between cases, so
// every box check is a difference from a count read just before the action.
class TestCheckout : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void empty_cart_opens_no_dialog_data();
    void empty_cart_opens_no_dialog();
    void completed_sale_is_stored_and_the_page_reset_data();
    void completed_sale_is_stored_and_the_page_reset();
    void leftover_discount_makes_a_free_sale_data();
    void leftover_discount_makes_a_free_sale();
    void unaccepted_dialog_leaves_everything_as_it_was_data();
    void unaccepted_dialog_leaves_everything_as_it_was();
    void unreadable_vat_rate_stops_before_the_dialog_data();
    void unreadable_vat_rate_stops_before_the_dialog();
    void unwritable_receipt_still_confirms_and_resets();
    void store_gone_while_paying_keeps_the_cart_for_a_retry();
    void scan_or_enter_in_the_payment_dialog_takes_no_payment_data();
    void scan_or_enter_in_the_payment_dialog_takes_no_payment();
    void person_typing_the_amount_is_not_taken_for_a_scan();
    void scan_right_after_a_sale_starts_the_next();
};

// QtTest runs this after every test function and after every data row of a data-driven one, so the
// _boxes check closes each case.
void TestCheckout::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestCheckout::empty_cart_opens_no_dialog_data()
{
    // Each row pairs a language with the title and text the information box must show in it. Both
    // payment buttons must refuse an empty cart in the same way.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("cash, Thai") << "th"
                                << "cash"
                                << "ตะกร้าสินค้า"
                                << "กรุณาเลือกสินค้าลงตะกร้าก่อน";
    QTest::newRow("PromptPay, Thai") << "th"
                                     << "promptpay"
                                     << "ตะกร้าสินค้า"
                                     << "กรุณาเลือกสินค้าลงตะกร้าก่อน";
    QTest::newRow("cash, English") << "en"
                                   << "cash"
                                   << "Cart"
                                   << "Add items before checkout.";
    QTest::newRow("PromptPay, English") << "en"
                                        << "promptpay"
                                        << "Cart"
                                        << "Add items before checkout.";
}

void TestCheckout::empty_cart_opens_no_dialog()
{
    QFETCH(QString, language);
    QFETCH(QString, payment);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // No product is added, so the cart starts empty and stays empty.
    TestShop shop(language);
    POSScreen page(shop.context());
    show_page(&page);

    // The box counter is cumulative, so the check below is on an increase of exactly one.
    const int boxes = MessageBox::last().count;
    // The scripted answer lets the box return without anyone closing it.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(pay_button(&page, payment));
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, title);
    QCOMPARE(MessageBox::last().text, text);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Information);
    // No dialog opened and no transactions row exists: the refusal happens before any checkout
    // step.
    QVERIFY(!is_showing<PaymentDialog>());
    QCOMPARE(shop.count("transactions"), 0);
}

void TestCheckout::completed_sale_is_stored_and_the_page_reset_data()
{
    QTest::addColumn<QString>("payment");
    // The tax settings are passed as the setting strings TestShop::set takes: "0" or "1" for the
    // switch and a percent for the rate.
    QTest::addColumn<QString>("tax_enabled");
    QTest::addColumn<QString>("tax_rate");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("quick_amount"); // empty: confirm the pre-filled total
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("change");
    QTest::addColumn<QString>("banner");

    // The expected tax is subtotal × rate / 100 in cents, applied only when VAT is on. The total
    // is subtotal + tax, received defaults to the total, and change is received − total.
    QTest::newRow("cash, VAT off") << "cash"
                                   << "0"
                                   << "7" << 100.0 << 1 << "" << 0.0 << 100.0 << 100.0 << 0.0
                                   << "✓  Sale #1 saved!   Total: ฿100.00   Change: ฿0.00";
    // 25 × 4 = 100 with VAT off gives tax 0 even with the rate at 10, so the rate counts only when
    // tax_enabled is "1".
    QTest::newRow("VAT off ignores the rate") << "cash"
                                              << "0"
                                              << "10" << 25.0 << 4 << "" << 0.0 << 100.0 << 100.0 << 0.0
                                              << "✓  Sale #1 saved!   Total: ฿100.00   Change: ฿0.00";
    // 100 × 7% = 7, so the total is 107. The "฿ 500" quick amount makes received 500 and change
    // 500 − 107 = 393.
    QTest::newRow("cash, VAT 7 on 100, 500 received") << "cash"
                                                      << "1"
                                                      << "7" << 100.0 << 1 << "฿ 500" << 7.0 << 107.0 << 500.0 << 393.0
                                                      << "✓  Sale #1 saved!   Total: ฿107.00   Change: ฿393.00";
    // 50 × 2 = 100 again. PromptPay stores received equal to the total with no change, and its
    // banner has no Change part.
    QTest::newRow("PromptPay, VAT 7 on 100")
        << "promptpay"
        << "1"
        << "7" << 50.0 << 2 << "" << 7.0 << 107.0 << 107.0 << 0.0 << "✓  Sale #1 saved!   Total: ฿107.00";
    // 12.50 × 0.07 = 0.875, which rounds to 0.88, so the total is 12.50 + 0.88 = 13.38.
    QTest::newRow("12.50 at 7 is 0.875, to 0.88")
        << "promptpay"
        << "1"
        << "7" << 12.5 << 1 << "" << 0.88 << 13.38 << 13.38 << 0.0 << "✓  Sale #1 saved!   Total: ฿13.38";
    // 0.75 × 2 = 1.50. The expected tax of 0.10 rather than 0.11 fixes how this half-cent case
    // lands, giving a total of 1.50 + 0.10 = 1.60.
    QTest::newRow("1.50 at 7 lies below 0.105, to 0.10")
        << "cash"
        << "1"
        << "7" << 0.75 << 2 << "" << 0.1 << 1.6 << 1.6 << 0.0 << "✓  Sale #1 saved!   Total: ฿1.60   Change: ฿0.00";
    // 107.50 × 0.07 = 7.525, expected as 7.53, so the total is 107.50 + 7.53 = 115.03.
    QTest::newRow("107.50 at 7 lies above 7.525, to 7.53")
        << "promptpay"
        << "1"
        << "7" << 107.5 << 1 << "" << 7.53 << 115.03 << 115.03 << 0.0 << "✓  Sale #1 saved!   Total: ฿115.03";
    // 1.25 × 0.10 = 0.125, expected as 0.12, the even cent, so the total is 1.25 + 0.12 = 1.37.
    QTest::newRow("1.25 at 10 is 0.125, to even 0.12")
        << "promptpay"
        << "1"
        << "10" << 1.25 << 1 << "" << 0.12 << 1.37 << 1.37 << 0.0 << "✓  Sale #1 saved!   Total: ฿1.37";
    // 1,234.50 paid with ฿ 2,000 leaves 765.50 in change, and the banner must show thousands
    // separators.
    QTest::newRow("thousands in the confirmation") << "cash"
                                                   << "0"
                                                   << "7" << 1234.5 << 1 << "฿ 2,000" << 0.0 << 1234.5 << 2000.0
                                                   << 765.5 << "✓  Sale #1 saved!   Total: ฿1,234.50   Change: ฿765.50";
}

void TestCheckout::completed_sale_is_stored_and_the_page_reset()
{
    QFETCH(QString, payment);
    QFETCH(QString, tax_enabled);
    QFETCH(QString, tax_rate);
    QFETCH(double, price);
    QFETCH(int, quantity);
    QFETCH(QString, quick_amount);
    QFETCH(double, tax);
    QFETCH(double, total);
    QFETCH(double, received);
    QFETCH(double, change);
    QFETCH(QString, banner);
    TestShop shop;
    shop.set("tax_enabled", tax_enabled);
    shop.set("tax_rate", tax_rate);
    shop.set("promptpay_id", "0812345678");
    // The whole stock goes in this sale.
    const std::int64_t tea = shop.add("Tea", price, quantity);
    // Water stays in stock and matches the "wat" search typed below. This shows the search results
    // survive the reset.
    shop.add("Water", 7.0, 50);
    POSScreen page(shop.context());
    show_page(&page);
    // One click per unit puts quantity units of Tea in the cart, which uses up all of its stock.
    for (int i = 0; i < quantity; ++i)
        click(quick_button(&page, "Tea"));
    QTest::keyClicks(find<QLineEdit>(&page, "search_input"), "wat");
    // Guards the current Tea button. After pending deletions are run, a null pointer proves the
    // reset rebuilt the grid.
    QPointer<QPushButton> old_button = quick_button(&page, "Tea");

    click(pay_button(&page, payment));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    // The dialog must open in the mode of the button that was clicked and carry the computed total
    // before anything is paid.
    QCOMPARE(payment_code(dialog->payment()), payment);
    QCOMPARE(dialog->total(), total);
    // Read before confirming, so the check further down proves that a successful sale raises no
    // box.
    const int boxes = MessageBox::last().count;
    confirm_with(dialog, quick_amount);

    // The sale, whole.
    const std::vector<TransactionRow> sales = shop.store().sales().get_transactions();
    // There is exactly one sale and its id is 1, because the shop starts with no transactions.
    QCOMPARE(sales.size(), std::size_t(1));
    const TransactionRow& sale = sales[0];
    QCOMPARE(sale.id, std::int64_t(1));
    QCOMPARE(sale.subtotal, price * quantity);
    QCOMPARE(sale.discount, 0.0);
    QCOMPARE(sale.tax, tax);
    QCOMPARE(sale.total, total);
    QCOMPARE(sale.payment_type, payment);
    QCOMPARE(sale.received, received);
    // Compared with == and printed to 17 digits on failure, because QCOMPARE's fuzzy double
    // comparison would hide a change that is off by a tiny fraction.
    QVERIFY2(sale.change_given == change, qPrintable(QString::number(sale.change_given, 'g', 17)));
    // value_or turns an absent note into "NULL", so this passes only when a note is present and
    // empty.
    QCOMPARE(sale.note.value_or("NULL"), QString());
    const std::vector<TransactionItemRow> lines = shop.store().sales().get_transaction_items(sale.id);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0].product_id, tea);
    QCOMPARE(lines[0].quantity, std::int64_t(quantity));
    QCOMPARE(lines[0].unit_price, price);
    QCOMPARE(lines[0].subtotal, price * quantity);
    // The stock log must read as the negative quantity followed by the reason, for example "-4
    // sale" for the 25 × 4 row.
    QCOMPARE(
        shop.scalar(QStringLiteral("SELECT change || ' ' || reason FROM stock_logs WHERE product_id = %1").arg(tea)),
        QStringLiteral("%1 sale").arg(-quantity));
    QCOMPARE(stock_of(shop, tea), std::int64_t(0));

    // Its receipt file.
    const QString receipt = shop.receipt_text(1);
    // The trailing space keeps "Receipt #10" and similar numbers from matching.
    QVERIFY2(receipt.contains("Receipt #1 "), qPrintable(receipt));
    QCOMPARE(receipt_value(receipt, "Payment:"), payment.toUpper());
    // The item name ends its line, and the quantity line under it is indented two spaces.
    QVERIFY(receipt.contains(QStringLiteral("Tea\n  %1 x ").arg(quantity)));
    QCOMPARE(receipt_value(receipt, "TOTAL:"), format_money(total) + " THB");
    // Only cash receipts carry Received and Change lines; a PromptPay receipt must have no
    // Received line at all.
    if (payment == QLatin1String("cash")) {
        QCOMPARE(receipt_value(receipt, "Received:"), format_money(received));
        QCOMPARE(receipt_value(receipt, "Change:"), format_money(change));
    } else {
        QVERIFY(!receipt.contains("Received:"));
    }

    // Said on the page in English, with no box that would swallow the next scan.
    QCOMPARE(MessageBox::last().count, boxes);
    QCOMPARE(sale_banner(&page), banner);

    // Ready for the next customer; the search is left as it was.
    QCOMPARE(cart_lines(&page), QStringList());
    // Subtotal, discount and total all read zero again.
    QCOMPARE(totals(&page), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));
    QCOMPARE(find<QLineEdit>(&page, "search_input")->text(), QStringLiteral("wat"));
    QCOMPARE(result_names(&page), QStringList{"Water"});
    // The dialog may close only after the sale is stored, hence the retrying wait.
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<PaymentDialog>(), WAIT_MS);
    // Pending delete-later requests run here, so a still-live old_button would mean the grid was
    // not rebuilt.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_button.isNull());
    // The rebuilt grid knows the stock after the sale. A refusal starts no sale: the
    // banner stays beside it.
    QTRY_VERIFY_WITH_TIMEOUT(quick_button(&page, "Tea"), WAIT_MS);
    click(quick_button(&page, "Tea"));
    // Tea's stock is now 0, so adding it is refused with a page notice rather than a box, and the
    // banner and the empty cart stay as they were.
    QCOMPARE(page_notice(&page), QStringLiteral("⚠  Tea is out of stock."));
    QCOMPARE(sale_banner(&page), banner);
    QCOMPARE(cart_lines(&page), QStringList());
    QCOMPARE(MessageBox::last().count, boxes);
}

void TestCheckout::leftover_discount_makes_a_free_sale_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("banner");
    // Both rows end at a total of 0. Cash still passes through the dialog, while PromptPay stores
    // the sale without one.
    QTest::newRow("cash: the dialog offers nothing to take") << "cash"
                                                             << "✓  Sale #1 saved!   Total: ฿0.00   Change: ฿0.00";
    // A code without an amount would let the customer's app pay any sum.
    QTest::newRow("PromptPay: no code, stored at once")
        << "promptpay"
        << "✓  Sale #1 saved!   Total: ฿0.00\nNothing to pay: no PromptPay code was needed.";
}

void TestCheckout::leftover_discount_makes_a_free_sale()
{
    QFETCH(QString, payment);
    QFETCH(QString, banner);
    TestShop shop("en");
    shop.set("tax_enabled", "1");
    shop.set("promptpay_id", "0812345678");
    // Big 50 + Small 30 = 80 with VAT on. A discount of 50, then removing Big, leaves a subtotal
    // of 30, so the discount is cut to 30 and the total, and therefore the tax, is 0.
    shop.add("Big", 50.0, 5);
    shop.add("Small", 30.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Big"));
    click(quick_button(&page, "Small"));
    enter_discount(&page, "50");
    // Row 0 holds Big, the first item added, so Small is what remains.
    click_row_button(find<DataTableView>(&page, "cart_table"), 0, CartModel::Remove);
    // The discount went down with the line: it never exceeds what is left.
    QCOMPARE(totals(&page), (QStringList{"฿ 30.00", "฿ 30.00", "฿ 0.00"}));

    const int boxes = MessageBox::last().count;
    click(pay_button(&page, payment));
    if (payment == QLatin1String("cash")) {
        auto* dialog = shown<PaymentDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->total(), 0.0);
        // The only quick amount offered is ฿ 0, and the received field is pre-filled with 0.00.
        QCOMPARE(quick_amounts(dialog), QStringList{"฿ 0"});
        QCOMPARE(find<QLineEdit>(dialog, "recv_input")->text(), QStringLiteral("0.00"));
        confirm_with(dialog);
    } else {
        QVERIFY(!is_showing<PaymentDialog>());
    }
    QCOMPARE(sale_banner(&page), banner);
    QCOMPARE(MessageBox::last().count, boxes);

    // Received and change are stored as 0 for both payment kinds.
    const std::vector<TransactionRow> sales = shop.store().sales().get_transactions();
    QCOMPARE(sales.size(), std::size_t(1));
    QCOMPARE(sales[0].payment_type, payment);
    QCOMPARE(sales[0].subtotal, 30.0);
    QCOMPARE(sales[0].discount, 30.0);
    QCOMPARE(sales[0].tax, 0.0);
    QCOMPARE(sales[0].total, 0.0);
    QCOMPARE(sales[0].received, 0.0);
    QCOMPARE(sales[0].change_given, 0.0);
    // The receipt shows the capped discount of 30, not the 50 that was typed.
    QCOMPARE(receipt_value(shop.receipt_text(1), "Discount:"), QStringLiteral("-30.00"));
    // The discount went with the sale.
    QTRY_VERIFY_WITH_TIMEOUT(quick_button(&page, "Small"), WAIT_MS);
    click(quick_button(&page, "Small"));
    // A fresh Small gives subtotal 30, discount 0 and total 30: the discount does not carry into
    // the next cart.
    QCOMPARE(totals(&page), (QStringList{"฿ 30.00", "฿ 0.00", "฿ 30.00"}));
}

void TestCheckout::unaccepted_dialog_leaves_everything_as_it_was_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("how");
    QTest::newRow("cash, cancel button") << "cash"
                                         << "button";
    QTest::newRow("cash, Escape") << "cash"
                                  << "escape";
    QTest::newRow("cash, window closed") << "cash"
                                         << "close";
    // This row types 79.99 against an 80.00 total, gets refused with a box, and then cancels.
    QTest::newRow("cash, too little, then cancel") << "cash"
                                                   << "short";
    QTest::newRow("PromptPay, cancel button") << "promptpay"
                                              << "button";
    QTest::newRow("PromptPay, Escape") << "promptpay"
                                       << "escape";
}

void TestCheckout::unaccepted_dialog_leaves_everything_as_it_was()
{
    QFETCH(QString, payment);
    QFETCH(QString, how);
    TestShop shop;
    shop.set("promptpay_id", "0812345678");
    const std::int64_t soap = shop.add("Soap", 20.0, 5);
    shop.add("Rice", 45.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Soap"));
    click(quick_button(&page, "Soap"));
    click(quick_button(&page, "Rice"));
    enter_discount(&page, "5");
    const QStringList totals_before = totals(&page);
    // Soap 2 × 20 + Rice 45 = 85, less the 5 discount, gives 80.
    QCOMPARE(totals_before, (QStringList{"฿ 85.00", "฿ 5.00", "฿ 80.00"}));
    // Kept to show that backing out of the dialog does not rebuild the product grid.
    QPointer<QPushButton> old_button = quick_button(&page, "Soap");

    const int boxes = MessageBox::last().count;
    click(pay_button(&page, payment));
    // Held in a QPointer because Escape or closing may delete the dialog; the wait below accepts a
    // dialog that is either deleted or hidden.
    QPointer<PaymentDialog> dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->total(), 80.0);
    if (how == QLatin1String("button")) {
        click(find<QPushButton>(dialog, "cancel_btn"));
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else if (how == QLatin1String("close")) {
        dialog->close();
    } else {
        retype(find<QLineEdit>(dialog, "recv_input"), "79.99");
        // The shortfall box needs a scripted answer so the click returns.
        MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(dialog, "confirm_btn"));
        QCOMPARE(MessageBox::last().count, boxes + 1);
        QCOMPARE(MessageBox::last().title, QStringLiteral("เงินไม่เพียงพอ"));
        // After the refusal the dialog stays open for a corrected amount.
        QVERIFY(dialog->isVisible());
        click(find<QPushButton>(dialog, "cancel_btn"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), WAIT_MS);

    // Only the short row adds a box.
    QCOMPARE(MessageBox::last().count, boxes + (how == QLatin1String("short") ? 1 : 0));
    QCOMPARE(shop.count("transactions"), 0);
    QCOMPARE(shop.count("transaction_items"), 0);
    QCOMPARE(shop.count("stock_logs"), 0);
    QCOMPARE(stock_of(shop, soap), std::int64_t(5));
    // No receipts folder is created when nothing is sold.
    QVERIFY(!QFileInfo::exists(shop.receipts_dir()));
    QCOMPARE(cart_lines(&page), (QStringList{"Soap x2", "Rice x1"}));
    QCOMPARE(totals(&page), totals_before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old button survives the pending deletions, so the page was left as it was.
    QVERIFY(!old_button.isNull());

    QCOMPARE(sale_banner(&page), QString());

    // The same cart is paid on the next attempt, once.
    click(pay_button(&page, payment));
    // Confirming the pre-filled amount pays the same 80 cart, and stock drops from 5 to 3 for the
    // two Soap.
    confirm_with(shown<PaymentDialog>());
    QVERIFY2(sale_banner(&page).startsWith("✓  Sale #1 saved!   Total: ฿80.00"), qPrintable(sale_banner(&page)));
    QCOMPARE(shop.count("transactions"), 1);
    // scalar returns text, so the stored real total reads "80.0".
    QCOMPARE(shop.scalar("SELECT total FROM transactions"), QStringLiteral("80.0"));
    QCOMPARE(stock_of(shop, soap), std::int64_t(3));
}

void TestCheckout::unreadable_vat_rate_stops_before_the_dialog_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("what_to_do");
    QTest::newRow("English") << "en"
                             << "Error"
                             << "The VAT rate setting cannot be read; correct it in Settings";
    QTest::newRow("Thai") << "th"
                          << "เกิดข้อผิดพลาด"
                          << "อ่านค่าอัตราภาษีในการตั้งค่าไม่ได้ กรุณาแก้ไขที่หน้าตั้งค่า";
}

void TestCheckout::unreadable_vat_rate_stops_before_the_dialog()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, what_to_do);
    TestShop shop(language);
    // Read and refused even with VAT off.
    shop.set("tax_rate", "seven");
    shop.add("Soap", 20.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Soap"));

    // ignoreMessage fails the test if this warning, with the offending value quoted, is not
    // logged.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(R"(^\[Checkout\] The checkout could not start: .*"seven".*not a number)"));
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(pay_button(&page, "cash"));
    QVERIFY(!is_showing<PaymentDialog>());
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, title);
    // What to mend and where comes first, then what was found.
    QCOMPARE(MessageBox::last().text, what_to_do + QStringLiteral("\nThe VAT rate \"seven\" is not a number"));
    QCOMPARE(shop.count("transactions"), 0);
    // The cart is kept as it was, so nothing has to be rung up again.
    QCOMPARE(cart_lines(&page), QStringList{"Soap x1"});
}

void TestCheckout::unwritable_receipt_still_confirms_and_resets()
{
    TestShop shop;
    // A plain file where the receipts folder belongs.
    {
        // A plain file at receipts_dir makes that path unusable as a folder, so writing the
        // receipt fails while the sale itself can still be stored.
        QFile blocker(shop.receipts_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    const std::int64_t soap = shop.add("Soap", 20.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Soap"));
    // Soap 20 less a 2 discount is 18. Paying ฿ 20 gives change 2 and takes stock from 5 to 4.
    enter_discount(&page, "2");
    QPointer<QPushButton> old_button = quick_button(&page, "Soap");

    // The failed write must be logged as a warning that names sale 1.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[Checkout\] Receipt of sale #1 not written: )"));
    const int boxes = MessageBox::last().count;
    click(pay_button(&page, "cash"));
    confirm_with(shown<PaymentDialog>(), "฿ 20");

    // Stored, and said so on the page, with the warning beside it.
    QCOMPARE(shop.count("transactions"), 1);
    QCOMPARE(shop.count("transaction_items"), 1);
    QCOMPARE(stock_of(shop, soap), std::int64_t(4));
    QCOMPARE(MessageBox::last().count, boxes);
    const QString text = sale_banner(&page);
    // The banner opens with the usual confirmation, continues on the next line with a fixed prefix
    // followed by the error detail, and closes with a fixed final line.
    QVERIFY2(text.startsWith("✓  Sale #1 saved!   Total: ฿18.00   Change: ฿2.00\nเขียนไฟล์ใบเสร็จไม่สำเร็จ: "),
             qPrintable(text));
    QVERIFY2(text.endsWith("\nเปิดดูใบเสร็จนี้ได้อีกครั้งจากหน้ารายงาน"), qPrintable(text));

    // The page is ready for the next customer, so the sale cannot be rung up twice.
    QCOMPARE(cart_lines(&page), QStringList());
    QCOMPARE(totals(&page), (QStringList{"฿ 0.00", "฿ 0.00", "฿ 0.00"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old_button.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(quick_button(&page, "Soap"), WAIT_MS);
    QCOMPARE(quick_button(&page, "Soap")->text(), QStringLiteral("Soap\n฿20"));
    // The blocking file is still a file: nothing replaced it in order to write the receipt.
    QVERIFY(QFileInfo(shop.receipts_dir()).isFile());
}

void TestCheckout::store_gone_while_paying_keeps_the_cart_for_a_retry()
{
    TestShop shop("en");
    const std::int64_t soap = shop.add("Soap", 20.0, 5);
    // A full MainWindow is used because the failure must also appear on its status line.
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* page = find<POSScreen>(&window, "pos_screen");
    click(quick_button(page, "Soap"));
    click(quick_button(page, "Soap"));
    enter_discount(page, "3");
    QPointer<QPushButton> old_button = quick_button(page, "Soap");

    // The drive with the store is pulled while the customer counts the money.
    click(pay_button(page, "cash"));
    QPointer<PaymentDialog> dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    type_as_person(find<QLineEdit>(dialog, "recv_input"), "50");
    // Renaming the database file away makes the store unreachable for the next write; it is
    // renamed back before the retry.
    QVERIFY(QFile::rename(shop.db_file(), shop.db_file() + ".away"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[Checkout\] Sale not saved: .*cannot be found)"));
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "confirm_btn"));
    // Unlike a success, this failure raises exactly one box, and it is Critical.
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::last().title, QStringLiteral("Sale Not Saved"));
    const QString text = MessageBox::last().text;
    QVERIFY2(text.startsWith("The sale was not saved: The shop's data file cannot be reached (moved away, or on a "
                             "drive that is not there).\nThe store file ")
                 && text.contains("cannot be found") && text.endsWith("\nThe cart is unchanged; please try again."),
             qPrintable(text));
    // The status line keeps saying what failed once the box is gone.
    const QString status = find<QStatusBar>(&window, "status_line")->currentMessage();
    // Read after the box has gone, so the message is shown to outlive it.
    QVERIFY2(status.contains("Sale not saved The shop's data file cannot be reached")
                 && status.contains("cannot be found"),
             qPrintable(status));
    QCOMPARE(cart_lines(page), QStringList{"Soap x2"});
    // 2 × 20 = 40, less 3 gives 37, exactly as before the failed confirmation.
    QCOMPARE(totals(page), (QStringList{"฿ 40.00", "฿ 3.00", "฿ 37.00"}));
    QCOMPARE(sale_banner(page), QString());
    QVERIFY(!QFileInfo::exists(shop.receipts_dir()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old_button.isNull());
    // The payment stays open with the amount the cashier typed.
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(find<QLineEdit>(dialog, "recv_input")->text(), QStringLiteral("50"));

    // Plugged back in: the same confirmation stores the sale, once.
    QVERIFY(QFile::rename(shop.db_file() + ".away", shop.db_file()));
    // The same dialog, with 50 still in the field, now succeeds: 50 − 37 = 13 in change.
    click(find<QPushButton>(dialog, "confirm_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), WAIT_MS);
    QCOMPARE(sale_banner(page), QStringLiteral("✓  Sale #1 saved!   Total: ฿37.00   Change: ฿13.00"));
    // Still boxes + 1, because the success adds no box.
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(shop.count("transactions"), 1);
    QCOMPARE(shop.scalar("SELECT subtotal || ' ' || discount || ' ' || total || ' ' || received FROM transactions"),
             QStringLiteral("40.0 3.0 37.0 50.0"));
    // One stock log row and stock going from 5 to 3 show that the failed attempt wrote nothing.
    QCOMPARE(shop.count("stock_logs"), 1);
    QCOMPARE(stock_of(shop, soap), std::int64_t(3));
    QVERIFY(!shop.receipt_text(1).isEmpty());
    QCOMPARE(cart_lines(page), QStringList());
}

// ---- no scan or stray Enter takes a payment --------------------------------------------

void TestCheckout::scan_or_enter_in_the_payment_dialog_takes_no_payment_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<bool>("scanned"); // else a bare Enter
    QTest::addColumn<bool>("then_paid"); // else cancelled
    // In every row the dialog must still be open and unpaid after the scan or Enter; the final
    // click alone decides the outcome.
    QTest::newRow("cash, scan, then cancel") << "cash" << true << false;
    QTest::newRow("cash, scan, then paid") << "cash" << true << true;
    QTest::newRow("cash, bare Enter, then paid") << "cash" << false << true;
    QTest::newRow("PromptPay, scan, then cancel") << "promptpay" << true << false;
    QTest::newRow("PromptPay, scan, then paid") << "promptpay" << true << true;
    QTest::newRow("PromptPay, bare Enter, then cancel") << "promptpay" << false << false;
}

void TestCheckout::scan_or_enter_in_the_payment_dialog_takes_no_payment()
{
    QFETCH(QString, payment);
    QFETCH(bool, scanned);
    QFETCH(bool, then_paid);
    TestShop shop("en");
    shop.set("promptpay_id", "0812345678");
    shop.add("Soap", 20.0, 5);
    // Water gets the code 8850002, which is the code scanned below.
    shop.add("Water", 7.0, 5, "8850002");
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Soap"));
    click(quick_button(&page, "Soap"));

    // The next customer's item is scanned, or Enter pressed, wherever the dialog put the focus.
    click(pay_button(&page, payment));
    QPointer<PaymentDialog> dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    // Waits until the dialog is the active window, so keys reach whatever widget it focused.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), dialog.data(), WAIT_MS);
    QVERIFY(QApplication::focusWidget());
    QLineEdit* received = find<QLineEdit>(dialog, "recv_input");
    // Only the cash dialog has a received field.
    QCOMPARE(bool(received), payment == QLatin1String("cash"));
    if (scanned)
        scan(nullptr, "8850002");
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(200); // whatever was held back is judged by now

    // The dialog is still visible with result() 0, and no transactions row exists.
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(shop.count("transactions"), 0);
    if (received) {
        // The received amount stays at the 40.00 total, so no scanned digits landed in it and the
        // change stays at 0.00.
        QCOMPARE(received->text(), QStringLiteral("40.00"));
        QCOMPARE(find<QLabel>(dialog, "change_lbl")->text(), QStringLiteral("Change:  ฿ 0.00"));
    }
    auto* hint = find<QLabel>(dialog, "scan_hint");
    // A scan shows a hint naming the held code, while a bare Enter creates no hint widget at all.
    if (scanned) {
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(),
                 QStringLiteral("Finish or cancel this payment first\n"
                                "The scanned code 8850002 is kept and added to the cart when this "
                                "window closes."));
    } else {
        QVERIFY(!hint);
    }
    // The held scan has not reached the cart yet.
    QCOMPARE(cart_lines(&page), (QStringList{"Soap x2"}));

    click(find<QPushButton>(dialog, then_paid ? "confirm_btn" : "cancel_btn"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), WAIT_MS);
    // Only the cart that was paid for is stored; the scan waits for the cart after it.
    QCOMPARE(shop.count("transactions"), then_paid ? 1 : 0);
    if (then_paid)
        QCOMPARE(shop.scalar("SELECT subtotal FROM transactions"), QStringLiteral("40.0"));
    // When paid, the cart empties and then gets Water. When cancelled, the two Soap stay and Water
    // is appended after them.
    QStringList cart_after = then_paid ? QStringList() : QStringList{"Soap x2"};
    if (scanned)
        cart_after << "Water x1";
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), cart_after, WAIT_MS);
    // A further pause and the same check prove Water was added only once.
    QTest::qWait(100);
    QCOMPARE(cart_lines(&page), cart_after);
}

void TestCheckout::person_typing_the_amount_is_not_taken_for_a_scan()
{
    TestShop shop("en");
    // One Rice at 107 makes the total 107.00.
    shop.add("Rice", 107.0, 5);
    POSScreen page(shop.context());
    show_page(&page);
    click(quick_button(&page, "Rice"));
    click(pay_button(&page, "cash"));
    auto* dialog = shown<PaymentDialog>();
    QVERIFY(dialog);
    QLineEdit* field = find<QLineEdit>(dialog, "recv_input");
    // The cashier types straight over the total.
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), WAIT_MS);
    // The whole pre-filled total is selected, so the first key typed replaces it.
    QCOMPARE(field->selectedText(), QStringLiteral("107.00"));

    // Keys a person's time apart land as typed; Enter neither confirms nor replaces them.
    type_as_person(nullptr, "500");
    QCOMPARE(field->text(), QStringLiteral("500"));
    // 500 − 107 gives the 393.00 change shown.
    QCOMPARE(find<QLabel>(dialog, "change_lbl")->text(), QStringLiteral("Change:  ฿ 393.00"));
    // Return must neither confirm the payment nor alter the field.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), QStringLiteral("500"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(shop.count("transactions"), 0);

    // A click on confirm right after the last key sees that key typed.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    type_as_person(nullptr, "100");
    QTest::keyClick(field, '0');
    click(find<QPushButton>(dialog, "confirm_btn"));
    // 1000 − 107 = 893 in change, so the "0" keyed just before confirming was counted.
    QCOMPARE(shop.scalar("SELECT received || ' ' || change_given FROM transactions"), QStringLiteral("1000.0 893.0"));
    // The quick final key did not bring up the scan hint.
    QVERIFY(!find<QLabel>(dialog, "scan_hint"));
    QCOMPARE(sale_banner(&page), QStringLiteral("✓  Sale #1 saved!   Total: ฿107.00   Change: ฿893.00"));
}

void TestCheckout::scan_right_after_a_sale_starts_the_next()
{
    TestShop shop("en");
    shop.add("Soap", 20.0, 5);
    shop.add("Water", 7.0, 5, "8850002");
    // A MainWindow is used because the scan relies on which window holds the keyboard.
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* page = find<POSScreen>(&window, "pos_screen");
    click(quick_button(page, "Soap"));
    click(pay_button(page, "cash"));
    QPointer<PaymentDialog> dialog = shown<PaymentDialog>();
    // Confirms the pre-filled 20.00, so the change is 0.
    confirm_with(dialog);
    QCOMPARE(sale_banner(page), QStringLiteral("✓  Sale #1 saved!   Total: ฿20.00   Change: ฿0.00"));
    // The offscreen platform leaves no window active once the dialog has gone; a window
    // manager gives the keyboard back to the main window.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), WAIT_MS);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The next customer's first item goes in at once, wherever the checkout left the focus.
    QCOMPARE(QApplication::focusWidget(), pay_button(page, "cash"));
    scan(nullptr, "8850002");
    // Water's code adds one Water at 7.
    QCOMPARE(cart_lines(page), QStringList{"Water x1"});
    QCOMPARE(totals(page), (QStringList{"฿ 7.00", "฿ 0.00", "฿ 7.00"}));
    // As the next sale starts, the last one steps back to one quiet line with its change.
    QCOMPARE(sale_banner(page), QStringLiteral("Last sale #1: ฿20.00   change ฿0.00"));
    // Still one sale with one item: the scan started a new cart instead of adding to sale 1.
    QCOMPARE(shop.count("transactions"), 1);
    QCOMPARE(shop.count("transaction_items"), 1);
}

// The moc include after this line is required because the class declares Q_OBJECT inside this
// source file.
KESTROVA_TEST_MAIN(TestCheckout)
#include "test_checkout.moc"
