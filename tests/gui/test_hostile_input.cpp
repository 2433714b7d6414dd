// Hostile input where a person would type it: very long texts, Thai with combining
// marks, emoji, quotes and SQL punctuation in every text field; numbers that are no
// numbers in the received field; PromptPay IDs no bank can pay; quantities past the
// limit; a discount that eats the whole sale; a receipts folder that is a file; a data
// folder the program cannot write. Each is handled or refused with a clear message;
// none crashes, damages the store or leaves half a sale.

#include "core/money.h"
#include "core/sale/cash_entry.h"
#include "core/sale/promptpay.h"
#include "core/sale/receipt.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/qr_decode.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/reports/reports_screen.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The cart table's column that holds a line's quantity; quantity_stops_at_999 clicks into this
// cell to open its editor and reads the number back from it with cell().
constexpr int QUANTITY = 2;

// What a person does with a long text: paste it, replacing what the field held.
void paste(QLineEdit* field, const QString& text)
{
    // A failed QVERIFY2 here returns only from this helper, so the calling test records the
    // failure but its next steps still run.
    QVERIFY2(field, "no such field to paste into");
    field->setFocus();
    // Ctrl+A comes first so that the paste replaces everything the field held instead of inserting
    // at the cursor, and the clipboard is filled before Ctrl+V so that the keystroke pastes this
    // text and not an older one.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Fills the single "text" column that three _data slots share, so each form test runs once for
// every row added here.
void add_hostile_texts()
{
    QTest::addColumn<QString>("text");
    QString long_text;
    // QString::size counts UTF-16 units, so the emoji in the repeated piece counts as two and the
    // 10,000 limit is in units, not in characters seen on screen.
    while (long_text.size() < 10000)
        long_text += QStringLiteral("น้ำแข็ง 'A' \"B\"; -- 100% a_b 🥤 ");
    // The piece is repeated until the text reaches at least 10,000 units and is then cut back to
    // exactly 10,000, so the row's length does not depend on the piece's length.
    long_text.truncate(10000);
    QTest::newRow("10,000 characters") << long_text;
    QTest::newRow("Thai with combining marks") << QStringLiteral("น้ำแข็งใส่ถั่วแดง กึ๋ย ฟ์ ญู่");
    QTest::newRow("emoji") << QStringLiteral("🥤 Cola 👨‍👩‍👧 🇹🇭 ☕️");
    QTest::newRow("quotes") << QStringLiteral("It's \"fresh\" `ok` ’’");
    QTest::newRow("semicolons and a comment") << QStringLiteral("x'); DROP TABLE products; --");
    QTest::newRow("percent") << QStringLiteral("100%");
    QTest::newRow("underscore") << QStringLiteral("_");
}

// The store is sound and every sale in it is whole.
void check_store_is_whole(TestShop& shop)
{
    QCOMPARE(shop.scalar("PRAGMA integrity_check"), QStringLiteral("ok"));
    // A sale stored without any item line would be a header left behind by a half-finished
    // checkout; the count of such sales must be zero.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM transactions t WHERE NOT EXISTS"
                         " (SELECT 1 FROM transaction_items i WHERE i.transaction_id = t.id)"),
             QStringLiteral("0"));
    // Each sold item writes one stock log with reason 'sale', so the two counts stay equal only
    // when no sale was stored without its stock movement, or the other way round.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM stock_logs WHERE reason = 'sale'"),
             shop.scalar("SELECT COUNT(*) FROM transaction_items"));
    // Each sale's stored subtotal must equal the sum of its lines' subtotals; the 0.001 tolerance
    // absorbs rounding in the floating-point sum.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM transactions t WHERE abs(t.subtotal -"
                         " (SELECT SUM(subtotal) FROM transaction_items i WHERE i.transaction_id = t.id)) > 0.001"),
             QStringLiteral("0"));
}

std::int64_t stock_of(TestShop& shop, std::int64_t product)
{
    // The lookup result is dereferenced directly, so callers pass only the ids of products that
    // they added to this shop.
    return shop.store().catalogue().get_product_by_id(product)->stock;
}

