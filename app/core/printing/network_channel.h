#pragma once
// A printer on the network, over raw TCP (port 9100). After the job it is asked for its
// status (DLE EOT 1): only a printer that read the job answers, so one that takes the
// connection but never reads is told apart from one that printed.

#include "core/printing/byte_channel.h"
#include "core/printing/network_address.h"

namespace kestrova {

class NetworkChannel : public ByteChannel {
public:
    explicit NetworkChannel(NetworkAddress address);

    // Blocking, for the printing thread.
    void send(const QByteArray& bytes, QDeadlineTimer deadline) override;

private:
    [[noreturn]] void fail(const QString& why) const;

    NetworkAddress _address;
};

} // namespace kestrova
