#pragma once
// A PDF as a person reads it, through Poppler's own programs: its text laid out as on the
// page, and a picture of a page.

#include <QImage>
#include <QString>
#include <QStringList>

namespace kestrova::testing {

// The program's standard output, or "<program failed: ...>" when it did not run through.
QString run_poppler(const QString& program, const QStringList& arguments);
// Thai text without its marks above and below the line: a mark the font draws with a glyph
// moved out of a vowel's way is read back as that glyph's private character (U+F700 on),
// not as the mark. What is left still tells a wrong or missing text apart.
QString without_marks(QString text);
// The lines of the PDF's text, their runs of blanks made one, read without Thai marks and
// with joined Latin letters apart.
QStringList pdf_lines(const QString& path);
// Whether a line holds `parts` in that order.
bool has_line(const QStringList& lines, const QStringList& parts);
// The PDF's first page drawn at 50 dots an inch (a null image when it could not be).
QImage first_page(const QString& pdf);
// The share of a picture's pixels that are ink, from 0 to 1.
double inked(const QImage& picture);

} // namespace kestrova::testing
