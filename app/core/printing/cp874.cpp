/*
 * Turns a QString into bytes of the printer's Thai table, one UTF-16 unit at a time, so each sign
 * becomes one byte and anything the table lacks becomes '?'.
 */
#include "core/printing/cp874.h"

namespace kestrova {

QByteArray to_cp874(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Worked example of the Thai offset: U+0E2A minus 0x0E00 plus 0xA0 gives byte 0xCA.
        const ushort code = ch.unicode();
        if (code < 0x80)
            out.append(char(code));
        else if (code >= 0x0E01 && code <= 0x0E5B)
            out.append(char(code - 0x0E00 + 0xA0));
        else if (code == 0x00A0)
            out.append(char(0xA0));
        else {
            if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i; // one sign, one '?'
            out.append('?');
        }
    }
    return out;
}

} // namespace kestrova