// The sales page at work.
struct SalesPage {
    POSScreen page;

    explicit SalesPage(TestShop& shop)
        : page(shop.context())
    {
        show_page(&page);
    }

    QLineEdit* search() const { return find<QLineEdit>(&page, "search_input"); }
    DataTableView* cart() const { return find<DataTableView>(&page, "cart_table"); }
    // Counts the rows in the cart model, one for each product line, whatever the quantities are.
    int cart_lines() const { return cart()->model()->rowCount(); }

    // Sends the code through the search field by way of the scan() helper, so it arrives the way a
    // scanner would deliver it.
    void scan_code(const QString& code) { scan(search(), code); }

    // Presses the payment button and waits for the payment dialog.
    PaymentDialog* pay(const char* button)
    {
        click(find<QPushButton>(&page, QString::fromLatin1(button)));
        // Returns whatever shown<PaymentDialog>() found, which may be null; confirm() and the
        // callers check for it before using the dialog.
        return shown<PaymentDialog>();
    }

    // Static, because it needs only the dialog and none of the page's state.
    static void confirm(PaymentDialog* dialog)
    {
        // A dialog that did not open fails here with a message, instead of being passed on as null
        // to find().
        QVERIFY2(dialog, "the payment dialog did not open");
        click(find<QPushButton>(dialog, "confirm_btn"));
    }

    // The sale just stored, as the page shows it.
    QString banner() const { return sale_banner(&page); }
};

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, once for each data row.
    void init();
    void cleanup();

    void product_form_keeps_what_was_typed_data() { add_hostile_texts(); }
    void product_form_keeps_what_was_typed();
    void expense_note_keeps_what_was_typed_data() { add_hostile_texts(); }
    void expense_note_keeps_what_was_typed();
    void store_settings_keep_what_was_typed_data() { add_hostile_texts(); }
    void store_settings_keep_what_was_typed();

    void received_field_reads_only_plain_amounts_data();
    void received_field_reads_only_plain_amounts();
    void promptpay_id_gives_a_code_or_a_message_data();
    void promptpay_id_gives_a_code_or_a_message();
    void quantity_stops_at_999_data();
    void quantity_stops_at_999();
    void discount_equal_to_the_subtotal_is_a_free_sale();
    void receipts_name_taken_by_a_file_keeps_the_sale();
    void unwritable_data_folder_at_start_up_data();
    void unwritable_data_folder_at_start_up();

private:
    // Holds the titles of the boxes recorded during a test; cleanup() requires the list to be
    // empty.
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestHostileInput::init()
{
    // Each test starts with an empty clipboard, so nothing pasted in an earlier row can reach this
    // one.
    QGuiApplication::clipboard()->clear();
}

