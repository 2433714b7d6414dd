#pragma once
// Text as a Thai printer's character table reads it: CP874 (TIS-620 and a few signs).

#include <QByteArray>
#include <QString>

namespace kestrova {

// ASCII as it is, the Thai block (U+0E01 to U+0E5B) at its fixed offset (0xA1 to 0xFB), the
// no-break space as 0xA0; anything else, which the printer's table has no sign for, as '?'.
QByteArray to_cp874(const QString& text);

} // namespace kestrova
