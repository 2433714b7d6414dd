// The table of settings: each key is spelled once, and what it seeds, how it is stored and
// read, and who may change it stay exactly as stores and backups of the shop hold them.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Every key as the shop's stores hold it, written out as the reference: the text a new store
// is seeded with, the stored form of the default settings (what a save of untouched
// settings writes), a changed stored text that reads back as itself, and what changing the
// key needs ("" for anyone).
struct Reference {
    const char* key;
    const char* seeded;
    const char* default_form;
    const char* changed;
    const char* needs;
};

const Reference REFERENCE[] = {
    {"store_name", "My Store", "My Store", "ร้านสมชาย", "settings"},
    {"store_address", "", "", "12 Market Road", "settings"},
    {"store_phone", "", "", "02-123-4567", "settings"},
    {"tax_rate", "7", "7", "8.5", "settings"},
    {"tax_enabled", "0", "0", "1", "settings"},
    {"promptpay_id", "", "", "0812345678", "settings"},
    {"receipt_footer", "Thank you!", "Thank you!", "Come again", "settings"},
    {"low_stock_alert", "5", "5", "12", "settings"},
    {"currency", "THB", "THB", "USD", "settings"},
    {"language", "th", "th", "en", ""},
    {"backup_folder", "", "", "/srv/shop/backups", "backups"},
    {"backup_keep", "14", "14", "30", "backups"},
    {"last_backup_at", "", "", "2026-01-02 03:04:05", "settings"},
    {"printer_kind", "none", "none", "network", "settings"},
    {"printer_address", "", "", "192.168.1.50:9100", "settings"},
    {"printer_paper_dots", "576", "576", "384", "settings"},
    {"printer_mode", "image", "image", "text", "settings"},
    {"printer_code_page", "26", "26", "21", "settings"},
    {"printer_baud_rate", "9600", "9600", "19200", "settings"},
    {"print_after_sale", "1", "1", "0", "settings"},
    {"drawer_on_cash_sale", "1", "1", "0", "settings"},
    {"drawer_pin", "2", "2", "5", "settings"},
    {"prices_include_vat", "0", "0", "1", "settings"},
    {"tax_invoice_mode", "0", "0", "1", "settings"},
    {"seller_tax_id", "", "", "0105551234567", "settings"},
    {"seller_branch", "00000", "00000", "00012", "settings"},
    {"pos_registration", "", "", "E051234567890", "settings"},
    {"discount_limit", "0", "0.0", "20.5", "settings"},
    {"idle_lock_minutes", "5", "5", "3", "settings"},
    {"cash_out_limit", "0", "0.0", "500.0", "settings"},
    {"line_price_limit", "0", "0.0", "12.5", "settings"},
    {"scale_layout", "prefix=none;item=5;value=weight;digits=5;decimals=3;check=0",
     "prefix=none;item=5;value=weight;digits=5;decimals=3;check=0",
     "prefix=02,21,23-29;item=4;value=price;digits=5;decimals=2;check=1", "settings"},
    {"weight_shown", "kg", "kg", "g", "settings"},
    {"buddhist_era", "0", "0", "1", "settings"},
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

SettingsMap reference_map(const char* Reference::*column)
{
    SettingsMap map;
    for (const Reference& row : REFERENCE)
        map[text(row.key)] = text(row.*column);
    return map;
}

// The pairs as lines, so that a difference shows which key differs.
QStringList lines(const SettingsMap& map)
{
    QStringList lines;
    for (const auto& [key, value] : map)
        lines << key + QStringLiteral("=") + value;
    return lines;
}

} // namespace

class TestSettingsTable : public QObject {
    Q_OBJECT
private slots:
    void the_table_is_the_reference();
    void each_key_reads_back_what_it_stores_data();
    void each_key_reads_back_what_it_stores();
    void a_store_keeps_every_key_through_a_restart_data() { add_engine_column(); }
    void a_store_keeps_every_key_through_a_restart();
    void a_cashier_changes_only_the_language_alone_data() { add_engine_column(); }
    void a_cashier_changes_only_the_language_alone();
};

