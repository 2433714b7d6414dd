#pragma once

#include <QFont>

namespace kestrova {

// `font` at a point size, bold or not; the family stays the application's.
inline QFont sized_font(QFont font, int point_size, bool bold = false)
{
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

} // namespace kestrova
