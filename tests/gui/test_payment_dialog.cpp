#include "core/database.h"
#include "core/promptpay.h"
#include "core/translation.h"
#include "support/qr_decode.h"
#include "support/box_watcher.h"
#include "support/store_fixture.h"
#include "ui/payment_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kestrova;
using kestrova::testing::BoxWatcher;
using kestrova::testing::TempStore;

namespace {

SettingsMap with_promptpay_id(const QString& id)
{
    SettingsMap settings = get_all_settings();
    settings[QStringLiteral("promptpay_id")] = id;
    return settings;
}

QPushButton* numpad_key(const PaymentDialog& dialog, const QString& key)
{
    for (QPushButton* button : dialog.numpad_buttons) {
        if (button->text() == key)
            return button;
    }
    return nullptr;
}

bool shows_colour(const QLabel* label, const QString& colour)
{
    return label->styleSheet().contains(colour);
}

} // namespace

class TestPaymentDialog : public QObject {
    Q_OBJECT
private slots:
    void cash_face_offers_round_amounts_data();
    void cash_face_offers_round_amounts();
    void keypad_types_satang_from_the_right_data();
    void keypad_types_satang_from_the_right();
    void change_follows_the_received_field_data();
    void change_follows_the_received_field();
    void confirming_needs_cash_that_covers_the_total_data();
    void confirming_needs_cash_that_covers_the_total();
    void qr_code_carries_the_id_and_exact_amount();
    void promptpay_without_a_code_still_confirms_data();
    void promptpay_without_a_code_still_confirms();
    void inline_texts_follow_the_stored_language_data();
    void inline_texts_follow_the_stored_language();
};

void TestPaymentDialog::cash_face_offers_round_amounts_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("rows");
    QTest::newRow("150") << 150.0 << QStringList{"฿ 150", "฿ 160", "฿ 200", "฿ 500", "฿ 1,000"} << 2;
    QTest::newRow("160.50") << 160.5 << QStringList{"฿ 180", "฿ 200", "฿ 500", "฿ 1,000"} << 1;
    QTest::newRow("1000 exactly") << 1000.0 << QStringList{"฿ 1,000"} << 1;
    QTest::newRow("2500") << 2500.0 << QStringList{"฿ 2,500", "฿ 3,000"} << 1;
    QTest::newRow("fully discounted") << 0.0 << QStringList{"฿ 0"} << 1;
}

void TestPaymentDialog::cash_face_offers_round_amounts()
{
    QFETCH(double, total);
    QFETCH(QStringList, buttons);
    QFETCH(int, rows);
    TempStore store;
    PaymentDialog dialog(QStringLiteral("cash"), total, get_all_settings());
    dialog.show();

    QStringList shown;
    for (QPushButton* button : dialog.quick_buttons)
        shown << button->text();
    QCOMPARE(shown, buttons);
    QCOMPARE(dialog.quick_amounts_grid->rowCount(), rows);
    // Four to a row, filled from the left.
    int row = -1, column = -1, row_span = 0, column_span = 0;
    const int last = int(dialog.quick_buttons.size()) - 1;
    dialog.quick_amounts_grid->getItemPosition(dialog.quick_amounts_grid->indexOf(dialog.quick_buttons[last]), &row,
                                               &column, &row_span, &column_span);
    QCOMPARE(row, last / 4);
    QCOMPARE(column, last % 4);

    // The largest suggestion fills the field; the change is what it leaves over.
    QTest::mouseClick(dialog.quick_buttons[last], Qt::LeftButton);
    const double amount = PaymentDialog::_suggest_amounts(total).back();
    QCOMPARE(dialog.recv_input->text(), QString::number(amount, 'f', 2));
    QCOMPARE(dialog.change_lbl->text(), QStringLiteral("เงินทอน:  ฿ ") + QLocale::c().toString(amount - total, 'f', 2));
    QVERIFY(shows_colour(dialog.change_lbl, QStringLiteral("#27ae60")));
}

void TestPaymentDialog::keypad_types_satang_from_the_right_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("after_each");
    QTest::newRow("digit after the total") << "150.00" << QStringList{"5"} << QStringList{"1500.05"};
    QTest::newRow("double zero") << "150.00" << QStringList{"00"} << QStringList{"15000.00"};
    QTest::newRow("backspace down to nothing")
        << "150.00" << QStringList{"⌫", "⌫", "⌫", "⌫", "⌫", "⌫"}
        << QStringList{"15.00", "1.50", "0.15", "0.01", "0.00", "0.00"};
    QTest::newRow("leading zeros stay") << "0.00" << QStringList{"5", "0", "0"}
                                        << QStringList{"00.05", "000.50", "0005.00"};
    QTest::newRow("empty field, backspace") << "" << QStringList{"⌫"} << QStringList{"0.00"};
    QTest::newRow("empty field, digit") << "" << QStringList{"7"} << QStringList{"0.07"};
    QTest::newRow("one decimal typed by hand") << "12.5" << QStringList{"⌫"} << QStringList{"0.12"};
    QTest::newRow("every digit key, zeros kept") << "" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}
        << QStringList{"0.01", "00.12", "001.23", "0012.34", "00123.45", "001234.56", "0012345.67", "00123456.78",
                       "001234567.89"};
}

