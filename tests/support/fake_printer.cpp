/*
 * Stands in for a receipt printer with a TCP server on its own thread. The constructor starts the
 * thread and blocks until run() reports the port through the promise, then run() serves
 * connections in the thread's event loop. Each connection keeps its own buffer of unparsed bytes,
 * so a status request is answered only once all its bytes have come. The byte log and the
 * connection count are shared with the test thread under the mutex.
 */
#include "support/fake_printer.h"

#include "support/escpos_stream.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace kestrova::testing {

namespace {

constexpr char ONLINE = 0x12;
constexpr char OFFLINE = 0x12 | 0x08;

} // namespace

FakePrinter::FakePrinter(Behaviour behaviour)
    : _behaviour(behaviour)
{
    // The future is taken before start(), since run() sets the promise from the other thread; a
    // port of 0 means listen failed.
    std::future<quint16> port = _listening.get_future();
    start();
    _port = port.get();
}

FakePrinter::~FakePrinter()
{
    // This ends exec() in run(), so the server and the sockets it parents, which live in run()'s
    // scope on that thread, are gone before wait() returns.
    quit();
    wait();
}

QString FakePrinter::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(_port);
}

QByteArray FakePrinter::received() const
{
    QMutexLocker lock(&_mutex);
    return _received;
}

int FakePrinter::connections() const
{
    QMutexLocker lock(&_mutex);
    return _connections;
}

void FakePrinter::clear()
{
    QMutexLocker lock(&_mutex);
    _received.clear();
    _connections = 0;
}

void FakePrinter::run()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        _listening.set_value(0);
        return;
    }
    // A printer that never reads: connections wait in the system's queue, which completes
    // them for the sender, and nobody ever takes a byte off them.
    if (_behaviour == Behaviour::NeverReads)
        server.pauseAccepting();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            {
                QMutexLocker lock(&_mutex);
                ++_connections;
            }
            // One buffer per connection, shared by the copies of the readyRead handler, holds the
            // bytes of a command not yet complete.
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, pending] { take(socket->readAll(), *pending, *socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    _listening.set_value(server.serverPort());
    exec();
}

void FakePrinter::take(const QByteArray& bytes, QByteArray& pending, QIODevice& socket)
{
    {
        QMutexLocker lock(&_mutex);
        _received += bytes;
    }
    pending += bytes;
    qsizetype complete = 0;
    for (const EscPosCommand& command : parse_escpos(pending, &complete)) {
        // Each status request gets one byte back; with NeverReads no connection is accepted, so
        // this is never reached.
        if (command.kind == EscPosCommand::Kind::StatusRequest)
            socket.write(QByteArray(1, _behaviour == Behaviour::Offline ? OFFLINE : ONLINE));
    }
    // parse_escpos leaves a command cut short out of `complete`, so its bytes stay here and are
    // parsed again with the next read.
    pending.remove(0, complete);
}

} // namespace kestrova::testing
