#pragma once
// The pole display: two lines of 20 characters on a serial port. What it shows is worked
// out from the customer's view by pure functions (the lines, then the bytes of the
// display's command set); the writer sends them. A pole that is missing or unplugged
// never holds up a sale: a frame that cannot be sent is dropped, and the failure is told
// once until the pole answers again.

#include "core/display/customer_view.h"
#include "core/display/display_config.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QSerialPort;

namespace kestrova {

constexpr int POLE_COLUMNS = 20;

// The language the pole speaks: the interface's when it is Thai and the display holds the
// Thai table, English otherwise.
QString pole_language(const QString& interface_language, bool display_has_thai);

// The two lines for `view` in `language` ("th" or "en"), each exactly POLE_COLUMNS columns
// (Thai vowel and tone marks above and below a letter take no column). On a display
// without the Thai table, what a name holds beyond ASCII is left out; a name of nothing
// else reads as the catalogue's "Item".
QStringList pole_lines(const CustomerView& view, const QString& language, bool display_has_thai);

// The bytes of one whole frame: the display reset, then the two lines, in CP874. Each frame
// stands alone, so a pole plugged back in shows the next one right.
QByteArray pole_frame(const QStringList& lines, PoleCommands commands, bool thai, int code_table);

class PoleDisplay : public QObject {
    Q_OBJECT
public:
    explicit PoleDisplay(const DisplayConfig& config, QObject* parent = nullptr);
    ~PoleDisplay() override;

    // Sends the frame of `view` in the interface's current language.
    void show(const CustomerView& view);

signals:
    // The first failure after the pole last took a frame (or since it was set up).
    void failed(const QString& message);

private:
    bool _open();
    void _fail(const QString& message);

    DisplayConfig _config;
    QPointer<QSerialPort> _port;
    bool _failing = false;
};

} // namespace kestrova
