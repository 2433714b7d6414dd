#pragma once
// The settings page's displays facing the customer: the window on a second monitor (which
// monitor) and the pole display (its port, speed, command set and whether it shows Thai).
// They are this computer's, kept in the till's own folder beside store.ini and saved by
// the section's own button, as the till's section is: the owner's change, on the record.

#include "core/display/display_config.h"
#include "ui/settings/settings_section.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kestrova {

struct ShopContext;

class CustomerDisplaySettingsSection : public SettingsSection {
    Q_OBJECT
public:
    CustomerDisplaySettingsSection(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    // Shows this computer's configuration as its file holds it.
    void load_settings(const ShopSettings& settings) override;
    void retranslate() override;

private:
    void _build_ui();
    void _load();
    void _list_screens(const QString& chosen);
    void _list_ports(const QString& chosen);
    DisplayConfig _typed() const;
    void _enable();
    void _save();

    ShopContext& _shop;
    QLabel* _window_caption = nullptr;
    QCheckBox* _window_on = nullptr;
    QLabel* _screen_caption = nullptr;
    QComboBox* _screen = nullptr;
    QLabel* _pole_caption = nullptr;
    QCheckBox* _pole_on = nullptr;
    QLabel* _port_caption = nullptr;
    QComboBox* _port = nullptr;
    QLabel* _baud_caption = nullptr;
    QComboBox* _baud = nullptr;
    QLabel* _commands_caption = nullptr;
    QComboBox* _commands = nullptr;
    QCheckBox* _thai = nullptr;
    QLabel* _table_caption = nullptr;
    QSpinBox* _code_table = nullptr;
    QLabel* _note = nullptr;
    QPushButton* _save_btn = nullptr;
};

} // namespace kestrova
