#pragma once
// Making the output a job goes to from the printer settings.

#include "core/printing/printer_output.h"
#include "core/printing/printer_settings.h"

#include <functional>
#include <memory>

namespace kestrova {

using OutputFactory = std::function<std::unique_ptr<PrinterOutput>(const PrinterSettings&)>;

// The outputs of the core: ESC/POS over the network, a device file or a serial port.
// A system printer needs the widgets library and is made by the screens' factory, which
// hands every other kind on to this one. Throws PrinterError when the settings name no
// printer this factory can make, or an address that is no address.
std::unique_ptr<PrinterOutput> core_printer_output(const PrinterSettings& settings);

} // namespace kestrova
