#pragma once
// The settings page's label scale: how the barcodes the shop's scale prints are laid out
// (the prefixes, the item code's digits, weight or price, the value's digits and decimals,
// the value's check digit), with a code of that layout read back as the till reads it.

#include "core/sale/scale_barcode.h"
#include "core/unit_text.h"
#include "ui/settings/settings_section.h"

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace kestrova {

class ScaleSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ScaleSettingsSection(QWidget* parent = nullptr);

    QString title() const override;
    void load_settings(const ShopSettings& settings) override;
    QList<SettingsProblem> problems(const ShopSettings& to_save) const override;
    void save_settings(ShopSettings& settings) const override;
    void saved() override;
    void retranslate() override;

private:
    ScaleLayout _layout() const;
    // The example code of the layout shown and what the till reads from it.
    void _show_example();

    std::map<QString, QCheckBox*> _prefixes;
    QSpinBox* _item_digits = nullptr;
    QComboBox* _value_kind = nullptr;
    QSpinBox* _value_digits = nullptr;
    QSpinBox* _decimals = nullptr;
    QCheckBox* _value_check = nullptr;
    QLabel* _example = nullptr;
    QLabel* _note = nullptr;
    QComboBox* _weight_shown = nullptr;
    QList<QLabel*> _labels;
};

} // namespace kestrova
