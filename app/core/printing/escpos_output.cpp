#include "core/printing/escpos_output.h"

#include "core/printing/column_text.h"
#include "core/printing/cp874.h"
#include "core/printing/escpos.h"
#include "core/printing/receipt_image.h"

namespace kestrova {

namespace {

// Enough to carry the last printed line past the cutter.
constexpr int FEED_BEFORE_CUT = 4;

} // namespace

EscPosOutput::EscPosOutput(std::unique_ptr<ByteChannel> channel, const PrinterSettings& settings)
    : _channel(std::move(channel))
    , _settings(settings)
{
}

void EscPosOutput::print(const PrintJob& job, QDeadlineTimer deadline)
{
    _channel->send(bytes(job, _settings), deadline);
}

QByteArray EscPosOutput::bytes(const PrintJob& job, const PrinterSettings& settings)
{
    QByteArray out = escpos::initialize();
    if (!job.lines.empty()) {
        if (settings.mode == PrintMode::Image) {
            out += escpos::raster(ReceiptImage::render(job.lines, settings.paper_dots));
        } else {
            out += escpos::code_page(settings.code_page);
            for (const QString& line : column_lines(job.lines, settings.text_columns()))
                out += to_cp874(line) + '\n';
        }
        out += escpos::feed_lines(FEED_BEFORE_CUT);
        out += escpos::cut();
    }
    // The drawer opens once the receipt is cut, so the cashier hands over both at once.
    if (job.open_drawer)
        out += escpos::drawer_pulse(settings.drawer_pin);
    return out;
}

} // namespace kestrova
