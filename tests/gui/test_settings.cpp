#include "core/database.h"
#include "core/translation.h"
#include "support/modal.h"
#include "support/store_fixture.h"
#include "support/typing.h"
#include "ui/inventory.h"
#include "ui/main_window.h"
#include "ui/row_buttons_delegate.h"
#include "ui/settings.h"
#include "ui/table_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace kestrova;
using kestrova::testing::answer_box;
using kestrova::testing::BoxSeen;
using kestrova::testing::TempStore;
using kestrova::testing::retype;

namespace {

QStringList texts(const std::vector<QLabel*>& labels)
{
    QStringList result;
    for (const QLabel* label : labels)
        result << label->text();
    return result;
}

QStringList nav_texts(const MainWindow& window)
{
    QStringList result;
    for (const QPushButton* button : window.nav_buttons)
        result << button->text();
    return result;
}

QStringList headers(const InventoryScreen& screen)
{
    QStringList result;
    for (int column = 0; column < screen.model->columnCount(); ++column)
        result << screen.model->headerData(column, Qt::Horizontal).toString();
    return result;
}

QStringList row_button_texts(const InventoryScreen& screen)
{
    QStringList result;
    for (const RowButton& button : screen.row_buttons->buttons())
        result << button.text;
    return result;
}

// The console lines of one tag, caught while the object lives.
class ConsoleCatcher {
public:
    explicit ConsoleCatcher(const QString& tag)
    {
        _tag = tag;
        _lines.clear();
        _previous = qInstallMessageHandler(&ConsoleCatcher::handle);
    }
    ~ConsoleCatcher() { qInstallMessageHandler(_previous); }
    QStringList lines() const { return _lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(_tag))
            _lines << message;
        _previous(type, context, message);
    }
    static inline QString _tag;
    static inline QStringList _lines;
    static inline QtMessageHandler _previous = nullptr;
};

void save(SettingsScreen& screen, BoxSeen* seen)
{
    answer_box(QMessageBox::Ok, seen);
    QTest::mouseClick(screen.save_btn, Qt::LeftButton);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void fresh_store_fills_the_form();
    void stored_numbers_are_read_data();
    void stored_numbers_are_read();
    void save_stores_trimmed_values_data();
    void save_stores_trimmed_values();
    void save_does_not_write_the_language();
    void language_switch_relabels_everything_and_lasts();
    void refused_save_is_told_and_keeps_the_form();
};

void TestSettings::fresh_store_fills_the_form()
{
    TempStore store;
    SettingsScreen screen;
    QCOMPARE(screen.store_name->text(), QStringLiteral("My Store"));
    QCOMPARE(screen.store_address->text(), QString());
    QCOMPARE(screen.store_phone->text(), QString());
    QCOMPARE(screen.receipt_footer->text(), QStringLiteral("Thank you!"));
    QCOMPARE(screen.promptpay_id->text(), QString());
    QCOMPARE(screen.promptpay_id->placeholderText(), QStringLiteral("Phone number or National ID"));
    QVERIFY(!screen.tax_enabled->isChecked());
    QCOMPARE(screen.tax_rate->text(), QStringLiteral("7.00 %"));
    QCOMPARE(screen.low_stock_alert->text(), QStringLiteral("5 ชิ้น/หน่วย"));
    QCOMPARE(screen.language->currentText(), QStringLiteral("ไทย (Thai)"));
    QCOMPARE(screen.title_lbl->text(), QStringLiteral("ตั้งค่าระบบ"));
    QCOMPARE(texts(screen.store_labels),
             (QStringList{"ชื่อร้าน:", "ที่อยู่:", "เบอร์โทรศัพท์:", "ข้อความท้ายใบเสร็จ:", "ภาษา (Language):"}));
    QCOMPARE(texts(screen.pay_labels), (QStringList{"หมายเลขพร้อมเพย์:", "", "อัตราภาษี:"}));
    QCOMPARE(screen.tax_enabled->text(), QStringLiteral("เปิดใช้งานภาษี (VAT)"));
    // Building the page neither switches nor stores the language.
    QCOMPARE(store.scalar("SELECT value FROM settings WHERE key = 'language'"), QStringLiteral("th"));
}

void TestSettings::stored_numbers_are_read_data()
{
    QTest::addColumn<QString>("rate_text");
    QTest::addColumn<QString>("alert_text");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("alert");
    QTest::addColumn<QStringList>("console");
    QTest::newRow("readable") << "7.5" << "12" << 7.5 << 12 << QStringList();
    QTest::newRow("beyond the ranges show at the bounds") << "250" << "20000" << 100.0 << 9999 << QStringList();
    QTest::newRow("rate is no number")
        << "abc" << "5" << 7.0 << 5 << QStringList{"[Settings] Unreadable setting tax_rate \"abc\": showing 7"};
    QTest::newRow("rate is not a number")
        << "nan" << "5" << 7.0 << 5 << QStringList{"[Settings] Unreadable setting tax_rate \"nan\": showing 7"};
    QTest::newRow("alert is no whole number")
        << "7" << "4.5" << 7.0 << 5 << QStringList{"[Settings] Unreadable setting low_stock_alert \"4.5\": showing 5"};
    QTest::newRow("both empty") << "" << "" << 7.0 << 5
                                << QStringList{"[Settings] Unreadable setting tax_rate \"\": showing 7",
                                               "[Settings] Unreadable setting low_stock_alert \"\": showing 5"};
}

