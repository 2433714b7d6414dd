/*
 * Sends a job to a network printer over TCP, all within one deadline. The host name is first
 * resolved on Qt's lookup threads. Then the job is written with a status request after it, and the
 * channel reads until a status byte arrives. Every failure throws PrinterError through fail(),
 * which puts the address into the message.
 */
#include "core/printing/network_channel.h"

#include "core/printing/escpos.h"
#include "core/printing/printer_error.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace kestrova {

namespace {

int ms_left(const QDeadlineTimer& deadline)
{
    // Clamped into 0 to one hour, so the remaining time fits the int timeouts of QTimer and the
    // socket waits.
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, 60 * 60 * 1000));
}

// A name is looked up on Qt's own threads, and waited for no longer than the deadline (the
// blocking lookup of a socket has no time limit of its own).
QHostAddress look_up(const QString& host, const QDeadlineTimer& deadline)
{
    const QHostAddress literal(host);
    if (!literal.isNull())
        return literal;
    QEventLoop loop;
    QHostInfo found;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The callback fills `found` and ends the loop. The timer below ends it too, whichever comes
    // first.
    const int lookup = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& info) {
        found = info;
        loop.quit();
    });
    limit.start(ms_left(deadline));
    loop.exec();
    // Addresses are empty when the timer won or the name resolved to nothing. The abort stops a
    // lookup still running, so its callback never fires into the gone loop.
    if (found.addresses().isEmpty()) {
        QHostInfo::abortHostLookup(lookup);
        return {};
    }
    return found.addresses().constFirst();
}

} // namespace

NetworkChannel::NetworkChannel(NetworkAddress address)
    : _address(std::move(address))
{
}

void NetworkChannel::fail(const QString& why) const
{
    throw PrinterError(why.arg(_address.text()));
}

void NetworkChannel::send(const QByteArray& bytes, QDeadlineTimer deadline)
{
    const QHostAddress host = look_up(_address.host(), deadline);
    if (host.isNull())
        fail(deadline.hasExpired() ? QStringLiteral("The printer at %1 did not answer")
                                   : QStringLiteral("No printer at %1: the name is not known on this network"));

    QTcpSocket socket;
    // Every case calls fail(), which never returns, so no case needs a break.
    const auto failed = [&] {
        switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            fail(QStringLiteral("The printer at %1 refused the connection"));
        case QAbstractSocket::RemoteHostClosedError:
            fail(QStringLiteral("The printer at %1 closed the connection before it answered"));
        case QAbstractSocket::SocketTimeoutError:
            fail(QStringLiteral("The printer at %1 did not answer"));
        default:
            fail(QStringLiteral("Cannot reach the printer at %1: ") + socket.errorString());
        }
    };

    socket.connectToHost(host, _address.port());
    if (!socket.waitForConnected(ms_left(deadline)))
        failed();
    // The status request goes after the job, so the printer answers only once it has read
    // everything before it.
    socket.write(bytes + escpos::status_request());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(ms_left(deadline)))
            failed();
    }
    for (;;) {
        if (!socket.waitForReadyRead(ms_left(deadline)))
            failed();
        const QByteArray answer = socket.readAll();
        // Takes the first byte shaped like a status reply. If no byte matches, the read is skipped
        // and the loop waits again.
        const auto status = std::find_if(answer.begin(), answer.end(), escpos::is_status_reply);
        if (status == answer.end())
            continue; // something the printer sends on its own
        if (escpos::status_offline(*status))
            fail(QStringLiteral("The printer at %1 is offline: check its paper and its cover"));
        break;
    }
    socket.disconnectFromHost();
    // Disconnecting may finish at once. Otherwise the wait is capped at 500 ms, so a slow close
    // never holds the thread long.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(std::min(ms_left(deadline), 500));
}

} // namespace kestrova