void TestPaymentDialog::keypad_types_satang_from_the_right()
{
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, after_each);
    TempStore store;
    PaymentDialog dialog(QStringLiteral("cash"), 150.0, get_all_settings());
    dialog.show();
    dialog.recv_input->setText(start);
    QCOMPARE(dialog.numpad_buttons.size(), size_t(12));
    for (int i = 0; i < keys.size(); ++i) {
        QPushButton* key = numpad_key(dialog, keys[i]);
        QVERIFY2(key, qPrintable(keys[i]));
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(dialog.recv_input->text(), after_each[i]);
    }
}

void TestPaymentDialog::change_follows_the_received_field_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("before");   // empty: the pre-filled total
    QTest::addColumn<QString>("typed");    // null: nothing typed
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("colour");
    const QString green = QStringLiteral("#27ae60");
    const QString red = QStringLiteral("#e74c3c");
    QTest::newRow("pre-filled total") << 150.0 << QString() << QString() << "0.00" << green;
    QTest::newRow("pre-filled 0.1 + 0.2") << 0.1 + 0.2 << QString() << QString() << "0.00" << green;
    QTest::newRow("one satang short") << 150.0 << QString() << "149.99" << "0.00" << red;
    QTest::newRow("a thousand") << 150.0 << QString() << "1000" << "850.00" << green;
    QTest::newRow("large change is grouped") << 150.0 << QString() << "2000.5" << "1,850.50" << green;
    QTest::newRow("empty field") << 150.0 << QString() << "" << "0.00" << red;
    QTest::newRow("empty field, nothing to pay") << 0.0 << QString() << "" << "0.00" << green;
    QTest::newRow("letters keep green") << 150.0 << QString() << "abc" << "0.00" << green;
    QTest::newRow("comma keeps red") << 150.0 << "149.99" << "1,000.00" << "0.00" << red;
    QTest::newRow("infinity is no number") << 150.0 << "149.99" << "inf" << "0.00" << red;
    QTest::newRow("nan is no number") << 150.0 << "149.99" << "nan" << "0.00" << red;
    QTest::newRow("exponent is no number") << 150.0 << "149.99" << "1e3" << "0.00" << red;
    QTest::newRow("blanks around a number") << 150.0 << QString() << "  200  " << "50.00" << green;
}

void TestPaymentDialog::change_follows_the_received_field()
{
    QFETCH(double, total);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, change);
    QFETCH(QString, colour);
    TempStore store;
    PaymentDialog dialog(QStringLiteral("cash"), total, get_all_settings());
    dialog.show();
    QCOMPARE(dialog.recv_input->text(), QString::number(total, 'f', 2));
    if (!before.isEmpty()) {
        dialog.recv_input->selectAll();
        QTest::keyClicks(dialog.recv_input, before);
    }
    if (!typed.isNull()) {
        // Replace in one edit, so the colour before is the one of `before`.
        dialog.recv_input->setText(typed);
    }
    QCOMPARE(dialog.change_lbl->text(), QStringLiteral("เงินทอน:  ฿ ") + change);
    QVERIFY2(shows_colour(dialog.change_lbl, colour), qPrintable(dialog.change_lbl->styleSheet()));
}

void TestPaymentDialog::confirming_needs_cash_that_covers_the_total_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("typed");   // null: keep the pre-filled total
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("received");
    QTest::newRow("pre-filled total") << 150.0 << QString() << true << 150.0;
    // 0.1 + 0.2 is a hair above 0.30, and "0.30" reads back a hair below it.
    QTest::newRow("pre-filled 0.1 + 0.2") << 0.1 + 0.2 << QString() << true << 0.3;
    QTest::newRow("pre-filled 107.53") << 107.53 << QString() << true << 107.53;
    QTest::newRow("more than enough") << 107.0 << "500" << true << 500.0;
    QTest::newRow("blanks around") << 150.0 << " 200.5 " << true << 200.5;
    QTest::newRow("one satang short") << 150.0 << "149.99" << false << 150.0;
    QTest::newRow("empty field") << 150.0 << "" << false << 150.0;
    QTest::newRow("empty field, nothing to pay") << 0.0 << "" << true << 0.0;
    QTest::newRow("letters") << 150.0 << "abc" << false << 150.0;
    QTest::newRow("thousands comma") << 150.0 << "1,000.00" << false << 150.0;
    QTest::newRow("infinity") << 150.0 << "inf" << false << 150.0;
    QTest::newRow("nan") << 150.0 << "nan" << false << 150.0;
    QTest::newRow("nan, nothing to pay, counts as 0") << 0.0 << "nan" << true << 0.0;
    QTest::newRow("negative") << 150.0 << "-500" << false << 150.0;
}