void TestHostileInput::cleanup()
{
    // Clears any queued answer that a test set but never used, so that it cannot answer a box in
    // the next test; then any box left unanswered fails this test.
    MessageBox::set_next_answer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestHostileInput::product_form_keeps_what_was_typed()
{
    QFETCH(QString, text);
    TestShop shop("en");
    InventoryScreen inventory(shop.context());
    show_page(&inventory);
    // The number of boxes shown so far; the comparison after OK proves that saving the product
    // raised no box at all.
    const int boxes = MessageBox::last().count;
    click(find<QPushButton>(&inventory, "add_btn"));
    auto* form = shown<ProductDialog>();
    QVERIFY(form);
    // The same text goes into all three fields, and each field keeps only as much of it as its own
    // length limit allows.
    paste(find<QLineEdit>(form, "barcode"), text);
    paste(find<QLineEdit>(form, "name"), text);
    paste(find<QLineEdit>(form, "category"), text);
    // The price and stock are typed plainly, so that only the texts vary between the rows.
    retype(find<QDoubleSpinBox>(form, "price"), "12.5");
    retype(find<QLineEdit>(form, "stock"), "40");
    // Each field holds as much as a product may have, and what it holds is stored whole
    // (blanks at its ends taken off, as always).
    QCOMPARE(find<QLineEdit>(form, "name")->text(), text.left(MAX_NAME_LENGTH));
    // The expected stored values are the first MAX_*_LENGTH characters with blanks trimmed from
    // both ends; the "_" row, for example, is stored as "_".
    const QString name = text.left(MAX_NAME_LENGTH).trimmed();
    const QString barcode = text.left(MAX_BARCODE_LENGTH).trimmed();
    const QString category = text.left(MAX_CATEGORY_LENGTH).trimmed();
    click(find<QPushButton>(form, "ok_btn"));
    // Had the form refused the product, it would have shown a box; an unchanged count means the
    // save went through.
    QCOMPARE(MessageBox::last().count, boxes);

    const std::vector<ProductRow> products = shop.store().catalogue().get_all_products();
    QCOMPARE(products.size(), std::size_t(1));
    QCOMPARE(products[0].name, name);
    QCOMPARE(products[0].category, category);
    QCOMPARE(products[0].barcode.value_or(QString()), barcode);
    QCOMPARE(products[0].price, 12.5);
    // Column 1 of the inventory table lists the names, and the only row must show the stored name.
    QCOMPARE(column(find<DataTableView>(&inventory, "table"), 1), QStringList{name});

    // The barcode finds it on the sales page, scans it into the cart and sells it.
    SalesPage sales(shop);
    paste(sales.search(), barcode);
    // The one-character "_" row skips the search-results check and goes straight to the scan.
    if (barcode.size() >= 2) { // a search starts from two characters
        auto* results = find<DataTableView>(&sales.page, "search_results");
        QVERIFY(!results->isHidden());
        QCOMPARE(cell(results, 0, 0), name);
    }
    // Return takes the search text as a scanned barcode, which adds the product as one cart line.
    QTest::keyClick(sales.search(), Qt::Key_Return);
    QCOMPARE(sales.cart_lines(), 1);
    // The sale is paid in cash by confirming the payment dialog as it opens.
    SalesPage::confirm(sales.pay("btn_cash"));
    QVERIFY2(sales.banner().startsWith("✓  Sale #1 saved!"), qPrintable(sales.banner()));
    // The product was stored with 40 in stock and one was sold, leaving 39.
    QCOMPARE(stock_of(shop, products[0].id), 39);
    const QString receipt = shop.receipt_text(1);
    // Converting to UTF-32 before the cut makes it count code points, so the emoji is never split
    // in half; the receipt prints the name cut to 22 code points, and "100%" is shorter than that
    // and appears whole.
    const QString cut = QString::fromStdU32String(text.toStdU32String().substr(0, 22));
    // The newlines on both sides require the name to form a whole receipt line on its own, not
    // just to appear inside a longer line.
    QVERIFY2(receipt.contains(QLatin1Char('\n') + cut + QLatin1Char('\n')), qPrintable(receipt.left(600)));
    check_store_is_whole(shop);
}

void TestHostileInput::expense_note_keeps_what_was_typed()
{
    QFETCH(QString, text);
    TestShop shop("en");
    ReportsScreen reports(shop.context());
    show_page(&reports);
    // The amount is set before the note, so the only thing that varies between rows is the note.
    retype(find<QDoubleSpinBox>(&reports, "exp_amount"), "55.25");
    paste(find<QLineEdit>(&reports, "exp_note"), text);
    const int boxes = MessageBox::last().count;
    // Saving raises a success box; the queued Ok answers it, so the test does not wait on it.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&reports, "exp_save_button"));
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("Success"));

    const std::vector<ExpenseRow> expenses = shop.store().expenses().get_expenses({}, shop.access().actor());
    QCOMPARE(expenses.size(), std::size_t(1));
    // The note is stored exactly as pasted, without the trimming or cutting that product fields
    // get.
    QCOMPARE(expenses[0].note.value_or(QString()), text);
    QCOMPARE(expenses[0].amount, 55.25);
    // Column 4 of the expenses table shows the note, and only the one new expense is listed.
    QCOMPARE(column(find<DataTableView>(&reports, "expenses_table"), 4), QStringList{text});
    // After a successful save the note field is emptied, ready for the next expense.
    QCOMPARE(find<QLineEdit>(&reports, "exp_note")->text(), QString());
    check_store_is_whole(shop);
}

