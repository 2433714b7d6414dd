#pragma once
// A network printer's address as typed: "192.168.1.50", "192.168.1.50:9100",
// "printer.local:9100" or "[fe80::1]:9100". The port is 9100 when left out.

#include <QString>

namespace kestrova {

class NetworkAddress {
public:
    static constexpr quint16 DEFAULT_PORT = 9100;

    // Throws PrinterError naming the text when it is no host or its port no number 1-65535.
    static NetworkAddress parse(const QString& typed);

    const QString& host() const { return _host; }
    quint16 port() const { return _port; }
    // "host:port", IPv6 hosts in brackets.
    QString text() const;

private:
    QString _host;
    quint16 _port = DEFAULT_PORT;
};

} // namespace kestrova
