#pragma once
// The receipt as the printer prints it in image mode: one bit a dot, as wide as the paper.

#include "core/sale/receipt_line.h"

#include <QImage>

#include <vector>

namespace kestrova {

class ReceiptImage {
public:
    // A 1-bit image `dots` wide (a multiple of 8) of `lines` laid out by ReceiptLayout.
    // Its colour table is {white, black}: a set bit is a dot of ink, as ESC/POS wants it.
    static QImage render(const std::vector<ReceiptLine>& lines, int dots);
    // Any image as such a 1-bit image: a pixel darker than middle grey is ink.
    static QImage to_dots(const QImage& image);
};

} // namespace kestrova
