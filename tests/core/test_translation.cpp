#include "core/text_catalogue.h"
#include "core/translation.h"
#include "support/test_main.h"

#include <QSet>
#include <QtTest>

using namespace kestrova;

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void catalogue_has_every_key_once_in_both_languages();
    void text_follows_the_cached_language_data();
    void text_follows_the_cached_language();
    void fields_are_filled_once();
    void set_lang_notifies_in_order();
    void same_listener_twice_is_called_once();
    void failing_listener_does_not_stop_the_others();
    void listener_added_during_notification_waits_for_the_next();
    void listener_of_a_destroyed_owner_is_skipped();
};

void TestTranslation::init()
{
    set_lang(QStringLiteral("th"));
}

void TestTranslation::catalogue_has_every_key_once_in_both_languages()
{
    QSet<QString> keys;
    for (const CatalogueRow& row : catalogue_rows()) {
        QVERIFY2(!keys.contains(QString::fromLatin1(row.key)), row.key);
        keys.insert(QString::fromLatin1(row.key));
    }
    QCOMPARE(catalogue_size(QStringLiteral("en")), int(keys.size()));
    QCOMPARE(catalogue_size(QStringLiteral("th")), int(keys.size()));
    QCOMPARE(*catalogue_text(QStringLiteral("en"), QStringLiteral("inv_adjust_stock_msg")),
             QStringLiteral("Add/remove stock for:\n{name}\n(use negative to reduce)"));
    QCOMPARE(*catalogue_text(QStringLiteral("th"), QStringLiteral("set_units")), QStringLiteral(" ชิ้น/หน่วย"));
    QCOMPARE(*catalogue_text(QStringLiteral("th"), QStringLiteral("nav_settings")),
             QStringLiteral("⚙️  ตั้งค่า"));
    QVERIFY(!catalogue_text(QStringLiteral("fr"), QStringLiteral("pos_cart")));
}

void TestTranslation::text_follows_the_cached_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Thai") << "th"
                          << "pos_cart"
                          << "ตะกร้าสินค้า";
    QTest::newRow("English") << "en"
                             << "pos_cart"
                             << "Cart";
    QTest::newRow("Thai total differs from column total") << "th"
                                                          << "pos_col_total"
                                                          << "รวม";
    QTest::newRow("unknown key shows as itself") << "th"
                                                 << "no_such_key"
                                                 << "no_such_key";
    // A language the catalogue does not know: the shared texts fall back to English,
    // the texts that were always chosen as "English only for en" to Thai.
    QTest::newRow("unknown language, shared text") << "fr"
                                                   << "pos_cart"
                                                   << "Cart";
    QTest::newRow("unknown language, page text") << "fr"
                                                 << "pos_quick_select"
                                                 << "เลือกด่วน";
    QTest::newRow("unknown language, message of our own") << "fr"
                                                          << "msg_error"
                                                          << "Error";
}

void TestTranslation::text_follows_the_cached_language()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    set_lang(language);
    QCOMPARE(get_lang(), language);
    QCOMPARE(t(key), expected);
}

void TestTranslation::fields_are_filled_once()
{
    set_lang(QStringLiteral("en"));
    // A value that itself looks like a field stays as it is.
    QCOMPARE(t(QStringLiteral("prod_barcode_taken"),
               {{"barcode", QStringLiteral("{name}")}, {"name", QStringLiteral("Tea")}}),
             QStringLiteral(
                 "The barcode \"{name}\" is already used by the product \"Tea\".\nChange the barcode, or cancel."));
    QCOMPARE(t(QStringLiteral("inv_adjust_stock_msg"), {}),
             QStringLiteral("Add/remove stock for:\n{name}\n(use negative to reduce)"));
}

void TestTranslation::set_lang_notifies_in_order()
{
    QObject a, b, c;
    QStringList calls;
    register_listener(&a, "retranslate_ui", [&] { calls << "a:" + get_lang(); });
    register_listener(&b, "retranslate_ui", [&] { calls << "b:" + t("pos_cart"); });
    register_listener(&c, "retranslate_ui", [&] { calls << "c"; });
    set_lang(QStringLiteral("en"));
    QCOMPARE(calls, QStringList({"a:en", "b:Cart", "c"}));
    calls.clear();
    set_lang(QStringLiteral("en")); // the same language still notifies everyone
    QCOMPARE(calls.size(), 3);
}

void TestTranslation::same_listener_twice_is_called_once()
{
    QObject screen;
    int calls = 0;
    register_listener(&screen, "retranslate_ui", [&] { ++calls; });
    register_listener(&screen, "retranslate_ui", [&] { ++calls; });
    set_lang(QStringLiteral("en"));
    QCOMPARE(calls, 1);
}

void TestTranslation::failing_listener_does_not_stop_the_others()
{
    QObject a, b, c;
    QStringList calls;
    register_listener(&a, "retranslate_ui", [&] { calls << "a"; });
    register_listener(&b, "retranslate_ui", [&] { throw std::runtime_error("broken"); });
    register_listener(&c, "retranslate_ui", [&] { calls << "c"; });
    set_lang(QStringLiteral("en"));
    QCOMPARE(calls, QStringList({"a", "c"}));
}

void TestTranslation::listener_added_during_notification_waits_for_the_next()
{
    QObject a, late;
    int late_calls = 0;
    register_listener(&a, "retranslate_ui", [&] { register_listener(&late, "retranslate_ui", [&] { ++late_calls; }); });
    set_lang(QStringLiteral("en"));
    QCOMPARE(late_calls, 0);
    set_lang(QStringLiteral("th"));
    QCOMPARE(late_calls, 1);
}

void TestTranslation::listener_of_a_destroyed_owner_is_skipped()
{
    int calls = 0;
    {
        QObject gone;
        register_listener(&gone, "retranslate_ui", [&] { ++calls; });
    }
    set_lang(QStringLiteral("en"));
    QCOMPARE(calls, 0);
}

KESTROVA_TEST_MAIN(TestTranslation)
#include "test_translation.moc"
