// A till's own configuration beside its store: its name and where its store is, and how
// its connection to a server is made: a mistyped TLS mode is an error naming the allowed
// ones, and a server on another machine is reached encrypted, or in clear text only when
// the shop set sslmode=disable itself (seen on the wire by a listener on a loopback address).

#include "core/data/till_config.h"
#include "support/test_main.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#endif

using namespace kestrova;

namespace {

// If the open fails, QVERIFY records a failure and leaves only this helper, so nothing is written.
void write_file(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Flattens a config into one pipe-joined line so a whole config compares in one QCOMPARE. The
// first arg fills %1 to %3, the port %4, and the last three fields %5 to %7; the till name goes
// through effective_till_name, so a blank name shows as the computer's.
QString described(const TillConfig& c)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(c.effective_till_name(), c.engine == TillConfig::Engine::PostgreSQL ? "postgresql" : "sqlite", c.host)
        .arg(c.port)
        .arg(c.database, c.user, c.sslmode);
}

#ifdef Q_OS_LINUX
// A listener on 127.0.0.2 that answers a client's request for TLS with "no" (as a server
// without TLS does) and notes what the client sent: whether it asked for TLS, and whether
// it then sent its start-up message, with the user's name, in clear text.
class WireListener {
public:
    WireListener()
    {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
        socklen_t length = sizeof address;
        if (::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(_socket, 1) != 0
            || ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("The listener cannot listen on 127.0.0.2");
        _port = ntohs(address.sin_port);
        // The thread is started last, after _socket and _port are set, since serve reads them.
        _thread = std::thread([this] { serve(); });
    }
    // Joins before closing, so serve is done with the socket; serve gives up after 5 s without a
    // connection, so the join cannot wait forever.
    ~WireListener()
    {
        if (_thread.joinable())
            _thread.join();
        ::close(_socket);
    }
    int port() const { return _port; }
    // What came: "TLS asked", "start-up in clear text", or both, in order.
    QStringList heard()
    {
        // Waits until serve has finished with the client. After this the thread is no longer
        // joinable, so heard may be called only once; the destructor checks joinable for that
        // reason.
        _thread.join();
        return _heard;
    }

private:
    // The next message: its 4-byte length, then the rest; empty when the client is gone.
    static QByteArray message(int client)
    {
        // Starts by asking for 4 bytes. Once those 4 are in, wanted becomes the length field,
        // which counts those four bytes too, so a message of length 8 reads 4 more bytes.
        QByteArray bytes;
        qsizetype wanted = 4;
        while (bytes.size() < wanted) {
            pollfd ready{client, POLLIN, 0};
            // Waits at most 5 s for each chunk; a timeout ends the message as empty.
            if (::poll(&ready, 1, 5000) <= 0)
                return {};
            char chunk[512];
            // Never reads past wanted, so bytes of the client's next message stay in the socket.
            const ssize_t got = ::read(client, chunk, std::min<qsizetype>(sizeof chunk, wanted - bytes.size()));
            if (got <= 0)
                return {};
            bytes.append(chunk, got);
            if (bytes.size() == 4)
                wanted = qFromBigEndian<qint32>(bytes.constData());
        }
        return bytes;
    }

    // Serves one client. The code in bytes 4 to 7 of each message picks the reply: both encryption
    // requests get a single "N" and the loop reads on, while a start-up or anything else is noted
    // and ends the exchange.
    void serve()
    {
        pollfd ready{_socket, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            return;
        const int client = ::accept(_socket, nullptr, nullptr);
        // An empty message, or one shorter than 8 bytes, holds no code, so it ends the loop.
        for (QByteArray got = message(client); got.size() >= 8; got = message(client)) {
            const qint32 code = qFromBigEndian<qint32>(got.constData() + 4);
            if (code == 80877104) { // a request for GSSAPI encryption, where Kerberos is set up
                if (::write(client, "N", 1) != 1)
                    break;
            } else if (code == 80877103) { // the request for TLS
                _heard << QStringLiteral("TLS asked");
                // The "N" refuses TLS, as a server without it would; the client then either gives
                // up or sends its start-up in clear text, which is what the tests tell apart.
                if (::write(client, "N", 1) != 1)
                    break;
            } else if (code == 196608) { // protocol 3.0: the start-up message
                _heard << QStringLiteral("start-up in clear text");
                break;
            } else {
                _heard << QStringLiteral("something else");
                break;
            }
        }
        ::close(client);
    }

    int _socket = -1;
    int _port = 0;
    std::thread _thread;
    // Written only on the serve thread and read in heard only after the join.
    QStringList _heard;
};
#endif

} // namespace

class TestTillConfig : public QObject {
    Q_OBJECT
private slots:
    void file_is_read_data();
    void file_is_read();
    void written_file_reads_back_without_a_password();
    void mistyped_tls_mode_is_refused_naming_the_allowed_ones_data();
    void mistyped_tls_mode_is_refused_naming_the_allowed_ones();
    void other_machine_is_reached_encrypted_unless_the_shop_says_data();
    void other_machine_is_reached_encrypted_unless_the_shop_says();
    void clear_text_goes_on_the_wire_only_when_the_shop_set_it_data();
    void clear_text_goes_on_the_wire_only_when_the_shop_set_it();
};

// No file gives the defaults: SQLite, localhost, 5432, kestrova for both database and user,
// prefer, and the computer's name. An unknown engine and an out-of-range port fall back to these,
// and the host is trimmed of spaces.
void TestTillConfig::file_is_read_data()
{
    const QString host = QSysInfo::machineHostName();
    // An empty value means no file is written at all.
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("read");
    QTest::newRow("no file: this computer's till on its own file")
        << QByteArray() << host + "|sqlite|localhost|5432|kestrova|kestrova|prefer";
    QTest::newRow("a till on the shop's server")
        << QByteArray("[till]\nname=Counter 2\n[store]\nengine=PostgreSQL\nhost=office-pc\nport=5433\n"
                      "database=shop\nuser=till2\nsslmode=require\n")
        << "Counter 2|postgresql|office-pc|5433|shop|till2|require";
    QTest::newRow("an unknown engine and port read as the defaults")
        << QByteArray("[store]\nengine=oracle\nport=99999\nhost= office-pc \n")
        << host + "|sqlite|office-pc|5432|kestrova|kestrova|prefer";
    QTest::newRow("a blank till name is the computer's")
        << QByteArray("[till]\nname=   \n") << host + "|sqlite|localhost|5432|kestrova|kestrova|prefer";
}

void TestTillConfig::file_is_read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, read);
    QTemporaryDir dir;
    if (!content.isEmpty())
        write_file(TillConfig::file_in(dir.path()), content);
    QCOMPARE(described(TillConfig::read(dir.path())), read);
}

