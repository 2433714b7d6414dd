// The window turned to the customer, worked through the sales page as the cashier works it:
// each scan shown as rung up with the amount to pay, the PromptPay code large (and the same
// payment as the cashier's dialog), thanks and the change, the language followed live, its
// place on the chosen monitor, its look at two monitor sizes, and the settings that turn it on.

#include "core/display/display_config.h"
#include "core/money.h"
#include "core/sale/promptpay.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/qr_decode.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/display/customer_displays.h"
#include "ui/display/customer_window.h"
#include "ui/feedback/message_box.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/settings/settings_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString PROMPTPAY_ID = QStringLiteral("0812345678");

// The window as the customer reads it: the page, then what that page says.
QString reading(const CustomerWindow* window)
{
    const auto text = [window](const char* name) {
        const auto* label = find<QLabel>(window, QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    };
    switch (find<QStackedWidget>(window, "cd_pages")->currentIndex()) {
    case 0:
        return QStringLiteral("welcome: ") + text("cd_welcome_lbl");
    case 1: {
        const auto* lines = find<QTableWidget>(window, "cd_lines");
        QStringList rows;
        for (int row = 0; row < lines->rowCount(); ++row) {
            QString shown = lines->item(row, 0)->text() + QLatin1Char(' ') + lines->item(row, 1)->text()
                + QLatin1Char(' ') + lines->item(row, 2)->text();
            // The line just rung up stands out from the rest.
            if (lines->item(row, 0)->background().style() != Qt::NoBrush)
                shown = QStringLiteral("[") + shown + QStringLiteral("]");
            rows << shown;
        }
        QString figures = rows.join(QStringLiteral("; "));
        if (!text("cd_discount_lbl").isEmpty())
            figures += QStringLiteral(" | ") + text("cd_discount_caption") + QLatin1Char(' ') + text("cd_discount_lbl");
        if (!text("cd_vat_lbl").isEmpty())
            figures += QStringLiteral(" | ") + text("cd_vat_caption") + QLatin1Char(' ') + text("cd_vat_lbl");
        return figures + QStringLiteral(" | ") + text("cd_total_caption") + QLatin1Char(' ') + text("cd_total_lbl");
    }
    case 2:
        return QStringLiteral("code: ") + text("cd_qr_amount_lbl");
    default:
        return QStringLiteral("thanks: ")
            + QStringList{text("cd_thanks_lbl"), text("cd_paid_lbl"), text("cd_change_lbl")}.join(
                QStringLiteral(" / "));
    }
}

// What the code on the customer's window says, read off the screen.
QString code_on(const CustomerWindow* window)
{
    auto* code = find<QLabel>(window, "cd_qr_lbl");
    return code ? decode_qr(code->grab().toImage()) : QString();
}

void turn_on_window(TestShop& shop)
{
    DisplayConfig config;
    config.window_on = true;
    config.screen = QGuiApplication::primaryScreen()->name();
    config.write(shop.context().data_folder);
}

// A click on the box of a check box, where a person clicks.
void tick(QCheckBox* box)
{
    QVERIFY2(box && box->isEnabled(), "no check box to click");
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Pays cash with the suggested amount `amount` ("฿ 500") as the cashier does.
void pay_cash(QWidget* page, const QString& amount)
{
    click(find<QPushButton>(page, "btn_cash"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    for (QPushButton* button : dialog->findChildren<QPushButton*>("quick_amount")) {
        if (button->text() == amount)
            click(button);
    }
    click(find<QPushButton>(dialog, "confirm_btn"));
}

} // namespace

class TestCustomerWindow : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void each_scan_is_shown_as_rung_up();
    void promptpay_code_is_the_dialogs_payment();
    void thanks_and_change_after_a_cash_sale();
    void language_follows_the_interface();
    void placed_on_the_chosen_monitor_or_hidden();
    void pictures_at_two_monitor_sizes_data();
    void pictures_at_two_monitor_sizes();
    void settings_turn_the_window_on();
};

void TestCustomerWindow::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestCustomerWindow::each_scan_is_shown_as_rung_up()
{
    TestShop shop(QStringLiteral("en"));
    shop.set("tax_enabled", "1");
    shop.set("tax_rate", "7");
    shop.add("Coke", 15.0, 20, "8850001");
    shop.add("Bread", 32.5, 20, "8850002");
    turn_on_window(shop);
    POSScreen page(shop.context());
    CustomerDisplays displays(page.customer_display(), shop.context().data_folder);
    CustomerWindow* window = displays.window();
    QVERIFY(window);
    show_page(&page);
    QCOMPARE(reading(window), QStringLiteral("welcome: Welcome"));
    scan(nullptr, "8850001");
    QCOMPARE(reading(window), QStringLiteral("[Coke 1 × ฿15.00 ฿15.00] | VAT 7% ฿ 1.05 | To pay ฿ 16.05"));
    scan(nullptr, "8850002");
    QCOMPARE(reading(window),
             QStringLiteral("Coke 1 × ฿15.00 ฿15.00; [Bread 1 × ฿32.50 ฿32.50] | VAT 7% ฿ 3.33 | To pay ฿ 50.83"));
    scan(nullptr, "8850001");
    QCOMPARE(reading(window),
             QStringLiteral("[Coke 2 × ฿15.00 ฿30.00]; Bread 1 × ฿32.50 ฿32.50 | VAT 7% ฿ 4.38 | To pay ฿ 66.88"));
    // The customer's amount is the cashier's, to the satang.
    QCOMPARE(find<QLabel>(window, "cd_total_lbl")->text(), find<QLabel>(&page, "lbl_total")->text());
}

void TestCustomerWindow::promptpay_code_is_the_dialogs_payment()
{
    TestShop shop(QStringLiteral("en"));
    shop.set("promptpay_id", PROMPTPAY_ID);
    shop.add("Rice", 120.0, 20, "8850003");
    turn_on_window(shop);
    POSScreen page(shop.context());
    CustomerDisplays displays(page.customer_display(), shop.context().data_folder);
    CustomerWindow* window = displays.window();
    show_page(&page);
    scan(nullptr, "8850003");
    scan(nullptr, "8850003");

    click(find<QPushButton>(&page, "btn_qr"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    QCOMPARE(reading(window), QStringLiteral("code: ฿ 240.00"));
    const QString cashiers = decode_qr(find<QLabel>(dialog, "qr_lbl")->pixmap().toImage());
    QCOMPARE(code_on(window), cashiers);
    QCOMPARE(code_on(window), build_payload(PROMPTPAY_ID, 240.0));

    // Given up: the customer sees the cart again, with no code to pay by.
    click(find<QPushButton>(dialog, "cancel_btn"));
    QTRY_COMPARE(reading(window), QStringLiteral("[Rice 2 × ฿120.00 ฿240.00] | To pay ฿ 240.00"));
    QCOMPARE(code_on(window), QString());

    click(find<QPushButton>(&page, "btn_qr"));
    dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    QCOMPARE(code_on(window), build_payload(PROMPTPAY_ID, 240.0));
    click(find<QPushButton>(dialog, "confirm_btn"));
    QCOMPARE(shop.count("transactions"), 1);
    QCOMPARE(reading(window), QStringLiteral("thanks: Thank you / Paid  ฿ 240.00 / "));
}

void TestCustomerWindow::thanks_and_change_after_a_cash_sale()
{
    TestShop shop(QStringLiteral("en"));
    shop.set("tax_enabled", "1");
    shop.set("tax_rate", "7");
    shop.add("Tea", 100.0, 20, "8850004");
    turn_on_window(shop);
    POSScreen page(shop.context());
    CustomerDisplays displays(page.customer_display(), shop.context().data_folder);
    CustomerWindow* window = displays.window();
    show_page(&page);
    scan(nullptr, "8850004");
    pay_cash(&page, QStringLiteral("฿ 500"));
    QCOMPARE(shop.scalar("SELECT change_given FROM transactions"), QStringLiteral("393.0"));
    QCOMPARE(reading(window), QStringLiteral("thanks: Thank you / Paid  ฿ 500.00 / Change  ฿ 393.00"));
    // The offscreen platform leaves no window active once the dialog has gone; a window
    // manager gives the keyboard back to the cashier's window, never to the customer's.
    QTRY_VERIFY(!is_showing<PaymentDialog>());
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // The next customer's first scan starts their sale on the window.
    scan(nullptr, "8850004");
    QCOMPARE(reading(window), QStringLiteral("[Tea 1 × ฿100.00 ฿100.00] | VAT 7% ฿ 7.00 | To pay ฿ 107.00"));
}

void TestCustomerWindow::language_follows_the_interface()
{
    TestShop shop(QStringLiteral("en"));
    shop.add("Tea", 100.0, 20, "8850004");
    turn_on_window(shop);
    POSScreen page(shop.context());
    CustomerDisplays displays(page.customer_display(), shop.context().data_folder);
    CustomerWindow* window = displays.window();
    show_page(&page);
    QCOMPARE(reading(window), QStringLiteral("welcome: Welcome"));
    set_lang(QStringLiteral("th"));
    QCOMPARE(reading(window), QStringLiteral("welcome: ยินดีต้อนรับ"));
    scan(nullptr, "8850004");
    QCOMPARE(reading(window), QStringLiteral("[Tea 1 × ฿100.00 ฿100.00] | ยอดที่ต้องชำระ ฿ 100.00"));
    set_lang(QStringLiteral("en"));
    QCOMPARE(reading(window), QStringLiteral("[Tea 1 × ฿100.00 ฿100.00] | To pay ฿ 100.00"));
}

void TestCustomerWindow::placed_on_the_chosen_monitor_or_hidden()
{
    CustomerWindow window;
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(window.place_on(screen->name()));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isFullScreen());
    QCOMPARE(window.screen(), screen);
    QCOMPARE(window.geometry(), screen->geometry());
    // A monitor that is not there: hidden, never over the cashier's screen.
    QVERIFY(!window.place_on(QStringLiteral("HDMI-9 that is unplugged")));
    QVERIFY(window.isHidden());
}

void TestCustomerWindow::pictures_at_two_monitor_sizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");
    QTest::newRow("7-inch 800 × 480, Thai") << QSize(800, 480) << "th";
    QTest::newRow("Full HD 1920 × 1080, English") << QSize(1920, 1080) << "en";
}

void TestCustomerWindow::pictures_at_two_monitor_sizes()
{
    QFETCH(QSize, size);
    QFETCH(QString, language);
    TestShop shop(language);
    shop.set("tax_enabled", "1");
    shop.set("tax_rate", "7");
    shop.set("promptpay_id", PROMPTPAY_ID);
    shop.add(language == QLatin1String("th") ? QStringLiteral("น้ำดื่มตราช้าง ขวดใหญ่ 1.5 ลิตร")
                                             : QStringLiteral("Drinking water, large bottle 1.5 l"),
             14.0, 99, "8850005");
    shop.add(language == QLatin1String("th") ? QStringLiteral("ขนมปังโฮลวีท") : QStringLiteral("Wholewheat bread"), 45.0,
             99, "8850006");
    POSScreen page(shop.context());
    CustomerWindow window;
    connect(&page.customer_display(), &CustomerDisplay::changed, &window, &CustomerWindow::show_view);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    show_page(&page);
    for (int i = 0; i < 3; ++i)
        scan(nullptr, "8850005");
    scan(nullptr, "8850006");

    const QString folder = QDir::temp().filePath(QStringLiteral("kestrova-customer-window"));
    QDir().mkpath(folder);
    const QString name = QStringLiteral("%1/%2x%3-%4").arg(folder).arg(size.width()).arg(size.height()).arg(language);
    QVERIFY(window.grab().save(name + QStringLiteral("-cart.png")));
    // The amount to pay is shown whole, not cut, at either size.
    const auto* total = find<QLabel>(&window, "cd_total_lbl");
    QVERIFY2(total->sizeHint().width() <= total->width(),
             qPrintable(QStringLiteral("%1 needs %2 pixels, has %3")
                            .arg(total->text())
                            .arg(total->sizeHint().width())
                            .arg(total->width())));
    QVERIFY(window.rect().contains(total->geometry().translated(total->parentWidget()->mapTo(&window, QPoint()))));

    click(find<QPushButton>(&page, "btn_qr"));
    auto* dialog = shown<PaymentDialog>("payment_dialog");
    QVERIFY(dialog);
    QVERIFY(window.grab().save(name + QStringLiteral("-promptpay.png")));
    // The code fits the window and reads at either size.
    const auto* code = find<QLabel>(&window, "cd_qr_lbl");
    QVERIFY(code->pixmap().width() <= code->width() && code->pixmap().height() <= code->height());
    QCOMPARE(code_on(&window), build_payload(PROMPTPAY_ID, 3 * 14.0 + 45.0 + round_to((3 * 14.0 + 45.0) * 0.07, 2)));
    click(find<QPushButton>(dialog, "confirm_btn"));
    QVERIFY(window.grab().save(name + QStringLiteral("-thanks.png")));
}

void TestCustomerWindow::settings_turn_the_window_on()
{
    TestShop shop(QStringLiteral("en"));
    POSScreen page(shop.context());
    CustomerDisplays displays(page.customer_display(), shop.context().data_folder);
    QVERIFY(!displays.window());
    SettingsScreen settings(shop.context());
    show_page(&settings);
    open_category(&settings, QStringLiteral("customer_display_box"));
    QVERIFY(settings.grab().save(QDir::temp().filePath(QStringLiteral("kestrova-customer-window/settings-en.png"))));
    tick(find<QCheckBox>(&settings, "cd_window_on"));
    auto* screens = find<QComboBox>(&settings, "cd_screen");
    QVERIFY(screens->isEnabled());
    QCOMPARE(screens->currentData().toString(), QGuiApplication::primaryScreen()->name());
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&settings, "cd_save_btn"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("The customer displays are set."));

    const DisplayConfig saved = DisplayConfig::read(shop.context().data_folder);
    QCOMPARE(saved.window_on, true);
    QCOMPARE(saved.screen, QGuiApplication::primaryScreen()->name());
    // The offscreen platform's one monitor has no name; a real one is "HDMI-1" or the like.
    const QString monitor = QGuiApplication::primaryScreen()->name();
    QCOMPARE(shop.rows("SELECT detail FROM audit_log WHERE action = 'customer_display_change'"),
             QStringLiteral("customer window: \"off\" → \"on\"")
                 + (monitor.isEmpty() ? QString() : QStringLiteral("; screen: \"\" → \"%1\"").arg(monitor)));
    // The till's displays take it at once.
    QVERIFY(displays.window());
    QTRY_VERIFY(displays.window()->isVisible());

    // The pole turned on without a port is not saved.
    tick(find<QCheckBox>(&settings, "cd_pole_on"));
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&settings, "cd_save_btn"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("Choose or type the pole display's serial port."));
    QCOMPARE(DisplayConfig::read(shop.context().data_folder).pole_on, false);
    set_lang(QStringLiteral("th"));
    QVERIFY(settings.grab().save(QDir::temp().filePath(QStringLiteral("kestrova-customer-window/settings-th.png"))));
}

KESTROVA_TEST_MAIN(TestCustomerWindow)
#include "test_customer_window.moc"
