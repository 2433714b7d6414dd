#pragma once
// This till's displays facing the customer, as its configuration says: the window on the
// chosen monitor and the pole display on the chosen port, both showing what the sales
// page's CustomerDisplay says. A display that is missing never stops a sale: it is said
// once on the status line.

#include "core/display/display_config.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kestrova {

class CustomerDisplay;
class CustomerWindow;
class PoleDisplay;

class CustomerDisplays : public QObject {
    Q_OBJECT
public:
    CustomerDisplays(CustomerDisplay& source, QString data_folder, QObject* parent = nullptr);
    ~CustomerDisplays() override;

    // Takes the configuration in the till's folder again.
    void reload();
    void apply(const DisplayConfig& config);
    // Every set of displays of the till in `data_folder` takes its saved configuration.
    static void reload_all(const QString& data_folder);

    // The window while it is on; null while it is off.
    CustomerWindow* window() const;
    const DisplayConfig& config() const { return _config; }

private:
    void _show_current();

    CustomerDisplay& _source;
    QString _data_folder;
    DisplayConfig _config;
    QPointer<CustomerWindow> _window;
    std::unique_ptr<PoleDisplay> _pole;
};

} // namespace kestrova