void TestPaymentDialog::confirming_needs_cash_that_covers_the_total()
{
    QFETCH(double, total);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, received);
    TempStore store;
    PaymentDialog dialog(QStringLiteral("cash"), total, get_all_settings());
    dialog.show();
    if (!typed.isNull()) {
        dialog.recv_input->selectAll();
        QTest::keyClick(dialog.recv_input, Qt::Key_Backspace);
        QTest::keyClicks(dialog.recv_input, typed);
    }
    const QString field = dialog.recv_input->text();

    BoxWatcher boxes;
    QTest::mouseClick(dialog.confirm_btn, Qt::LeftButton);
    if (!accepted)
        QTRY_COMPARE(boxes.count, 1);

    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(boxes.count, accepted ? 0 : 1);
    // Exactly, not fuzzily: the amount read from the field is what gets stored.
    QVERIFY2(dialog.received_amount == received, qPrintable(QString::number(dialog.received_amount, 'g', 17)));
    QCOMPARE(dialog.recv_input->text(), field);
    if (!accepted) {
        QCOMPARE(boxes.title, QStringLiteral("เงินไม่เพียงพอ"));
        QCOMPARE(boxes.text, QStringLiteral("จำนวนเงินที่รับมาน้อยกว่ายอดที่ต้องชำระ"));
    }
}

void TestPaymentDialog::qr_code_carries_the_id_and_exact_amount()
{
    TempStore store;
    const QString id = QStringLiteral("081-234-5678");
    PaymentDialog dialog(QStringLiteral("promptpay"), 150.0, with_promptpay_id(id));
    dialog.show();

    QVERIFY(!dialog.recv_input);
    QCOMPARE(dialog.heading_lbl->text(), QStringLiteral("📱  พร้อมเพย์ (QR)"));
    QCOMPARE(dialog.total_lbl->text(), QStringLiteral("฿ 150.00"));
    // The caption shows the ID as typed; the code carries it normalised.
    QCOMPARE(dialog.id_caption_lbl->text(), QStringLiteral("PromPay: 081-234-5678"));
    QVERIFY(dialog.qr_lbl);
    const QPixmap code = dialog.qr_lbl->pixmap();
    QVERIFY(!code.isNull());
    QCOMPARE(code.size(), QSize(280, 280));
    const QString decoded = kestrova::testing::decode_qr(code.toImage());
    QCOMPARE(decoded, build_payload(id, 150.0));
    QCOMPARE(decoded, QStringLiteral("00020101021229370016A0000006770101110113006681234567853037645406150.005802TH"
                                     "5909PromptPay6007Bangkok6304D22A"));

    QTest::mouseClick(dialog.confirm_btn, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.received_amount, 150.0);
}

void TestPaymentDialog::promptpay_without_a_code_still_confirms_data()
{
    QTest::addColumn<QString>("payment_type");
    QTest::addColumn<QString>("promptpay_id");
    QTest::addColumn<QString>("shown");   // what stands where the code would be
    QTest::newRow("no ID set") << "promptpay" << "" << "⚠  ยังไม่ได้ตั้งค่าหมายเลขพร้อมเพย์\nไปที่ ตั้งค่า → หมายเลขพร้อมเพย์";
    QTest::newRow("an unknown payment type is PromptPay")
        << "card" << "" << "⚠  ยังไม่ได้ตั้งค่าหมายเลขพร้อมเพย์\nไปที่ ตั้งค่า → หมายเลขพร้อมเพย์";
    QTest::newRow("ID too long to carry") << "promptpay" << QString(80, QLatin1Char('1')) << "QR error: ";
    QTest::newRow("ID with a Thai digit") << "promptpay" << "๐812345678" << "QR error: ";
}