void TestHostileInput::store_settings_keep_what_was_typed()
{
    QFETCH(QString, text);
    TestShop shop("en");
    SettingsScreen settings(shop.context());
    show_page(&settings);
    // The same text goes into all four store fields, and one save stores them together.
    for (const char* field : {"store_name", "store_address", "store_phone", "receipt_footer"})
        paste(find<QLineEdit>(&settings, QString::fromLatin1(field)), text);
    const int boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&settings, "save_btn"));
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("Success"));
    // Each of the four settings must read back exactly the pasted text, neither trimmed nor cut.
    for (const char* key : {"store_name", "store_address", "store_phone", "receipt_footer"})
        QCOMPARE(shop.store().settings().get_setting(QString::fromLatin1(key)), text);

    // The receipt carries them: centred when short, whole when long.
    const QString receipt
        = build_receipt_text(shop.store().settings().load(), ReceiptSale{}, {}, QDateTime::currentDateTime());
    const QStringList lines = receipt.split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 5);
    QCOMPARE(lines[1].trimmed(), text.trimmed());
    QCOMPARE(lines[3].trimmed(), (QStringLiteral("Tel: ") + text).trimmed());
    // WIDTH is counted in code points: a shorter text is centred and its line padded to exactly
    // WIDTH, while a text of WIDTH or more is printed whole, with no padding.
    if (text.toStdU32String().size() < WIDTH)
        QCOMPARE(qsizetype(lines[1].toStdU32String().size()), qsizetype(WIDTH));
    else
        QCOMPARE(lines[1], text);
    check_store_is_whole(shop);
}

void TestHostileInput::received_field_reads_only_plain_amounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("change"); // the change label while the text stands
    // The stored received amount; refused rows carry 0.0, which is never read.
    QTest::addColumn<double>("received"); // stored, when accepted
    // The total is 10.00 throughout.
    QTest::newRow("1e309") << "1e309" << false << "0.00" << 0.0;
    QTest::newRow("1e3 is no plain amount") << "1e3" << false << "0.00" << 0.0;
    QTest::newRow("-0") << "-0" << false << "0.00" << 0.0;
    // The blanks around the amount are ignored: 12.5 received against the total of 10.00 leaves
    // 2.50 in change.
    QTest::newRow("blanks around 12.5") << "  12.5  " << true << "2.50" << 12.5;
    QTest::newRow("a point alone") << "." << false << "0.00" << 0.0;
    QTest::newRow("a sign alone") << "+" << false << "0.00" << 0.0;
    // A leading plus sign is accepted: 20 received gives 10.00 in change.
    QTest::newRow("signed amount") << "+20" << true << "10.00" << 20.0;
    QTest::newRow("nan") << "nan" << false << "0.00" << 0.0;
    QTest::newRow("inf") << "inf" << false << "0.00" << 0.0;
    QTest::newRow("Thai digits") << QStringLiteral("๑๐๐") << false << "0.00" << 0.0;
    QTest::newRow("Arabic digits") << QStringLiteral("١٠٠") << false << "0.00" << 0.0;
    // Digits grouped with a comma are not read as an amount, so the text is refused.
    QTest::newRow("thousands comma") << "1,000.00" << false << "0.00" << 0.0;
    // Pasted, the field keeps what fits of it, an amount above any a sale takes: it is refused,
    // and no change of 1e+20 reaches the books.
    QTest::newRow("twenty-one digits") << "100000000000000000000" << false << "0.00" << 0.0;
}

