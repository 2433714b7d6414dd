/*
 * Splits a typed printer address into host and port: a bracketed host with an optional ":port", a
 * single colon as host:port, or else the whole text as host. Each refusal throws PrinterError
 * quoting the text as typed. text() writes the pair back in a form parse reads again.
 */
#include "core/printing/network_address.h"

#include "core/printing/printer_error.h"

namespace kestrova {

namespace {

[[noreturn]] void refuse(const QString& typed)
{
    throw PrinterError(QStringLiteral("\"%1\" is not a printer address (host or host:port)").arg(typed));
}

quint16 port_of(const QString& digits, const QString& typed)
{
    bool ok = false;
    // toUInt fails on empty or non-digit text, so "host:" and "host:abc" are refused, as are 0 and
    // anything above 65535.
    const uint port = digits.toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        refuse(typed);
    return quint16(port);
}

} // namespace

NetworkAddress NetworkAddress::parse(const QString& typed)
{
    const QString text = typed.trimmed();
    NetworkAddress address;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            refuse(typed);
        // For "[fe80::1]:9100", close is 8 and the host is the seven characters between the
        // brackets.
        address._host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                refuse(typed);
            address._port = port_of(rest.mid(1), typed);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        address._host = text.left(colon);
        address._port = port_of(text.mid(colon + 1), typed);
    } else {
        // No colon, or several: an IPv6 address written without brackets takes the default port.
        address._host = text;
    }
    if (address._host.isEmpty() || address._host.contains(QLatin1Char(' ')))
        refuse(typed);
    return address;
}

QString NetworkAddress::text() const
{
    const QString host = _host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(_host) : _host;
    return QStringLiteral("%1:%2").arg(host).arg(_port);
}

} // namespace kestrova
