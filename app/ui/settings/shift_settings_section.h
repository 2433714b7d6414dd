#pragma once
// The settings page's shifts and drawer: how much cash a cashier may take out of the drawer
// at once without an owner's PIN.

#include "ui/settings/settings_section.h"

class QDoubleSpinBox;
class QLabel;

namespace kestrova {

class ShiftSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ShiftSettingsSection(QWidget* parent = nullptr);

    QString title() const override;
    void load_settings(const ShopSettings& settings) override;
    void save_settings(ShopSettings& settings) const override;
    void retranslate() override;

private:
    QLabel* _limit_label = nullptr;
    QDoubleSpinBox* _cash_out_limit = nullptr;
    QLabel* _note = nullptr;
};

} // namespace kestrova
