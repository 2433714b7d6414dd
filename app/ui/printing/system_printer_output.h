#pragma once
// A printer of the operating system (a Windows driver's queue, a CUPS queue), for printers
// that are reached only through their driver. It needs the print support of the widgets
// library, so it lives with the screens; the core's outputs take every other kind.

#include "core/printing/printer_output.h"
#include "core/printing/printer_settings.h"

#include <QString>

#include <memory>

namespace kestrova {

class SystemPrinterOutput : public PrinterOutput {
public:
    // The printer named by the settings' address (the default printer when empty), or, when
    // `pdf_file` is given, that PDF file in its place.
    explicit SystemPrinterOutput(const PrinterSettings& settings, QString pdf_file = QString());

    // The receipt on one page as wide as the paper and as long as the receipt, laid out like
    // the printer's image: left text from the left edge, right text ending at the right
    // edge, measured in the font, so the columns line up. The cash drawer of such a printer
    // is its driver's business: a job for the drawer alone fails and says so.
    void print(const PrintJob& job, QDeadlineTimer deadline) override;

private:
    PrinterSettings _settings;
    QString _pdf_file;
};

// The outputs the screens use: a system printer from here, every other kind from the core.
std::unique_ptr<PrinterOutput> screen_printer_output(const PrinterSettings& settings);

} // namespace kestrova
