#pragma once
// A printer behind a device file: /dev/usb/lp0 for a USB printer on Linux, or on Windows a
// path a printer is shared under. The file must exist: a mistyped path is never created,
// and one that is not a printer's (an ordinary file, the shop's own store) is never written.

#include "core/printing/byte_channel.h"

#include <QString>

#include <optional>

namespace kestrova {

// Why `path` cannot be a device printer, in words for the shop, or nothing when it can. On
// Unix what is there must be a character device, or a spooler's named pipe (a path not
// there yet is left to the print, which checks the file it opened again); on Windows the path must name a printer
// share (\\host\printer) or a port (COM1, LPT1, USB001, \\.\COM1).
std::optional<QString> device_printer_fault(const QString& path);
// The Windows rule alone, on the text of the path; what it accepts names a port or a
// share, never an ordinary file.
bool is_windows_printer_path(const QString& path);

class DeviceChannel : public ByteChannel {
public:
    explicit DeviceChannel(QString path);

    // On Unix the file is written without blocking and waited on no longer than the
    // deadline, so a printer that is switched off or jammed is given up in time.
    void send(const QByteArray& bytes, QDeadlineTimer deadline) override;

private:
    QString _path;
};

} // namespace kestrova
