// The settings page's label scale: the owner lays out the scale's barcodes with the
// controls, sees a code of that layout read back, and saves it with the rest of the page;
// a layout no scale prints is refused before anything is stored.

#include "core/access/access.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/settings/settings_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

void tick(QWidget* page, const QString& name)
{
    auto* box = find<QCheckBox>(page, name);
    QVERIFY2(box && box->isVisible(), qPrintable(name));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QString example(const QWidget* page)
{
    return find<QLabel>(page, "scale_example")->text();
}

void save(const QWidget* page)
{
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(page, "save_btn"));
}

QStringList lines(const SettingsMap& map)
{
    QStringList lines;
    for (const auto& [key, value] : map)
        lines << key + QStringLiteral("=") + value;
    return lines;
}

} // namespace

class TestScaleSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void owner_sets_the_layout_and_sees_a_code_read_data() { add_engine_column(); }
    void owner_sets_the_layout_and_sees_a_code_read();
    void a_layout_no_scale_prints_is_refused_data();
    void a_layout_no_scale_prints_is_refused();
    void the_section_in_thai();

private:
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestScaleSettings::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestScaleSettings::owner_sets_the_layout_and_sees_a_code_read()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine, QStringLiteral("en"));
    shop.access().create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
    {
        SettingsScreen page(shop.context());
        show_page(&page);
        open_category(&page, "scale_box");
        // No scale yet: the example is read with 20, and the owner is told no code is read.
        // 2 0 1 2 3 4 5 0 1 2 3 4: 2+0+1+6+3+12+5+0+1+6+3+12 = 51 → check 9.
        QCOMPARE(example(&page),
                 QStringLiteral("2012345012349 → item 12345, 1.234 kg\n"
                                "No prefix is ticked: no barcode is read as the scale's."));

        // Prefixes 02 and 21; 4 item digits, a price of 5 digits to the satang, with its check.
        tick(&page, "scale_prefix_02");
        tick(&page, "scale_prefix_21");
        retype(find<QSpinBox>(&page, "scale_item_digits"), "4");
        // 4 + 5 is 9: the example says what is wrong while the layout is half made.
        QCOMPARE(example(&page),
                 QStringLiteral("The digits of the item code and of the weight or price, with its "
                                "check digit if used, must add up to 10."));
        choose(find<QComboBox>(&page, "scale_value_kind"), "Price (baht)");
        retype(find<QSpinBox>(&page, "scale_decimals"), "2");
        tick(&page, "scale_value_check");
        // 02, item 1234, the check of 01234 (5+: 0, 2-: 2, 5-: 9, 5+: 6, 2-: 8 = 25; 30 − 25 = 5,
        // the 5- product of 1), price 01234 = ฿12.34.
        // 0 2 1 2 3 4 1 0 1 2 3 4: 0+6+1+6+3+12+1+0+1+6+3+12 = 51 → check 9.
        QCOMPARE(example(&page), QStringLiteral("0212341012349 → item 1234, ฿12.34"));

        open_category(&page, "store_box");
        save(&page);
        QCOMPARE(MessageBox::last().text, QStringLiteral("Settings saved successfully."));
    }
    QCOMPARE(shop.store().settings().get_setting(QStringLiteral("scale_layout"), QString()),
             QStringLiteral("prefix=02,21;item=4;value=price;digits=5;decimals=2;check=1"));
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'settings_change'"), QStringLiteral("1"));
    QVERIFY(shop.scalar("SELECT detail FROM audit_log WHERE action = 'settings_change'").startsWith("scale_layout:"));
    // What the till will read with it: the example's code.
    const std::optional<ScaleReading> reading
        = decode_scale_barcode(QStringLiteral("0212341012349"), shop.store().settings().load().scale_layout);
    QVERIFY(reading);
    QCOMPARE(reading->item_code, QStringLiteral("1234"));
    QCOMPARE(reading->price, std::optional<double>(12.34));

    // The page opened again shows the layout stored.
    SettingsScreen again(shop.context());
    show_page(&again);
    open_category(&again, "scale_box");
    QStringList ticked;
    for (const QString& prefix : ScaleLayout::allowed_prefixes()) {
        if (find<QCheckBox>(&again, "scale_prefix_" + prefix)->isChecked())
            ticked << prefix;
    }
    QCOMPARE(ticked, (QStringList{"02", "21"}));
    QCOMPARE(find<QSpinBox>(&again, "scale_item_digits")->value(), 4);
    QCOMPARE(find<QComboBox>(&again, "scale_value_kind")->currentText(), QStringLiteral("Price (baht)"));
    QCOMPARE(find<QSpinBox>(&again, "scale_value_digits")->value(), 5);
    QCOMPARE(find<QSpinBox>(&again, "scale_decimals")->value(), 2);
    QVERIFY(find<QCheckBox>(&again, "scale_value_check")->isChecked());
    QCOMPARE(example(&again), QStringLiteral("0212341012349 → item 1234, ฿12.34"));
}

