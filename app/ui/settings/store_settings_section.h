#pragma once
// The settings page's shop: its name, address and phone, the receipt's footer, and the
// interface language (stored the moment it is chosen, and anyone's to choose).

#include "ui/settings/settings_section.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kestrova {

struct ShopContext;

class StoreSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit StoreSettingsSection(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    void load_settings(const ShopSettings& settings) override;
    void save_settings(ShopSettings& settings) const override;
    void retranslate() override;

private:
    void _choose_language(int index);

    ShopContext& _shop;
    std::vector<QLabel*> _labels; // name, address, phone, receipt footer, language
    QLineEdit* _store_name = nullptr;
    QLineEdit* _store_address = nullptr;
    QLineEdit* _store_phone = nullptr;
    QLineEdit* _receipt_footer = nullptr;
    QComboBox* _language = nullptr;
};

} // namespace kestrova