void TestSettings::stored_numbers_are_read()
{
    QFETCH(QString, rate_text);
    QFETCH(QString, alert_text);
    QFETCH(double, rate);
    QFETCH(int, alert);
    QFETCH(QStringList, console);
    TempStore store;
    set_setting(QStringLiteral("tax_rate"), rate_text);
    set_setting(QStringLiteral("low_stock_alert"), alert_text);
    std::unique_ptr<SettingsScreen> screen;
    {
        ConsoleCatcher catcher(QStringLiteral("[Settings]"));
        screen = std::make_unique<SettingsScreen>();
        QCOMPARE(catcher.lines(), console);
    }
    QCOMPARE(screen->tax_rate->value(), rate);
    QCOMPARE(screen->low_stock_alert->value(), alert);
    // Saving writes what the form shows, which reads back.
    BoxSeen seen;
    save(*screen, &seen);
    QCOMPARE(store.scalar("SELECT value FROM settings WHERE key = 'tax_rate'").toDouble(), rate);
    QCOMPARE(store.scalar("SELECT value FROM settings WHERE key = 'low_stock_alert'"), QString::number(alert));
}

void TestSettings::save_stores_trimmed_values_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("stored_name");
    QTest::addColumn<QString>("stored_rate");
    QTest::newRow("7 is stored as 7.0") << "  Corner Shop  " << "7" << "Corner Shop" << "7.0";
    QTest::newRow("7.5 is stored as 7.5") << "Corner Shop" << "7.5" << "Corner Shop" << "7.5";
    QTest::newRow("empty name, rate 0") << "" << "0" << "" << "0.0";
    QTest::newRow("two decimals") << " A " << "12.25" << "A" << "12.25";
    QTest::newRow("the top of the range") << "B" << "100" << "B" << "100.0";
}

void TestSettings::save_stores_trimmed_values()
{
    QFETCH(QString, name);
    QFETCH(QString, rate);
    QFETCH(QString, stored_name);
    QFETCH(QString, stored_rate);
    TempStore store;
    SettingsScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    retype(screen.store_name, name);
    retype(screen.store_address, QStringLiteral("  12 Market Road "));
    retype(screen.store_phone, QStringLiteral(" 02-123-4567"));
    retype(screen.receipt_footer, QStringLiteral("Come again!  "));
    retype(screen.promptpay_id, QStringLiteral(" 0812345678 "));
    QTest::mouseClick(screen.tax_enabled, Qt::LeftButton, {}, QPoint(6, screen.tax_enabled->height() / 2));
    retype(screen.tax_rate, rate);
    retype(screen.low_stock_alert, QStringLiteral("20"));

    BoxSeen seen;
    save(screen, &seen);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("สำเร็จ"));
    QCOMPARE(seen.text, QStringLiteral("บันทึกตั้งค่าเรียบร้อยแล้ว"));
    QCOMPARE(seen.icon, int(QMessageBox::Information));
    const SettingsMap stored = get_all_settings();
    QCOMPARE(stored.at("store_name"), stored_name);
    QCOMPARE(stored.at("store_address"), QStringLiteral("12 Market Road"));
    QCOMPARE(stored.at("store_phone"), QStringLiteral("02-123-4567"));
    QCOMPARE(stored.at("receipt_footer"), QStringLiteral("Come again!"));
    QCOMPARE(stored.at("promptpay_id"), QStringLiteral("0812345678"));
    QCOMPARE(stored.at("tax_enabled"), QStringLiteral("1"));
    QCOMPARE(stored.at("tax_rate"), stored_rate);
    QCOMPARE(stored.at("low_stock_alert"), QStringLiteral("20"));
    // The form is not refilled: it still shows the blanks that were typed.
    QCOMPARE(screen.store_name->text(), name);
}

void TestSettings::save_does_not_write_the_language()
{
    TempStore store;
    SettingsScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.language->setFocus();
    QTest::keyClick(screen.language, Qt::Key_Down);
    QCOMPARE(screen.language->currentText(), QStringLiteral("English"));
    QCOMPARE(store.scalar("SELECT value FROM settings WHERE key = 'language'"), QStringLiteral("en"));
    // Changed behind the page's back: a save that wrote the language would undo this.
    set_setting(QStringLiteral("language"), QStringLiteral("th"));
    BoxSeen seen;
    save(screen, &seen);
    QCOMPARE(seen.title, QStringLiteral("Success"));
    QCOMPARE(store.scalar("SELECT value FROM settings WHERE key = 'language'"), QStringLiteral("th"));
}

