#include "core/data/till_config.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QStringList STORE_FIELDS = {"store_name", "store_address", "store_phone", "receipt_footer", "language"};
const QStringList PAY_FIELDS = {"promptpay_id", "tax_enabled", "tax_rate"};
const QStringList NAV = {"nav_sales", "nav_inventory", "nav_reports", "nav_settings"};

// The labels a person reads beside the fields, in order.
QStringList labels(const QWidget* page, const QStringList& fields)
{
    QStringList texts;
    for (const QString& name : fields) {
        auto* field = find<QWidget>(page, name);
        auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
        auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
        texts << (label ? label->text() : QStringLiteral("<no label>"));
    }
    return texts;
}

QString text_of(const QWidget* page, const QString& name)
{
    const QWidget* widget = find<QWidget>(page, name);
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->text();
    if (auto* list = qobject_cast<const QComboBox*>(widget))
        return list->currentText();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QStringLiteral("<no widget %1>").arg(name);
}

QStringList texts_of(const QWidget* page, const QStringList& names)
{
    QStringList texts;
    for (const QString& name : names)
        texts << text_of(page, name);
    return texts;
}

QString stored(TestShop& shop, const QString& key)
{
    return shop.store().settings().get_setting(key, QStringLiteral("<none>"));
}

QListWidget* categories(const QWidget* page)
{
    return find<QListWidget>(page, "settings_categories");
}

// The pairs as lines, so that a difference shows which key differs.
QStringList lines(const SettingsMap& map)
{
    QStringList lines;
    for (const auto& [key, value] : map)
        lines << key + QStringLiteral("=") + value;
    return lines;
}

void save(const QWidget* page)
{
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(page, "save_btn"));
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

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void fresh_store_fills_the_form();
    void stored_numbers_are_read_data();
    void stored_numbers_are_read();
    void save_stores_trimmed_values_data();
    void save_stores_trimmed_values();
    void save_does_not_write_the_language();
    void language_switch_relabels_everything_and_lasts();
    void refused_language_is_not_chosen();
    void refused_save_is_told_and_keeps_the_form();
    void tax_invoices_need_their_particulars();
    void categories_follow_the_keyboard_and_the_language();
    void each_category_saves_what_is_changed_data();
    void each_category_saves_what_is_changed();
    void a_problem_in_a_category_not_shown_is_shown_data();
    void a_problem_in_a_category_not_shown_is_shown();
    void one_save_stores_every_category_at_once();
    void till_section_writes_the_tills_own_file();
    void move_button_moves_the_shop_to_an_empty_server_database();

private:
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestSettings::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestSettings::fresh_store_fills_the_form()
{
    TestShop shop;
    SettingsScreen page(shop.context());
    QCOMPARE(texts_of(&page, {"store_name", "store_address", "store_phone", "receipt_footer", "promptpay_id"}),
             (QStringList{"My Store", "", "", "Thank you!", ""}));
    QCOMPARE(find<QLineEdit>(&page, "promptpay_id")->placeholderText(), QStringLiteral("Phone number or National ID"));
    QVERIFY(!find<QCheckBox>(&page, "tax_enabled")->isChecked());
    QCOMPARE(texts_of(&page, {"tax_rate", "low_stock_alert", "language"}),
             (QStringList{"7.00 %", "5 ชิ้น/หน่วย", "ไทย (Thai)"}));
    QCOMPARE(
        texts_of(&page, {"title_lbl", "store_box", "pay_box", "inv_box", "tax_enabled", "save_btn"}),
        (QStringList{"ตั้งค่าระบบ", "ข้อมูลร้านค้า", "ช่องทางชำระเงิน", "การจัดการคลัง", "เปิดใช้งานภาษี (VAT)", "💾  บันทึกข้อมูลตั้งค่า"}));
    QCOMPARE(labels(&page, STORE_FIELDS),
             (QStringList{"ชื่อร้าน:", "ที่อยู่:", "เบอร์โทรศัพท์:", "ข้อความท้ายใบเสร็จ:", "ภาษา (Language):"}));
    QCOMPARE(labels(&page, PAY_FIELDS), (QStringList{"หมายเลขพร้อมเพย์:", "", "อัตราภาษี:"}));
    QCOMPARE(categories(&page)->currentRow(), 0);
    QCOMPARE(shown_section(&page), QStringLiteral("store_box"));
    // Building the page neither switches nor stores the language.
    QCOMPARE(stored(shop, "language"), QStringLiteral("th"));
    QCOMPARE(get_lang(), QStringLiteral("th"));
}

