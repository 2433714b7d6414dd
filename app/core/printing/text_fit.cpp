/*
 * Measures prefixes of a string with the caller's font metrics and keeps the longest prefix that
 * fits. Only ends reported by QTextBoundaryFinder are tried. Cutting tries grapheme ends, then
 * strips a dangling Thai leading vowel or blanks. Wrapping tries line-break ends first and then
 * grapheme ends, and forces one grapheme when nothing fits, so each pass of its loop consumes
 * text.
 */
#include "core/printing/text_fit.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace kestrova {

namespace {

std::vector<qsizetype> boundaries(const QString& text, QTextBoundaryFinder::BoundaryType type)
{
    std::vector<qsizetype> found;
    QTextBoundaryFinder finder(type, text);
    // The first boundary after the start is above 0, and toNextBoundary gives -1 past the end,
    // which stops the loop. So the list ends with text.size() and never holds 0.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        found.push_back(at);
    return found;
}

bool is_thai_leading_vowel(QChar ch)
{
    return ch.unicode() >= 0x0E40 && ch.unicode() <= 0x0E44;
}

QString tidy_end(QString text)
{
    // Several can go in a row: a trailing "ไ " loses both the blank and the vowel.
    while (!text.isEmpty() && (text.back().isSpace() || is_thai_leading_vowel(text.back())))
        text.chop(1);
    return text;
}

// The longest start of `text` ending at one of `ends` that fits; 0 when none does.
qsizetype longest_fitting(const QString& text, const std::vector<qsizetype>& ends, const QFontMetricsF& metrics,
                          qreal width)
{
    qsizetype best = 0;
    for (const qsizetype end : ends) {
        // The ends rise, and a longer prefix is taken to be no narrower, so the first end that
        // overflows ends the search.
        if (metrics.horizontalAdvance(text.left(end)) > width)
            break;
        best = end;
    }
    return best;
}

} // namespace

QString cut_to_width(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype end = longest_fitting(text, boundaries(text, QTextBoundaryFinder::Grapheme), metrics, width);
    return tidy_end(text.left(end));
}

QStringList wrap_to_width(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    QStringList lines;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        if (metrics.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        // A line-break end usually includes the blank before the next word, which the trimmed
        // calls below drop.
        qsizetype end = longest_fitting(rest, boundaries(rest, QTextBoundaryFinder::Line), metrics, width);
        if (end == 0)
            end = longest_fitting(rest, boundaries(rest, QTextBoundaryFinder::Grapheme), metrics, width);
        if (end == 0) // not even one grapheme fits: it goes on a line of its own
            end = boundaries(rest, QTextBoundaryFinder::Grapheme).front();
        // Both pieces are trimmed, so no line starts or ends with the blanks found at a break.
        lines << rest.left(end).trimmed();
        rest = rest.mid(end).trimmed();
    }
    return lines;
}

} // namespace kestrova
