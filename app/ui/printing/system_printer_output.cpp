/*
 * Prints a receipt job on an operating-system printer, or into a PDF file, on one page as wide as
 * the paper and as long as the laid-out receipt. paper_mm turns the configured dot width into
 * millimetres. print turns that back into the printer's resolution so ReceiptLayout measures in
 * device dots, then sets a margin-free page and paints the lines. Each failure along the way
 * becomes a PrinterError naming the printer. screen_printer_output uses this output for system
 * printers and leaves every other kind to the core.
 */
#include "ui/printing/system_printer_output.h"

#include "core/printing/printer_error.h"
#include "core/printing/printer_outputs.h"
#include "core/printing/receipt_layout.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace kestrova {

namespace {

// Thermal printers print 203 dots an inch: the paper's printable width in millimetres.
double paper_mm(int dots)
{
    // Example: 576 dots give 576 / 203 × 25.4 ≈ 72.07 mm.
    return dots / 203.0 * 25.4;
}

} // namespace

SystemPrinterOutput::SystemPrinterOutput(const PrinterSettings& settings, QString pdf_file)
    : _settings(settings)
    , _pdf_file(std::move(pdf_file))
{
}

void SystemPrinterOutput::print(const PrintJob& job, QDeadlineTimer)
{
    // An empty job prints nothing; only a drawer request in it is refused, because the drawer of
    // such a printer is left to its driver.
    if (job.lines.empty()) {
        if (job.open_drawer)
            throw PrinterError(QStringLiteral("The cash drawer of %1 is opened by its driver: "
                                              "set it to open in the driver's settings")
                                   .arg(_settings.where()));
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    if (!_pdf_file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(_pdf_file);
    } else if (!_settings.address.isEmpty()) {
        printer.setPrinterName(_settings.address);
    }
    if (!printer.isValid()) {
        throw PrinterError(
            _settings.address.isEmpty()
                ? QStringLiteral("This computer has no default printer")
                : QStringLiteral("There is no printer called %1 on this computer").arg(_settings.address));
    }

    // The page is laid out in the printer's own dots, across the width of the paper.
    const double width_mm = paper_mm(_settings.paper_dots);
    const int dpi = printer.resolution();
    // Rounded down so the layout never runs past the paper: 72.07 mm at 600 dpi gives
    // floor(1702.4) = 1702 dots.
    const int width = int(std::floor(width_mm / 25.4 * dpi));
    const ReceiptLayout layout(width, &printer, true);
    const double height_mm = layout.height(job.lines) * 25.4 / dpi + 5.0; // and a little paper after
    // A full page with zero margins puts painter coordinate 0 at the paper's edge, so left and
    // right text meet the edges of the paper.
    printer.setFullPage(true);
    if (!printer.setPageLayout(QPageLayout(QPageSize(QSizeF(width_mm, height_mm), QPageSize::Millimeter),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))))
        throw PrinterError(
            QStringLiteral("%1 does not take paper %2 mm wide").arg(_settings.where()).arg(width_mm, 0, 'f', 0));

    QPainter painter;
    if (!painter.begin(&printer))
        throw PrinterError(QStringLiteral("Cannot print on %1").arg(_settings.where()));
    layout.paint(painter, job.lines);
    if (!painter.end())
        throw PrinterError(QStringLiteral("Cannot print on %1").arg(_settings.where()));
}

std::unique_ptr<PrinterOutput> screen_printer_output(const PrinterSettings& settings)
{
    if (settings.kind == PrinterKind::System)
        return std::make_unique<SystemPrinterOutput>(settings);
    return core_printer_output(settings);
}

} // namespace kestrova