void TestSettings::language_switch_relabels_everything_and_lasts()
{
    TempStore store;
    store.exec("INSERT INTO products (name, price, stock, min_stock, category) VALUES ('Tea', 20, 9, 5, 'Drinks')");
    auto window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->nav_buttons[3], Qt::LeftButton);
    SettingsScreen* settings = window->settings_screen;
    InventoryScreen* inventory = window->inventory_screen;
    QCOMPARE(window->stack->currentWidget(), settings);
    retype(settings->store_name, QStringLiteral("Not saved yet"));

    settings->language->setFocus();
    QTest::keyClick(settings->language, Qt::Key_Down);

    QCOMPARE(store.scalar("SELECT value FROM settings WHERE key = 'language'"), QStringLiteral("en"));
    QCOMPARE(nav_texts(*window), (QStringList{"🛒  Sales", "📦  Inventory", "📊  Reports", "⚙️  Settings"}));
    QCOMPARE(settings->title_lbl->text(), QStringLiteral("Settings"));
    QCOMPARE(settings->store_box->title(), QStringLiteral("Store Information"));
    QCOMPARE(settings->pay_box->title(), QStringLiteral("Payment"));
    QCOMPARE(settings->inv_box->title(), QStringLiteral("Inventory"));
    QCOMPARE(texts(settings->store_labels),
             (QStringList{"Store Name:", "Address:", "Phone:", "Receipt Footer:", "Language (ภาษา):"}));
    QCOMPARE(texts(settings->pay_labels), (QStringList{"PromptPay ID:", "", "VAT Rate:"}));
    QCOMPARE(texts(settings->inv_labels), QStringList{"Low Stock Alert:"});
    QCOMPARE(settings->tax_enabled->text(), QStringLiteral("Enable VAT"));
    QCOMPARE(settings->low_stock_alert->text(), QStringLiteral("5 units"));
    QCOMPARE(settings->save_btn->text(), QStringLiteral("💾  Save Settings"));
    QCOMPARE(settings->language->itemText(0), QStringLiteral("ไทย (Thai)"));
    // Unsaved edits stay in the form and out of the store.
    QCOMPARE(settings->store_name->text(), QStringLiteral("Not saved yet"));
    QCOMPARE(store.scalar("SELECT value FROM settings WHERE key = 'store_name'"), QStringLiteral("My Store"));

    QCOMPARE(inventory->search->placeholderText(), QStringLiteral("Search products..."));
    QCOMPARE(headers(*inventory),
             (QStringList{"Barcode", "Name", "Category", "Price", "Cost", "Stock", "Min Stock", "Actions"}));
    QCOMPARE(inventory->cat_filter->itemText(0), QStringLiteral("All Categories"));
    QCOMPARE(row_button_texts(*inventory), (QStringList{"Edit", "Stock", "Delete"}));
    QCOMPARE(inventory->summary_lbl->text(), QStringLiteral("1 products  |  0 low stock"));
    // The toolbar keeps the language the page was built in.
    QCOMPARE(inventory->add_btn->text(), QStringLiteral("+ เพิ่มสินค้า"));
    QCOMPARE(inventory->low_stock_btn->text(), QStringLiteral("⚠ สินค้าใกล้หมด"));

    // A restart, without pressing save, starts in English.
    window.reset();
    reset_translation_state();
    window = std::make_unique<MainWindow>();
    QCOMPARE(nav_texts(*window), (QStringList{"🛒  Sales", "📦  Inventory", "📊  Reports", "⚙️  Settings"}));
    QCOMPARE(window->settings_screen->language->currentText(), QStringLiteral("English"));
    QCOMPARE(window->settings_screen->title_lbl->text(), QStringLiteral("Settings"));
    QCOMPARE(window->inventory_screen->add_btn->text(), QStringLiteral("+ Add Product"));
    QCOMPARE(window->inventory_screen->summary_lbl->text(), QStringLiteral("1 products  |  0 low stock"));
}

void TestSettings::refused_save_is_told_and_keeps_the_form()
{
    TempStore store;
    SettingsScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    store.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'tax_rate'"
               " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    retype(screen.store_name, QStringLiteral(" New Name "));
    retype(screen.tax_rate, QStringLiteral("8.5"));
    retype(screen.low_stock_alert, QStringLiteral("9"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Settings\\] Could not save the settings: .*disk is full"));
    BoxSeen seen;
    save(screen, &seen);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("เกิดข้อผิดพลาด"));
    QVERIFY2(seen.text.startsWith(QStringLiteral("บันทึกตั้งค่าไม่สำเร็จ\n")), qPrintable(seen.text));
    QCOMPARE(seen.icon, int(QMessageBox::Warning));
    // Writes before the refused one stay; the rest were abandoned; the form keeps what was typed.
    const SettingsMap stored = get_all_settings();
    QCOMPARE(stored.at("store_name"), QStringLiteral("New Name"));
    QCOMPARE(stored.at("tax_rate"), QStringLiteral("7"));
    QCOMPARE(stored.at("low_stock_alert"), QStringLiteral("5"));
    QCOMPARE(screen.store_name->text(), QStringLiteral(" New Name "));
    QCOMPARE(screen.tax_rate->value(), 8.5);
    QCOMPARE(screen.low_stock_alert->value(), 9);
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
