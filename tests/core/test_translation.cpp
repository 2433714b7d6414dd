#include "core/database.h"
#include "core/translation.h"
#include "support/store_fixture.h"

#include <QtTest>

using namespace kestrova;
using kestrova::testing::TempStore;

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void catalogue_has_92_keys_in_both_languages();
    void text_follows_the_stored_language_data();
    void text_follows_the_stored_language();
    void unreadable_store_means_thai();
    void set_lang_stores_then_notifies_in_order();
    void same_listener_twice_is_called_once();
    void failing_listener_does_not_stop_the_others();
    void listener_added_during_notification_waits_for_the_next();
};

void TestTranslation::catalogue_has_92_keys_in_both_languages()
{
    QCOMPARE(catalogue_size(QStringLiteral("en")), 92);
    QCOMPARE(catalogue_size(QStringLiteral("th")), 92);
    QCOMPARE(*catalogue_text(QStringLiteral("en"), QStringLiteral("inv_adjust_stock_msg")),
             QStringLiteral("Add/remove stock for:\n{name}\n(use negative to reduce)"));
    QCOMPARE(*catalogue_text(QStringLiteral("th"), QStringLiteral("set_units")), QStringLiteral(" ชิ้น/หน่วย"));
    QCOMPARE(*catalogue_text(QStringLiteral("th"), QStringLiteral("nav_settings")), QStringLiteral("⚙️  ตั้งค่า"));
}

void TestTranslation::text_follows_the_stored_language_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fresh store is Thai") << QString() << "pos_cart" << "ตะกร้าสินค้า";
    QTest::newRow("English") << "en" << "pos_cart" << "Cart";
    QTest::newRow("unknown language falls back to English") << "fr" << "pos_cart" << "Cart";
    QTest::newRow("unknown key shows as itself") << "th" << "no_such_key" << "no_such_key";
    QTest::newRow("Thai total differs from column total") << "th" << "pos_col_total" << "รวม";
}

void TestTranslation::text_follows_the_stored_language()
{
    QFETCH(QString, stored);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempStore store;
    if (!stored.isEmpty())
        set_setting(QStringLiteral("language"), stored);
    QCOMPARE(t(key), expected);
    // The inline choices test for "en" alone.
    QCOMPARE(inline_text(QStringLiteral("E"), QStringLiteral("T")), stored == QLatin1String("en") ? "E" : "T");
}

void TestTranslation::unreadable_store_means_thai()
{
    TempStore store(false);
    set_db_path(store.root() + QStringLiteral("/missing/parent/data/pos.db"));
    QCOMPARE(get_lang(), QStringLiteral("th"));
    QCOMPARE(t(QStringLiteral("pos_cart")), QStringLiteral("ตะกร้าสินค้า"));
}

void TestTranslation::set_lang_stores_then_notifies_in_order()
{
    TempStore store;
    QCOMPARE(get_lang(), QStringLiteral("th"));
    QObject a, b, c;
    QStringList calls;
    register_listener(&a, "retranslate_ui", [&] { calls << "a:" + get_setting("language"); });
    register_listener(&b, "retranslate_ui", [&] { calls << "b:" + t("pos_cart"); });
    register_listener(&c, "retranslate_ui", [&] { calls << "c"; });
    set_lang(QStringLiteral("en"));
    QCOMPARE(calls, QStringList({"a:en", "b:Cart", "c"}));
    QCOMPARE(get_lang(), QStringLiteral("en"));
    calls.clear();
    set_lang(QStringLiteral("en"));   // the same language still notifies everyone
    QCOMPARE(calls.size(), 3);
}

void TestTranslation::same_listener_twice_is_called_once()
{
    TempStore store;
    QObject screen;
    int calls = 0;
    register_listener(&screen, "retranslate_ui", [&] { ++calls; });
    register_listener(&screen, "retranslate_ui", [&] { ++calls; });
    set_lang(QStringLiteral("en"));
    QCOMPARE(calls, 1);
}

void TestTranslation::failing_listener_does_not_stop_the_others()
{
    TempStore store;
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
    TempStore store;
    QObject a, late;
    int late_calls = 0;
    register_listener(&a, "retranslate_ui", [&] {
        register_listener(&late, "retranslate_ui", [&] { ++late_calls; });
    });
    set_lang(QStringLiteral("en"));
    QCOMPARE(late_calls, 0);
    set_lang(QStringLiteral("th"));
    QCOMPARE(late_calls, 1);
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "test_translation.moc"
