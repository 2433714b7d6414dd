// Taking the payment: the cash face (suggested amounts, keypad, change, the check that
// the cash covers the total) and the PromptPay face (a QR code a banking app reads).

#include "core/sale/promptpay.h"
#include "core/store/settings_store.h"
#include "support/gui.h"
#include "support/qr_decode.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/sales/payment_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Colours looked for in the change label's stylesheet: GREEN when the cash covers the total, RED
// when it does not.
const QString GREEN = QStringLiteral("#27ae60");
const QString RED = QStringLiteral("#e74c3c");

// The dialog as the sales page opens it, with the shop's stored settings.
std::unique_ptr<PaymentDialog> open_payment(TestShop& shop, PaymentType payment, double total)
{
    // The dialog reads the shop's settings as they are at this call. A setting changed afterwards
    // only affects dialogs opened later.
    auto dialog = std::make_unique<PaymentDialog>(payment, total, shop.store().settings().load());
    // The page closes the dialog once the sale is stored; here it is stored at once.
    QObject::connect(dialog.get(), &PaymentDialog::payment_confirmed, dialog.get(), &QDialog::accept);
    // open() returns at once, so the test drives the dialog without a nested event loop.
    dialog->open();
    return dialog;
}

QLineEdit* received_field(const PaymentDialog& dialog)
{
    // On the PromptPay face there is no such field, and this returns null.
    return find<QLineEdit>(&dialog, "recv_input");
}

QString text_of(const PaymentDialog& dialog, const char* name)
{
    // A label is tried first, then a button. If neither exists, a placeholder naming the widget is
    // returned, so a QCOMPARE failure shows which widget is absent instead of crashing.
    if (auto* label = find<QLabel>(&dialog, name))
        return label->text();
    if (auto* button = find<QPushButton>(&dialog, name))
        return button->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QList<QPushButton*> quick_amounts(const PaymentDialog& dialog)
{
    // All quick-amount buttons share one object name. findChildren returns them in creation order,
    // which the tests take as display order.
    return dialog.findChildren<QPushButton*>("quick_amount");
}

QPushButton* numpad_key(const PaymentDialog& dialog, const QString& key)
{
    // Keys are found by their text, including "00" and "⌫". A text with no key gives null.
    for (QPushButton* button : dialog.findChildren<QPushButton*>("numpad_key")) {
        if (button->text() == key)
            return button;
    }
    return nullptr;
}

bool shows_colour(const PaymentDialog& dialog, const QString& colour)
{
    // This is false when the label is absent as well as when the colour is missing.
    const auto* label = find<QLabel>(&dialog, "change_lbl");
    return label && label->styleSheet().contains(colour);
}

} // namespace

class TestPaymentDialog : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void cash_face_offers_round_amounts_data();
    void cash_face_offers_round_amounts();
    void keypad_types_satang_from_the_right_data();
    void keypad_types_satang_from_the_right();
    void change_follows_the_received_field_data();
    void change_follows_the_received_field();
    void confirming_needs_cash_that_covers_the_total_data();
    void confirming_needs_cash_that_covers_the_total();
    void enter_never_confirms_data();
    void enter_never_confirms();
    void qr_code_carries_the_id_and_exact_amount();
    void promptpay_without_a_code_still_confirms_data();
    void promptpay_without_a_code_still_confirms();
    void texts_follow_the_language_data();
    void texts_follow_the_language();
};

void TestPaymentDialog::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestPaymentDialog::cash_face_offers_round_amounts_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("largest"); // the field after a click on the last button
    QTest::addColumn<QString>("change");
    // For 150 the buttons are the total itself, then 160, 200, 500 and 1,000. The change after
    // clicking the last one is 1000 − 150 = 850.00.
    QTest::newRow("150") << 150.0 << QStringList{"฿ 150", "฿ 160", "฿ 200", "฿ 500", "฿ 1,000"} << "1000.00"
                         << "850.00";
    // 160.50 gets no button of its own. The largest is still 1,000, and 1000 − 160.50 = 839.50.
    QTest::newRow("160.50") << 160.5 << QStringList{"฿ 180", "฿ 200", "฿ 500", "฿ 1,000"} << "1000.00"
                            << "839.50";
    QTest::newRow("1000 exactly") << 1000.0 << QStringList{"฿ 1,000"} << "1000.00"
                                  << "0.00";
    // For 2,500 the buttons are the total and 3,000, so the change is 500.00.
    QTest::newRow("2500") << 2500.0 << QStringList{"฿ 2,500", "฿ 3,000"} << "3000.00"
                          << "500.00";
    // A total of 0 gets a single ฿ 0 button, and no change.
    QTest::newRow("fully discounted") << 0.0 << QStringList{"฿ 0"} << "0.00"
                                      << "0.00";
}