void TestSettings::stored_numbers_are_read_data()
{
    QTest::addColumn<QString>("rate_text");
    QTest::addColumn<QString>("alert_text");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("alert");
    QTest::addColumn<QStringList>("console");
    QTest::newRow("readable") << "7.5"
                              << "12" << 7.5 << 12 << QStringList();
    QTest::newRow("beyond the ranges show at the bounds") << "250"
                                                          << "20000" << 100.0 << 9999 << QStringList();
    QTest::newRow("rate is no number") << "abc"
                                       << "5" << 7.0 << 5
                                       << QStringList{"[Settings] Unreadable setting tax_rate \"abc\": showing 7"};
    QTest::newRow("rate is not a number")
        << "nan"
        << "5" << 7.0 << 5 << QStringList{"[Settings] Unreadable setting tax_rate \"nan\": showing 7"};
    QTest::newRow("alert is no whole number")
        << "7"
        << "4.5" << 7.0 << 5 << QStringList{"[Settings] Unreadable setting low_stock_alert \"4.5\": showing 5"};
    QTest::newRow("both empty") << ""
                                << "" << 7.0 << 5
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
    TestShop shop;
    shop.set("tax_rate", rate_text);
    shop.set("low_stock_alert", alert_text);
    std::unique_ptr<SettingsScreen> page;
    {
        ConsoleCatcher catcher(QStringLiteral("[Settings]"));
        page = std::make_unique<SettingsScreen>(shop.context());
        QCOMPARE(catcher.lines(), console);
    }
    show_page(page.get());
    QCOMPARE(find<QDoubleSpinBox>(page.get(), "tax_rate")->value(), rate);
    QCOMPARE(find<QSpinBox>(page.get(), "low_stock_alert")->value(), alert);
    // Saving writes what the form shows, which reads back.
    save(page.get());
    QCOMPARE(stored(shop, "tax_rate").toDouble(), rate);
    QCOMPARE(stored(shop, "low_stock_alert"), QString::number(alert));
}

void TestSettings::save_stores_trimmed_values_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("stored_name");
    QTest::addColumn<QString>("stored_rate");
    QTest::newRow("7 is stored as 7.0") << "  Corner Shop  "
                                        << "7"
                                        << "Corner Shop"
                                        << "7.0";
    QTest::newRow("7.5 is stored as 7.5") << "Corner Shop"
                                          << "7.5"
                                          << "Corner Shop"
                                          << "7.5";
    QTest::newRow("empty name, rate 0") << ""
                                        << "0"
                                        << ""
                                        << "0.0";
    QTest::newRow("two decimals") << " A "
                                  << "12.25"
                                  << "A"
                                  << "12.25";
    QTest::newRow("the top of the range") << "B"
                                          << "100"
                                          << "B"
                                          << "100.0";
}

