#pragma once
// Fitting a text into a width measured in pixels of the real font. Cuts fall only between
// graphemes, so a Thai letter always keeps its vowels and tone marks.

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace kestrova {

// The longest start of `text` no wider than `width`, ending between two graphemes. A Thai
// leading vowel (เ แ โ ใ ไ) left at the end without its consonant goes too, as do blanks.
QString cut_to_width(const QString& text, const QFontMetricsF& metrics, qreal width);

// `text` as lines no wider than `width`, broken where a line may break (between words,
// Thai words included where the system knows them), and between graphemes inside a word
// that is wider than a line on its own.
QStringList wrap_to_width(const QString& text, const QFontMetricsF& metrics, qreal width);

} // namespace kestrova