void TestHostileInput::received_field_reads_only_plain_amounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, change);
    QFETCH(double, received);
    TestShop shop("en");
    // One Tea at 10.00 with 5 in stock makes the sale's total 10.00 in every row.
    const std::int64_t tea = shop.add("Tea", 10.0, 5, "8850001");
    SalesPage sales(shop);
    sales.scan_code("8850001");

    QPointer<PaymentDialog> dialog = sales.pay("btn_cash");
    QVERIFY(dialog);
    paste(find<QLineEdit>(dialog, "recv_input"), typed);
    // The change label follows the text as it stands in the field, before anything is confirmed.
    QCOMPARE(find<QLabel>(dialog, "change_lbl")->text(), QStringLiteral("Change:  ฿ ") + change);
    const int boxes = MessageBox::last().count;
    // A refusal raises a box that must be answered; an accepted row expects no box at all.
    if (!accepted)
        MessageBox::set_next_answer(MessageBox::Ok);
    SalesPage::confirm(dialog);
    // QPointer turns null once the dialog is deleted, so this check holds whether an accepted
    // dialog is hidden or destroyed.
    QCOMPARE(dialog && dialog->isVisible(), !accepted);

    const std::vector<TransactionRow> stored = shop.store().sales().get_transactions();
    if (accepted) {
        QCOMPARE(MessageBox::last().count, boxes);
        QVERIFY2(sales.banner().startsWith("✓  Sale #1 saved!"), qPrintable(sales.banner()));
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored[0].received, received);
        // The stored change is received minus the total of 10: with 20 received it is 10.
        QCOMPARE(stored[0].change_given, received - 10.0);
        QCOMPARE(stock_of(shop, tea), 4);
        QCOMPARE(sales.cart_lines(), 0);
    } else {
        // The field takes no more than an amount needs; what it kept is left as it is.
        const QString kept = typed.left(RECEIVED_MAX_LENGTH);
        // The test asks read_received itself which refusal applies: a kept text that reads above
        // MAX_AMOUNT expects the limit message, and every other refused row expects the
        // less-than-total message.
        const std::optional<double> read = read_received(kept);
        const bool too_large = read && *read > MAX_AMOUNT;
        QCOMPARE(MessageBox::last().count, boxes + 1);
        QCOMPARE(MessageBox::last().title,
                 too_large ? QStringLiteral("Checkout & Payment") : QStringLiteral("Insufficient"));
        QCOMPARE(MessageBox::last().text,
                 too_large ? QStringLiteral("Cash received can be at most ฿ 10,000,000.00.")
                           : QStringLiteral("Cash received is less than total."));
        // The refused text stays in the field as it was, so the cashier can correct it.
        QCOMPARE(find<QLineEdit>(dialog, "recv_input")->text(), kept);
        // Cancelling leaves no sale, the stock at 5 and the line still in the cart.
        click(find<QPushButton>(dialog, "cancel_btn"));
        QCOMPARE(stored.size(), std::size_t(0));
        QCOMPARE(stock_of(shop, tea), 5);
        QCOMPARE(sales.cart_lines(), 1);
    }
    check_store_is_whole(shop);
}

void TestHostileInput::promptpay_id_gives_a_code_or_a_message_data()
{
    QTest::addColumn<QString>("id");
    // Each row supplies an ID and whether a readable QR code is expected for it.
    QTest::addColumn<bool>("code"); // a QR code that scans to the payload, else "QR error: ..."
    QTest::newRow("mobile number") << "081-234-5678" << true;
    QTest::newRow("Thai digits") << QStringLiteral("๐๘๑๒๓๔๕๖๗๘") << false;
    // This row and the next form a boundary pair: the data expects a code for 75 characters and a
    // message for 76.
    QTest::newRow("75 characters, the most that fits") << QString(75, QLatin1Char('7')) << true;
    QTest::newRow("76 characters") << QString(76, QLatin1Char('7')) << false;
    QTest::newRow("200 characters") << QString(200, QLatin1Char('7')) << false;
    // The dashes alone leave no digits to build a payload from.
    QTest::newRow("only dashes") << "-----" << false;
}