void TestSettings::save_stores_trimmed_values()
{
    QFETCH(QString, name);
    QFETCH(QString, rate);
    QFETCH(QString, stored_name);
    QFETCH(QString, stored_rate);
    TestShop shop;
    SettingsScreen page(shop.context());
    show_page(&page);
    open_category(&page, "store_box");
    retype(find<QLineEdit>(&page, "store_name"), name);
    retype(find<QLineEdit>(&page, "store_address"), "  12 Market Road ");
    retype(find<QLineEdit>(&page, "store_phone"), " 02-123-4567");
    retype(find<QLineEdit>(&page, "receipt_footer"), "Come again!  ");
    open_category(&page, "pay_box");
    retype(find<QLineEdit>(&page, "promptpay_id"), " 0812345678 ");
    auto* vat = find<QCheckBox>(&page, "tax_enabled");
    QTest::mouseClick(vat, Qt::LeftButton, {}, QPoint(6, vat->height() / 2)); // on the box itself
    auto* within = find<QCheckBox>(&page, "prices_include_vat");
    QTest::mouseClick(within, Qt::LeftButton, {}, QPoint(6, within->height() / 2));
    retype(find<QDoubleSpinBox>(&page, "tax_rate"), rate);
    open_category(&page, "inv_box");
    retype(find<QSpinBox>(&page, "low_stock_alert"), "20");
    const int boxes = MessageBox::last().count;

    save(&page);

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("สำเร็จ"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("บันทึกตั้งค่าเรียบร้อยแล้ว"));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Information);
    const SettingsMap settings = shop.store().settings().get_all_settings();
    QCOMPARE(settings.at("store_name"), stored_name);
    QCOMPARE(settings.at("store_address"), QStringLiteral("12 Market Road"));
    QCOMPARE(settings.at("store_phone"), QStringLiteral("02-123-4567"));
    QCOMPARE(settings.at("receipt_footer"), QStringLiteral("Come again!"));
    QCOMPARE(settings.at("promptpay_id"), QStringLiteral("0812345678"));
    QCOMPARE(settings.at("tax_enabled"), QStringLiteral("1"));
    QCOMPARE(settings.at("prices_include_vat"), QStringLiteral("1"));
    QCOMPARE(settings.at("tax_rate"), stored_rate);
    QCOMPARE(settings.at("low_stock_alert"), QStringLiteral("20"));
    // The form is not refilled: it still shows the blanks that were typed.
    QCOMPARE(text_of(&page, "store_name"), name);
}

void TestSettings::save_does_not_write_the_language()
{
    TestShop shop;
    SettingsScreen page(shop.context());
    show_page(&page);
    choose(find<QComboBox>(&page, "language"), "English");
    QCOMPARE(stored(shop, "language"), QStringLiteral("en"));
    // Changed behind the page's back: a save that wrote the language would undo this.
    shop.set("language", "th");

    save(&page);

    QCOMPARE(MessageBox::last().title, QStringLiteral("Success"));
    QCOMPARE(stored(shop, "language"), QStringLiteral("th"));
}

void TestSettings::language_switch_relabels_everything_and_lasts()
{
    TestShop shop;
    shop.add({.name = "Tea", .price = 20, .stock = 9, .barcode = "", .category = "Drinks", .cost = 0, .min_stock = 5});
    auto window = std::make_unique<MainWindow>(shop.context());
    window->show();
    // Every page has been seen in Thai before the switch.
    for (const char* page : {"nav_inventory", "nav_reports", "nav_settings"})
        click(find<QPushButton>(window.get(), page));
    const QWidget* settings = find<QWidget>(window.get(), "settings_screen");
    retype(find<QLineEdit>(settings, "store_name"), "Not saved yet");

    choose(find<QComboBox>(settings, "language"), "English");

    QCOMPARE(stored(shop, "language"), QStringLiteral("en"));
    QCOMPARE(texts_of(window.get(), NAV),
             (QStringList{"🛒  Sales", "📦  Inventory", "📊  Reports", "⚙️  Settings"}));
    QCOMPARE(texts_of(settings,
                      {"title_lbl", "store_box", "pay_box", "inv_box", "tax_enabled", "low_stock_alert", "save_btn"}),
             (QStringList{"Settings", "Store Information", "Payment", "Inventory", "Enable VAT", "5 units",
                          "💾  Save Settings"}));
    QCOMPARE(labels(settings, STORE_FIELDS),
             (QStringList{"Store Name:", "Address:", "Phone:", "Receipt Footer:", "Language (ภาษา):"}));
    QCOMPARE(labels(settings, PAY_FIELDS), (QStringList{"PromptPay ID:", "", "VAT Rate:"}));
    QCOMPARE(labels(settings, {"low_stock_alert"}), QStringList{"Low Stock Alert:"});
    QCOMPARE(find<QComboBox>(settings, "language")->itemText(0), QStringLiteral("ไทย (Thai)"));
    // Unsaved edits stay in the form and out of the store.
    QCOMPARE(text_of(settings, "store_name"), QStringLiteral("Not saved yet"));
    QCOMPARE(stored(shop, "store_name"), QStringLiteral("My Store"));

    click(find<QPushButton>(window.get(), "nav_inventory"));
    const QWidget* inventory = find<QWidget>(window.get(), "inventory_screen");
    auto* table = find<DataTableView>(inventory, "table");
    QCOMPARE(find<QLineEdit>(inventory, "search")->placeholderText(), QStringLiteral("Search products..."));
    QStringList headers;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        headers << table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Barcode", "Name", "Category", "Price", "Cost", "Stock", "Min Stock", "Actions"}));
    QCOMPARE(find<QComboBox>(inventory, "cat_filter")->itemText(0), QStringLiteral("All Categories"));
    QStringList row_buttons;
    for (const RowButton& button : qobject_cast<RowButtonsDelegate*>(table->itemDelegateForColumn(7))->buttons())
        row_buttons << button.text;
    QCOMPARE(row_buttons, (QStringList{"Edit", "Stock", "Delete"}));
    QCOMPARE(text_of(inventory, "summary_lbl"), QStringLiteral("1 product  |  0 low stock"));
    // The toolbar keeps the language the page was built in.
    QCOMPARE(texts_of(inventory, {"add_btn", "low_stock_btn"}), (QStringList{"+ เพิ่มสินค้า", "⚠ สินค้าใกล้หมด"}));

    // A restart, without pressing save, starts in English.
    window.reset();
    shop.restart();
    window = std::make_unique<MainWindow>(shop.context());
    window->show();
    QCOMPARE(texts_of(window.get(), NAV),
             (QStringList{"🛒  Sales", "📦  Inventory", "📊  Reports", "⚙️  Settings"}));
    for (const char* page : {"nav_inventory", "nav_settings"})
        click(find<QPushButton>(window.get(), page));
    QCOMPARE(texts_of(window.get(), {"language", "title_lbl", "add_btn", "summary_lbl"}),
             (QStringList{"English", "Settings", "+ Add Product", "1 product  |  0 low stock"}));
}

