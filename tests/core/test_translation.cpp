/*
 * Checks the translation layer: a catalogue of keyed texts in English and Thai, a cached current
 * language that set_lang changes and t() reads, brace fields filled from a map, count-dependent
 * wording, and listeners that set_lang calls for each owner object. Because the language is cached
 * state shared by every test, init sets Thai first, and tests that need English switch to it
 * themselves. Each *_data slot streams rows that its test reads with QFETCH. The listener tests
 * depend on set_lang storing the new language before it calls listeners in registration order,
 * calling each owner and name once, and skipping owners that no longer exist.
 */
#include "core/text_catalogue.h"
#include "core/translation.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace kestrova;

// Qt Test runs these private slots in declaration order and pairs each *_data slot with the test
// of the same name, running that test once per row.
class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void catalogue_has_every_key_once_in_both_languages();
    void text_follows_the_cached_language_data();
    void text_follows_the_cached_language();
    void fields_are_filled_once();
    void count_words_agree_with_the_count_data();
    void count_words_agree_with_the_count();
    void no_english_count_is_followed_by_a_fixed_plural();
    void set_lang_notifies_in_order();
    void same_listener_twice_is_called_once();
    void failing_listener_does_not_stop_the_others();
    void listener_added_during_notification_waits_for_the_next();
    void listener_of_a_destroyed_owner_is_skipped();
};

// Qt Test calls init before every test function and every data row, so no test sees the language
// left behind by an earlier one.
void TestTranslation::init()
{
    set_lang(QStringLiteral("th"));
}

// Keys must be unique, and both languages must hold exactly as many texts as there are distinct
// keys; catalogue_text gives no value for an unknown language, unlike t(), which falls back.
void TestTranslation::catalogue_has_every_key_once_in_both_languages()
{
    QSet<QString> keys;
    for (const CatalogueRow& row : catalogue_rows()) {
        // A duplicate fails on its second occurrence, and the message names the key.
        QVERIFY2(!keys.contains(QString::fromLatin1(row.key)), row.key);
        keys.insert(QString::fromLatin1(row.key));
    }
    QCOMPARE(catalogue_size(QStringLiteral("en")), int(keys.size()));
    QCOMPARE(catalogue_size(QStringLiteral("th")), int(keys.size()));
    QCOMPARE(*catalogue_text(QStringLiteral("en"), QStringLiteral("inv_adjust_stock_msg")),
             QStringLiteral("Add/remove stock for:\n{name}\n(use negative to reduce)"));
    // The expected Thai text keeps its leading space, so the catalogue must store the text without
    // trimming it.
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
    // An unknown key comes back as the key itself rather than an empty string.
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
    // get_lang must return the language as it was set, even "fr", so the fallback happens only
    // when a text is looked up, not in the stored language.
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
    // With an empty field map, placeholders stay literally in the text rather than being blanked.
    QCOMPARE(t(QStringLiteral("inv_adjust_stock_msg"), {}),
             QStringLiteral("Add/remove stock for:\n{name}\n(use negative to reduce)"));
}

namespace {

// Six rows for `key`: English at 0, 1 and 2, then Thai (one form whatever the count) at the same.
void count_rows(const char* key, const QString& en0, const QString& en1, const QString& en2, const QString& th)
{
    // For key "held_row" and n = 1, this adds the rows "held_row, en, 1" with the singular English
    // text and "held_row, th, 1" with %1 replaced by 1. A Thai text without %1 is used as given;
    // its brace fields are filled later, in the test.
    const QString english[] = {en0, en1, en2};
    for (int n = 0; n <= 2; ++n) {
        QTest::addRow("%s, en, %d", key, n) << "en" << key << n << english[n];
        QTest::addRow("%s, th, %d", key, n) << "th" << key << n << (th.contains("%1") ? th.arg(n) : th);
    }
}

} // namespace

