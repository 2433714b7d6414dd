#include "core/shop_settings.h"

#include "core/console.h"
#include "core/money.h"

#include <algorithm>
#include <stdexcept>

namespace kestrova {

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A whole number within [low, high], or the default.
int whole_in(const QString& text, const QString& fallback, long long low, long long high)
{
    const std::optional<long long> value = parse_whole(text);
    if (value && *value >= low && *value <= high)
        return int(*value);
    return int(parse_whole(fallback).value_or(0));
}

template <QString ShopSettings::*member>
void read_text(ShopSettings& into, const QString& text, const QString&)
{
    into.*member = text;
}

template <QString ShopSettings::*member>
QString write_text(const ShopSettings& from)
{
    return from.*member;
}

template <bool ShopSettings::*member>
void read_flag(ShopSettings& into, const QString& text, const QString&)
{
    into.*member = text == QLatin1String("1"); // only "1" turns a flag on
}

template <bool ShopSettings::*member>
QString write_flag(const ShopSettings& from)
{
    return flag(from.*member);
}

template <bool PrinterSettings::*member>
void read_printer_flag(ShopSettings& into, const QString& text, const QString&)
{
    into.printer.*member = text == QLatin1String("1");
}

template <bool PrinterSettings::*member>
QString write_printer_flag(const ShopSettings& from)
{
    return flag(from.printer.*member);
}

template <int PrinterSettings::*member>
QString write_printer_number(const ShopSettings& from)
{
    return QString::number(from.printer.*member);
}

#define TEXT(member) read_text<&ShopSettings::member>, write_text<&ShopSettings::member>
#define FLAG(member) read_flag<&ShopSettings::member>, write_flag<&ShopSettings::member>
#define PRINTER_FLAG(member) read_printer_flag<&PrinterSettings::member>, write_printer_flag<&PrinterSettings::member>

constexpr auto Page = SettingChange::WithPage;
constexpr auto Chosen = SettingChange::WhenChosen;
constexpr auto Program = SettingChange::ByProgram;
// The owner's, as every setting is unless its row says otherwise.
constexpr auto Owner = Permission::Settings;
constexpr auto WithBackups = Permission::Backups;

const std::vector<SettingRow>& table()
{
    static const std::vector<SettingRow> rows = {
        {Setting::StoreName, "store_name", "My Store", TEXT(store_name), Owner, "store_box", Page},
        {Setting::StoreAddress, "store_address", "", TEXT(store_address), Owner, "store_box", Page},
        {Setting::StorePhone, "store_phone", "", TEXT(store_phone), Owner, "store_box", Page},
        {Setting::TaxRate, "tax_rate", "7", TEXT(tax_rate_text), Owner, "pay_box", Page},
        {Setting::TaxEnabled, "tax_enabled", "0", FLAG(tax_enabled), Owner, "pay_box", Page},
        {Setting::PromptpayId, "promptpay_id", "", TEXT(promptpay_id), Owner, "pay_box", Page},
        {Setting::ReceiptFooter, "receipt_footer", "Thank you!", TEXT(receipt_footer), Owner, "store_box", Page},
        {Setting::LowStockAlert, "low_stock_alert", "5", TEXT(low_stock_alert_text), Owner, "inv_box", Page},
        {Setting::Currency, "currency", "THB", TEXT(currency), Owner, nullptr, Program},
        // Each person's own to choose.
        {Setting::Language, "language", "th", TEXT(language), std::nullopt, "store_box", Chosen},
        // Empty: the folder "backups" beside the store.
        {Setting::BackupFolder, "backup_folder", "", TEXT(backup_folder), WithBackups, "data_box", Chosen},
        {Setting::BackupKeep, "backup_keep", "14", TEXT(backup_keep_text), WithBackups, "data_box", Page},
        // "yyyy-MM-dd HH:mm:ss" of the last good backup.
        {Setting::LastBackupAt, "last_backup_at", "", TEXT(last_backup_at), Owner, nullptr, Program},
        // The receipt printer: none until the shop sets one up, so nothing is printed before.
        {Setting::PrinterKind, "printer_kind", "none",
         [](ShopSettings& into, const QString& text, const QString&) {
             into.printer.kind = printer_kind_from_code(text);
         },
         [](const ShopSettings& from) { return printer_kind_code(from.printer.kind); }, Owner, "printer_box", Page},
        {Setting::PrinterAddress, "printer_address", "",
         [](ShopSettings& into, const QString& text, const QString&) { into.printer.address = text.trimmed(); },
         [](const ShopSettings& from) { return from.printer.address; }, Owner, "printer_box", Page},
        {Setting::PrinterPaperDots, "printer_paper_dots", "576",
         [](ShopSettings& into, const QString& text, const QString& fallback) {
             into.printer.paper_dots = whole_in(text, fallback, 128, 1024);
             if (into.printer.paper_dots % 8 != 0) // raster rows are whole bytes
                 into.printer.paper_dots = whole_in(fallback, fallback, 128, 1024);
         },
         write_printer_number<&PrinterSettings::paper_dots>, Owner, "printer_box", Page},
        {Setting::PrinterMode, "printer_mode", "image",
         [](ShopSettings& into, const QString& text, const QString&) {
             into.printer.mode = print_mode_from_code(text);
         },
         [](const ShopSettings& from) { return print_mode_code(from.printer.mode); }, Owner, "printer_box", Page},
        {Setting::PrinterCodePage, "printer_code_page", "26",
         [](ShopSettings& into, const QString& text, const QString& fallback) {
             into.printer.code_page = whole_in(text, fallback, 0, 255);
         },
         write_printer_number<&PrinterSettings::code_page>, Owner, "printer_box", Page},
        {Setting::PrinterBaudRate, "printer_baud_rate", "9600",
         [](ShopSettings& into, const QString& text, const QString& fallback) {
             into.printer.baud_rate = whole_in(text, fallback, 1, 4000000);
         },
         write_printer_number<&PrinterSettings::baud_rate>, Owner, "printer_box", Page},
        {Setting::PrintAfterSale, "print_after_sale", "1", PRINTER_FLAG(print_after_sale), Owner, "printer_box", Page},
        {Setting::DrawerOnCashSale, "drawer_on_cash_sale", "1", PRINTER_FLAG(drawer_on_cash_sale), Owner, "printer_box",
         Page},
        {Setting::DrawerPin, "drawer_pin", "2",
         [](ShopSettings& into, const QString& text, const QString&) {
             into.printer.drawer_pin = text.trimmed() == QLatin1String("5") ? 5 : 2;
         },
         write_printer_number<&PrinterSettings::drawer_pin>, Owner, "printer_box", Page},
        // Off, so that a store's prices keep the meaning they had when they were typed.
        {Setting::PricesIncludeVat, "prices_include_vat", "0", FLAG(prices_include_vat), Owner, "pay_box", Page},
        {Setting::TaxInvoiceMode, "tax_invoice_mode", "0", FLAG(tax_invoice_mode), Owner, "invoice_box", Page},
        {Setting::SellerTaxId, "seller_tax_id", "", TEXT(seller_tax_id), Owner, "invoice_box", Page},
        {Setting::SellerBranch, "seller_branch", "00000", TEXT(seller_branch), Owner, "invoice_box", Page},
        {Setting::PosRegistration, "pos_registration", "", TEXT(pos_registration), Owner, "invoice_box", Page},
        // Once PINs are on: the largest discount (baht) a cashier gives without an owner's
        // PIN, and the idle minutes after which the till locks (0: never).
        {Setting::DiscountLimit, "discount_limit", "0",
         [](ShopSettings& into, const QString& text, const QString&) {
             const std::optional<double> limit = parse_decimal(text);
             into.discount_limit = limit && *limit >= 0 ? *limit : 0.0;
         },
         [](const ShopSettings& from) { return shortest_decimal(from.discount_limit); }, Owner, "users_box", Page},
        {Setting::IdleLockMinutes, "idle_lock_minutes", "5",
         [](ShopSettings& into, const QString& text, const QString& fallback) {
             into.idle_lock_minutes = whole_in(text, fallback, 0, 24 * 60);
         },
         [](const ShopSettings& from) { return QString::number(from.idle_lock_minutes); }, Owner, "users_box", Page},
        // The most cash (baht) a cashier takes out of the drawer at once without an owner's
        // PIN: 0, every cash-out, until the owner sets a limit that suits the shop.
        {Setting::CashOutLimit, "cash_out_limit", "0",
         [](ShopSettings& into, const QString& text, const QString&) { into.cash_out_limit = read_limit(text); },
         [](const ShopSettings& from) { return shortest_decimal(from.cash_out_limit); }, Owner, "shift_settings_box",
         Page},
        // The most (baht) a cashier takes off one cart line by changing its price, its
        // quantity counted, without an owner's PIN: 0, every cut, until the owner sets one.
        {Setting::LinePriceLimit, "line_price_limit", "0",
         [](ShopSettings& into, const QString& text, const QString&) { into.line_price_limit = read_limit(text); },
         [](const ShopSettings& from) { return shortest_decimal(from.line_price_limit); }, Owner, "users_box", Page},
        // No prefixes: a shop without a label scale reads none of its own 2x codes as one.
        {Setting::ScaleLayout, "scale_layout", "prefix=none;item=5;value=weight;digits=5;decimals=3;check=0",
         [](ShopSettings& into, const QString& text, const QString& fallback) {
             // A layout that cannot be read, or that no scale prints, reads no code at all
             // rather than a wrong weight: the shop's own, with no prefixes.
             try {
                 ScaleLayout layout = ScaleLayout::parse(text);
                 if (layout.faults().isEmpty()) {
                     into.scale_layout = layout;
                     return;
                 }
                 console_line(QStringLiteral("[Settings] The label scale's layout \"%1\" breaks its rules: %2")
                                  .arg(text, layout.faults().join(QStringLiteral(", "))));
             } catch (const ScaleLayoutUnreadable& e) {
                 console_line(QStringLiteral("[Settings] %1").arg(QString::fromStdString(e.what())));
             }
             into.scale_layout = ScaleLayout::parse(fallback);
         },
         [](const ShopSettings& from) { return from.scale_layout.text(); }, Owner, "scale_box", Page},
        // How the screens show weights; anything but "g" reads as kilograms, as receipts print them.
        {Setting::WeightShown, "weight_shown", "kg",
         [](ShopSettings& into, const QString& text, const QString&) {
             into.weight_shown = text.trimmed() == QLatin1String("g") ? WeightShown::Grams : WeightShown::Kilograms;
         },
         [](const ShopSettings& from) {
             return from.weight_shown == WeightShown::Grams ? QStringLiteral("g") : QStringLiteral("kg");
         },
         Owner, "scale_box", Page},
        {Setting::BuddhistEra, "buddhist_era", "0", FLAG(buddhist_era), Owner, "invoice_box", Page},
    };
    return rows;
}

#undef TEXT
#undef FLAG
#undef PRINTER_FLAG

} // namespace

