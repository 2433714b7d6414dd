#pragma once
// The settings page's users and PINs. Off by default: the section offers to set the first
// owner PIN (the recovery code is then shown once). Once on: the users, adding one, a new
// PIN for one, the discount a cashier gives alone and the idle minutes before the till locks
// (both saved with the page). Each button is one change the store decides on by itself:
// opening the page approved none of them. A user's own new PIN is given with their current PIN; anyone else's needs the
// owner.

#include "core/store/records.h"

#include "ui/settings/settings_section.h"

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kestrova {

struct ShopContext;

class UsersSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit UsersSettingsSection(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    void load_settings(const ShopSettings& settings) override;
    // The limits; the users and their PINs change by their own buttons.
    void save_settings(ShopSettings& settings) const override;
    void retranslate() override;

private:
    void _build_ui();
    void _show_state();
    void _create_owner();
    void _add_user();
    void _change_pin();
    // The current PIN is asked for when the user chosen is the one signed in.
    void _show_current_pin();
    bool _changing_own_pin() const;
    // Both PIN fields the same and a PIN by the rules; else says why and returns false.
    bool _pins_ok(QLineEdit* pin, QLineEdit* again);

    ShopContext& _shop;
    QLabel* _note = nullptr;
    QWidget* _first_owner = nullptr;
    QWidget* _managed = nullptr;
    QLineEdit* _owner_name = nullptr;
    QLineEdit* _owner_pin = nullptr;
    QLineEdit* _owner_pin_again = nullptr;
    QPushButton* _create_btn = nullptr;
    QLabel* _users_list = nullptr;
    QLineEdit* _new_name = nullptr;
    QComboBox* _new_role = nullptr;
    QLineEdit* _new_pin = nullptr;
    QLineEdit* _new_pin_again = nullptr;
    QPushButton* _add_btn = nullptr;
    QComboBox* _pin_user = nullptr;
    QLineEdit* _current_pin = nullptr;
    QLineEdit* _changed_pin = nullptr;
    QLineEdit* _changed_pin_again = nullptr;
    QPushButton* _change_btn = nullptr;
    QDoubleSpinBox* _discount_limit = nullptr;
    QDoubleSpinBox* _line_price_limit = nullptr;
    QSpinBox* _idle_minutes = nullptr;
    std::vector<std::pair<QLabel*, const char*>> _labels;
};

} // namespace kestrova