void TestSettings::refused_language_is_not_chosen()
{
    TestShop shop;
    SettingsScreen page(shop.context());
    show_page(&page);
    shop.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'language'"
              " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Settings\\] The language could not be stored: .*disk is full"));
    const int boxes = MessageBox::last().count;
    auto* language = find<QComboBox>(&page, "language");

    MessageBox::set_next_answer(MessageBox::Ok);
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("เกิดข้อผิดพลาด"));
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("บันทึกภาษาไม่สำเร็จ\n")),
             qPrintable(MessageBox::last().text));
    // The list goes back to the language still on screen.
    QCOMPARE(language->currentText(), QStringLiteral("ไทย (Thai)"));
    QCOMPARE(text_of(&page, "title_lbl"), QStringLiteral("ตั้งค่าระบบ"));
    QCOMPARE(get_lang(), QStringLiteral("th"));
    QCOMPARE(stored(shop, "language"), QStringLiteral("th"));
}

void TestSettings::refused_save_is_told_and_keeps_the_form()
{
    TestShop shop;
    SettingsScreen page(shop.context());
    show_page(&page);
    shop.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'tax_rate'"
              " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    retype(find<QLineEdit>(&page, "store_name"), " New Name ");
    open_category(&page, "pay_box");
    retype(find<QDoubleSpinBox>(&page, "tax_rate"), "8.5");
    open_category(&page, "inv_box");
    retype(find<QSpinBox>(&page, "low_stock_alert"), "9");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Settings\\] The settings could not be saved: .*disk is full"));
    const int boxes = MessageBox::last().count;

    save(&page);

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("เกิดข้อผิดพลาด"));
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("บันทึกตั้งค่าไม่สำเร็จ\n")),
             qPrintable(MessageBox::last().text));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    // The page's values are stored together or not at all; the form keeps what was typed.
    QCOMPARE(stored(shop, "store_name"), QStringLiteral("My Store"));
    QCOMPARE(stored(shop, "tax_rate"), QStringLiteral("7"));
    QCOMPARE(stored(shop, "low_stock_alert"), QStringLiteral("5"));
    QCOMPARE(text_of(&page, "store_name"), QStringLiteral(" New Name "));
    QCOMPARE(find<QDoubleSpinBox>(&page, "tax_rate")->value(), 8.5);
    QCOMPARE(find<QSpinBox>(&page, "low_stock_alert")->value(), 9);
}

