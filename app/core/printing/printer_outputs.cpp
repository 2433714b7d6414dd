/*
 * Chooses the byte channel for the configured printer kind and wraps it in an EscPosOutput with
 * the settings. Kinds this core cannot print to throw PrinterError with the cashier's message.
 */
#include "core/printing/printer_outputs.h"

#include "core/printing/device_channel.h"
#include "core/printing/escpos_output.h"
#include "core/printing/network_channel.h"
#include "core/printing/printer_error.h"
#include "core/printing/serial_channel.h"

namespace kestrova {

std::unique_ptr<PrinterOutput> core_printer_output(const PrinterSettings& settings)
{
    std::unique_ptr<ByteChannel> channel;
    switch (settings.kind) {
    case PrinterKind::None:
        throw PrinterError(QStringLiteral("No receipt printer is set up"));
    case PrinterKind::Network:
        channel = std::make_unique<NetworkChannel>(NetworkAddress::parse(settings.address));
        break;
    case PrinterKind::Device:
    case PrinterKind::Serial:
        // Device and Serial share this empty check, made before either channel is built.
        if (settings.address.isEmpty())
            throw PrinterError(QStringLiteral("The printer's device or port is not set"));
        if (settings.kind == PrinterKind::Device)
            channel = std::make_unique<DeviceChannel>(settings.address);
        else
            channel = std::make_unique<SerialChannel>(settings.address, settings.baud_rate);
        break;
    case PrinterKind::System:
        throw PrinterError(QStringLiteral("A system printer cannot be used from here"));
    }
    // The output takes ownership of the channel and keeps its own copy of the settings.
    return std::make_unique<EscPosOutput>(std::move(channel), settings);
}

} // namespace kestrova
