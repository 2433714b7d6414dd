#include "core/printing/receipt_layout.h"

#include "core/printing/text_fit.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

// Text that reaches as high and as low as Thai and Latin go: a tall consonant with an upper
// vowel and a tone mark stacked on it, consonants with lower vowels and tails, Latin
// capitals with accents and descenders. Lines are spaced so that none of it touches.
const QString INK_PROBE = QStringLiteral("ปั้ฟิ์ญี่ฐูฎุฤๅ ÉÅgjy|");

// The rows the ink of `text` takes, relative to the baseline: {top (negative), bottom}.
std::pair<int, int> ink_rows(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const int margin = int(std::ceil(metrics.height()));
    QImage probe(int(std::ceil(metrics.horizontalAdvance(text))) + 2 * margin, 4 * margin, QImage::Format_RGB32);
    probe.fill(Qt::white);
    const int baseline = 2 * margin;
    {
        QPainter painter(&probe);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(margin, baseline), text);
    }
    int top = 0;
    int bottom = 0;
    bool any = false;
    for (int y = 0; y < probe.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        if (std::any_of(row, row + probe.width(), [](QRgb px) { return qGray(px) < 128; })) {
            top = any ? top : y - baseline;
            bottom = y - baseline;
            any = true;
        }
    }
    if (!any)
        return {-int(metrics.ascent()), int(metrics.descent())};
    return {top, bottom};
}

} // namespace

// Loma: of the Thai families the program installs it draws Thai cleanest at receipt size.
// Its marks are positioned by the font (a tone mark steps aside for a tall consonant and
// stacks clear of an upper vowel), its strokes stay two dots wide at 24 pixels so they
// survive 1-bit printing, and its Latin and digits are narrow enough for a full 42-column
// line across 576 dots. Garuda prints the same but takes more paper per line; the TLWG
// monospaced faces leave marks in columns of their own. Tahoma is the fallback where Loma
// is not installed (it ships with Windows and has Thai).
QFont ReceiptLayout::shop_font(int pixel_size, bool bold, bool antialias)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Loma"), QStringLiteral("Garuda"), QStringLiteral("Tahoma"), QStringLiteral("Leelawadee UI")});
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    font.setKerning(false); // a prefix measures as it is drawn
    font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

ReceiptLayout::ReceiptLayout(int width, const QPaintDevice* device, bool antialias)
    : _width(width)
    , _device(device)
{
    const int size = std::max(20, width / 24);
    _plain = face(size, false, antialias);
    _strong = face(int(std::lround(size * 1.25)), true, antialias);
}

ReceiptLayout::Face ReceiptLayout::face(int pixel_size, bool bold, bool antialias) const
{
    Face face;
    face.font = shop_font(pixel_size, bold, antialias);
    const auto [top, bottom] = ink_rows(face.font, INK_PROBE);
    const int gap = std::max(2, pixel_size / 8);
    face.above = -top + gap / 2;
    face.pitch = bottom - top + 1 + gap;
    return face;
}

int ReceiptLayout::height(const std::vector<ReceiptLine>& lines) const
{
    return walk(lines, nullptr);
}

void ReceiptLayout::paint(QPainter& painter, const std::vector<ReceiptLine>& lines) const
{
    painter.save();
    painter.setPen(Qt::black);
    walk(lines, &painter);
    painter.restore();
}

int ReceiptLayout::walk(const std::vector<ReceiptLine>& lines, QPainter* painter) const
{
    int top = 0;
    for (const ReceiptLine& line : lines)
        top = line.kind == ReceiptLine::Kind::Rule ? rule(line.mark, top, painter) : text_line(line, top, painter);
    return top;
}

// A rule takes half a line: '=' two solid strokes, '-' one dashed stroke.
int ReceiptLayout::rule(QChar mark, int top, QPainter* painter) const
{
    const int pitch = _plain.pitch / 2;
    if (painter) {
        const int size = _plain.font.pixelSize();
        const int thick = std::max(2, size / 12);
        const int middle = top + pitch / 2;
        if (mark == QLatin1Char('=')) {
            painter->fillRect(0, middle - thick - thick / 2, _width, thick, Qt::black);
            painter->fillRect(0, middle + thick - thick / 2, _width, thick, Qt::black);
        } else {
            const int dash = std::max(4, size / 2);
            for (int x = 0; x < _width; x += dash + dash / 2)
                painter->fillRect(x, middle - thick / 2, std::min(dash, _width - x), thick, Qt::black);
        }
    }
    return top + pitch;
}

int ReceiptLayout::text_line(const ReceiptLine& line, int top, QPainter* painter) const
{
    const Face& f = line.strong ? _strong : _plain;
    const QFontMetricsF metrics = _device ? QFontMetricsF(f.font, _device) : QFontMetricsF(f.font);
    if (painter)
        painter->setFont(f.font);
    // Whole pixels, so that every line's dots fall alike.
    const auto draw = [&](int x, int line_top, const QString& text) {
        if (painter)
            painter->drawText(QPoint(x, line_top + f.above), text);
    };

    switch (line.kind) {
    case ReceiptLine::Kind::Centred: {
        const QStringList parts = wrap_to_width(line.left, metrics, _width);
        for (const QString& part : parts) {
            draw(int(std::lround((_width - metrics.horizontalAdvance(part)) / 2)), top, part);
            top += f.pitch;
        }
        return parts.isEmpty() ? top + f.pitch : top;
    }
    case ReceiptLine::Kind::Name:
        draw(0, top, cut_to_width(line.left, metrics, _width));
        return top + f.pitch;
    case ReceiptLine::Kind::Text: {
        const QStringList parts = wrap_to_width(line.left, metrics, _width);
        for (const QString& part : parts) {
            draw(0, top, part);
            top += f.pitch;
        }
        return parts.isEmpty() ? top + f.pitch : top;
    }
    case ReceiptLine::Kind::LeftRight: {
        const QString right = cut_to_width(line.right, metrics, _width);
        const qreal right_width = metrics.horizontalAdvance(right);
        const qreal room = _width - right_width - metrics.horizontalAdvance(QLatin1Char(' '));
        draw(0, top, cut_to_width(line.left, metrics, std::max<qreal>(0, room)));
        // Rounded down: the right text's last dot is never past the edge.
        draw(int(std::floor(_width - right_width)), top, right);
        return top + f.pitch;
    }
    case ReceiptLine::Kind::Rule:
        break;
    }
    return top;
}

} // namespace kestrova
