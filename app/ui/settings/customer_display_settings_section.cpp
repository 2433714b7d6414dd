/*
 * A settings section that configures this computer's customer-facing displays: a window on a
 * chosen monitor and a serial pole display. The constructor builds the form, then _load fills it
 * from DisplayConfig::read of the shop's data folder; load_settings ignores the shop settings it
 * is passed and re-reads that file. _enable works out which fields can be used each time a check
 * box or the command set changes. _save gathers the form through _typed, insists on a port when
 * the pole is on, then saves under the access check and reloads every open display.
 */
#include "ui/settings/customer_display_settings_section.h"

#include "core/access/access.h"
#include "core/shop_context.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/display/customer_displays.h"
#include "ui/feedback/message_box.h"
#include "ui/widgets/named_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QSpinBox>

namespace kestrova {

CustomerDisplaySettingsSection::CustomerDisplaySettingsSection(ShopContext& shop, QWidget* parent)
    : SettingsSection(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("customer_display_box"));
    _build_ui();
    _load();
}

void CustomerDisplaySettingsSection::_build_ui()
{
    auto* form = new QFormLayout(this);
    _window_caption = new QLabel(this);
    _window_on = make_named<QCheckBox>("cd_window_on", this);
    form->addRow(_window_caption, _window_on);
    _screen_caption = new QLabel(this);
    _screen = make_named<QComboBox>("cd_screen", this);
    form->addRow(_screen_caption, _screen);
    _pole_caption = new QLabel(this);
    _pole_on = make_named<QCheckBox>("cd_pole_on", this);
    form->addRow(_pole_caption, _pole_on);
    _port_caption = new QLabel(this);
    _port = make_named<QComboBox>("cd_port", this);
    // A port the system does not list (a pseudo-terminal, a port plugged in later) is typed.
    _port->setEditable(true);
    form->addRow(_port_caption, _port);
    _baud_caption = new QLabel(this);
    _baud = make_named<QComboBox>("cd_baud", this);
    // Each item's data is the rate as an int, which _load finds with findData and _typed reads
    // back with toInt.
    for (const int rate : DisplayConfig::baud_rates())
        _baud->addItem(QString::number(rate), rate);
    form->addRow(_baud_caption, _baud);
    _commands_caption = new QLabel(this);
    _commands = make_named<QComboBox>("cd_commands", this);
    // The item data is the enum as an int; _typed and _enable cast it back to PoleCommands.
    _commands->addItem(QStringLiteral("CD5220"), int(PoleCommands::CD5220));
    _commands->addItem(QStringLiteral("ESC/POS"), int(PoleCommands::EscPos));
    form->addRow(_commands_caption, _commands);
    _thai = make_named<QCheckBox>("cd_thai", this);
    // The row label is empty because the check box carries its own text.
    form->addRow(QString(), _thai);
    _table_caption = new QLabel(this);
    _code_table = make_named<QSpinBox>("cd_code_table", this);
    // The code table fits in one byte, 0–255.
    _code_table->setRange(0, 255);
    form->addRow(_table_caption, _code_table);
    _note = make_named<QLabel>("cd_note", this);
    _note->setWordWrap(true);
    _note->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    form->addRow(QString(), _note);
    _save_btn = make_named<QPushButton>("cd_save_btn", this);
    form->addRow(QString(), _save_btn);

    connect(_window_on, &QCheckBox::toggled, this, &CustomerDisplaySettingsSection::_enable);
    connect(_pole_on, &QCheckBox::toggled, this, &CustomerDisplaySettingsSection::_enable);
    connect(_thai, &QCheckBox::toggled, this, &CustomerDisplaySettingsSection::_enable);
    // The command set is watched as well, because it decides whether the code table applies.
    connect(_commands, &QComboBox::currentIndexChanged, this, &CustomerDisplaySettingsSection::_enable);
    connect(_save_btn, &QPushButton::clicked, this, &CustomerDisplaySettingsSection::_save);
    retranslate();
}

QString CustomerDisplaySettingsSection::title() const
{
    return t(QStringLiteral("set_cd"));
}

void CustomerDisplaySettingsSection::retranslate()
{
    setTitle(title());
    _window_caption->setText(t(QStringLiteral("set_cd_window")));
    _window_on->setText(t(QStringLiteral("set_cd_window_on")));
    _screen_caption->setText(t(QStringLiteral("set_cd_screen")));
    _pole_caption->setText(t(QStringLiteral("set_cd_pole")));
    _pole_on->setText(t(QStringLiteral("set_cd_pole_on")));
    _port_caption->setText(t(QStringLiteral("set_cd_port")));
    _baud_caption->setText(t(QStringLiteral("set_cd_baud")));
    _commands_caption->setText(t(QStringLiteral("set_cd_commands")));
    _thai->setText(t(QStringLiteral("set_cd_thai")));
    _table_caption->setText(t(QStringLiteral("set_cd_code_table")));
    _note->setText(t(QStringLiteral("set_cd_note")));
    _save_btn->setText(t(QStringLiteral("set_cd_save")));
    // The screen list is rebuilt on each retranslation because the missing-monitor item has
    // translated text. The current choice is passed in, so it stays selected.
    _list_screens(_screen->currentData().toString());
}

