/*
 * Drives the customer-facing window and pole display from a CustomerDisplay source, according to a
 * DisplayConfig read from a data folder. Each change signal from the source pushes the current
 * view to whichever of the two exist. apply() creates, moves or removes them to match a
 * configuration. reload() reads the file and applies it. A static list of live instances lets
 * reload_all() re-read the configuration for every instance that uses the same folder.
 */
#include "ui/display/customer_displays.h"

#include "core/display/customer_display.h"
#include "core/display/pole_display.h"
#include "core/translation.h"
#include "ui/display/customer_window.h"
#include "ui/feedback/user_action.h"

#include <QList>

#include <stdexcept>

namespace kestrova {

namespace {

// A function-local static list. Its QPointers turn null when an instance is destroyed.
QList<QPointer<CustomerDisplays>>& live()
{
    static QList<QPointer<CustomerDisplays>> all;
    return all;
}

} // namespace

CustomerDisplays::CustomerDisplays(CustomerDisplay& source, QString data_folder, QObject* parent)
    : QObject(parent)
    , _source(source)
    , _data_folder(std::move(data_folder))
{
    // Null entries are pruned before this instance is added, so destroyed instances do not pile
    // up.
    live().removeAll(nullptr);
    live().append(this);
    connect(&_source, &CustomerDisplay::changed, this, &CustomerDisplays::_show_current);
    // The pole's texts are in the interface language when it can show them.
    register_listener(this, QStringLiteral("customer_displays"), [this] {
        if (_pole)
            _pole->show(_source.view());
    });
    reload();
}

// The window is created with no parent, so it is deleted here. Deleting a null QPointer value does
// nothing.
CustomerDisplays::~CustomerDisplays()
{
    delete _window.data();
}

CustomerWindow* CustomerDisplays::window() const
{
    return _window.data();
}

void CustomerDisplays::reload()
{
    DisplayConfig config;
    // A file that cannot be read leaves the displays off: the till sells as before.
    run_action(
        nullptr, QStringLiteral("Display"), QStringLiteral("cd_config_failed"),
        [&] { config = DisplayConfig::read(_data_folder); }, false);
    // The configuration is applied even when the read failed, with the value the DisplayConfig
    // holds then.
    apply(config);
}

void CustomerDisplays::reload_all(const QString& data_folder)
{
    // Instances are matched on exact string equality of their folder.
    for (const QPointer<CustomerDisplays>& displays : live()) {
        if (displays && displays->_data_folder == data_folder)
            displays->reload();
    }
}

void CustomerDisplays::apply(const DisplayConfig& config)
{
    _config = config;
    if (config.window_on) {
        // One window is created and reused across applies. Turning it off deletes it, and the
        // QPointer becomes null.
        if (!_window)
            _window = new CustomerWindow();
        _window->show_view(_source.view());
        // If the named screen is not found, the failure is reported and the window stays created
        // and showing the view.
        if (!_window->place_on(config.screen)) {
            const std::runtime_error missing(
                QStringLiteral("no screen called \"%1\"").arg(config.screen).toStdString());
            report_failure(nullptr, QStringLiteral("Display"), QStringLiteral("cd_screen_missing"), missing, false);
        }
    } else {
        delete _window.data();
    }
    // The pole is always destroyed first and rebuilt from the new configuration. A pole that is
    // switched on but has an empty port is not created.
    _pole.reset();
    if (config.pole_on && !config.pole_port.isEmpty()) {
        _pole = std::make_unique<PoleDisplay>(config);
        // Failures from the pole are reported through report_failure with no parent widget.
        connect(_pole.get(), &PoleDisplay::failed, this, [](const QString& message) {
            const std::runtime_error failure(message.toStdString());
            report_failure(nullptr, QStringLiteral("Pole"), QStringLiteral("cd_pole_failed"), failure, false);
        });
        _pole->show(_source.view());
    }
}

void CustomerDisplays::_show_current()
{
    if (_window)
        _window->show_view(_source.view());
    if (_pole)
        _pole->show(_source.view());
}

} // namespace kestrova