void TestHostileInput::promptpay_id_gives_a_code_or_a_message()
{
    QFETCH(QString, id);
    QFETCH(bool, code);
    TestShop shop("en");
    // The price of 45.5 is the amount that the expected payload carries.
    shop.add("Tea", 45.5, 5, "8850001");
    SettingsScreen settings(shop.context());
    show_page(&settings);
    paste(find<QLineEdit>(&settings, "promptpay_id"), id);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&settings, "save_btn"));
    // Saving stores the ID exactly as pasted, even one from which no code can be built; the save
    // itself is not refused.
    QCOMPARE(shop.store().settings().get_setting("promptpay_id"), id);

    SalesPage sales(shop);
    sales.scan_code("8850001");
    PaymentDialog* dialog = sales.pay("btn_qr");
    QVERIFY(dialog);
    auto* qr = find<QLabel>(dialog, "qr_lbl");
    QVERIFY(qr);
    const QPixmap pixmap = qr->pixmap();
    // The image is decoded only when the label holds a pixmap; with none, the decoded text stays
    // empty.
    const QString decoded = pixmap.isNull() ? QString() : decode_qr(pixmap.toImage());
    // The label's text is read before confirming, because the dialog may close or be deleted once
    // the sale is stored.
    const QString shown_text = qr->text();
    // The dialog works on whatever the code did.
    SalesPage::confirm(dialog);

    if (code) {
        // The scanned code must match, character for character, the payload built for this ID and
        // 45.5.
        QCOMPARE(decoded, build_payload(id, 45.5));
    } else {
        QCOMPARE(decoded, QString());
        // The prefix "QR error: " is 10 characters long, so a length above 20 requires at least 11
        // more characters giving a reason.
        QVERIFY2(shown_text.startsWith(QLatin1String("QR error: ")) && shown_text.size() > 20, qPrintable(shown_text));
    }
    // The QR payment is stored whether or not a code could be drawn.
    QVERIFY2(sales.banner().startsWith("✓  Sale #1 saved!"), qPrintable(sales.banner()));
    const std::vector<TransactionRow> stored = shop.store().sales().get_transactions();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(stored[0].payment_type, QStringLiteral("promptpay"));
    check_store_is_whole(shop);
}

void TestHostileInput::quantity_stops_at_999_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("quantity");
    QTest::newRow("999") << "999" << 999;
    // Typing stops the number at "100", so the fourth digit never arrives.
    QTest::newRow("1000") << "1000" << 100; // the fourth digit is refused as it is typed
    // After "999" the remaining digits are refused, which leaves 999.
    QTest::newRow("99999") << "99999" << 999;
    // Typing 0 leaves the line at its quantity of 1.
    QTest::newRow("0 is no quantity") << "0" << 1;
    // The minus sign is not taken, so "-5" becomes 5.
    QTest::newRow("minus") << "-5" << 5;
}

void TestHostileInput::quantity_stops_at_999()
{
    QFETCH(QString, typed);
    QFETCH(int, quantity);
    TestShop shop("en");
    // 100 in stock leaves room to see the stock go below zero when 999 are sold.
    const std::int64_t tea = shop.add("Tea", 10.0, 100, "8850001");
    SalesPage sales(shop);
    sales.scan_code("8850001");

    // A click on the number edits it in place.
    DataTableView* cart = sales.cart();
    // The click lands 8 pixels inside the quantity cell's left edge at its vertical centre, which
    // opens the editor in place.
    const QRect number = cart->visualRect(cart->model()->index(0, QUANTITY));
    QTest::mouseClick(cart->viewport(), Qt::LeftButton, {}, QPoint(number.left() + 8, number.center().y()));
    // The editor exists only while the cell is being edited, so finding it proves that editing
    // began.
    auto* editor = find<QSpinBox>(cart, "quantity_editor");
    QVERIFY(editor);
    // Typed as a person types: a burst at scanner speed would be taken for a scan.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    type_as_person(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the number and closes the editor once the key is handled.
    QTRY_VERIFY(!find<QSpinBox>(cart, "quantity_editor"));
    QCOMPARE(cell(cart, 0, QUANTITY), QString::number(quantity));

    // Scanning once more never takes a line past 999.
    sales.scan_code("8850001");
    // One more scan adds one but caps the line at 999: 5 becomes 6, 100 becomes 101, and 999 stays
    // 999.
    const int in_cart = std::min(quantity + 1, 999);
    QCOMPARE(cell(cart, 0, QUANTITY), QString::number(in_cart));

    SalesPage::confirm(sales.pay("btn_cash"));
    QVERIFY2(sales.banner().startsWith("✓  Sale #1 saved!"), qPrintable(sales.banner()));
    QCOMPARE(shop.scalar("SELECT quantity FROM transaction_items").toInt(), in_cart);
    // The sale's subtotal is 10.00 times the quantity: 101 gives 1010.
    QCOMPARE(shop.scalar("SELECT subtotal FROM transactions").toDouble(), 10.0 * in_cart);
    // Stock is not a limit: it may go below zero.
    QCOMPARE(stock_of(shop, tea), 100 - in_cart);
    check_store_is_whole(shop);
}

