#pragma once
// Lays receipt lines out across a width in device pixels: left text from the left edge,
// right text ending at the right edge, both measured in the real font, so a Thai name
// never moves the amounts. Draws on any painter: a printer's image or a system printer.

#include "core/sale/receipt_line.h"

#include <QFont>

#include <vector>

class QPaintDevice;
class QPainter;

namespace kestrova {

class ReceiptLayout {
public:
    // `width` device pixels of `device` (its resolution sets how fonts measure; null: an
    // image's). The type size follows the width: 24 pixels at 576, never under 20.
    // Without `antialias` every pixel is ink or paper, as a thermal printer prints.
    ReceiptLayout(int width, const QPaintDevice* device = nullptr, bool antialias = false);

    int width() const { return _width; }
    // The shop's Thai font at the layout's size; `strong` is the bold, larger one.
    const QFont& font(bool strong = false) const { return strong ? _strong.font : _plain.font; }

    // The height `lines` take, in device pixels.
    int height(const std::vector<ReceiptLine>& lines) const;
    // Paints `lines` from the painter's (0, 0) down, in black, on whatever is there.
    void paint(QPainter& painter, const std::vector<ReceiptLine>& lines) const;

    // Why this family: see the .cpp.
    static QFont shop_font(int pixel_size, bool bold, bool antialias);

private:
    struct Face {
        QFont font;
        int above = 0; // baseline to the top of the highest stacked marks, plus a gap
        int pitch = 0; // from one line's top to the next one's
    };
    Face face(int pixel_size, bool bold, bool antialias) const;
    int walk(const std::vector<ReceiptLine>& lines, QPainter* painter) const;
    int rule(QChar mark, int top, QPainter* painter) const;
    int text_line(const ReceiptLine& line, int top, QPainter* painter) const;

    int _width;
    const QPaintDevice* _device;
    Face _plain;
    Face _strong;
};

} // namespace kestrova