// The column order must match the order in which count_rows streams language, key, n and expected.
void TestTranslation::count_words_agree_with_the_count_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    count_rows("held_row", "09:15  ·  0 lines  ·  ฿ 47.00", "09:15  ·  1 line  ·  ฿ 47.00",
               "09:15  ·  2 lines  ·  ฿ 47.00", "09:15  ·  %1 รายการ  ·  ฿ 47.00");
    count_rows("x_held_cart", "Held 09:15, 0 lines", "Held 09:15, 1 line", "Held 09:15, 2 lines", "พัก 09:15 %1 รายการ");
    // This Thai text is taken whole from the catalogue, and the dereference assumes the key exists
    // there; the test then fills its fields in the expected text the same way.
    count_rows("hold_summary",
               "0 lines, ฿ 47.00. The cart is put aside and a new one starts; it takes no stock until it is sold.",
               "1 line, ฿ 47.00. The cart is put aside and a new one starts; it takes no stock until it is sold.",
               "2 lines, ฿ 47.00. The cart is put aside and a new one starts; it takes no stock until it is sold.",
               *catalogue_text("th", "hold_summary"));
    count_rows("shift_close_held",
               "This till still holds 0 carts that are not sold. They stay held after the shift closes. Close the "
               "shift anyway?",
               "This till still holds 1 cart that is not sold. It stays held after the shift closes. Close the "
               "shift anyway?",
               "This till still holds 2 carts that are not sold. They stay held after the shift closes. Close the "
               "shift anyway?",
               *catalogue_text("th", "shift_close_held"));
    count_rows("inv_summary", "0 products  |  0 low stock", "1 product  |  0 low stock", "2 products  |  0 low stock",
               "สินค้าทั้งหมด %1 รายการ  |  สินค้าใกล้หมด 0 รายการ");
    count_rows("inv_low_title_count", "Low Stock (0 items)", "Low Stock (1 item)", "Low Stock (2 items)",
               "สินค้าใกล้หมด (%1 รายการ)");
    count_rows("rep_cogs_note", "0 lines at today's cost", "1 line at today's cost", "2 lines at today's cost",
               "%1 รายการคิดที่ทุนปัจจุบัน");
    count_rows("imp_confirm", "Store 0 products", "Store 1 product", "Store 2 products", "บันทึกสินค้า %1 รายการ");
    count_rows("imp_done", "0 products are stored.", "1 product is stored.", "2 products are stored.",
               "บันทึกสินค้า %1 รายการแล้ว");
    count_rows("set_move_done",
               "The shop is on pos@host: 0 sales and 0 products copied and checked. Start the program again to use it.",
               "The shop is on pos@host: 1 sale and 1 product copied and checked. Start the program again to use it.",
               "The shop is on pos@host: 2 sales and 2 products copied and checked. Start the program again to use it.",
               *catalogue_text("th", "set_move_done"));
    count_rows("set_last_backup_old", "09:15: older than 0 days", "09:15: older than 1 day", "09:15: older than 2 days",
               "09:15: นานกว่า %1 วันแล้ว");
    count_rows("pos_backup_overdue", "⚠  No backup in the last 0 days: back up on the Settings page.",
               "⚠  No backup in the last 1 day: back up on the Settings page.",
               "⚠  No backup in the last 2 days: back up on the Settings page.",
               "⚠  ไม่ได้สำรองข้อมูลมา %1 วันแล้ว สำรองข้อมูลได้ที่หน้าตั้งค่า");
    count_rows("refund_more_than_left",
               "Only 0 of \"Tea\" can still be refunded (3 sold, 3 refunded before); 0 were asked for. Nothing was "
               "refunded.",
               "Only 0 of \"Tea\" can still be refunded (3 sold, 3 refunded before); 1 was asked for. Nothing was "
               "refunded.",
               "Only 0 of \"Tea\" can still be refunded (3 sold, 3 refunded before); 2 were asked for. Nothing was "
               "refunded.",
               *catalogue_text("th", "refund_more_than_left"));
}

