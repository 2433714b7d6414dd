/*
 * Relays each till's connection to the test server from the proxy's own thread, reading the
 * client's bytes as whole protocol messages only to spot a COMMIT. Every public call runs its work
 * on the worker's thread and blocks until it is done, so armed, down and the sockets are only
 * touched there. commits_cut is atomic so the test's thread can read it directly. Each accepted
 * client gets a Pair holding both sockets and the bytes in transit. A cut, or a disconnect on
 * either side, drops both sockets and forgets the Pair.
 */
#include "support/cutting_proxy.h"

#include "support/test_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <memory>
#include <optional>
#include <vector>

namespace kestrova::testing {

namespace {

// The first messages of a connection carry no type byte: the SSL and GSS requests, then
// the startup message.
constexpr quint32 SSL_REQUEST = 80877103;
constexpr quint32 GSS_REQUEST = 80877104;

// One till's connection: the till's side and the server's.
struct Pair {
    QTcpSocket* client = nullptr;
    QTcpSocket* server = nullptr;
    QByteArray from_client; // not yet read as whole messages
    // Bytes the client sent before the server socket connected, written out by the connected
    // handler in the order they came.
    QByteArray to_server; // waiting for the server's side to connect
    // Before startup, messages have no type byte, so framing depends on this flag.
    bool started = false; // past the startup message
    bool commit_sent = false; // cut when the server answers it
    // The server's replies after the COMMIT, held back from the client until they contain the
    // COMMIT tag.
    QByteArray server_answer;
};

} // namespace

class CuttingProxyWorker : public QObject {
public:
    // The listener is made a child of the worker so that moveToThread also moves it.
    CuttingProxyWorker()
        : _listener(this) // a child, so that it moves to the proxy's thread with its parent
    {
        connect(&_listener, &QTcpServer::newConnection, this, &CuttingProxyWorker::accept);
    }
    ~CuttingProxyWorker() override
    {
        for (auto& pair : _pairs)
            drop(*pair);
    }

    quint16 listen()
    {
        if (!_listener.listen(QHostAddress::LocalHost, 0))
            qFatal("The cutting proxy cannot listen: %s", qPrintable(_listener.errorString()));
        return _listener.serverPort();
    }

    std::optional<CuttingProxy::Cut> armed;
    bool down = false;
    std::atomic<int> commits_cut = 0;

    void cut_all()
    {
        for (auto& pair : _pairs)
            drop(*pair);
        _pairs.clear();
    }

private:
    void accept()
    {
        while (QTcpSocket* client = _listener.nextPendingConnection()) {
            // While down, each new client is aborted at once and no server side is opened.
            if (down) {
                client->abort();
                client->deleteLater();
                continue;
            }
            auto pair = std::make_shared<Pair>();
            pair->client = client;
            pair->server = new QTcpSocket(this);
            Pair* p = pair.get();
            _pairs.push_back(pair);
            connect(client, &QTcpSocket::readyRead, this, [this, p] { from_client(*p); });
            connect(client, &QTcpSocket::disconnected, this, [this, p] { forget(*p); });
            connect(p->server, &QTcpSocket::connected, this, [p] {
                p->server->write(p->to_server);
                p->to_server.clear();
            });
            connect(p->server, &QTcpSocket::readyRead, this, [this, p] { from_server(*p); });
            connect(p->server, &QTcpSocket::disconnected, this, [this, p] { forget(*p); });
            // Each Pair opens its own socket to the server's admin host and port, and an empty
            // host means localhost.
            const PostgresConfig server = TestServer::admin_config();
            p->server->connectToHost(server.host.isEmpty() ? QStringLiteral("localhost") : server.host,
                                     quint16(server.port));
        }
    }

    void from_client(Pair& p)
    {
        p.from_client += p.client->readAll();
        QByteArray pass;
        for (;;) {
            // Untyped messages have a 4-byte length; typed ones have a type byte, then a 4-byte
            // length. The length counts itself but not the type byte: a typed length of 10 makes 1
            // + 10 = 11 bytes, and an untyped length of 8 makes 8 bytes.
            const qsizetype head = p.started ? 5 : 4;
            if (p.from_client.size() < head)
                break;
            const quint32 length = qFromBigEndian<quint32>(p.from_client.constData() + head - 4);
            const qsizetype whole = head - 4 + qsizetype(length);
            if (p.from_client.size() < whole)
                break;
            const QByteArray message = p.from_client.left(whole);
            p.from_client.remove(0, whole);
            if (!p.started) {
                const quint32 code = length >= 8 ? qFromBigEndian<quint32>(message.constData() + 4) : 0;
                // An SSL or GSS request is followed by another untyped message, so only a
                // different code ends the startup phase.
                p.started = code != SSL_REQUEST && code != GSS_REQUEST;
            } else if (armed && is_commit(message)) {
                const CuttingProxy::Cut where = *armed;
                // Arming covers a single COMMIT, so the cut fires once per cut_at_next_commit.
                armed.reset();
                if (where == CuttingProxy::Cut::BeforeCommit) {
                    // Before the cut, the messages ahead of the COMMIT still go out; the COMMIT
                    // and anything after it never reach the server.
                    send(p, pass);
                    cut(p);
                    return;
                }
                // After a COMMIT the message passes on, and from then on the server's answer is
                // held back.
                p.commit_sent = true;
            }
            pass += message;
        }
        // Whole messages go out in one write, and a partial tail waits in from_client for its
        // remaining bytes.
        send(p, pass);
    }