void TestPaymentDialog::cash_face_offers_round_amounts()
{
    QFETCH(double, total);
    QFETCH(QStringList, buttons);
    QFETCH(QString, largest);
    QFETCH(QString, change);
    TestShop shop;
    auto dialog = open_payment(shop, PaymentType::Cash, total);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    const QList<QPushButton*> amounts = quick_amounts(*dialog);
    QStringList shown;
    for (const QPushButton* button : amounts)
        shown << button->text();
    QCOMPARE(shown, buttons);
    // Four to a row, filled from the left.
    for (int i = 0; i < amounts.size(); ++i) {
        // i / 4 * 4 is the first button of i's row, and i % 4 the button in the same column of the
        // first row. For i = 5 that means the same top as amounts[4] and the same left as
        // amounts[1].
        QCOMPARE(amounts[i]->geometry().top(), amounts[i / 4 * 4]->geometry().top());
        QCOMPARE(amounts[i]->geometry().left(), amounts[i % 4]->geometry().left());
        // Within a row, each button starts to the right of the one before it.
        if (i > 0 && i % 4 != 0)
            QVERIFY(amounts[i]->geometry().left() > amounts[i - 1]->geometry().right());
        // Buttons from the fifth on sit below the first row.
        if (i >= 4)
            QVERIFY(amounts[i]->geometry().top() > amounts[0]->geometry().bottom());
    }

    // The largest suggestion fills the field; the change is what it leaves over.
    click(amounts.last());
    QCOMPARE(received_field(*dialog)->text(), largest);
    // The shop was made without a language, and the label reads in Thai.
    QCOMPARE(text_of(*dialog, "change_lbl"), "เงินทอน:  ฿ " + change);
    QVERIFY(shows_colour(*dialog, GREEN));
}

void TestPaymentDialog::keypad_types_satang_from_the_right_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("after_each");
    // Keys push digits in from the right with two decimals kept. The digits 15000 followed by 5
    // give 150005, which reads 1500.05.
    QTest::newRow("digit after the total") << "150.00" << QStringList{"5"} << QStringList{"1500.05"};
    QTest::newRow("double zero") << "150.00" << QStringList{"00"} << QStringList{"15000.00"};
    // Each ⌫ drops the last digit: 15000 becomes 1500, which reads 15.00, and so on. Past 0.01 the
    // field stays at 0.00.
    QTest::newRow("backspace down to nothing") << "150.00" << QStringList{"⌫", "⌫", "⌫", "⌫", "⌫", "⌫"}
                                               << QStringList{"15.00", "1.50", "0.15", "0.01", "0.00", "0.00"};
    // Leading zeros stay. The digits 000 followed by 5 give 0005, which reads 00.05.
    QTest::newRow("leading zeros stay") << "0.00" << QStringList{"5", "0", "0"}
                                        << QStringList{"00.05", "000.50", "0005.00"};
    QTest::newRow("empty field, backspace") << "" << QStringList{"⌫"} << QStringList{"0.00"};
    QTest::newRow("empty field, digit") << "" << QStringList{"7"} << QStringList{"0.07"};
    // "12.5" is read as the digits 125. Dropping the last gives 12, which reads 0.12.
    QTest::newRow("one decimal typed by hand") << "12.5" << QStringList{"⌫"} << QStringList{"0.12"};
    QTest::newRow("every digit key, zeros kept")
        << "" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}
        << QStringList{"0.01",      "00.12",      "001.23",      "0012.34",     "00123.45",
                       "001234.56", "0012345.67", "00123456.78", "001234567.89"};
}

void TestPaymentDialog::keypad_types_satang_from_the_right()
{
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, after_each);
    TestShop shop;
    auto dialog = open_payment(shop, PaymentType::Cash, 150.0);
    // Twelve keys in all, including "00" and "⌫".
    QCOMPARE(dialog->findChildren<QPushButton*>("numpad_key").size(), 12);
    QLineEdit* field = received_field(*dialog);
    QCOMPARE(field->text(), QStringLiteral("150.00"));
    // The row's starting text replaces the pre-filled total.
    retype(field, start);
    for (int i = 0; i < keys.size(); ++i) {
        QPushButton* key = numpad_key(*dialog, keys[i]);
        QVERIFY2(key, qPrintable(keys[i]));
        click(key);
        QCOMPARE(field->text(), after_each[i]);
    }
}