const std::vector<SettingRow>& setting_rows()
{
    return table();
}

const SettingRow& setting_row(Setting setting)
{
    const SettingRow& row = table().at(std::size_t(setting));
    Q_ASSERT(row.id == setting); // the rows are in the order of the enum
    return row;
}

QString key_name(Setting setting)
{
    return QString::fromLatin1(setting_row(setting).key);
}

std::optional<Setting> setting_named(const QString& key)
{
    for (const SettingRow& row : table()) {
        if (key == QLatin1String(row.key))
            return row.id;
    }
    return std::nullopt;
}

QString default_setting(Setting setting)
{
    return QString::fromUtf8(setting_row(setting).seeded_default);
}

std::optional<Permission> needed_to_change(const QString& key)
{
    const std::optional<Setting> known = setting_named(key);
    return known ? setting_row(*known).needs : std::optional<Permission>(Permission::Settings);
}

ShopSettings ShopSettings::from(const SettingsMap& stored)
{
    ShopSettings s;
    for (const SettingRow& row : table()) {
        const QString fallback = QString::fromUtf8(row.seeded_default);
        const auto found = stored.find(QString::fromLatin1(row.key));
        row.read(s, found == stored.end() ? fallback : found->second, fallback);
    }
    return s;
}

std::optional<double> ShopSettings::tax_rate() const
{
    return parse_decimal(tax_rate_text);
}

