// Goods sold by weight at the counter: a label scale's barcodes scanned as a scanner sends
// them, or typed by a quick hand, a weight typed for goods weighed on a scale that prints no
// label, and a weighed line's weight changed in the cart; the sale, the stock and the
// receipt count grams.

#include "core/money.h"
#include "core/sale/scale_barcode.h"
#include "core/store/catalogue.h"
#include "core/store/settings_store.h"
#include "core/translation.h"
#include "core/unit_text.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/sales/weight_dialog.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Prefix 20 or 21, a five-digit item code and a five-digit weight with three decimals. With the
// check digit that makes 2 + 5 + 5 + 1 = 13 digits, and a value of 01235 reads as 1.235 kg.
const QString WEIGHT_LAYOUT = QStringLiteral("prefix=20,21;item=5;value=weight;digits=5;decimals=3;check=0");
// Prefix 02 and a five-digit price with two decimals. A value of 02500 reads as 25.00, and the
// line's weight is worked back from it at the product's price per kilogram.
const QString PRICE_LAYOUT = QStringLiteral("prefix=02;item=5;value=price;digits=5;decimals=2;check=0");

// Builds a barcode from the given parts under the parsed layout, so each row's code follows the
// layout it is later read under.
QString code(const QString& layout, const QString& prefix, const QString& item, const QString& value)
{
    return make_scale_barcode(ScaleLayout::parse(layout), prefix, item, value);
}

// The same 13 digits with the last one, the check digit, one off.
QString misread(const QString& good)
{
    // Adding one modulo 10 keeps a single digit: a last digit of 9 becomes 0, and any other goes
    // up by one. The result is still 13 digits long and differs from `good` only in its last
    // digit.
    return good.left(12) + QString::number((good.right(1).toInt() + 1) % 10);
}

// Pays the whole cart in cash through the payment dialog's confirm button. Callers query the store
// right after it returns, so the sale must be written by then.
void pay_cash(QWidget* page)
{
    click(find<QPushButton>(page, "btn_cash"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    click(find<QPushButton>(dialog, "confirm_btn"));
}

} // namespace

// Each slot is one QtTest case, and a slot ending in _data fills the rows its namesake runs once
// each.
class TestWeighedGui : public QObject {
    Q_OBJECT
private slots:
    void scale_barcodes_at_the_counter_data();
    void scale_barcodes_at_the_counter();
    // Adds the engine column that a_weight_typed_sells_by_the_gram fetches, so the typed-weight
    // sale runs once per engine row.
    void a_weight_typed_sells_by_the_gram_data() { add_engine_column(); }
    void a_weight_typed_sells_by_the_gram();
    void a_weight_dialog_takes_nothing_but_a_weight_data();
    void a_weight_dialog_takes_nothing_but_a_weight();
    void the_owner_shows_weights_in_grams();
    void part_of_a_weight_goes_back_by_the_gram();
};

void TestWeighedGui::scale_barcodes_at_the_counter_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("barcode");
    // Milliseconds between keys: 10 or less goes through scan as a scanner's burst, and more is
    // keyed by hand into the search box.
    QTest::addColumn<int>("gap_ms");
    // The cart's expected lines, empty when the barcode must add nothing.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("notice"); // a part of it; empty: none
    // 1.235 kg of item 00042, which the rows expect to find the pork, at 120.00 per kilogram:
    // 148.20.
    const QString weight = code(WEIGHT_LAYOUT, QStringLiteral("20"), QStringLiteral("00042"), QStringLiteral("01235"));
    QTest::newRow("a weight, prefix 20") << WEIGHT_LAYOUT << weight << 10 << QStringList{"Pork x1.235 kg"}
                                         << baht_spaced(148.2) << QString();
    // A person keying the digits 100 ms apart into the search box still gets the weight read from
    // the code: 0.335 kg x 120.00 = 40.20.
    QTest::newRow("a weight, prefix 21, typed by a quick hand")
        << WEIGHT_LAYOUT << code(WEIGHT_LAYOUT, QStringLiteral("21"), QStringLiteral("00042"), QStringLiteral("00335"))
        << 100 << QStringList{"Pork x0.335 kg"} << baht_spaced(40.2) << QString();
    // 25.00 at 120.00/kg is 0.208 kg; the label's price is what is charged.
    QTest::newRow("a price") << PRICE_LAYOUT
                             << code(PRICE_LAYOUT, QStringLiteral("02"), QStringLiteral("00042"), QStringLiteral("02500"))
                             << 10 << QStringList{"Pork x0.208 kg"} << baht_spaced(25.0) << QString();
    // The wrong check digit leaves the cart empty at 0.00 and names the misread in the page's
    // notice.
    QTest::newRow("a bad check digit") << WEIGHT_LAYOUT << misread(weight) << 10 << QStringList{} << baht_spaced(0.0)
                                       << QStringLiteral("misread (wrong check digit)");
    // A well-formed code whose item code matches no product adds nothing, and the notice names the
    // code.
    QTest::newRow("an item code no product has")
        << WEIGHT_LAYOUT << code(WEIGHT_LAYOUT, QStringLiteral("20"), QStringLiteral("00099"), QStringLiteral("01235"))
        << 10 << QStringList{} << baht_spaced(0.0) << QStringLiteral("No product has the scale's item code 00099");
    // The scale now prints prefix 02 only: a code of 20 is any barcode, and no product has it.
    QTest::newRow("the layout changed") << PRICE_LAYOUT << weight << 10 << QStringList{} << baht_spaced(0.0)
                                        << QString();
}