void TestTranslation::count_words_agree_with_the_count()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(int, n);
    QFETCH(QString, expected);
    set_lang(language);
    // Every count field gets this value, so for n = 2 "{lines}" becomes "2" and the English word
    // choice must give the plural.
    const QString count = QString::number(n);
    // Every count the texts name gets `n`; the other fields fixed values.
    const QString text = t(key,
                           {{"count", count},
                            {"lines", count},
                            {"days", count},
                            {"sales", count},
                            {"products", count},
                            {"asked", count},
                            {"time", "09:15"},
                            {"total", "฿ 47.00"},
                            {"low", "0"},
                            {"server", "pos@host"},
                            {"left", "0"},
                            {"product", "Tea"},
                            {"sold", "3"},
                            {"refunded", "3"}});
    // Thai rows given whole from the catalogue still hold their fields: fill them alike.
    QString wanted = expected;
    // The expected strings written as literals hold no braces, so these replacements only change
    // the Thai rows taken whole from the catalogue.
    for (const char* field : {"count", "lines", "sales", "products", "asked"})
        wanted.replace(QStringLiteral("{%1}").arg(QLatin1String(field)), count);
    wanted.replace(QStringLiteral("{total}"), QStringLiteral("฿ 47.00"))
        .replace(QStringLiteral("{server}"), QStringLiteral("pos@host"))
        .replace(QStringLiteral("{left}"), QStringLiteral("0"))
        .replace(QStringLiteral("{product}"), QStringLiteral("Tea"))
        .replace(QStringLiteral("{sold}"), QStringLiteral("3"))
        .replace(QStringLiteral("{refunded}"), QStringLiteral("3"));
    QCOMPARE(text, wanted);
    // If t() and the expected text both kept a field such as "{x}" that neither filled, the
    // comparison above would still pass; this check catches that.
    QVERIFY2(!text.contains(QLatin1Char('{')), qPrintable(text));
}

// The pattern matches a field, one space and a lowercase word ending in s. "{lines} lines" matches
// with captures "lines" and "lines", but "{lines} {lines:line|lines}" does not, because a brace
// follows the space.
void TestTranslation::no_english_count_is_followed_by_a_fixed_plural()
{
    // "{lines} lines" reads "1 lines": a count before a plural word gives the word as a
    // choice, "{lines} {lines:line|lines}". A limit ({max}) is never 1; a verb after a name
    // and a title word after a number ("#{id} Details") are no plurals.
    static const QRegularExpression fixed_plural(QStringLiteral("\\{(\\w+)\\} ([a-z]+s)\\b"));
    // These words end in s and so match the pattern, but they follow a name as verbs and are not
    // plurals.
    static const QSet<QString> not_plurals = {"is", "was", "has", "needs", "belongs"};
    QStringList found;
    for (const CatalogueRow& row : catalogue_rows()) {
        const QString en = QString::fromUtf8(row.en);
        // globalMatch finds every occurrence in a text, so one key can add several entries.
        for (auto match = fixed_plural.globalMatch(en); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            if (m.captured(1) != QLatin1String("max") && !not_plurals.contains(m.captured(2)))
                found << QString::fromLatin1(row.key) + QStringLiteral(": ") + m.captured(0);
        }
    }
    // Collecting every offender first means a single failure message lists all the keys to fix.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

// b calls t() inside its listener and gets English, and a reads "en", which shows the language is
// stored before any listener runs.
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
    // set_lang does not compare against the current language before notifying.
    set_lang(QStringLiteral("en")); // the same language still notifies everyone
    QCOMPARE(calls.size(), 3);
}

// A second registration for the same owner and name adds no second call; the two lambdas are
// identical, so the test does not show which one is kept.
void TestTranslation::same_listener_twice_is_called_once()
{
    QObject screen;
    int calls = 0;
    register_listener(&screen, "retranslate_ui", [&] { ++calls; });
    register_listener(&screen, "retranslate_ui", [&] { ++calls; });
    set_lang(QStringLiteral("en"));
    QCOMPARE(calls, 1);
}

// b's exception does not escape set_lang, and c is still called after it, in order.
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

// A listener registered during a notification is not called in that same pass, only on the next
// set_lang.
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

// The owner is destroyed at the end of the block, before set_lang runs, so its listener must not
// be called.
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

// The Q_OBJECT class is declared in this .cpp file, so the moc output is included below for Qt
// Test to find its slots.
KESTROVA_TEST_MAIN(TestTranslation)
#include "test_translation.moc"