void TestSettings::tax_invoices_need_their_particulars()
{
    TestShop shop;
    SettingsScreen page(shop.context());
    show_page(&page);
    open_category(&page, "invoice_box");
    auto* mode = find<QCheckBox>(&page, "tax_invoice_mode");
    QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(6, mode->height() / 2));
    // Only digits go into the tax ID and the branch, and no more of them than they have.
    retype(find<QLineEdit>(&page, "seller_tax_id"), "01-0555-1234567-9");
    QCOMPARE(text_of(&page, "seller_tax_id"), QStringLiteral("0105551234567"));
    retype(find<QLineEdit>(&page, "seller_branch"), "12");
    // Looking elsewhere when saving: the page goes back to the category at fault.
    open_category(&page, "store_box");
    const int boxes = MessageBox::last().count;

    save(&page);

    // VAT is off, the branch short and the machine's number missing: the box says each, and
    // nothing of the page is stored.
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("ยังเปิดใช้ใบกำกับภาษีไม่ได้:\n• ต้องเปิดใช้งานภาษี (VAT)\n"
                            "• รหัสสาขาต้องมี 5 หลัก (00000 คือสำนักงานใหญ่)\n"
                            "• ยังไม่ได้ระบุหมายเลขเครื่อง POS"));
    QCOMPARE(stored(shop, "tax_invoice_mode"), QStringLiteral("0"));
    QCOMPARE(stored(shop, "seller_tax_id"), QString());
    QCOMPARE(shown_section(&page), QStringLiteral("invoice_box"));
    QCOMPARE(page.focusWidget(), find<QWidget>(&page, "seller_branch"));

    open_category(&page, "pay_box");
    auto* vat = find<QCheckBox>(&page, "tax_enabled");
    QTest::mouseClick(vat, Qt::LeftButton, {}, QPoint(6, vat->height() / 2));
    open_category(&page, "invoice_box");
    retype(find<QLineEdit>(&page, "seller_branch"), "00012");
    retype(find<QLineEdit>(&page, "pos_registration"), " E051234567890 ");
    save(&page);
    QCOMPARE(MessageBox::last().text, QStringLiteral("บันทึกตั้งค่าเรียบร้อยแล้ว"));
    QCOMPARE(stored(shop, "tax_invoice_mode"), QStringLiteral("1"));
    QCOMPARE(stored(shop, "seller_tax_id"), QStringLiteral("0105551234567"));
    QCOMPARE(stored(shop, "seller_branch"), QStringLiteral("00012"));
    QCOMPARE(stored(shop, "pos_registration"), QStringLiteral("E051234567890"));
    QVERIFY(shop.store().settings().load().issues_tax_invoices());
}

void TestSettings::categories_follow_the_keyboard_and_the_language()
{
    TestShop shop;
    SettingsScreen page(shop.context());
    show_page(&page);
    auto* list = categories(&page);
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    QCOMPARE(
        names,
        (QStringList{"ข้อมูลร้านค้า", "ช่องทางชำระเงิน", "การจัดการคลัง", "เครื่องชั่งพิมพ์ฉลาก",
                     "🧾 ใบกำกับภาษีอย่างย่อ", "เครื่องพิมพ์ใบเสร็จและลิ้นชักเก็บเงิน",
                     "กะและลิ้นชักเงินสด", "ผู้ใช้และรหัส PIN", "ข้อมูลและการสำรองข้อมูล", "เครื่องขายนี้และที่เก็บข้อมูล", "จอลูกค้า"}));
    // Up and Down in the list walk the categories; the section beside follows.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(shown_section(&page), QStringLiteral("inv_box"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(shown_section(&page), QStringLiteral("pay_box"));
    QVERIFY(find<QWidget>(&page, "promptpay_id")->isVisible());
    QVERIFY(!find<QWidget>(&page, "store_name")->isVisible());
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(shown_section(&page), QStringLiteral("customer_display_box"));

    // A language chosen relabels the list, which stays on the category shown.
    open_category(&page, "store_box");
    choose(find<QComboBox>(&page, "language"), "English");
    names.clear();
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    QCOMPARE(names,
             (QStringList{"Store Information", "Payment", "Inventory", "Label scale", "🧾 Abbreviated tax invoice",
                          "Receipt printer and cash drawer", "Shifts and the cash drawer", "Users and PINs",
                          "Data and backups", "This till and its store", "Customer display"}));
    QCOMPARE(shown_section(&page), QStringLiteral("store_box"));
    // Every name is read whole beside the sections.
    for (int i = 0; i < list->count(); ++i)
        QVERIFY2(list->visualItemRect(list->item(i)).width() >= list->fontMetrics().horizontalAdvance(names[i]),
                 qPrintable(names[i]));
}

