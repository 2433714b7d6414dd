#pragma once
// The settings page's shifts and drawer: how much cash a cashier may take out of the drawer
// at once without an owner's PIN. Saved on its own, as the owner's change of a setting.

#include <QGroupBox>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace kestrova {

struct ShopContext;
struct ShopSettings;

class ShiftSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    explicit ShiftSettingsSection(ShopContext& shop, QWidget* parent = nullptr);

    void load(const ShopSettings& settings);
    void retranslate_ui();

private:
    void _save();

    ShopContext& _shop;
    QLabel* _limit_label = nullptr;
    QDoubleSpinBox* _cash_out_limit = nullptr;
    QLabel* _note = nullptr;
    QPushButton* _save_btn = nullptr;
};

} // namespace kestrova
