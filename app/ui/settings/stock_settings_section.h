#pragma once
// The settings page's stock: the number of units at or below which a product is low.

#include "ui/settings/settings_section.h"

class QLabel;
class QSpinBox;

namespace kestrova {

class StockSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit StockSettingsSection(QWidget* parent = nullptr);

    QString title() const override;
    void load_settings(const ShopSettings& settings) override;
    void save_settings(ShopSettings& settings) const override;
    void retranslate() override;

private:
    QLabel* _label = nullptr;
    QSpinBox* _low_stock_alert = nullptr;
};

} // namespace kestrova