std::optional<long long> ShopSettings::low_stock_alert() const
{
    return parse_whole(low_stock_alert_text);
}

int ShopSettings::backup_keep() const
{
    const std::optional<long long> kept = parse_whole(backup_keep_text);
    if (!kept || *kept < 1)
        return parse_whole(default_setting(Setting::BackupKeep)).value_or(14);
    return int(std::min<long long>(*kept, 100000));
}

namespace {

bool all_digits(const QString& text, int count)
{
    return text.size() == count
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The particulars every tax invoice names its seller by.
QStringList seller_faults(const ShopSettings& settings)
{
    QStringList faults;
    if (!settings.tax_enabled)
        faults << QStringLiteral("set_invoice_needs_vat");
    if (!all_digits(settings.seller_tax_id, 13))
        faults << QStringLiteral("set_invoice_tax_id");
    if (!all_digits(settings.seller_branch, 5))
        faults << QStringLiteral("set_invoice_branch");
    return faults;
}

} // namespace

QStringList ShopSettings::tax_invoice_faults() const
{
    if (!tax_invoice_mode)
        return {};
    QStringList faults = seller_faults(*this);
    if (pos_registration.trimmed().isEmpty())
        faults << QStringLiteral("set_invoice_pos_reg");
    return faults;
}

QStringList ShopSettings::full_invoice_faults() const
{
    QStringList faults = seller_faults(*this);
    if (store_address.trimmed().isEmpty())
        faults << QStringLiteral("fti_needs_shop_address");
    return faults;
}

void ShopSettings::set_tax_rate(double percent)
{
    tax_rate_text = shortest_decimal(percent);
}

void ShopSettings::set_low_stock_alert(long long units)
{
    low_stock_alert_text = QString::number(units);
}

SettingsMap ShopSettings::stored_form(const std::vector<Setting>& settings) const
{
    SettingsMap chosen;
    for (const Setting setting : settings) {
        const SettingRow& row = setting_row(setting);
        chosen[QString::fromLatin1(row.key)] = row.write(*this);
    }
    return chosen;
}

SettingsMap ShopSettings::stored_form() const
{
    SettingsMap all;
    for (const SettingRow& row : table())
        all[QString::fromLatin1(row.key)] = row.write(*this);
    return all;
}

std::vector<Setting> settings_page_keys()
{
    std::vector<Setting> keys;
    for (const SettingRow& row : table()) {
        if (row.change == SettingChange::WithPage)
            keys.push_back(row.id);
    }
    return keys;
}

std::vector<Setting> printer_setting_keys()
{
    std::vector<Setting> keys;
    for (const SettingRow& row : table()) {
        if (row.section && QLatin1String(row.section) == QLatin1String("printer_box"))
            keys.push_back(row.id);
    }
    return keys;
}

double read_limit(const QString& stored)
{
    // A limit nobody can read, or one beyond any amount, lets nothing through alone.
    const std::optional<double> limit = parse_decimal(stored);
    return limit && amount_in_range(*limit) ? *limit : 0.0;
}

UnreadableVatRate::UnreadableVatRate(const QString& stored_text)
    : std::runtime_error(QStringLiteral("The VAT rate \"%1\" is not a number").arg(stored_text).toStdString())
    , stored(stored_text)
{
}

} // namespace kestrova