void TestSettingsTable::the_table_is_the_reference()
{
    QStringList keys;
    QStringList seeds;
    QStringList needs;
    for (const SettingRow& row : setting_rows()) {
        keys << QString::fromLatin1(row.key);
        seeds << QString::fromUtf8(row.seeded_default);
        needs << (row.needs ? permission_code(*row.needs) : QString());
        // The enum names each row by its place.
        QCOMPARE(int(setting_row(row.id).id), int(row.id));
        QCOMPARE(setting_named(QString::fromLatin1(row.key)).value_or(Setting(-1)), row.id);
    }
    QStringList reference_keys;
    QStringList reference_seeds;
    QStringList reference_needs;
    for (const Reference& row : REFERENCE) {
        reference_keys << text(row.key);
        reference_seeds << text(row.seeded);
        reference_needs << text(row.needs);
    }
    QCOMPARE(keys, reference_keys);
    QCOMPARE(seeds, reference_seeds);
    QCOMPARE(needs, reference_needs);
    // Untouched settings are written as the program always wrote them.
    QCOMPARE(lines(ShopSettings::defaults().stored_form()), lines(reference_map(&Reference::default_form)));
    // A key no code knows is the owner's to change.
    QCOMPARE(needed_to_change(QStringLiteral("backup_something_new")), std::optional<Permission>(Permission::Settings));
    QVERIFY(!setting_named(QStringLiteral("Store_Name")));
}

void TestSettingsTable::each_key_reads_back_what_it_stores_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("changed");
    for (const Reference& row : REFERENCE)
        QTest::newRow(row.key) << text(row.key) << text(row.changed);
}

void TestSettingsTable::each_key_reads_back_what_it_stores()
{
    QFETCH(QString, key);
    QFETCH(QString, changed);
    const std::optional<Setting> setting = setting_named(key);
    QVERIFY(setting);
    // Default → stored → read gives the default; a changed text → read → stored gives the
    // text; and neither touches another key.
    const ShopSettings defaults = ShopSettings::defaults();
    QCOMPARE(lines(ShopSettings::from(defaults.stored_form()).stored_form()), lines(defaults.stored_form()));
    QCOMPARE(ShopSettings::from({{key, default_setting(*setting)}}).stored_form({*setting}).at(key),
             defaults.stored_form({*setting}).at(key));
    SettingsMap expected = defaults.stored_form();
    expected[key] = changed;
    QCOMPARE(lines(ShopSettings::from({{key, changed}}).stored_form()), lines(expected));
}

void TestSettingsTable::a_store_keeps_every_key_through_a_restart()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    QCOMPARE(lines(shop.store().settings().get_all_settings()), lines(reference_map(&Reference::seeded)));
    const SettingsMap changed = reference_map(&Reference::changed);
    shop.store().settings().save(changed, shop.access().actor());
    shop.restart();
    QCOMPARE(lines(shop.store().settings().get_all_settings()), lines(changed));
    QCOMPARE(lines(shop.store().settings().load().stored_form()), lines(changed));
}

void TestSettingsTable::a_cashier_changes_only_the_language_alone()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Access& access = shop.access();
    access.create_first_owner(QStringLiteral("Malee"), QStringLiteral("4821"));
    const std::int64_t nok
        = access.add_user(QStringLiteral("Nok"), Role::Cashier, QStringLiteral("1357"), access.actor());
    access.sign_in(nok, QStringLiteral("1357"));
    SettingsStore& settings = shop.store().settings();
    settings.save({{key_name(Setting::Language), QStringLiteral("en")}}, access.actor());
    QCOMPARE(settings.load().language, QStringLiteral("en"));
    // Each key refused with exactly what the table says it needs, and nothing stored.
    const std::pair<Setting, Permissions> refused[] = {
        {Setting::BackupKeep, {Permission::Backups}},
        {Setting::CashOutLimit, {Permission::Settings}},
    };
    for (const auto& [setting, needs] : refused) {
        try {
            settings.save({{key_name(setting), QStringLiteral("3")}}, access.actor());
            QFAIL(qPrintable(key_name(setting) + QStringLiteral(" was saved by a cashier alone")));
        } catch (const PermissionRefused& refusal) {
            QCOMPARE(permission_codes(refusal.permissions), permission_codes(needs));
        }
        QCOMPARE(settings.get_setting(key_name(setting)), default_setting(setting));
    }
}

KESTROVA_TEST_MAIN(TestSettingsTable)
#include "test_settings_table.moc"