void TestScaleSettings::a_layout_no_scale_prints_is_refused_data()
{
    QTest::addColumn<int>("item_digits");
    QTest::addColumn<int>("value_digits");
    QTest::addColumn<bool>("price");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("field");
    QTest::newRow("6 + 5 digits") << 6 << 5 << false << false
                                  << "The digits of the item code and of the weight or price, with its check digit "
                                     "if used, must add up to 10."
                                  << "scale_item_digits";
    QTest::newRow("a check digit on 6 digits")
        << 3 << 6 << false << true << "A check digit of the weight or price is only for 4 or 5 digits."
        << "scale_value_check";
    // The weight's 3 decimals kept when the value becomes a price.
    QTest::newRow("a price to 3 decimals") << 5 << 5 << true << false
                                           << "A weight has at most 3 decimals (grams), a price at most 2 (satang), "
                                              "and never more than its digits."
                                           << "scale_decimals";
}

void TestScaleSettings::a_layout_no_scale_prints_is_refused()
{
    QFETCH(int, item_digits);
    QFETCH(int, value_digits);
    QFETCH(bool, price);
    QFETCH(bool, check);
    QFETCH(QString, fault);
    QFETCH(QString, field);
    TestShop shop(QStringLiteral("en"));
    const SettingsMap before = shop.store().settings().get_all_settings();
    SettingsScreen page(shop.context());
    show_page(&page);
    open_category(&page, "scale_box");
    tick(&page, "scale_prefix_20");
    retype(find<QSpinBox>(&page, "scale_item_digits"), QString::number(item_digits));
    retype(find<QSpinBox>(&page, "scale_value_digits"), QString::number(value_digits));
    if (price)
        choose(find<QComboBox>(&page, "scale_value_kind"), "Price (baht)");
    if (check)
        tick(&page, "scale_value_check");
    QCOMPARE(example(&page), fault);
    open_category(&page, "store_box");
    retype(find<QWidget>(&page, "store_name"), "Corner Shop");
    const int boxes = MessageBox::last().count;

    save(&page);

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::last().text, QStringLiteral("The label scale's layout cannot be saved:\n• ") + fault);
    QCOMPARE(shown_section(&page), QStringLiteral("scale_box"));
    QCOMPARE(page.focusWidget(), find<QWidget>(&page, field));
    // Nothing of the page is stored, the name typed elsewhere neither.
    QCOMPARE(lines(shop.store().settings().get_all_settings()), lines(before));
}

void TestScaleSettings::the_section_in_thai()
{
    TestShop shop;
    SettingsScreen page(shop.context());
    show_page(&page);
    open_category(&page, "scale_box");
    QCOMPARE(find<QGroupBox>(&page, "scale_box")->title(), QStringLiteral("เครื่องชั่งพิมพ์ฉลาก"));
    tick(&page, "scale_prefix_29");
    // 2 9 1 2 3 4 5 0 1 2 3 4: 2+27+1+6+3+12+5+0+1+6+3+12 = 78 → check 2.
    QCOMPARE(example(&page), QStringLiteral("2912345012342 → สินค้ารหัส 12345, 1.234 กก."));
}

KESTROVA_TEST_MAIN(TestScaleSettings)
#include "test_scale_settings.moc"
