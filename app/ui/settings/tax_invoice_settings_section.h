#pragma once
// The settings page's abbreviated tax invoices: whether every sale's receipt is one, and the
// particulars it carries (the shop's tax ID and branch, the machine's registration number).

#include "ui/settings/settings_section.h"

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kestrova {

class TaxInvoiceSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit TaxInvoiceSettingsSection(QWidget* parent = nullptr);

    QString title() const override;
    void load_settings(const ShopSettings& settings) override;
    // Receipts that claim to be tax invoices must carry every particular.
    QList<SettingsProblem> problems(const ShopSettings& to_save) const override;
    void save_settings(ShopSettings& settings) const override;
    void retranslate() override;

private:
    std::vector<QLabel*> _labels; // tax ID, branch, registration
    QCheckBox* _tax_invoice_mode = nullptr;
    QCheckBox* _buddhist_era = nullptr;
    QLineEdit* _seller_tax_id = nullptr;
    QLineEdit* _seller_branch = nullptr;
    QLineEdit* _pos_registration = nullptr;
    QLabel* _invoice_note = nullptr;
};

} // namespace kestrova
