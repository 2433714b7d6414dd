#pragma once
// The shop's settings, typed. Every key is spelled once, in the table of settings: its name,
// seeded default, the way it is read and written, who may change it and where it is shown.
// A key that is absent from the store reads as its default.

#include "core/access/permission.h"
#include "core/printing/printer_settings.h"
#include "core/sale/scale_barcode.h"
#include "core/store/records.h"
#include "core/unit_text.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrova {

struct ShopSettings;

// Every setting the shop keeps, in the order a new store is seeded with them.
enum class Setting {
    StoreName,
    StoreAddress,
    StorePhone,
    TaxRate,
    TaxEnabled,
    PromptpayId,
    ReceiptFooter,
    LowStockAlert,
    Currency,
    Language,
    BackupFolder,
    BackupKeep,
    LastBackupAt,
    PrinterKind,
    PrinterAddress,
    PrinterPaperDots,
    PrinterMode,
    PrinterCodePage,
    PrinterBaudRate,
    PrintAfterSale,
    DrawerOnCashSale,
    DrawerPin,
    PricesIncludeVat,
    TaxInvoiceMode,
    SellerTaxId,
    SellerBranch,
    PosRegistration,
    DiscountLimit,
    IdleLockMinutes,
    CashOutLimit,
    LinePriceLimit,
    ScaleLayout,
    WeightShown,
    BuddhistEra,
};

// How a person changes a setting.
enum class SettingChange {
    WithPage, // on the settings page, stored with the rest of it by its one Save
    WhenChosen, // stored the moment it is chosen (the language, the backup folder)
    ByProgram, // never typed: the program keeps it (the last backup's time, the currency)
};

// One setting: its stored name and default, how its stored text is read into `ShopSettings`
// and written from it, who may change it and where the settings page shows it.
struct SettingRow {
    Setting id;
    const char* key;
    const char* seeded_default;
    // `text` is the stored text, or the default when the key is absent; `fallback` is the
    // default, for a stored text that cannot be read.
    void (*read)(ShopSettings& into, const QString& text, const QString& fallback);
    QString (*write)(const ShopSettings& from);
    std::optional<Permission> needs; // nothing: anyone may change it
    const char* section; // object name of the page's section showing it; nullptr: none
    SettingChange change;
};

// Every setting, in the order of `Setting`.
const std::vector<SettingRow>& setting_rows();
const SettingRow& setting_row(Setting setting);
QString key_name(Setting setting);
std::optional<Setting> setting_named(const QString& key);
QString default_setting(Setting setting);
// What changing the stored `key` needs; a key no code knows is the owner's.
std::optional<Permission> needed_to_change(const QString& key);

struct ShopSettings {
    QString store_name;
    QString store_address;
    QString store_phone;
    QString tax_rate_text; // as stored; see tax_rate()
    bool tax_enabled = false; // only the text "1" turns it on
    // Shelf prices are what the customer pays, VAT within them; off: VAT is added on top.
    bool prices_include_vat = false;
    QString promptpay_id;
    QString receipt_footer;
    QString low_stock_alert_text; // as stored; see low_stock_alert()
    QString currency;
    QString language;
    QString backup_folder; // empty: "backups" beside the store
    QString backup_keep_text; // as stored; see backup_keep()
    QString last_backup_at; // "yyyy-MM-dd HH:mm:ss", or empty before the first backup
    PrinterSettings printer; // the receipt printer and the cash drawer wired to it
    // Abbreviated tax invoices: the receipt of every sale is one, with these particulars.
    bool tax_invoice_mode = false;
    QString seller_tax_id; // the shop's 13-digit tax identification number
    QString seller_branch; // "00000" for the head office
    QString pos_registration; // the number the Revenue Department gave this machine
    bool buddhist_era = false; // documents give their year in the Buddhist era: 2569 for 2026
    double discount_limit = 0.0; // baht a cashier may give off a sale without an owner's PIN
    int idle_lock_minutes = 5; // the till locks after this long untouched (0: never)
    double cash_out_limit = 0.0; // baht a cashier may take out of the drawer at once without an owner's PIN
    double line_price_limit = 0.0; // baht a cashier may take off one cart line by its price without an owner's PIN
    // How the shop's label scale lays out its barcodes; no prefixes until the shop has one.
    kestrova::ScaleLayout scale_layout;
    // Weights on the screens in kilograms or in grams.
    kestrova::WeightShown weight_shown = kestrova::WeightShown::Kilograms;

    // The stored rows, each absent key taking its default.
    static ShopSettings from(const SettingsMap& stored);
    static ShopSettings defaults() { return from({}); }

    // Sales are abbreviated tax invoices: the mode is on, and so is VAT (a shop that charges
    // no VAT issues no tax invoices).
    bool issues_tax_invoices() const { return tax_invoice_mode && tax_enabled; }
    // What keeps the particulars from being printed as the law asks, as catalogue text keys;
    // empty when they are complete or the mode is off.
    QStringList tax_invoice_faults() const;
    // What keeps the shop from making out a full tax invoice (VAT on, the seller's tax ID,
    // branch and address), as catalogue text keys; empty when nothing does.
    QStringList full_invoice_faults() const;

    // The VAT percentage, or nothing when the stored text is no number.
    std::optional<double> tax_rate() const;
    std::optional<long long> low_stock_alert() const;
    // How many backups the backup folder keeps; a stored text that is no whole number
    // of at least 1 reads as the default, so a typing slip never deletes every backup.
    int backup_keep() const;

    void set_tax_rate(double percent); // stored as the shortest text that reads back the same
    void set_low_stock_alert(long long units);

    // The stored text of each setting named; of every setting when none is named.
    SettingsMap stored_form(const std::vector<Setting>& settings) const;
    SettingsMap stored_form() const;
};

// The settings that the settings page edits and saves together; the language and the
// backup folder are stored apart, the moment they are chosen.
std::vector<Setting> settings_page_keys();
// The receipt printer's settings, saved together when the printer is set up.
std::vector<Setting> printer_setting_keys();

// An owner's limit in baht as stored: 0 when it is no amount from 0 to MAX_AMOUNT.
double read_limit(const QString& stored);

// The message of a VAT rate that cannot be read, for the person who must correct it.
class UnreadableVatRate : public std::runtime_error {
public:
    explicit UnreadableVatRate(const QString& stored);
    QString stored;
};

} // namespace kestrova
