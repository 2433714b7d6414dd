#pragma once
// The shop's settings, typed. Every key, its seeded default and the way it is read are
// here and nowhere else: a key that is absent from the store reads as its default.

#include "core/printing/printer_settings.h"
#include "core/store/records.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrova {

struct SettingKey {
    const char* key;
    const char* seeded_default;
};

// Every settings key the program reads or writes, in the order they are seeded.
const std::vector<SettingKey>& setting_keys();
QString default_setting(const QString& key);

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
    double discount_limit = 0.0; // baht a cashier may give off a sale without an owner's PIN
    int idle_lock_minutes = 5; // the till locks after this long untouched (0: never)
    double cash_out_limit = 0.0; // baht a cashier may take out of the drawer at once without an owner's PIN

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

    // The stored text of each key named.
    SettingsMap stored_form(const QStringList& keys) const;
};

// The keys that the settings page edits and saves together, the printer's among them; the
// language and the backup folder are stored apart, the moment they are chosen.
QStringList settings_page_keys();
// The receipt printer's keys, saved together when the printer is set up.
QStringList printer_setting_keys();

// The keys of who may do what, saved together on the settings page's users section.
QStringList access_setting_keys();

// An owner's limit in baht as stored: 0 when it is no amount from 0 to MAX_AMOUNT.
double read_limit(const QString& stored);

// The message of a VAT rate that cannot be read, for the person who must correct it.
class UnreadableVatRate : public std::runtime_error {
public:
    explicit UnreadableVatRate(const QString& stored);
    QString stored;
};

} // namespace kestrova
