#pragma once
// A printer on a serial port (/dev/ttyUSB0, COM3), 8 data bits, no parity, one stop bit.

#include "core/printing/byte_channel.h"

#include <QString>

namespace kestrova {

class SerialChannel : public ByteChannel {
public:
    SerialChannel(QString port, int baud_rate);

    // The deadline is lengthened by the time the bytes take on the wire at the baud rate:
    // an image receipt at 9600 baud takes a minute to go across, and that is not a failure.
    void send(const QByteArray& bytes, QDeadlineTimer deadline) override;

private:
    QString _port;
    int _baud_rate;
};

} // namespace kestrova
