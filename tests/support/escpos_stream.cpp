/*
 * Splits a byte stream sent to a receipt printer into commands. Runs of bytes that do not start
 * with ESC, GS or DLE become text, and other commands are measured from their first two bytes.
 * Parsing stops at a command that is cut short and reports how many bytes were whole.
 * command_kinds names the commands for compact comparison, raster_image stacks the raster blocks
 * into one monochrome image, and printed_text decodes only the text runs.
 */
#include "support/escpos_stream.h"

#include <QStringList>

#include <cstring>

namespace kestrova::testing {

namespace {

using Kind = EscPosCommand::Kind;

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;

int u8(const QByteArray& bytes, qsizetype at)
{
    return uchar(bytes.at(at));
}

// The length of the command starting at `at` and its kind; 0 when it is cut short.
qsizetype command_length(const QByteArray& bytes, qsizetype at, Kind& kind)
{
    const qsizetype left = bytes.size() - at;
    if (left < 2)
        return 0;
    const char lead = bytes.at(at);
    const char letter = bytes.at(at + 1);
    // The kind is set even when the command is cut short. The length is returned only when that
    // many bytes are present, and 0 otherwise.
    const auto fixed = [&](Kind k, qsizetype length) -> qsizetype {
        kind = k;
        return left >= length ? length : 0;
    };
    if (lead == ESC) {
        switch (letter) {
        case '@':
            return fixed(Kind::Initialize, 2);
        case 't':
            return fixed(Kind::CodePage, 3);
        case 'd':
            return fixed(Kind::Feed, 3);
        case 'p':
            return fixed(Kind::DrawerPulse, 5);
        default:
            // Unknown ESC commands are taken as 2 bytes long.
            return fixed(Kind::Unknown, 2);
        }
    }
    if (lead == GS) {
        if (letter == 'V') {
            if (left < 3)
                return 0;
            const int m = u8(bytes, at + 2);
            // When the third byte is one of the six listed values the command is 4 bytes long;
            // otherwise it is 3.
            return fixed(Kind::Cut, (m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104) ? 4 : 3);
        }
        if (letter == 'v') {
            if (left < 8)
                return 0;
            // Widths are little-endian 16-bit values, with the low byte first: row bytes 48, 0 and
            // rows 24, 0 give a length of 8 + 48 x 24 = 1160.
            const qsizetype row_bytes = u8(bytes, at + 4) + 256 * u8(bytes, at + 5);
            const qsizetype rows = u8(bytes, at + 6) + 256 * u8(bytes, at + 7);
            return fixed(Kind::Raster, 8 + row_bytes * rows);
        }
        return fixed(Kind::Unknown, 2);
    }
    if (lead == DLE && letter == 0x04)
        return fixed(Kind::StatusRequest, 3);
    return fixed(Kind::Unknown, 2);
}

bool starts_command(char byte)
{
    return byte == ESC || byte == GS || byte == DLE;
}

} // namespace

std::vector<EscPosCommand> parse_escpos(const QByteArray& bytes, qsizetype* complete)
{
    std::vector<EscPosCommand> commands;
    qsizetype at = 0;
    while (at < bytes.size()) {
        EscPosCommand command;
        if (!starts_command(bytes.at(at))) {
            qsizetype end = at;
            while (end < bytes.size() && !starts_command(bytes.at(end)))
                ++end;
            command.kind = Kind::Text;
            command.data = bytes.mid(at, end - at);
            commands.push_back(command);
            at = end;
            continue;
        }
        const qsizetype length = command_length(bytes, at, command.kind);
        // A cut-short command ends parsing, so *complete marks where the whole commands end and
        // the caller can keep the rest for more bytes.
        if (length == 0)
            break;
        if (command.kind == Kind::Raster) {
            // For a raster, params keeps the six header bytes after the two lead bytes, and data
            // keeps only the image rows.
            command.params = bytes.mid(at + 2, 6);
            command.row_bytes = u8(bytes, at + 4) + 256 * u8(bytes, at + 5);
            command.rows = u8(bytes, at + 6) + 256 * u8(bytes, at + 7);
            command.data = bytes.mid(at + 8, length - 8);
        } else {
            command.params = bytes.mid(at + 2, length - 2);
        }
        commands.push_back(command);
        at += length;
    }
    if (complete)
        *complete = at;
    return commands;
}

QString command_kinds(const std::vector<EscPosCommand>& commands)
{
    // Indexed by the kind's value, so this list must follow the order of EscPosCommand::Kind.
    static const char* const names[]
        = {"Initialize", "Raster", "Feed", "Cut", "CodePage", "DrawerPulse", "StatusRequest", "Text", "Unknown"};
    QStringList kinds;
    for (const EscPosCommand& command : commands) {
        const QString name = QString::fromLatin1(names[int(command.kind)]);
        // Raster commands in a row collapse into one name: Initialize Raster Raster Cut gives
        // "Initialize Raster Cut".
        if (command.kind == Kind::Raster && !kinds.isEmpty() && kinds.last() == name)
            continue;
        kinds << name;
    }
    return kinds.join(QLatin1Char(' '));
}

QImage raster_image(const std::vector<EscPosCommand>& commands)
{
    int row_bytes = 0;
    int rows = 0;
    for (const EscPosCommand& command : commands) {
        if (command.kind != Kind::Raster)
            continue;
        // Blocks of different widths cannot form one image, so a null image is returned.
        if (row_bytes != 0 && command.row_bytes != row_bytes)
            return {};
        row_bytes = command.row_bytes;
        rows += command.rows;
    }
    if (row_bytes == 0 || rows == 0)
        return {};
    // One bit per dot, so each row is row_bytes x 8 dots wide.
    QImage image(row_bytes * 8, rows, QImage::Format_Mono);
    // Index 0 is white and index 1 is black, so set bits print as black dots.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    int y = 0;
    for (const EscPosCommand& command : commands) {
        if (command.kind != Kind::Raster)
            continue;
        for (int row = 0; row < command.rows; ++row, ++y)
            std::memcpy(image.scanLine(y), command.data.constData() + qsizetype(row) * row_bytes,
                        std::size_t(row_bytes));
    }
    return image;
}

QString cp874_text(const QByteArray& bytes)
{
    QString text;
    for (const char byte : bytes)
        text += uchar(byte) >= 0xA1 ? QChar(char16_t(uchar(byte) - 0xA0 + 0x0E00)) : QChar(char16_t(uchar(byte)));
    return text;
}

QString printed_text(const QByteArray& bytes)
{
    QString text;
    // Text after a cut-short command is not returned, since parsing stops there.
    for (const EscPosCommand& command : parse_escpos(bytes)) {
        if (command.kind == EscPosCommand::Kind::Text)
            text += cp874_text(command.data);
    }
    return text;
}

} // namespace kestrova::testing
