#pragma once
// The settings page's payment: the PromptPay ID, whether VAT is charged, whether shelf prices
// include it, and its rate. A stored rate that cannot be read is shown as the default with
// a warning, so that the shop still opens and the owner sees where to mend it.

#include "ui/settings/settings_section.h"

#include <optional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace kestrova {

class PaymentSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit PaymentSettingsSection(QWidget* parent = nullptr);

    QString title() const override;
    void load_settings(const ShopSettings& settings) override;
    void save_settings(ShopSettings& settings) const override;
    void saved() override;
    void retranslate() override;

private:
    void _show_rate_warning();

    std::vector<QLabel*> _labels; // PromptPay ID, VAT rate
    QLineEdit* _promptpay_id = nullptr;
    QCheckBox* _tax_enabled = nullptr;
    QCheckBox* _prices_include_vat = nullptr;
    QDoubleSpinBox* _tax_rate = nullptr;
    QLabel* _tax_rate_warning = nullptr;
    std::optional<QString> _unreadable_rate; // the stored VAT rate, when no number
    bool _rate_typed = false; // the rate was edited since the page was filled
};

} // namespace kestrova