// Writes a full PostgreSQL config, reads it back field for field, and checks the file never holds
// a password.
void TestTillConfig::written_file_reads_back_without_a_password()
{
    QTemporaryDir dir;
    TillConfig config;
    config.till_name = QStringLiteral("เคาน์เตอร์ 1");
    config.engine = TillConfig::Engine::PostgreSQL;
    config.host = QStringLiteral("192.168.1.10");
    config.port = 5432;
    config.database = QStringLiteral("shop");
    config.user = QStringLiteral("till1");
    config.sslmode = QStringLiteral("verify-full");
    config.write(dir.path());
    QCOMPARE(described(TillConfig::read(dir.path())), described(config));
    QFile file(TillConfig::file_in(dir.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lowered first, so the word counts in any case.
    QVERIFY(!file.readAll().toLower().contains("password"));
    // On the server the till's connection carries its name.
    QCOMPARE(config.postgres().application_name, QStringLiteral("kestrova เคาน์เตอร์ 1"));
    QCOMPARE(config.postgres().describe(), QStringLiteral("192.168.1.10:5432/shop"));
}

// Modes must match exactly: a wrong separator, an unknown word, capitals and an empty value are
// all refused, though a missing file still reads as prefer.
void TestTillConfig::mistyped_tls_mode_is_refused_naming_the_allowed_ones_data()
{
    QTest::addColumn<QString>("sslmode");
    QTest::newRow("an underscore for the dash") << "verify_full";
    QTest::newRow("a word libpq does not know") << "maybe";
    QTest::newRow("capitals") << "REQUIRE";
    QTest::newRow("left empty") << "";
}

// The mode is checked on both ways in: reading the file throws a runtime_error that quotes the
// mode, lists the allowed ones and mentions store.ini, and opening a PostgresConfig directly
// throws a StoreError with the same list.
void TestTillConfig::mistyped_tls_mode_is_refused_naming_the_allowed_ones()
{
    QFETCH(QString, sslmode);
    const QString allowed = QStringLiteral("disable, allow, prefer, require, verify-ca, verify-full");
    QTemporaryDir dir;
    write_file(TillConfig::file_in(dir.path()),
               QByteArray("[store]\nengine=postgresql\nhost=office-pc\nsslmode=") + sslmode.toUtf8() + "\n");
    try {
        TillConfig::read(dir.path());
        QFAIL("a mistyped TLS mode was read as another");
    } catch (const std::runtime_error& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(QStringLiteral("sslmode \"%1\" is not one of %2").arg(sslmode, allowed)), e.what());
        QVERIFY2(message.contains(QStringLiteral("store.ini")), e.what());
    }
    // Nor is it passed on to libpq when given some other way.
    PostgresConfig config;
    config.host = QStringLiteral("127.0.0.1");
    // Port 1 leaves nothing to answer; the check demands the allowed list in the message, not just
    // any failure.
    config.port = 1;
    config.sslmode = sslmode;
    try {
        PostgresDatabase::open(config);
        QFAIL("a mistyped TLS mode reached libpq");
    } catch (const StoreError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(allowed), e.what());
    }
}