void TestPaymentDialog::promptpay_without_a_code_still_confirms()
{
    QFETCH(QString, payment_type);
    QFETCH(QString, promptpay_id);
    QFETCH(QString, shown);
    TempStore store;
    PaymentDialog dialog(payment_type, 107.0, with_promptpay_id(promptpay_id));
    dialog.show();

    QVERIFY(!dialog.recv_input);
    QCOMPARE(dialog.total_lbl->text(), QStringLiteral("฿ 107.00"));
    if (promptpay_id.isEmpty()) {
        QVERIFY(!dialog.qr_lbl);
        QVERIFY(!dialog.hint_lbl);
        QCOMPARE(dialog.missing_id_lbl->text(), shown);
    } else {
        QVERIFY(!dialog.missing_id_lbl);
        QVERIFY(dialog.qr_lbl->pixmap().isNull());
        QVERIFY2(dialog.qr_lbl->text().startsWith(shown), qPrintable(dialog.qr_lbl->text()));
        QVERIFY(dialog.qr_lbl->text().size() > shown.size());   // the reason follows
    }
    QTest::mouseClick(dialog.confirm_btn, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.received_amount, 107.0);
}

void TestPaymentDialog::inline_texts_follow_the_stored_language_data()
{
    QTest::addColumn<QString>("language");   // null: no stored value at all
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("catalogue_english");   // catalogue texts fall back to English
    QTest::newRow("en") << "en" << true << true;
    QTest::newRow("th") << "th" << false << false;
    QTest::newRow("another code") << "fr" << false << true;
    QTest::newRow("nothing stored") << QString() << false << false;
}

void TestPaymentDialog::inline_texts_follow_the_stored_language()
{
    QFETCH(QString, language);
    QFETCH(bool, english);
    QFETCH(bool, catalogue_english);
    TempStore store;
    if (language.isNull())
        store.exec(QStringLiteral("DELETE FROM settings WHERE key = 'language'"));
    else
        set_setting(QStringLiteral("language"), language);
    const auto pick = [english](const char* en, const char* th) {
        return QString::fromUtf8(english ? en : th);
    };
    const auto from_catalogue = [catalogue_english](const char* en, const char* th) {
        return QString::fromUtf8(catalogue_english ? en : th);
    };

    PaymentDialog cash(QStringLiteral("cash"), 150.0, get_all_settings());
    cash.show();
    QCOMPARE(cash.windowTitle(), from_catalogue("Checkout & Payment", "ชำระเงิน & การจ่ายเงิน"));
    QCOMPARE(cash.heading_lbl->text(), from_catalogue("💵  Cash", "💵  เงินสด"));
    QCOMPARE(cash.total_lbl->text(), from_catalogue("Total:  ฿ 150.00", "ยอดรวม:  ฿ 150.00"));
    QCOMPARE(cash.change_lbl->text(), from_catalogue("Change:  ฿ 0.00", "เงินทอน:  ฿ 0.00"));
    QCOMPARE(cash.cancel_btn->text(), from_catalogue("Cancel", "ยกเลิก"));
    QCOMPARE(cash.quick_amounts_lbl->text(), pick("Quick amounts:", "จำนวนเงินด่วน:"));
    QCOMPARE(cash.confirm_btn->text(), pick("✓  Confirm Sale", "✓  ยืนยันการชำระเงิน"));
    cash.recv_input->setText(QStringLiteral("1"));
    BoxWatcher boxes;
    QTest::mouseClick(cash.confirm_btn, Qt::LeftButton);
    QTRY_COMPARE(boxes.count, 1);
    QCOMPARE(boxes.title, pick("Insufficient", "เงินไม่เพียงพอ"));
    QCOMPARE(boxes.text, pick("Cash received is less than total.", "จำนวนเงินที่รับมาน้อยกว่ายอดที่ต้องชำระ"));

    PaymentDialog missing(QStringLiteral("promptpay"), 150.0, with_promptpay_id(QString()));
    QCOMPARE(missing.missing_id_lbl->text(), pick("⚠  PromPay ID not set.\nGo to Settings → PromPay ID.",
                                                  "⚠  ยังไม่ได้ตั้งค่าหมายเลขพร้อมเพย์\nไปที่ ตั้งค่า → หมายเลขพร้อมเพย์"));
    QCOMPARE(missing.heading_lbl->text(), from_catalogue("📱  PromptPay", "📱  พร้อมเพย์ (QR)"));
    QCOMPARE(missing.confirm_btn->text(), pick("✓  Confirm — Payment Received", "✓  ยืนยัน — รับชำระเงินแล้ว"));

    PaymentDialog qr(QStringLiteral("promptpay"), 150.0, with_promptpay_id(QStringLiteral("0812345678")));
    QCOMPARE(qr.hint_lbl->text(), pick("Customer scans QR with banking app\nthen tap 'Confirm' when paid",
                                       "ลูกค้าสแกน QR ด้วยแอปธนาคาร\nแล้วกด 'ยืนยัน' เมื่อชำระเงินเสร็จสิ้น"));
    QCOMPARE(qr.id_caption_lbl->text(), QStringLiteral("PromPay: 0812345678"));
}

QTEST_MAIN(TestPaymentDialog)
#include "test_payment_dialog.moc"