void TestWeighedGui::scale_barcodes_at_the_counter()
{
    QFETCH(QString, layout);
    QFETCH(QString, barcode);
    QFETCH(int, gap_ms);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    QFETCH(QString, notice);
    // Every row's code must be 13 digits, whichever layout built it.
    QCOMPARE(barcode.size(), 13);
    // A fresh shop for each row, with English texts, so that cart lines and notices match the
    // strings above.
    TestShop shop(QStringLiteral("en"));
    shop.add_pork();
    // The row's layout is stored before the counter page is built.
    shop.set(QStringLiteral("scale_layout"), layout);
    POSScreen page(shop.context());
    show_page(&page);
    // Gaps over 10 ms go key by key into the focused search box and end with Return, as a person
    // types. Shorter gaps go through scan, which is handed the gap.
    if (gap_ms > 10) {
        auto* search = find<QLineEdit>(&page, "search_input");
        QVERIFY(search);
        search->setFocus();
        for (const QChar key : barcode) {
            QTest::keyClick(search, key.toLatin1());
            QTest::qWait(gap_ms);
        }
        QTest::keyClick(search, Qt::Key_Return);
    } else {
        scan(nullptr, barcode, gap_ms);
    }
    // Waits up to WAIT_MS, because the cart may fill only after the keys have all been sent.
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), lines, WAIT_MS);
    QCOMPARE(totals(&page).last(), total);
    // An empty expected notice means the page must show none. Otherwise the notice must contain
    // the given part, and it is printed in full on failure.
    if (notice.isEmpty())
        QCOMPARE(page_notice(&page), QString());
    else
        QVERIFY2(page_notice(&page).contains(notice), qPrintable(page_notice(&page)));
    // No row may open the weight dialog, because a scale barcode carries its own weight or price.
    QVERIFY(!is_showing<WeightDialog>());
}

void TestWeighedGui::a_weight_typed_sells_by_the_gram()
{
    QFETCH(Engine, engine);
    // The engine check runs before any shop is built for that engine.
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    // add_pork returns the product's id, used for its stock below. The figures assume 10000 g in
    // stock at 120.00 per kilogram, so selling 335 g leaves 10000 - 335 = 9665.
    const std::int64_t pork = shop.add_pork();
    POSScreen page(shop.context());
    show_page(&page);
    // Its own barcode has no weight in it: the cashier types what the scale shows.
    scan(nullptr, QStringLiteral("2900001"));
    // A code with no weight in it opens the weight dialog instead of adding a line.
    auto* dialog = shown<WeightDialog>("weight_dialog");
    QVERIFY(dialog);
    // 1.5 is read as kilograms: 1.500 kg at 120.00 is 180.00.
    type_as_person(find<QLineEdit>(dialog, "weight_input"), QStringLiteral("1.5"));
    QTest::keyClick(find<QLineEdit>(dialog, "weight_input"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), QStringList{"Pork x1.500 kg"}, WAIT_MS);
    QCOMPARE(totals(&page).last(), baht_spaced(180.0));

    // The weight changed in its cell: typed, never stepped by an arrow.
    click_cart_cell(&page, 0, CartModel::Quantity);
    // A weighed line's quantity cell opens a line edit named weight_editor, not a spin box with
    // arrows.
    auto* editor = find<QLineEdit>(&page, "weight_editor");
    QVERIFY2(editor && editor->isVisible(), "no weight editor opened");
    // 0.335 replaces the 1.5: 0.335 x 120.00 = 40.20.
    type_as_person(editor, QStringLiteral("0.335"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), QStringList{"Pork x0.335 kg"}, WAIT_MS);
    QCOMPARE(totals(&page).last(), baht_spaced(40.2));
    // An up-arrow click must leave the weight as it is.
    click_quantity_arrow(&page, 0, QuantityDelegate::Arrow::Up);
    QCOMPARE(cart_lines(&page), QStringList{"Pork x0.335 kg"});

    pay_cash(&page);
    // The line is stored in grams, 335, flagged as weighed. The stock and its last log entry move
    // by the same 335.
    QCOMPARE(shop.rows(QStringLiteral("SELECT quantity, weighed FROM transaction_items")), QStringLiteral("335|1"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(pork)),
             QStringLiteral("9665"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT change FROM stock_logs ORDER BY id DESC LIMIT 1")),
             QStringLiteral("-335"));
    const QString receipt = shop.receipt_text(1);
    // The receipt prints the weight back in kilograms with three decimals, beside the price per
    // kilogram.
    QVERIFY2(receipt.contains(QStringLiteral("Pork\n  0.335 kg x 120.00")), qPrintable(receipt));
}

void TestWeighedGui::a_weight_dialog_takes_nothing_but_a_weight_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("gap_ms");
    QTest::addColumn<bool>("added");
    // Only a weight with a point and at most three decimals, typed at a person's pace, may add the
    // line.
    QTest::newRow("a weight, Enter") << "0.75" << 150 << true;
    QTest::newRow("a comma for the point") << "0,75" << 150 << false;
    QTest::newRow("a fourth decimal") << "0.7505" << 150 << false;
    // A 13-digit code sent at a scanner's pace must not land in the field.
    QTest::newRow("a barcode scanned into it") << "8850001234567" << 10 << false;
    // An empty text is not scanned at all, so only the Return below is pressed.
    QTest::newRow("a bare Enter") << "" << 10 << false;
}

