/*
 * Builds ESC/POS commands as raw byte arrays from small integer lists, and reads the one status
 * byte a printer returns to DLE EOT 1. The functions keep no state, and callers join their results
 * in the order the printer must run them.
 */
#include "core/printing/escpos.h"

#include <algorithm>
#include <stdexcept>

namespace kestrova::escpos {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (const int value : values)
        out.append(char(value));
    return out;
}

} // namespace

QByteArray initialize()
{
    return bytes({ESC, '@'});
}

QByteArray raster(const QImage& dots)
{
    if (dots.format() != QImage::Format_Mono || dots.width() % 8 != 0)
        throw std::invalid_argument("A raster image is 1-bit and a whole number of bytes wide");
    const int row_bytes = dots.width() / 8;
    // At 576 dots a row is 72 bytes, so a band holds 4096 / 72 = 56 rows, and a 200-row image goes
    // as bands of 56, 56, 56 and 32. max keeps at least one row per band when a row alone exceeds
    // BAND_BYTES.
    const int band_rows = std::max(1, BAND_BYTES / row_bytes);
    QByteArray out;
    out.reserve(dots.height() * row_bytes + (dots.height() / band_rows + 1) * 8);
    for (int top = 0; top < dots.height(); top += band_rows) {
        const int rows = std::min(band_rows, dots.height() - top);
        // The trailing four values are the width in bytes, then the band's rows, each as a low
        // byte and a high byte.
        out.append(bytes({GS, 'v', '0', 0, row_bytes & 0xFF, row_bytes >> 8, rows & 0xFF, rows >> 8}));
        for (int y = top; y < top + rows; ++y)
            out.append(reinterpret_cast<const char*>(dots.constScanLine(y)), row_bytes);
    }
    return out;
}

QByteArray feed_lines(int lines)
{
    return bytes({ESC, 'd', std::clamp(lines, 0, 255)});
}

QByteArray cut()
{
    return bytes({GS, 'V', 1});
}

QByteArray code_page(int table)
{
    return bytes({ESC, 't', std::clamp(table, 0, 255)});
}

QByteArray drawer_pulse(int pin)
{
    // On 25 x 2 ms, then off 250 x 2 ms before anything else may pulse.
    return bytes({ESC, 'p', pin == 5 ? 1 : 0, 25, 250});
}

QByteArray status_request()
{
    return bytes({DLE, EOT, 1});
}

bool is_status_reply(char byte)
{
    // For example, 0x1A gives 0x1A & 0x93 = 0x12, so it is a reply, and its bit 3 also marks it
    // offline.
    return (uchar(byte) & 0x93) == 0x12;
}

bool status_offline(char byte)
{
    return (uchar(byte) & 0x08) != 0;
}

} // namespace kestrova::escpos