    // A simple query, or the statement of an extended query, that is COMMIT.
    static bool is_commit(const QByteArray& message)
    {
        const char type = message.at(0);
        if (type != 'Q' && type != 'P')
            return false;
        // 'P' holds the statement's name first (a NUL-ended text), then the statement.
        qsizetype at = 5;
        if (type == 'P')
            at = message.indexOf('\0', at) + 1;
        // Leading spaces and case are ignored, so " commit;" also matches.
        return message.mid(at).trimmed().toUpper().startsWith("COMMIT");
    }

    void from_server(Pair& p)
    {
        const QByteArray data = p.server->readAll();
        if (p.commit_sent) {
            // Held back until the server says it committed; then both sides go.
            p.server_answer += data;
            // The literal keeps its NUL, so this waits for COMMIT followed by a NUL, not for the
            // word anywhere in the reply.
            if (p.server_answer.contains(QByteArrayLiteral("COMMIT\0")))
                cut(p);
            return;
        }
        p.client->write(data);
    }

    void send(Pair& p, const QByteArray& data)
    {
        if (data.isEmpty())
            return;
        // Until the server socket connects, bytes queue in to_server instead of being written.
        if (p.server->state() == QAbstractSocket::ConnectedState)
            p.server->write(data);
        else
            p.to_server += data;
    }

    void cut(Pair& p)
    {
        ++commits_cut;
        drop(p);
    }

    static void drop(Pair& p)
    {
        if (p.client) {
            // Signals are disconnected before abort so that the abort cannot reach forget while
            // _pairs is being walked or cleared.
            p.client->disconnect();
            p.client->abort();
            p.client->deleteLater();
            p.client = nullptr;
        }
        if (p.server) {
            p.server->disconnect();
            p.server->abort();
            p.server->deleteLater();
            p.server = nullptr;
        }
    }

    void forget(Pair& p)
    {
        drop(p);
        // Removes only the Pair whose address matches, which releases its shared_ptr.
        std::erase_if(_pairs, [&p](const std::shared_ptr<Pair>& one) { return one.get() == &p; });
    }

    QTcpServer _listener;
    std::vector<std::shared_ptr<Pair>> _pairs;
};

CuttingProxy::CuttingProxy()
{
    _worker = new CuttingProxyWorker;
    // Moved before the thread starts, so that every slot and socket of the worker runs on that
    // thread.
    _worker->moveToThread(&_thread);
    _thread.start();
    // Blocks until the worker listens, so _port is set before the constructor returns.
    QMetaObject::invokeMethod(
        _worker, [this] { _port = _worker->listen(); }, Qt::BlockingQueuedConnection);
}

CuttingProxy::~CuttingProxy()
{
    // The worker and its sockets are deleted on their own thread before it is stopped and joined.
    QMetaObject::invokeMethod(
        _worker, [this] { delete _worker; }, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

PostgresConfig CuttingProxy::through(PostgresConfig config) const
{
    config.host = QStringLiteral("127.0.0.1");
    config.port = _port;
    // With TLS off, the messages cross the proxy as plain bytes it can frame and read.
    config.sslmode = QStringLiteral("disable");
    return config;
}

void CuttingProxy::cut_at_next_commit(Cut where)
{
    QMetaObject::invokeMethod(
        _worker, [this, where] { _worker->armed = where; }, Qt::BlockingQueuedConnection);
}

void CuttingProxy::cut_all()
{
    QMetaObject::invokeMethod(
        _worker, [this] { _worker->cut_all(); }, Qt::BlockingQueuedConnection);
}

void CuttingProxy::set_down(bool down)
{
    QMetaObject::invokeMethod(
        _worker, [this, down] { _worker->down = down; }, Qt::BlockingQueuedConnection);
}

// Read directly, without a hop to the worker thread, since the counter is atomic.
int CuttingProxy::commits_cut() const
{
    return _worker->commits_cut;
}

} // namespace kestrova::testing