void TestPaymentDialog::change_follows_the_received_field_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("before"); // empty: the pre-filled total
    QTest::addColumn<QString>("typed"); // null: nothing typed
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("colour");
    QTest::newRow("pre-filled total") << 150.0 << QString() << QString() << "0.00" << GREEN;
    // 0.1 + 0.2 is pre-filled as "0.30" and counts as covering the total.
    QTest::newRow("pre-filled 0.1 + 0.2") << 0.1 + 0.2 << QString() << QString() << "0.00" << GREEN;
    // Too little cash shows 0.00 change in RED, never a negative amount.
    QTest::newRow("one satang short") << 150.0 << QString() << "149.99"
                                      << "0.00" << RED;
    QTest::newRow("a thousand") << 150.0 << QString() << "1000"
                                << "850.00" << GREEN;
    QTest::newRow("large change is grouped") << 150.0 << QString() << "2000.5"
                                             << "1,850.50" << GREEN;
    // An empty field counts as nothing received. That falls short of 150 but covers a total of 0.
    QTest::newRow("empty field") << 150.0 << QString() << ""
                                 << "0.00" << RED;
    QTest::newRow("empty field, nothing to pay") << 0.0 << QString() << ""
                                                 << "0.00" << GREEN;
    // These rows pair an unreadable entry with the colour shown before it. Letters after the green
    // pre-fill stay green. Comma, inf, nan and exponent after a short 149.99 stay red.
    QTest::newRow("letters keep green") << 150.0 << QString() << "abc"
                                        << "0.00" << GREEN;
    QTest::newRow("comma keeps red") << 150.0 << "149.99"
                                     << "1,000.00"
                                     << "0.00" << RED;
    QTest::newRow("infinity is no number") << 150.0 << "149.99"
                                           << "inf"
                                           << "0.00" << RED;
    QTest::newRow("nan is no number") << 150.0 << "149.99"
                                      << "nan"
                                      << "0.00" << RED;
    QTest::newRow("exponent is no number") << 150.0 << "149.99"
                                           << "1e3"
                                           << "0.00" << RED;
    // Blanks around the number are ignored: 200 − 150 = 50.00.
    QTest::newRow("blanks around a number") << 150.0 << QString() << "  200  "
                                            << "50.00" << GREEN;
}

void TestPaymentDialog::change_follows_the_received_field()
{
    QFETCH(double, total);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, change);
    QFETCH(QString, colour);
    TestShop shop;
    auto dialog = open_payment(shop, PaymentType::Cash, total);
    QLineEdit* field = received_field(*dialog);
    // The field is pre-filled with the total in the C locale with two decimals: 150.0 gives
    // "150.00".
    QCOMPARE(field->text(), QLocale::c().toString(total, 'f', 2));
    // An empty `before` means start from the pre-filled total. A null `typed` means nothing is
    // typed, while an empty one clears the field.
    if (!before.isEmpty())
        retype(field, before);
    if (!typed.isNull())
        retype(field, typed);
    QCOMPARE(text_of(*dialog, "change_lbl"), "เงินทอน:  ฿ " + change);
    QVERIFY2(shows_colour(*dialog, colour), qPrintable(find<QLabel>(dialog.get(), "change_lbl")->styleSheet()));
}

void TestPaymentDialog::confirming_needs_cash_that_covers_the_total_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("typed"); // null: keep the pre-filled total
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("received");
    QTest::newRow("pre-filled total") << 150.0 << QString() << true << 150.0;
    // 0.1 + 0.2 is a hair above 0.30, and "0.30" reads back a hair below it.
    QTest::newRow("pre-filled 0.1 + 0.2") << 0.1 + 0.2 << QString() << true << 0.3;
    QTest::newRow("pre-filled 107.53") << 107.53 << QString() << true << 107.53;
    QTest::newRow("more than enough") << 107.0 << "500" << true << 500.0;
    QTest::newRow("blanks around") << 150.0 << " 200.5 " << true << 200.5;
    // In each refused row, received_amount stays at the total, 150.0.
    QTest::newRow("one satang short") << 150.0 << "149.99" << false << 150.0;
    QTest::newRow("empty field") << 150.0 << "" << false << 150.0;
    QTest::newRow("empty field, nothing to pay") << 0.0 << "" << true << 0.0;
    QTest::newRow("letters") << 150.0 << "abc" << false << 150.0;
    QTest::newRow("thousands comma") << 150.0 << "1,000.00" << false << 150.0;
    QTest::newRow("infinity") << 150.0 << "inf" << false << 150.0;
    QTest::newRow("nan") << 150.0 << "nan" << false << 150.0;
    // nan with nothing to pay counts as 0 and is accepted.
    QTest::newRow("nan, nothing to pay, counts as 0") << 0.0 << "nan" << true << 0.0;
    QTest::newRow("negative") << 150.0 << "-500" << false << 150.0;
}

