#pragma once
// How the shop's receipt printer is reached and what it is sent. Read from the settings
// keys in ShopSettings; a stored text that means nothing here reads as the default.

#include <QString>

namespace kestrova {

enum class PrinterKind {
    None, // no printer: nothing is printed, the drawer is not opened
    Network, // raw TCP, "host" or "host:port" (port 9100 when left out)
    Device, // a device file (/dev/usb/lp0) or, on Windows, a path such as \\.\COM1 or \\pc\printer
    Serial, // a serial port by name (/dev/ttyUSB0, COM3) at `baud_rate`
    System, // a printer of the operating system by name (empty: the default printer)
};

enum class PrintMode {
    Image, // the receipt drawn in the shop's Thai font and sent as a raster image
    Text, // characters in the printer's own font, Thai as CP874 bytes in code page `code_page`
};

QString printer_kind_code(PrinterKind kind); // "none", "network", "device", "serial", "system"
PrinterKind printer_kind_from_code(const QString& code);
QString print_mode_code(PrintMode mode); // "image", "text"
PrintMode print_mode_from_code(const QString& code);

struct PrinterSettings {
    PrinterKind kind = PrinterKind::None;
    QString address;
    int paper_dots = 576; // printable width: 576 (80 mm), 512 (80 mm, 42-column models), 384 (58 mm)
    PrintMode mode = PrintMode::Image;
    int code_page = 26; // the `ESC t` number of the printer's Thai table, text mode only
    int baud_rate = 9600; // serial printers only
    bool print_after_sale = true;
    bool drawer_on_cash_sale = true;
    int drawer_pin = 2; // 2 or 5: the pin of the drawer connector the drawer is wired to

    // The columns of the printer's own font (12 dots a character) across the paper.
    int text_columns() const { return paper_dots / 12; }
    // What a message names the printer by: "192.168.1.50:9100", "/dev/usb/lp0", ...
    QString where() const;

    bool operator==(const PrinterSettings&) const = default;
};

} // namespace kestrova
