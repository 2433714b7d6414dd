#pragma once
// An ESC/POS printer behind a byte channel: the job becomes commands, as an image or as
// text in the printer's Thai table, as the settings say.

#include "core/printing/byte_channel.h"
#include "core/printing/printer_output.h"
#include "core/printing/printer_settings.h"

#include <memory>

namespace kestrova {

class EscPosOutput : public PrinterOutput {
public:
    EscPosOutput(std::unique_ptr<ByteChannel> channel, const PrinterSettings& settings);

    void print(const PrintJob& job, QDeadlineTimer deadline) override;

    // The bytes of `job`: ESC @; the paper (GS v 0 bands, or ESC t and CP874 lines), a feed
    // and a cut; then the drawer pulse.
    static QByteArray bytes(const PrintJob& job, const PrinterSettings& settings);

private:
    std::unique_ptr<ByteChannel> _channel;
    PrinterSettings _settings;
};

} // namespace kestrova
