#pragma once
// A printer behind a device file: /dev/usb/lp0 for a USB printer on Linux, or on Windows a
// path a printer is shared under. The file must exist: a mistyped path is never created.

#include "core/printing/byte_channel.h"

#include <QString>

namespace kestrova {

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