void TestWeighedGui::a_weight_dialog_takes_nothing_but_a_weight()
{
    QFETCH(QString, typed);
    QFETCH(int, gap_ms);
    QFETCH(bool, added);
    TestShop shop(QStringLiteral("en"));
    shop.add_pork();
    POSScreen page(shop.context());
    show_page(&page);
    scan(nullptr, QStringLiteral("2900001"));
    auto* dialog = shown<WeightDialog>("weight_dialog");
    QVERIFY(dialog);
    // Keys are sent only once the dialog is the active window and the field holds focus; otherwise
    // they would land in another widget.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* field = find<QLineEdit>(dialog, "weight_input");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    if (gap_ms > 10)
        type_as_person(field, typed);
    else if (!typed.isEmpty())
        scan(nullptr, typed, gap_ms);
    // Every refused row must leave the add button disabled, and the field's text is printed on
    // failure.
    if (!added)
        QVERIFY2(!find<QPushButton>(dialog, "weight_add")->isEnabled(), qPrintable(field->text()));
    // A scanner's code is never typed into the box: it waits for the cart.
    if (gap_ms <= 10)
        QCOMPARE(field->text(), QString());
    else if (!added)
        QCOMPARE(find<QLabel>(dialog, "weight_problem")->text(), t(QStringLiteral("weight_invalid")));
    // Return is pressed in every row, and the 50 ms wait lets any add finish before the cart and
    // dialog are checked.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(50);
    // An added line closes the dialog, while a refusal keeps it open with the cart empty.
    QCOMPARE(page.cart().size(), added ? 1 : 0);
    QCOMPARE(is_showing<WeightDialog>(), !added);
}

