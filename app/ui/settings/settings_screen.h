#pragma once
// The settings page: store details, receipt footer, payment, VAT, the low-stock alert, the
// interface language, the receipt printer and the shop's data (backups, folders,
// spreadsheets). Values are written together on save; the language and the backup folder
// the moment they are chosen.

#include "core/store/records.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrova {

class DataSettingsSection;
class TillSettingsSection;
class PrinterSettingsSection;
class ShiftSettingsSection;
class TaxInvoiceSettingsSection;
class UsersSettingsSection;
struct ShopContext;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(ShopContext& shop, QWidget* parent = nullptr);

    void retranslate_ui();
    // The owner who approved the page for a cashier (none for an owner or with PINs off):
    // recorded with what is saved. Each visit is approved anew.

signals:
    // A backup replaced the whole store.
    void store_replaced();
    // PINs were turned on, or the users or their limits changed.
    void users_changed();

private:
    void _build_ui();
    void _load();
    void _save();
    void _on_lang_changed_realtime(int index);
    void _show_rate_warning();

    ShopContext& _shop;
    QLabel* _title_lbl = nullptr;
    QGroupBox* _store_box = nullptr;
    QGroupBox* _pay_box = nullptr;
    QGroupBox* _inv_box = nullptr;
    std::vector<QLabel*> store_labels; // store name, address, phone, receipt footer, language
    std::vector<QLabel*> pay_labels; // PromptPay ID, the VAT check box's empty label, VAT rate
    std::vector<QLabel*> inv_labels; // low-stock alert

    QLineEdit* _store_name = nullptr;
    QLineEdit* _store_address = nullptr;
    QLineEdit* _store_phone = nullptr;
    QLineEdit* _receipt_footer = nullptr;
    QComboBox* _language = nullptr;
    QLineEdit* _promptpay_id = nullptr;
    QCheckBox* _tax_enabled = nullptr;
    QCheckBox* _prices_include_vat = nullptr;
    TaxInvoiceSettingsSection* _invoice_section = nullptr;
    QDoubleSpinBox* _tax_rate = nullptr;
    QLabel* _tax_rate_warning = nullptr;
    std::optional<QString> _unreadable_rate; // the stored VAT rate, when no number
    QSpinBox* _low_stock_alert = nullptr;
    PrinterSettingsSection* _printer_section = nullptr;
    DataSettingsSection* _data_section = nullptr;
    TillSettingsSection* _till_section = nullptr;
    UsersSettingsSection* _users_section = nullptr;
    ShiftSettingsSection* _shift_section = nullptr;
    QPushButton* _save_btn = nullptr;
};

} // namespace kestrova
