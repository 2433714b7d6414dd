#pragma once
// Reading ESC/POS bytes back into commands, as a printer does: what the tests and the
// fake printer see of what the program sent.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace kestrova::testing {

struct EscPosCommand {
    enum class Kind { Initialize, Raster, Feed, Cut, CodePage, DrawerPulse, StatusRequest, Text, Unknown };
    Kind kind = Kind::Unknown;
    QByteArray params; // the bytes after the command's own letters (for Text and Unknown: nothing)
    QByteArray data; // Raster: the dots, row after row; Text: the bytes
    int row_bytes = 0; // Raster only
    int rows = 0; // Raster only
};

// The commands in `bytes`, in order. A command cut short at the end is left out, and
// `complete` (when given) tells how many bytes the returned commands take.
std::vector<EscPosCommand> parse_escpos(const QByteArray& bytes, qsizetype* complete = nullptr);

// Bytes read as the printer reads CP874: the Thai block and ASCII.
QString cp874_text(const QByteArray& bytes);
// The text that the Text commands in `bytes` print, read as the printer reads it.
QString printed_text(const QByteArray& bytes);

// The kinds in order, adjacent Raster bands taken as one: "Initialize Raster Feed Cut DrawerPulse".
QString command_kinds(const std::vector<EscPosCommand>& commands);

// The image the Raster commands print, band under band, ink black; a null image when
// there are none, or when a band declares another width than the first.
QImage raster_image(const std::vector<EscPosCommand>& commands);

} // namespace kestrova::testing