void TestPaymentDialog::confirming_needs_cash_that_covers_the_total()
{
    QFETCH(double, total);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, received);
    TestShop shop;
    auto dialog = open_payment(shop, PaymentType::Cash, total);
    QLineEdit* field = received_field(*dialog);
    if (!typed.isNull())
        retype(field, typed);
    const QString field_text = field->text();

    const int boxes = MessageBox::last().count;
    // Only a refusal shows a box, and that box gets the Ok.
    if (!accepted)
        MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog.get(), "confirm_btn"));
    // Exactly one box appears on a refusal, and none on acceptance.
    QCOMPARE(MessageBox::last().count, boxes + (accepted ? 0 : 1));
    QCOMPARE(dialog->result() == QDialog::Accepted, accepted);
    // A refused dialog stays open so the cashier can correct the amount.
    QCOMPARE(dialog->isVisible(), !accepted);
    // Exactly, not fuzzily: the amount read from the field is what gets stored.
    QVERIFY2(dialog->received_amount() == received, qPrintable(QString::number(dialog->received_amount(), 'g', 17)));
    // Confirming never rewrites the field.
    QCOMPARE(field->text(), field_text);
    if (!accepted) {
        // The shop's default language gives the Thai title and text.
        QCOMPARE(MessageBox::last().title, QStringLiteral("เงินไม่เพียงพอ"));
        QCOMPARE(MessageBox::last().text, QStringLiteral("จำนวนเงินที่รับมาน้อยกว่ายอดที่ต้องชำระ"));
        QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    }
}

void TestPaymentDialog::enter_never_confirms_data()
{
    QTest::addColumn<bool>("cash");
    QTest::newRow("cash") << true;
    QTest::newRow("PromptPay") << false;
}