void CustomerDisplaySettingsSection::load_settings(const ShopSettings&)
{
    _load();
}

void CustomerDisplaySettingsSection::_list_screens(const QString& chosen)
{
    _screen->clear();
    bool listed = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QSize size = screen->size();
        // The item text shows the monitor's name and size; the item data is the bare name, and
        // that is what _typed saves.
        _screen->addItem(QStringLiteral("%1  (%2 × %3)").arg(screen->name()).arg(size.width()).arg(size.height()),
                         screen->name());
        listed = listed || screen->name() == chosen;
    }
    // The monitor chosen before stays chosen while it is unplugged.
    if (!listed && !chosen.isEmpty())
        _screen->addItem(t(QStringLiteral("set_cd_screen_missing"), {{"name", chosen}}), chosen);
    if (!chosen.isEmpty() || listed) {
        // A non-empty choice is either listed or was just added as missing, so findData finds it;
        // max(0, …) maps a -1 to the first item.
        _screen->setCurrentIndex(std::max(0, _screen->findData(chosen)));
        return;
    }
    // Nothing chosen yet: the first monitor that is not the cashier's main one is offered.
    const QScreen* primary = QGuiApplication::primaryScreen();
    int offered = 0;
    // The loop runs downward, so its last assignment is the lowest index that is not the primary
    // screen. With screens [primary, B] it offers 1. With only the primary screen it stays at 0.
    for (int i = QGuiApplication::screens().size() - 1; i >= 0; --i) {
        if (QGuiApplication::screens().at(i) != primary)
            offered = i;
    }
    _screen->setCurrentIndex(offered);
}

void CustomerDisplaySettingsSection::_list_ports(const QString& chosen)
{
    _port->clear();
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        _port->addItem(port.systemLocation());
    if (!chosen.isEmpty() && _port->findText(chosen) < 0)
        _port->addItem(chosen);
    // The combo is editable, so setCurrentText sets the edit text even when it matches no item,
    // including the empty text.
    _port->setCurrentText(chosen);
}

void CustomerDisplaySettingsSection::_load()
{
    const DisplayConfig config = DisplayConfig::read(_shop.data_folder);
    _window_on->setChecked(config.window_on);
    _list_screens(config.screen);
    _pole_on->setChecked(config.pole_on);
    _list_ports(config.pole_port);
    // A stored rate that is missing from baud_rates gives -1 and shows the first rate; saving then
    // writes that first rate.
    _baud->setCurrentIndex(std::max(0, _baud->findData(config.pole_baud)));
    _commands->setCurrentIndex(std::max(0, _commands->findData(int(config.pole_commands))));
    _thai->setChecked(config.pole_thai);
    _code_table->setValue(config.pole_code_table);
    _enable();
}

DisplayConfig CustomerDisplaySettingsSection::_typed() const
{
    DisplayConfig config;
    config.window_on = _window_on->isChecked();
    config.screen = _screen->currentData().toString();
    config.pole_on = _pole_on->isChecked();
    // The port text is trimmed, so a port of only spaces counts as empty in the check made by
    // _save.
    config.pole_port = _port->currentText().trimmed();
    config.pole_baud = _baud->currentData().toInt();
    config.pole_commands = PoleCommands(_commands->currentData().toInt());
    config.pole_thai = _thai->isChecked();
    config.pole_code_table = _code_table->value();
    return config;
}

void CustomerDisplaySettingsSection::_enable()
{
    // The screen combo is usable only while the window is on; the pole fields follow the pole
    // check box.
    _screen->setEnabled(_window_on->isChecked());
    const bool pole = _pole_on->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{_port, _baud, _commands, _thai})
        widget->setEnabled(pole);
    // Only an ESC/POS display is told which table to use; the other is set on the display.
    _code_table->setEnabled(pole && _thai->isChecked()
                            && PoleCommands(_commands->currentData().toInt()) == PoleCommands::EscPos);
}

void CustomerDisplaySettingsSection::_save()
{
    const DisplayConfig config = _typed();
    // The port check runs before act, so a pole with no port never reaches the access check; focus
    // moves to the port field for typing.
    if (config.pole_on && config.pole_port.isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("msg_error")), t(QStringLiteral("set_cd_port_missing")));
        _port->setFocus(Qt::OtherFocusReason);
        return;
    }
    act(this, _shop.access, {QStringLiteral("Display"), QStringLiteral("cd_save_failed"), QString()},
        [this, config](const Actor& actor) {
            // Saving, reloading the displays and the success message run in order inside one
            // callback, so the message is reached only once save has returned. Open displays are
            // reloaded from the file that save has just written.
            config.save(_shop.data_folder, _shop.store, actor);
            CustomerDisplays::reload_all(_shop.data_folder);
            MessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("set_cd_saved")));
        });
}

} // namespace kestrova
