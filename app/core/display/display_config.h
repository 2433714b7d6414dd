#pragma once
// This computer's displays facing the customer: a window on a second monitor and a pole
// display on a serial port. Kept beside the till's store, in `customer_display.ini` of the
// till's own folder, not in the shop's settings: the monitor and the port are this
// computer's, and so are the display's command set and character table, which belong to
// the device plugged in here; another till has other hardware.

#include <QString>
#include <QStringList>

namespace kestrova {

struct Actor;
class Store;

// The command sets of 2 × 20 character pole displays.
enum class PoleCommands {
    CD5220, // ESC Q A / ESC Q B: each line written whole
    EscPos, // US $ x y cursor positioning, ESC t n character table
};

QString pole_commands_code(PoleCommands commands); // "cd5220", "escpos"
PoleCommands pole_commands_from_code(const QString& code);

struct DisplayConfig {
    bool window_on = false;
    QString screen; // the monitor's name as the system gives it

    bool pole_on = false;
    QString pole_port; // /dev/ttyUSB0, COM3
    int pole_baud = 9600;
    PoleCommands pole_commands = PoleCommands::CD5220;
    // The display holds the Thai table (CP874): Thai texts and names are shown. Without it
    // the pole speaks English, whatever the interface language.
    bool pole_thai = false;
    int pole_code_table = 26; // ESC/POS: the `ESC t` number of the display's Thai table

    static QString file_in(const QString& data_folder);
    // The file's configuration; the defaults (both displays off) when there is none. A value
    // that means nothing here reads as its default.
    static DisplayConfig read(const QString& data_folder);
    // Writes the file whole; throws std::runtime_error when it cannot be written.
    void write(const QString& data_folder) const;
    // The change of a person at the till: the owner's (Settings), with an audit row of what
    // changed, written with the file in one unit of work of `store`.
    void save(const QString& data_folder, Store& store, const Actor& actor) const;
    QString changes_from(const DisplayConfig& before) const;

    static QList<int> baud_rates();

    bool operator==(const DisplayConfig&) const = default;
};

} // namespace kestrova