void TestPaymentDialog::enter_never_confirms()
{
    QFETCH(bool, cash);
    TestShop shop;
    // An ID is set, so the PromptPay face shows a code instead of the notice.
    shop.set("promptpay_id", "0812345678");
    auto dialog = open_payment(shop, cash ? PaymentType::Cash : PaymentType::PromptPay, 150.0);
    // The window has to be active before any widget inside it can hold focus.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QLineEdit* field = received_field(*dialog);
    // Only the cash face has the field. On PromptPay this block is skipped.
    if (field) {
        // The cashier types straight over the total, and Enter leaves what was typed.
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), WAIT_MS);
        // The pre-filled total starts selected, so the first keystroke replaces it.
        QCOMPARE(field->selectedText(), QStringLiteral("150.00"));
        QTest::keyClicks(field, "500");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("500"));
    }
    // Enter on every stop of the focus chain: none of them is the confirm button, and no
    // button takes Enter as the default.
    const int boxes = MessageBox::last().count;
    // Six Tab presses, with Return and Enter tried on each widget reached.
    for (int stop = 0; stop < 6; ++stop) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY(focused->objectName() != QLatin1String("confirm_btn"));
        QTest::keyClick(focused, Qt::Key_Return);
        QTest::keyClick(focused, Qt::Key_Enter);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // 0 is the value result() holds before any accept or reject.
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(MessageBox::last().count, boxes);
    if (field)
        QCOMPARE(field->text(), QStringLiteral("500"));

    // Only a click confirms.
    click(find<QPushButton>(dialog.get(), "confirm_btn"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Cash gives the 500 typed earlier. PromptPay gives the total.
    QCOMPARE(dialog->received_amount(), field ? 500.0 : 150.0);
}

void TestPaymentDialog::qr_code_carries_the_id_and_exact_amount()
{
    TestShop shop;
    const QString id = QStringLiteral("081-234-5678");
    shop.set("promptpay_id", id);
    auto dialog = open_payment(shop, PaymentType::PromptPay, 150.0);

    // The PromptPay face has no received field.
    QVERIFY(!received_field(*dialog));
    QCOMPARE(text_of(*dialog, "heading_lbl"), QStringLiteral("📱  พร้อมเพย์ (QR)"));
    QCOMPARE(text_of(*dialog, "total_lbl"), QStringLiteral("฿ 150.00"));
    // The caption shows the ID as typed; the code carries it normalised.
    QCOMPARE(text_of(*dialog, "id_caption_lbl"), QStringLiteral("PromptPay: 081-234-5678"));
    auto* qr_lbl = find<QLabel>(dialog.get(), "qr_lbl");
    QVERIFY(qr_lbl);
    const QPixmap code = qr_lbl->pixmap();
    QVERIFY(!code.isNull());
    // The code is drawn at 280 × 280.
    QCOMPARE(code.size(), QSize(280, 280));
    const QString decoded = decode_qr(code.toImage());
    // The decoded image must equal build_payload for the same ID and amount.
    QCOMPARE(decoded, build_payload(id, 150.0));
    // The fixed literal pins the payload, so a change in build_payload shows up here as well.
    QCOMPARE(decoded,
             QStringLiteral("00020101021229370016A0000006770101110113006681234567853037645406150.005802TH"
                            "5909PromptPay6007Bangkok6304D22A"));

    click(find<QPushButton>(dialog.get(), "confirm_btn"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // For PromptPay the amount received is the total.
    QCOMPARE(dialog->received_amount(), 150.0);
}

void TestPaymentDialog::promptpay_without_a_code_still_confirms_data()
{
    QTest::addColumn<QString>("promptpay_id");
    QTest::addColumn<QString>("shown"); // what stands where the code would be
    QTest::newRow("no ID set") << ""
                               << "⚠  ยังไม่ได้ตั้งค่าหมายเลขพร้อมเพย์\nไปที่ ตั้งค่า → หมายเลขพร้อมเพย์";
    // Eighty '1's and an ID with a Thai digit both fail to become a code. The label then starts
    // with "QR error: ".
    QTest::newRow("ID too long to carry") << QString(80, QLatin1Char('1')) << "QR error: ";
    QTest::newRow("ID with a Thai digit") << "๐812345678"
                                          << "QR error: ";
}

void TestPaymentDialog::promptpay_without_a_code_still_confirms()
{
    QFETCH(QString, promptpay_id);
    QFETCH(QString, shown);
    TestShop shop;
    shop.set("promptpay_id", promptpay_id);
    auto dialog = open_payment(shop, PaymentType::PromptPay, 107.0);

    QVERIFY(!received_field(*dialog));
    QCOMPARE(text_of(*dialog, "total_lbl"), QStringLiteral("฿ 107.00"));
    auto* qr_lbl = find<QLabel>(dialog.get(), "qr_lbl");
    // With no ID, neither the code nor the hint exists, only the notice.
    if (promptpay_id.isEmpty()) {
        QVERIFY(!qr_lbl);
        QVERIFY(!find<QLabel>(dialog.get(), "hint_lbl"));
        QCOMPARE(text_of(*dialog, "missing_id_lbl"), shown);
    } else {
        QVERIFY(!find<QLabel>(dialog.get(), "missing_id_lbl"));
        QVERIFY(qr_lbl);
        // On an error the label carries text instead of a pixmap.
        QVERIFY(qr_lbl->pixmap().isNull());
        QVERIFY2(qr_lbl->text().startsWith(shown), qPrintable(qr_lbl->text()));
        QVERIFY(qr_lbl->text().size() > shown.size()); // the reason follows
    }
    // The sale can be confirmed whether or not a code was shown.
    click(find<QPushButton>(dialog.get(), "confirm_btn"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->received_amount(), 107.0);
}

void TestPaymentDialog::texts_follow_the_language_data()
{
    QTest::addColumn<QString>("language"); // null: no stored value at all
    QTest::addColumn<bool>("english"); // texts whose fallback is Thai
    QTest::addColumn<bool>("catalogue_english"); // texts whose fallback is English
    QTest::newRow("en") << "en" << true << true;
    QTest::newRow("th") << "th" << false << false;
    // An unknown code like fr leaves the texts with a Thai fallback in Thai, and the texts with an
    // English fallback in English.
    QTest::newRow("another code") << "fr" << false << true;
    QTest::newRow("nothing stored") << QString() << false << false;
}

void TestPaymentDialog::texts_follow_the_language()
{
    QFETCH(QString, language);
    QFETCH(bool, english);
    QFETCH(bool, catalogue_english);
    std::unique_ptr<TestShop> shop;
    // The stored language is deleted, and restart is called because, as its comment says, start-up
    // reads the language.
    if (language.isNull()) {
        shop = std::make_unique<TestShop>();
        shop->exec("DELETE FROM settings WHERE key = 'language'");
        shop->restart(); // start-up reads the language
    } else {
        shop = std::make_unique<TestShop>(language);
    }
    // pick follows `english` and from_catalogue follows `catalogue_english`. Each assertion below
    // uses whichever of the two its text follows.
    const auto pick = [english](const char* en, const char* th) { return QString::fromUtf8(english ? en : th); };
    const auto from_catalogue = [catalogue_english](const char* en, const char* th) {
        return QString::fromUtf8(catalogue_english ? en : th);
    };

    auto cash = open_payment(*shop, PaymentType::Cash, 150.0);
    QCOMPARE(cash->windowTitle(), from_catalogue("Checkout & Payment", "ชำระเงิน & การจ่ายเงิน"));
    QCOMPARE(text_of(*cash, "heading_lbl"), from_catalogue("💵  Cash", "💵  เงินสด"));
    QCOMPARE(text_of(*cash, "total_lbl"), from_catalogue("Total:  ฿ 150.00", "ยอดรวม:  ฿ 150.00"));
    QCOMPARE(text_of(*cash, "recv_caption_lbl"), from_catalogue("Amount Received:", "รับเงินมา:"));
    QCOMPARE(text_of(*cash, "change_lbl"), from_catalogue("Change:  ฿ 0.00", "เงินทอน:  ฿ 0.00"));
    QCOMPARE(text_of(*cash, "cancel_btn"), from_catalogue("Cancel", "ยกเลิก"));
    QCOMPARE(text_of(*cash, "quick_amounts_lbl"), pick("Quick amounts:", "จำนวนเงินด่วน:"));
    QCOMPARE(text_of(*cash, "confirm_btn"), pick("✓  Confirm Sale", "✓  ยืนยันการชำระเงิน"));
    // 1 is less than 150, so confirming shows the refusal box.
    retype(received_field(*cash), "1");
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(cash.get(), "confirm_btn"));
    QCOMPARE(MessageBox::last().title, pick("Insufficient", "เงินไม่เพียงพอ"));
    QCOMPARE(MessageBox::last().text, pick("Cash received is less than total.", "จำนวนเงินที่รับมาน้อยกว่ายอดที่ต้องชำระ"));
    // The dialog is closed before the next one opens. All three are destroyed when the test ends.
    cash->reject();

    auto missing = open_payment(*shop, PaymentType::PromptPay, 150.0);
    QCOMPARE(text_of(*missing, "missing_id_lbl"),
             pick("⚠  PromptPay ID not set.\nGo to Settings → PromptPay ID.",
                  "⚠  ยังไม่ได้ตั้งค่าหมายเลขพร้อมเพย์\nไปที่ ตั้งค่า → หมายเลขพร้อมเพย์"));
    QCOMPARE(text_of(*missing, "heading_lbl"), from_catalogue("📱  PromptPay", "📱  พร้อมเพย์ (QR)"));
    QCOMPARE(text_of(*missing, "confirm_btn"), pick("✓  Confirm — Payment Received", "✓  ยืนยัน — รับชำระเงินแล้ว"));
    missing->reject();

    // The ID is set before this dialog is opened, so only this dialog reads it.
    shop->set("promptpay_id", "0812345678");
    auto qr = open_payment(*shop, PaymentType::PromptPay, 150.0);
    QCOMPARE(text_of(*qr, "hint_lbl"),
             pick("Customer scans QR with banking app\nthen tap 'Confirm' when paid",
                  "ลูกค้าสแกน QR ด้วยแอปธนาคาร\nแล้วกด 'ยืนยัน' เมื่อชำระเงินเสร็จสิ้น"));
    // The caption reads "PromptPay:" in every language row.
    QCOMPARE(text_of(*qr, "id_caption_lbl"), QStringLiteral("PromptPay: 0812345678"));
}

KESTROVA_TEST_MAIN(TestPaymentDialog)
#include "test_payment_dialog.moc"
