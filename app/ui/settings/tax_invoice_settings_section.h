#pragma once
// The settings page's abbreviated tax invoices: whether every sale's receipt is one, and the
// particulars it carries (the shop's tax ID and branch, the machine's registration number).

#include <QGroupBox>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kestrova {

struct ShopSettings;

class TaxInvoiceSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    explicit TaxInvoiceSettingsSection(QWidget* parent = nullptr);

    void load(const ShopSettings& settings);
    // Writes what the form shows into `settings`, trimmed.
    void apply_to(ShopSettings& settings) const;
    void retranslate_ui();

private:
    std::vector<QLabel*> _labels; // tax ID, branch, registration
    QCheckBox* _tax_invoice_mode = nullptr;
    QLineEdit* _seller_tax_id = nullptr;
    QLineEdit* _seller_branch = nullptr;
    QLineEdit* _pos_registration = nullptr;
    QLabel* _invoice_note = nullptr;
};

} // namespace kestrova
