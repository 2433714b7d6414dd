#pragma once
// Receipt lines in the printer's own font, for text mode: `columns` characters a line,
// where Thai vowels and tone marks above and below a letter take no column (the printer
// prints them on that letter's column).

#include "core/sale/receipt_line.h"

#include <QStringList>

#include <vector>

namespace kestrova {

// The columns `text` takes on the printer.
int printed_columns(const QString& text);
// The longest start of `text` that fits `columns`, never parting a letter from its marks.
QString cut_to_columns(const QString& text, int columns);
// `lines` as printed lines, none wider than `columns`.
QStringList column_lines(const std::vector<ReceiptLine>& lines, int columns);

} // namespace kestrova
