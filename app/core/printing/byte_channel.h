#pragma once
// A way to an ESC/POS printer that takes bytes: a network socket, a device file, a serial port.

#include <QByteArray>
#include <QDeadlineTimer>

namespace kestrova {

class ByteChannel {
public:
    virtual ~ByteChannel() = default;
    // Sends `bytes` whole. Throws PrinterError, naming the printer, when that cannot be done
    // by `deadline` or the printer does not show it took them.
    virtual void send(const QByteArray& bytes, QDeadlineTimer deadline) = 0;
};

} // namespace kestrova
