/*
 * Draws receipt lines with ReceiptLayout onto a white RGB page of the exact height, then
 * thresholds it into a 1-bit image whose bits are ink dots, ready for escpos::raster.
 */
#include "core/printing/receipt_image.h"

#include "core/printing/receipt_layout.h"

#include <QPainter>

#include <stdexcept>

namespace kestrova {

QImage ReceiptImage::render(const std::vector<ReceiptLine>& lines, int dots)
{
    if (dots <= 0 || dots % 8 != 0)
        throw std::invalid_argument("A receipt image is a whole number of bytes wide");
    const ReceiptLayout layout(dots);
    // max keeps the page at least one row tall when there are no lines, since a zero-height QImage
    // is null.
    QImage page(dots, std::max(1, layout.height(lines)), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        layout.paint(painter, lines);
    }
    return to_dots(page);
}

QImage ReceiptImage::to_dots(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QImage dots(grey.width(), grey.height(), QImage::Format_Mono);
    dots.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 0 is white, so every bit starts clear and only dark pixels set one.
    dots.fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        uchar* out = dots.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (in[x] < 128)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return dots;
}

} // namespace kestrova