void TestSettings::each_category_saves_what_is_changed_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed"); // "" ticks or unticks a check box
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored_value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("store") << "store_box"
                           << "receipt_footer"
                           << " Come again "
                           << "receipt_footer"
                           << "Come again"
                           << "Come again";
    QTest::newRow("payment") << "pay_box"
                             << "promptpay_id"
                             << " 0812345678"
                             << "promptpay_id"
                             << "0812345678"
                             << "0812345678";
    QTest::newRow("stock") << "inv_box"
                           << "low_stock_alert"
                           << "12"
                           << "low_stock_alert"
                           << "12"
                           << "12 units";
    QTest::newRow("label scale") << "scale_box"
                                 << "scale_prefix_20"
                                 << ""
                                 << "scale_layout"
                                 << "prefix=20;item=5;value=weight;digits=5;decimals=3;check=0"
                                 << "on";
    QTest::newRow("tax invoice") << "invoice_box"
                                 << "pos_registration"
                                 << " E05 "
                                 << "pos_registration"
                                 << "E05"
                                 << "E05";
    QTest::newRow("printer") << "printer_box"
                             << "drawer_on_cash_sale"
                             << ""
                             << "drawer_on_cash_sale"
                             << "0"
                             << "off";
    QTest::newRow("shifts") << "shift_settings_box"
                            << "cash_out_limit"
                            << "500"
                            << "cash_out_limit"
                            << "500.0"
                            << "฿ 500.00";
    QTest::newRow("users") << "users_box"
                           << "users_idle_minutes"
                           << "3"
                           << "idle_lock_minutes"
                           << "3"
                           << "3 min";
    QTest::newRow("users: line price limit") << "users_box"
                                             << "users_line_price_limit"
                                             << "12.5"
                                             << "line_price_limit"
                                             << "12.5"
                                             << "฿ 12.50";
    QTest::newRow("data") << "data_box"
                          << "backup_keep"
                          << "30"
                          << "backup_keep"
                          << "30"
                          << "30 newest";
}

void TestSettings::each_category_saves_what_is_changed()
{
    QFETCH(QString, category);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, stored_value);
    QFETCH(QString, shown);
    TestShop shop(QStringLiteral("en"));
    if (category == QLatin1String("users_box")) // the limits are shown once PINs are on
        shop.access().create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
    SettingsMap expected = shop.store().settings().get_all_settings();
    {
        SettingsScreen page(shop.context());
        show_page(&page);
        open_category(&page, category);
        auto* widget = find<QWidget>(&page, field);
        QVERIFY2(widget->isVisible(), qPrintable(field));
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setFocus();
            QTest::keyClick(check, Qt::Key_Space);
        } else {
            retype(widget, typed);
        }
        // Saved from another category: the one Save is the page's, not the section's.
        open_category(&page, category == QLatin1String("store_box") ? "pay_box" : "store_box");
        save(&page);
        QCOMPARE(MessageBox::last().text, QStringLiteral("Settings saved successfully."));
    }
    // That key alone is written, with its one record.
    expected[key] = stored_value;
    QCOMPARE(lines(shop.store().settings().get_all_settings()), lines(expected));
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'settings_change'"), QStringLiteral("1"));
    QVERIFY(shop.scalar("SELECT detail FROM audit_log WHERE action = 'settings_change'").startsWith(key + ":"));

    // The page opened again shows it.
    SettingsScreen again(shop.context());
    show_page(&again);
    open_category(&again, category);
    auto* widget = find<QWidget>(&again, field);
    if (auto* check = qobject_cast<QCheckBox*>(widget))
        QCOMPARE(check->isChecked() ? QStringLiteral("on") : QStringLiteral("off"), shown);
    else
        QCOMPARE(text_of(&again, field), shown);
}

