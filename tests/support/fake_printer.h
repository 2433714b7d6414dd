#pragma once
// A receipt printer for the tests: a real TCP server on 127.0.0.1, on a thread of its own,
// that records every byte it reads and answers status requests (DLE EOT) as a printer does.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

#include <future>

namespace kestrova::testing {

class FakePrinter : public QThread {
public:
    enum class Behaviour {
        Prints, // reads everything, answers "online"
        Offline, // reads everything, answers "offline" (cover open, out of paper)
        NeverReads, // takes the connection and then reads nothing, answers nothing
    };

    explicit FakePrinter(Behaviour behaviour = Behaviour::Prints);
    ~FakePrinter() override;

    quint16 port() const { return _port; }
    QString address() const; // "127.0.0.1:<port>"

    // Every byte read so far, the connections one after another.
    QByteArray received() const;
    int connections() const;
    void clear();

protected:
    void run() override;

private:
    void take(const QByteArray& bytes, QByteArray& pending, QIODevice& socket);

    const Behaviour _behaviour;
    quint16 _port = 0;
    std::promise<quint16> _listening;
    mutable QMutex _mutex;
    QByteArray _received;
    int _connections = 0;
};

} // namespace kestrova::testing