void TestHostileInput::discount_equal_to_the_subtotal_is_a_free_sale()
{
    TestShop shop("en");
    // Tax is switched on so the sale shows that tax on a total of zero is zero.
    shop.set("tax_enabled", "1");
    shop.add("Tea", 12.5, 10, "8850001");
    // The two prices add up to a subtotal of 12.5 + 40 = 52.5.
    shop.add("Rice", 40.0, 10, "8850002");
    SalesPage sales(shop);
    sales.scan_code("8850001");
    sales.scan_code("8850002");

    click(find<QPushButton>(&sales.page, "disc_btn"));
    // The discount dialog is found by its object name, and the test fails if it did not open.
    auto* discount = shown<QInputDialog>("discount_input");
    QVERIFY(discount);
    // The discount typed equals the whole subtotal.
    retype(discount->findChild<QDoubleSpinBox*>(), "52.5");
    click(discount->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    QCOMPARE(find<QLabel>(&sales.page, "lbl_discount")->text(), QStringLiteral("฿ 52.50"));
    // A discount of 52.50 on a subtotal of 52.50 leaves a total of 0.00.
    QCOMPARE(find<QLabel>(&sales.page, "lbl_total")->text(), QStringLiteral("฿ 0.00"));

    PaymentDialog* dialog = sales.pay("btn_cash");
    QVERIFY(dialog);
    QCOMPARE(find<QLabel>(dialog, "total_lbl")->text(), QStringLiteral("Total:  ฿ 0.00"));
    SalesPage::confirm(dialog);
    // Confirming without typing an amount is accepted for a total of zero, and the change is 0.00.
    QCOMPARE(sales.banner(), QStringLiteral("✓  Sale #1 saved!   Total: ฿0.00   Change: ฿0.00"));
    const std::vector<TransactionRow> stored = shop.store().sales().get_transactions();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(stored[0].subtotal, 52.5);
    QCOMPARE(stored[0].discount, 52.5);
    // Tax on a total of zero is stored as 0.0, even with tax switched on.
    QCOMPARE(stored[0].tax, 0.0);
    QCOMPARE(stored[0].total, 0.0);
    QCOMPARE(stored[0].change_given, 0.0);
    check_store_is_whole(shop);
}

void TestHostileInput::receipts_name_taken_by_a_file_keeps_the_sale()
{
    TestShop shop("en");
    const std::int64_t tea = shop.add("Tea", 10.0, 10, "8850001");
    {
        // A plain file takes the receipts folder's path; the inner scope closes it before the sale
        // tries to write there.
        QFile taken(shop.receipts_dir());
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("not a folder");
    }
    SalesPage sales(shop);
    sales.scan_code("8850001");
    // QTest also fails the test if this warning is never printed, so the missing receipt must be
    // reported in the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Checkout\\] Receipt of sale #1 not written: "));
    SalesPage::confirm(sales.pay("btn_cash"));

    // The sale is stored whole; the cashier learns the receipt was not written.
    QVERIFY2(sales.banner().startsWith("✓  Sale #1 saved!")
                 && sales.banner().contains(QLatin1String("receipt file could not be written")),
             qPrintable(sales.banner()));
    // The sale is stored and the stock drops from 10 to 9, even though no receipt was written.
    QCOMPARE(shop.store().sales().get_transactions().size(), std::size_t(1));
    QCOMPARE(stock_of(shop, tea), 9);
    QFile file(shop.receipts_dir());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file in the folder's place is left exactly as it was.
    QCOMPARE(file.readAll(), QByteArray("not a folder"));
    // The sale is in the store, so the cart does not keep it for a second time.
    QCOMPARE(sales.cart_lines(), 0);
    check_store_is_whole(shop);
}

void TestHostileInput::unwritable_data_folder_at_start_up_data()
{
    QTest::addColumn<bool>("store_exists");
    // With no store present, the program is expected to create its store in the per-user data
    // folder.
    QTest::newRow("no store yet: the per-user folder serves") << false;
    QTest::newRow("a store already there: start-up stops") << true;
}

void TestHostileInput::unwritable_data_folder_at_start_up()
{
    QFETCH(bool, store_exists);
    // The built program is taken from the folder one level above the test binary.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../kestrova"));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is missing: build the kestrova target"));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString copy = QDir(root.path()).filePath(QStringLiteral("kestrova"));
    // The program is copied into a temporary root so that its data folder can be locked without
    // touching the build tree; the owner's execute bit is set again on the copy.
    QVERIFY(QFile::copy(program, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));
    const QString data = QDir(root.path()).filePath(QStringLiteral("data"));
    // The data folder sits beside the copy, where the program looks first.
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("data")));
    const QString db = QDir(data).filePath(QStringLiteral("pos.db"));
    QByteArray before;
    if (store_exists) {
        {
            // The source shop lives only inside this scope; its database file is copied into the
            // data folder before the shop goes away.
            TestShop source;
            source.add("Tea", 10.0, 10, "8850001");
            source.close(); // folds the write-ahead log into the file
            QVERIFY(QFile::copy(source.db_file(), db));
        }
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The store's exact bytes are kept, to prove later that the program changed nothing.
        before = file.readAll();
    }

    // Permissions do not stop root; the immutable flag does, where the file system has it.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    // execute() returns 0 only when chattr ran and succeeded; otherwise only the permissions above
    // hold.
    const bool immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), data}) == 0;
    // Declared after root, so it runs before root's destructor: the flag is cleared and write
    // access restored, which lets QTemporaryDir remove the tree.
    const auto unlock = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), data});
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    {
        QFile probe(QDir(data).filePath(QStringLiteral("probe")));
        // If this user can still write into the folder (root without chattr, for example), the
        // condition cannot be set up, and the test skips instead of passing falsely.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("This user writes into a read-only folder and chattr +i is not available here");
        }
    }

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString per_user = QDir(root.path()).filePath(QStringLiteral("home-data"));
    // The per-user data location, which Qt reads from XDG_DATA_HOME on Linux, is pointed into the
    // temporary root, so the fallback store lands there and never in the real home folder.
    env.insert(QStringLiteral("XDG_DATA_HOME"), per_user);
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(root.path());
    app.start(copy, {});
    // The guard kills the program on every way out of the test, including a pass, and waits up to
    // 5 seconds for it to end.
    const auto stop = qScopeGuard([&] {
        app.kill();
        app.waitForFinished(5000);
    });

    if (store_exists) {
        // The shop's own store cannot be written where it is: say so and stop, touching nothing.
        QVERIFY2(app.waitForFinished(30000), "the program did not stop");
        const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
        // A normal exit with a non-zero code is a refusal, not a crash.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(app.exitCode() != 0);
        QVERIFY2(errors.contains(QLatin1String("[Startup] Kestrova cannot start: ")), qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String("pos.db")), qPrintable(errors));
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The store's bytes must equal those read before the start.
        QCOMPARE(file.readAll(), before);
        return;
    }
    // No store yet and nowhere to write one beside the program: the shop opens with its
    // store in the person's own data folder, and the folder beside the program stays empty.
    const QString moved = QDir(per_user).filePath(QStringLiteral("Varnholt/Kestrova/pos.db"));
    // The program is given up to 30 seconds to create its store under the per-user folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(moved), 30000);
    // Still running means the program opened rather than stopping.
    QCOMPARE(app.state(), QProcess::Running);
    // Nothing was written beside the program.
    QVERIFY(!QFileInfo::exists(db));
}

KESTROVA_TEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
