/*
 * Fits receipt text to a fixed number of printer columns. A character takes a column unless it is
 * a non-spacing or enclosing mark, and text is cut only at grapheme boundaries, so a letter keeps
 * its marks. column_lines turns each ReceiptLine into lines by its kind: a rule, centred text, a
 * cut name, wrapped text, or left and right parts with spaces between them.
 */
#include "core/printing/column_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace kestrova {

namespace {

QString spaces(int count)
{
    // A negative count gives an empty string.
    return QString(std::max(0, count), QLatin1Char(' '));
}

// Centred text that is too long goes on over the next lines, broken at blanks.
QStringList centred(const QString& text, int columns)
{
    QStringList out;
    QString line;
    const auto flush = [&] {
        // Half the free columns go on the left and none on the right: a 10-column line on 32
        // columns gets 11 spaces.
        const int missing = columns - printed_columns(line);
        out << spaces(missing / 2) + line;
        line.clear();
    };
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (printed_columns(joined) <= columns) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            flush();
        QString rest = word;
        // A single word wider than the line is split into full-width pieces. Taking at least one
        // character keeps the loop moving even when not one grapheme fits.
        while (printed_columns(rest) > columns) {
            line = cut_to_columns(rest, columns);
            rest = rest.mid(std::max<qsizetype>(1, line.size()));
            flush();
        }
        line = rest;
    }
    // Empty text still yields one blank line.
    if (!line.isEmpty() || out.isEmpty())
        flush();
    return out;
}

} // namespace

int printed_columns(const QString& text)
{
    int columns = 0;
    for (const char32_t point : text.toStdU32String()) {
        const QChar::Category category = QChar::category(point);
        // Thai vowels and tone marks above and below a letter are non-spacing marks, so "กิ"
        // counts as 1.
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing)
            ++columns;
    }
    return columns;
}

QString cut_to_columns(const QString& text, int columns)
{
    if (printed_columns(text) <= columns)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype best = 0;
    // toNextBoundary returns -1 past the end, which ends the loop; best keeps the last boundary
    // that still fits.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (printed_columns(text.left(at)) > columns)
            break;
        best = at;
    }
    return text.left(best);
}

// Broken after the last space that fits, or where the columns end when no space does.
static QStringList wrapped_to_columns(const QString& text, int columns)
{
    QStringList parts;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        QString part = cut_to_columns(rest, columns);
        // When not even the first grapheme fits, one character is taken so the loop still moves
        // on.
        if (part.isEmpty())
            part = rest.left(1);
        if (part.size() < rest.size()) {
            const qsizetype space = part.lastIndexOf(QLatin1Char(' '));
            // A space at index 0 is not used as a break, which would leave an empty part.
            if (space > 0)
                part = part.left(space);
        }
        parts << part.trimmed();
        rest = rest.mid(part.size()).trimmed();
    }
    return parts;
}

QStringList column_lines(const std::vector<ReceiptLine>& lines, int columns)
{
    QStringList out;
    for (const ReceiptLine& line : lines) {
        switch (line.kind) {
        case ReceiptLine::Kind::Rule:
            // A rule is the mark repeated across every column.
            out << QString(columns, line.mark);
            break;
        case ReceiptLine::Kind::Centred:
            out << centred(line.left, columns);
            break;
        case ReceiptLine::Kind::Name:
            out << cut_to_columns(line.left, columns);
            break;
        case ReceiptLine::Kind::Text:
            out << wrapped_to_columns(line.left, columns);
            break;
        case ReceiptLine::Kind::LeftRight: {
            const QString right = cut_to_columns(line.right, columns);
            // The right part is cut first. The left part gets the rest less one column, so at
            // least one space separates them: on 32 columns a 7-column amount leaves up to 24 for
            // the left.
            const QString left = cut_to_columns(line.left, std::max(0, columns - printed_columns(right) - 1));
            out << left + spaces(columns - printed_columns(left) - printed_columns(right)) + right;
            break;
        }
        }
    }
    return out;
}

} // namespace kestrova