void TestTillConfig::other_machine_is_reached_encrypted_unless_the_shop_says_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("sslmode"); // as the shop set it
    QTest::addColumn<QString>("used"); // as the connection is made
    QTest::addColumn<bool>("warned"); // the settings page says it is clear text
    QTest::newRow("localhost, the default") << "localhost"
                                            << "prefer"
                                            << "prefer" << false;
    QTest::newRow("127.0.0.1 without TLS") << "127.0.0.1"
                                           << "disable"
                                           << "disable" << false;
    QTest::newRow("::1, allow") << "::1"
                                << "allow"
                                << "allow" << false;
    QTest::newRow("a Unix socket's folder") << "/var/run/postgresql"
                                            << "prefer"
                                            << "prefer" << false;
    QTest::newRow("libpq's own socket") << ""
                                        << "prefer"
                                        << "prefer" << false;
    QTest::newRow("another machine, the default") << "192.168.1.10"
                                                  << "prefer"
                                                  << "require" << false;
    QTest::newRow("another machine by name, allow") << "office-pc"
                                                    << "allow"
                                                    << "require" << false;
    QTest::newRow("another machine, verify-full") << "db.shop.example"
                                                  << "verify-full"
                                                  << "verify-full" << false;
    QTest::newRow("another machine, the shop said disable") << "office-pc"
                                                            << "disable"
                                                            << "disable" << true;
    QTest::newRow("this machine or another") << "localhost,office-pc"
                                             << "prefer"
                                             << "require" << false;
    QTest::newRow("another loopback address") << "127.0.0.2"
                                              << "prefer"
                                              << "require" << false;
}

// Goes through write and read, so the file keeps the mode exactly as the shop set it, while
// effective_sslmode is what the connection uses.
void TestTillConfig::other_machine_is_reached_encrypted_unless_the_shop_says()
{
    QFETCH(QString, host);
    QFETCH(QString, sslmode);
    QFETCH(QString, used);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    TillConfig till;
    till.engine = TillConfig::Engine::PostgreSQL;
    till.host = host;
    till.sslmode = sslmode;
    till.write(dir.path());
    const PostgresConfig config = TillConfig::read(dir.path()).postgres();
    QCOMPARE(config.sslmode, sslmode);
    QCOMPARE(config.effective_sslmode(), used);
    QCOMPARE(config.clear_text_to_other_machine(), warned);
}

void TestTillConfig::clear_text_goes_on_the_wire_only_when_the_shop_set_it_data()
{
    QTest::addColumn<QString>("sslmode");
    QTest::addColumn<QStringList>("heard");
    const QStringList refused = {"TLS asked"};
    QTest::newRow("the default") << "prefer" << refused;
    QTest::newRow("allow") << "allow" << refused;
    QTest::newRow("require") << "require" << refused;
    QTest::newRow("disable, set by the shop") << "disable" << QStringList{"start-up in clear text"};
}

void TestTillConfig::clear_text_goes_on_the_wire_only_when_the_shop_set_it()
{
#ifndef Q_OS_LINUX
    QSKIP("The listener is written for Linux");
#else
    QFETCH(QString, sslmode);
    QFETCH(QStringList, heard);
    // The listener is started first and given its free port below.
    WireListener server;
    PostgresConfig config;
    config.host = QStringLiteral("127.0.0.2");
    config.port = server.port();
    config.database = QStringLiteral("kestrova");
    config.user = QStringLiteral("till1");
    config.sslmode = sslmode;
    // 3 s, shorter than the listener's 5 s waits, so the till gives up before the listener does.
    config.connect_timeout_s = 3;
    // The listener is no server: every connection fails, after what the till sent.
    QVERIFY_THROWS_EXCEPTION(StoreError, PostgresDatabase::open(config));
    // heard joins the listener's thread, so it returns only after serve is done with this
    // connection.
    QCOMPARE(server.heard(), heard);
#endif
}

KESTROVA_TEST_MAIN(TestTillConfig)
#include "test_till_config.moc"