void TestWeighedGui::the_owner_shows_weights_in_grams()
{
    TestShop shop(QStringLiteral("en"));
    const std::int64_t pork = shop.add_pork();
    {
        // The settings page lives only in this block, so it is destroyed before the stored setting
        // is read.
        SettingsScreen settings(shop.context());
        show_page(&settings);
        open_category(&settings, "scale_box");
        choose(find<QComboBox>(&settings, "scale_weight_shown"), "Grams (1,235 g)");
        // An Ok is queued before the save click, for the message box the save raises.
        MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(&settings, "save_btn"));
    }
    // The grams choice is stored under weight_shown as "g".
    QCOMPARE(shop.store().settings().get_setting(QStringLiteral("weight_shown"), QString()), QStringLiteral("g"));
    // Whether the test passes or fails, the shown unit returns to kilograms when this scope ends,
    // so later tests start from kilograms.
    const auto back_to_kilograms = qScopeGuard([] { set_weight_shown(WeightShown::Kilograms); });

    POSScreen page(shop.context());
    show_page(&page);
    scan(nullptr, QStringLiteral("2900001"));
    auto* dialog = shown<WeightDialog>("weight_dialog");
    QVERIFY(dialog);
    auto* field = find<QLineEdit>(dialog, "weight_input");
    // Kilograms typed where grams are asked for are refused, not read as 1 g.
    type_as_person(field, QStringLiteral("1.5"));
    QCOMPARE(find<QLabel>(dialog, "weight_problem")->text(), t(QStringLiteral("weight_invalid_g")));
    QVERIFY(!find<QPushButton>(dialog, "weight_add")->isEnabled());
    field->clear();
    // 1500 g is 1.5 kg, so 180.00 at 120.00 per kilogram; the cart shows it with a thousands
    // comma.
    type_as_person(field, QStringLiteral("1500"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), QStringList{"Pork x1,500 g"}, WAIT_MS);
    QCOMPARE(totals(&page).last(), baht_spaced(180.0));

    click_cart_cell(&page, 0, CartModel::Quantity);
    auto* editor = find<QLineEdit>(&page, "weight_editor");
    QVERIFY2(editor && editor->isVisible(), "no weight editor opened");
    // The editor opens with the weight in whole grams and no separator.
    QCOMPARE(editor->text(), QStringLiteral("1500"));
    type_as_person(editor, QStringLiteral("335"));
    QTest::keyClick(editor, Qt::Key_Return);
    // 335 g at 120.00 per kilogram is 40.20.
    QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&page), QStringList{"Pork x335 g"}, WAIT_MS);
    QCOMPARE(totals(&page).last(), baht_spaced(40.2));

    pay_cash(&page);
    // The store counts grams whichever unit the screen shows.
    QCOMPARE(shop.rows(QStringLiteral("SELECT quantity, weighed FROM transaction_items")), QStringLiteral("335|1"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(pork)),
             QStringLiteral("9665"));
    // Paper always says kilograms.
    const QString receipt = shop.receipt_text(1);
    QVERIFY2(receipt.contains(QStringLiteral("Pork\n  0.335 kg x 120.00")), qPrintable(receipt));
}

void TestWeighedGui::part_of_a_weight_goes_back_by_the_gram()
{
    TestShop shop(QStringLiteral("en"));
    const std::int64_t pork = shop.add_pork();
    {
        // The counter page lives only in this block, which ends after the 1.5 kg cash sale.
        POSScreen counter(shop.context());
        show_page(&counter);
        scan(nullptr, QStringLiteral("2900001"));
        auto* weighing = shown<WeightDialog>("weight_dialog");
        QVERIFY(weighing);
        type_as_person(find<QLineEdit>(weighing, "weight_input"), QStringLiteral("1.5"));
        QTest::keyClick(find<QLineEdit>(weighing, "weight_input"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(cart_lines(&counter), QStringList{"Pork x1.500 kg"}, WAIT_MS);
        pay_cash(&counter);
    }
    // 10000 - 1500 = 8500 g left.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(pork)), QStringLiteral("8500"));

    ReportsScreen page(shop.context());
    show_page(&page);
    // Row 0 is the only sale: its actions button opens the detail dialog, and that dialog's refund
    // button opens the refund dialog.
    click_row_button(find<DataTableView>(&page, "sales_table"), 0, SalesHistoryModel::Actions);
    auto* detail = shown<TransactionDetailDialog>();
    QVERIFY(detail);
    click(find<QPushButton>(detail, "refund_btn"));
    auto* dialog = shown<RefundDialog>();
    QVERIFY(dialog);
    // The box counts grams: 1,500 sold, none back yet.
    auto* grams_back = find<QSpinBox>(dialog, "qty_0");
    QCOMPARE(grams_back->maximum(), 1500);
    QCOMPARE(grams_back->suffix(), QStringLiteral(" g"));
    retype(grams_back, "335");
    // 335 g of the line's ฿180.00: ฿40.20.
    QVERIFY2(find<QLabel>(dialog, "refund_amount")->text().contains(baht_spaced(40.2)),
             qPrintable(find<QLabel>(dialog, "refund_amount")->text()));
    type_as_person(find<QLineEdit>(dialog, "refund_reason"), QStringLiteral("Too fatty"));
    // Two answers are queued in order, Yes then Ok, before the click that raises the boxes.
    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "refund_btn"));

    // The refund row holds grams and money: 335 and 40.2. The stock goes back up by 335, from 8500
    // to 8835.
    QCOMPARE(shop.rows(QStringLiteral("SELECT quantity, amount FROM refund_items")), QStringLiteral("335|40.2"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(pork)), QStringLiteral("8835"));
    // The refund receipt is written as a file under the shop's root and must print the returned
    // weight in kilograms.
    QFile file(QDir(shop.root()).filePath(QStringLiteral("receipts/refund_1.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString receipt = QString::fromUtf8(file.readAll());
    QVERIFY2(receipt.contains(QStringLiteral("0.335 kg x 120.00")), qPrintable(receipt));
}

KESTROVA_TEST_MAIN(TestWeighedGui)
#include "test_weighed_gui.moc"
