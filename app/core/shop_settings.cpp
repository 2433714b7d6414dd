#include "core/shop_settings.h"

#include "core/money.h"

#include <algorithm>
#include <stdexcept>

namespace kestrova {

const std::vector<SettingKey>& setting_keys()
{
    static const std::vector<SettingKey> keys = {
        {"store_name", "My Store"},
        {"store_address", ""},
        {"store_phone", ""},
        {"tax_rate", "7"},
        {"tax_enabled", "0"},
        {"promptpay_id", ""},
        {"receipt_footer", "Thank you!"},
        {"low_stock_alert", "5"},
        {"currency", "THB"},
        {"language", "th"},
        {"backup_folder", ""}, // empty: the folder "backups" beside the store
        {"backup_keep", "14"},
        {"last_backup_at", ""}, // "yyyy-MM-dd HH:mm:ss" of the last good backup
        // The receipt printer: none until the shop sets one up, so nothing is printed before.
        {"printer_kind", "none"},
        {"printer_address", ""},
        {"printer_paper_dots", "576"},
        {"printer_mode", "image"},
        {"printer_code_page", "26"},
        {"printer_baud_rate", "9600"},
        {"print_after_sale", "1"},
        {"drawer_on_cash_sale", "1"},
        {"drawer_pin", "2"},
        // Off, so that a store's prices keep the meaning they had when they were typed.
        {"prices_include_vat", "0"},
        {"tax_invoice_mode", "0"},
        {"seller_tax_id", ""},
        {"seller_branch", "00000"},
        {"pos_registration", ""},
        // Once PINs are on: the largest discount (baht) a cashier gives without an owner's
        // PIN, and the idle minutes after which the till locks (0: never).
        {"discount_limit", "0"},
        {"idle_lock_minutes", "5"},
        // The most cash (baht) a cashier takes out of the drawer at once without an owner's
        // PIN: 0, every cash-out, until the owner sets a limit that suits the shop.
        {"cash_out_limit", "0"},
    };
    return keys;
}

QString default_setting(const QString& key)
{
    for (const SettingKey& known : setting_keys()) {
        if (key == QLatin1String(known.key))
            return QString::fromUtf8(known.seeded_default);
    }
    return QString();
}

namespace {

QString read(const SettingsMap& stored, const char* key)
{
    const auto found = stored.find(QString::fromLatin1(key));
    return found == stored.end() ? default_setting(QString::fromLatin1(key)) : found->second;
}

// A whole number within [low, high], or the key's default.
int read_int(const SettingsMap& stored, const char* key, long long low, long long high)
{
    const std::optional<long long> value = parse_whole(read(stored, key));
    if (value && *value >= low && *value <= high)
        return int(*value);
    return int(*parse_whole(default_setting(QString::fromLatin1(key))));
}

PrinterSettings read_printer(const SettingsMap& stored)
{
    PrinterSettings p;
    p.kind = printer_kind_from_code(read(stored, "printer_kind"));
    p.address = read(stored, "printer_address").trimmed();
    p.paper_dots = read_int(stored, "printer_paper_dots", 128, 1024);
    if (p.paper_dots % 8 != 0) // raster rows are whole bytes
        p.paper_dots = int(*parse_whole(default_setting(QStringLiteral("printer_paper_dots"))));
    p.mode = print_mode_from_code(read(stored, "printer_mode"));
    p.code_page = read_int(stored, "printer_code_page", 0, 255);
    p.baud_rate = read_int(stored, "printer_baud_rate", 1, 4000000);
    p.print_after_sale = read(stored, "print_after_sale") == QLatin1String("1");
    p.drawer_on_cash_sale = read(stored, "drawer_on_cash_sale") == QLatin1String("1");
    p.drawer_pin = read(stored, "drawer_pin").trimmed() == QLatin1String("5") ? 5 : 2;
    return p;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

ShopSettings ShopSettings::from(const SettingsMap& stored)
{
    ShopSettings s;
    s.store_name = read(stored, "store_name");
    s.store_address = read(stored, "store_address");
    s.store_phone = read(stored, "store_phone");
    s.tax_rate_text = read(stored, "tax_rate");
    s.tax_enabled = read(stored, "tax_enabled") == QLatin1String("1");
    s.prices_include_vat = read(stored, "prices_include_vat") == QLatin1String("1");
    s.tax_invoice_mode = read(stored, "tax_invoice_mode") == QLatin1String("1");
    s.seller_tax_id = read(stored, "seller_tax_id");
    s.seller_branch = read(stored, "seller_branch");
    s.pos_registration = read(stored, "pos_registration");
    s.promptpay_id = read(stored, "promptpay_id");
    s.receipt_footer = read(stored, "receipt_footer");
    s.low_stock_alert_text = read(stored, "low_stock_alert");
    s.currency = read(stored, "currency");
    s.language = read(stored, "language");
    s.backup_folder = read(stored, "backup_folder");
    s.backup_keep_text = read(stored, "backup_keep");
    s.last_backup_at = read(stored, "last_backup_at");
    s.printer = read_printer(stored);
    const std::optional<double> limit = parse_decimal(read(stored, "discount_limit"));
    s.discount_limit = limit && *limit >= 0 ? *limit : 0.0;
    s.idle_lock_minutes = read_int(stored, "idle_lock_minutes", 0, 24 * 60);
    s.cash_out_limit = read_limit(read(stored, "cash_out_limit"));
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
        return parse_whole(default_setting(QStringLiteral("backup_keep"))).value_or(14);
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

SettingsMap ShopSettings::stored_form(const QStringList& keys) const
{
    const SettingsMap all = {
        {QStringLiteral("store_name"), store_name},
        {QStringLiteral("store_address"), store_address},
        {QStringLiteral("store_phone"), store_phone},
        {QStringLiteral("tax_rate"), tax_rate_text},
        {QStringLiteral("tax_enabled"), flag(tax_enabled)},
        {QStringLiteral("prices_include_vat"), flag(prices_include_vat)},
        {QStringLiteral("tax_invoice_mode"), flag(tax_invoice_mode)},
        {QStringLiteral("seller_tax_id"), seller_tax_id},
        {QStringLiteral("seller_branch"), seller_branch},
        {QStringLiteral("pos_registration"), pos_registration},
        {QStringLiteral("promptpay_id"), promptpay_id},
        {QStringLiteral("receipt_footer"), receipt_footer},
        {QStringLiteral("low_stock_alert"), low_stock_alert_text},
        {QStringLiteral("currency"), currency},
        {QStringLiteral("language"), language},
        {QStringLiteral("backup_folder"), backup_folder},
        {QStringLiteral("backup_keep"), backup_keep_text},
        {QStringLiteral("last_backup_at"), last_backup_at},
        {QStringLiteral("printer_kind"), printer_kind_code(printer.kind)},
        {QStringLiteral("printer_address"), printer.address},
        {QStringLiteral("printer_paper_dots"), QString::number(printer.paper_dots)},
        {QStringLiteral("printer_mode"), print_mode_code(printer.mode)},
        {QStringLiteral("printer_code_page"), QString::number(printer.code_page)},
        {QStringLiteral("printer_baud_rate"), QString::number(printer.baud_rate)},
        {QStringLiteral("print_after_sale"), flag(printer.print_after_sale)},
        {QStringLiteral("drawer_on_cash_sale"), flag(printer.drawer_on_cash_sale)},
        {QStringLiteral("drawer_pin"), QString::number(printer.drawer_pin)},
        {QStringLiteral("discount_limit"), shortest_decimal(discount_limit)},
        {QStringLiteral("idle_lock_minutes"), QString::number(idle_lock_minutes)},
        {QStringLiteral("cash_out_limit"), shortest_decimal(cash_out_limit)},
    };
    SettingsMap chosen;
    for (const QString& key : keys) {
        const auto found = all.find(key);
        if (found == all.end())
            throw std::invalid_argument(("No such setting: " + key).toStdString());
        chosen.insert(*found);
    }
    return chosen;
}

QStringList settings_page_keys()
{
    return QStringList{QStringLiteral("store_name"),         QStringLiteral("store_address"),
                       QStringLiteral("store_phone"),        QStringLiteral("receipt_footer"),
                       QStringLiteral("promptpay_id"),       QStringLiteral("tax_enabled"),
                       QStringLiteral("prices_include_vat"), QStringLiteral("tax_rate"),
                       QStringLiteral("tax_invoice_mode"),   QStringLiteral("seller_tax_id"),
                       QStringLiteral("seller_branch"),      QStringLiteral("pos_registration"),
                       QStringLiteral("low_stock_alert"),    QStringLiteral("backup_keep")}
    + printer_setting_keys();
}

QStringList printer_setting_keys()
{
    return {
        QStringLiteral("printer_kind"),     QStringLiteral("printer_address"),     QStringLiteral("printer_paper_dots"),
        QStringLiteral("printer_mode"),     QStringLiteral("printer_code_page"),   QStringLiteral("printer_baud_rate"),
        QStringLiteral("print_after_sale"), QStringLiteral("drawer_on_cash_sale"), QStringLiteral("drawer_pin")};
}

QStringList access_setting_keys()
{
    return {QStringLiteral("discount_limit"), QStringLiteral("idle_lock_minutes")};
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
