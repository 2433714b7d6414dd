/*
 * Writes bytes to a serial port that is opened afresh for each send at 8N1 with no flow control,
 * then waits until every byte has left. The wait ends at the caller's remaining time plus the
 * bytes' time on the wire. Every failure is thrown as a PrinterError.
 */
#include "core/printing/serial_channel.h"

#include "core/printing/printer_error.h"

#include <QSerialPort>

#include <algorithm>

namespace kestrova {

SerialChannel::SerialChannel(QString port, int baud_rate)
    : _port(std::move(port))
    , _baud_rate(std::max(1, baud_rate))
{
}

void SerialChannel::send(const QByteArray& bytes, QDeadlineTimer deadline)
{
    // Ten bits a byte on the wire: a start bit, eight data bits, a stop bit.
    const qint64 wire_ms = bytes.size() * 10 * 1000 / _baud_rate;
    // A deadline that has already passed counts as 0, so the wire time is still given in full.
    const QDeadlineTimer until(std::max<qint64>(deadline.remainingTime(), 0) + wire_ms);

    QSerialPort port(_port);
    port.setBaudRate(_baud_rate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::WriteOnly))
        throw PrinterError(QStringLiteral("Cannot open %1: %2").arg(_port, port.errorString()));
    port.write(bytes);
    while (port.bytesToWrite() > 0) {
        const int wait = int(std::clamp<qint64>(until.remainingTime(), 0, 60 * 60 * 1000));
        if (!port.waitForBytesWritten(wait)) {
            // A timeout, or a failed wait with no error set, is reported as the printer not
            // answering. Any other error carries the port's own text.
            if (port.error() == QSerialPort::TimeoutError || port.error() == QSerialPort::NoError)
                throw PrinterError(QStringLiteral("The printer at %1 did not answer").arg(_port));
            throw PrinterError(QStringLiteral("Cannot write to %1: %2").arg(_port, port.errorString()));
        }
    }
    port.flush();
    port.close();
}

} // namespace kestrova