void TestSettings::a_problem_in_a_category_not_shown_is_shown_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message_start");
    QTest::newRow("tax invoice without its particulars") << "invoice_box"
                                                         << "seller_tax_id"
                                                         << "Tax invoices cannot be turned on yet:";
    QTest::newRow("printer device that is a file") << "printer_box"
                                                   << "printer_address"
                                                   << "{file} is not a printer's device";
}

void TestSettings::a_problem_in_a_category_not_shown_is_shown()
{
    QFETCH(QString, category);
    QFETCH(QString, field);
    QFETCH(QString, message_start);
    TestShop shop(QStringLiteral("en"));
    const SettingsMap before = shop.store().settings().get_all_settings();
    QTemporaryDir folder;
    const QString plain_file = folder.filePath(QStringLiteral("receipts.txt"));
    QFile(plain_file).open(QIODevice::WriteOnly);
    SettingsScreen page(shop.context());
    show_page(&page);
    open_category(&page, category);
    if (category == QLatin1String("invoice_box")) {
        auto* mode = find<QCheckBox>(&page, "tax_invoice_mode");
        QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(6, mode->height() / 2));
    } else {
        choose(find<QComboBox>(&page, "printer_kind"), "USB (device file)");
        retype(find<QLineEdit>(&page, "printer_address"), plain_file);
    }
    open_category(&page, "store_box");
    retype(find<QLineEdit>(&page, "store_name"), "Corner Shop");
    const int boxes = MessageBox::last().count;

    save(&page);

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    QVERIFY2(MessageBox::last().text.startsWith(QString(message_start).replace("{file}", plain_file)),
             qPrintable(MessageBox::last().text));
    QCOMPARE(shown_section(&page), category);
    QCOMPARE(categories(&page)->currentItem()->text(), find<QGroupBox>(&page, category)->title());
    QCOMPARE(page.focusWidget(), find<QWidget>(&page, field));
    // Nothing of the page is stored, the name typed elsewhere neither.
    QCOMPARE(lines(shop.store().settings().get_all_settings()), lines(before));
}

void TestSettings::one_save_stores_every_category_at_once()
{
    TestShop shop(QStringLiteral("en"));
    shop.access().create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
    SettingsScreen page(shop.context());
    show_page(&page);
    // Only the till's own files and actions on people keep buttons of their own.
    QStringList buttons;
    for (const QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->objectName().contains(QLatin1String("save")))
            buttons << button->objectName();
    }
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"cd_save_btn", "save_btn", "till_save_btn"}));

    open_category(&page, "store_box");
    retype(find<QLineEdit>(&page, "store_name"), "Corner Shop");
    open_category(&page, "shift_settings_box");
    retype(find<QDoubleSpinBox>(&page, "cash_out_limit"), "250");
    open_category(&page, "users_box");
    retype(find<QDoubleSpinBox>(&page, "users_discount_limit"), "20");
    open_category(&page, "data_box");
    retype(find<QSpinBox>(&page, "backup_keep"), "7");
    save(&page);

    const ShopSettings stored = shop.store().settings().load();
    QCOMPARE(stored.store_name, QStringLiteral("Corner Shop"));
    QCOMPARE(stored.cash_out_limit, 250.0);
    QCOMPARE(stored.discount_limit, 20.0);
    QCOMPARE(stored.backup_keep(), 7);
    // One unit of work, one record of every key it changed.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'settings_change'"), QStringLiteral("1"));
    QCOMPARE(shop.scalar("SELECT detail FROM audit_log WHERE action = 'settings_change'"),
             QStringLiteral("backup_keep: \"14\" → \"7\"; cash_out_limit: \"0\" → \"250.0\"; "
                            "discount_limit: \"0\" → \"20.0\"; store_name: \"My Store\" → \"Corner Shop\""));
}

void TestSettings::till_section_writes_the_tills_own_file()
{
    TestShop shop(QStringLiteral("en"));
    SettingsScreen page(shop.context());
    show_page(&page);
    open_category(&page, "till_box");
    // A till that has no file yet: this computer's file, the computer's name.
    QCOMPARE(texts_of(&page, {"till_box", "till_name", "store_engine"}),
             (QStringList{"This till and its store", "", "On this computer (one till)"}));
    QCOMPARE(find<QLineEdit>(&page, "till_name")->placeholderText(), QSysInfo::machineHostName());
    QVERIFY(!find<QLineEdit>(&page, "server_host")->isEnabled());

    retype(find<QLineEdit>(&page, "till_name"), QStringLiteral("  Counter 2 "));
    auto* engine = find<QComboBox>(&page, "store_engine");
    engine->setFocus();
    QTest::keyClick(engine, Qt::Key_Down);
    QVERIFY(find<QLineEdit>(&page, "server_host")->isEnabled());
    retype(find<QLineEdit>(&page, "server_host"), QStringLiteral("192.168.1.10"));
    retype(find<QLineEdit>(&page, "server_database"), QStringLiteral("shop"));
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "till_save_btn"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("Saved. The till uses them from its next start."));

    const TillConfig config = TillConfig::read(shop.context().data_folder);
    QCOMPARE(config.till_name, QStringLiteral("Counter 2"));
    QCOMPARE(config.engine, TillConfig::Engine::PostgreSQL);
    QCOMPARE(config.host, QStringLiteral("192.168.1.10"));
    QCOMPARE(config.database, QStringLiteral("shop"));
    QCOMPARE(config.sslmode, QStringLiteral("prefer"));
    // The running till keeps its store and name until it starts again.
    QCOMPARE(shop.store().dialect().name, QStringLiteral("SQLite"));
    QCOMPARE(shop.store().till_name(), QSysInfo::machineHostName());
    SettingsScreen again(shop.context());
    QCOMPARE(texts_of(&again, {"till_name", "store_engine", "server_host", "server_port", "server_tls"}),
             (QStringList{"Counter 2", "On the shop's server (several tills)", "192.168.1.10", "5432", "prefer"}));
}

void TestSettings::move_button_moves_the_shop_to_an_empty_server_database()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop(QStringLiteral("en"));
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20.0, 10);
    shop.sell({{tea, 2}});
    TestDatabase server;
    const PostgresConfig admin = TestServer::admin_config();
    SettingsScreen page(shop.context());
    show_page(&page);
    open_category(&page, "till_box");
    auto* engine = find<QComboBox>(&page, "store_engine");
    engine->setFocus();
    QTest::keyClick(engine, Qt::Key_Down);
    retype(find<QLineEdit>(&page, "server_host"), admin.host);
    retype(find<QSpinBox>(&page, "server_port"), QString::number(admin.port));
    retype(find<QLineEdit>(&page, "server_database"), server.name());
    retype(find<QLineEdit>(&page, "server_user"), admin.user);
    auto* tls = find<QComboBox>(&page, "server_tls");
    tls->setFocus();
    QTest::keyClicks(tls, QStringLiteral("disable"));
    QCOMPARE(tls->currentText(), QStringLiteral("disable"));

    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "move_btn"));
    QVERIFY2(MessageBox::last().text.contains(QLatin1String("1 sale and 1 product copied and checked")),
             qPrintable(MessageBox::last().text));
    QCOMPARE(TillConfig::read(shop.context().data_folder).engine, TillConfig::Engine::PostgreSQL);
    QCOMPARE(TillConfig::read(shop.context().data_folder).database, server.name());
    {
        auto moved = Store::open_postgres(server.config());
        QCOMPARE(int(moved->sales().get_transactions().size()), 1);
    }

    // Again into the same database: refused, said so, and the file here is as it was.
    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "move_btn"));
    QCOMPARE(MessageBox::last().title, QStringLiteral("Error"));
    QVERIFY2(MessageBox::last().text.contains(QLatin1String("not empty")), qPrintable(MessageBox::last().text));
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
}

KESTROVA_TEST_MAIN(TestSettings)
#include "test_settings.moc"
