#pragma once
// One line of a receipt as its content, before any layout: the 42-column text file, the
// printer's image and the printer's text mode each lay the same lines out their own way.

#include <QChar>
#include <QString>

namespace kestrova {

struct ReceiptLine {
    enum class Kind {
        Rule, // a full-width rule drawn with `mark` ('=' heavy, '-' light)
        Centred, // `left` in the middle
        Name, // an item's name from the left, cut to what fits
        LeftRight, // `left` from the left edge, `right` ending at the right edge
        Text, // `left` from the left edge, wrapped onto more lines where it does not fit
    };

    Kind kind = Kind::Centred;
    QString left;
    QString right;
    QChar mark = QLatin1Char('-');
    bool strong = false; // the shop's name and the total: larger and bold where the layout can

    static ReceiptLine rule(QChar mark) { return {Kind::Rule, {}, {}, mark, false}; }
    static ReceiptLine centred(const QString& text, bool strong = false)
    {
        return {Kind::Centred, text, {}, QLatin1Char('-'), strong};
    }
    static ReceiptLine name(const QString& text) { return {Kind::Name, text, {}, QLatin1Char('-'), false}; }
    static ReceiptLine text(const QString& text) { return {Kind::Text, text, {}, QLatin1Char('-'), false}; }
    static ReceiptLine left_right(const QString& left, const QString& right, bool strong = false)
    {
        return {Kind::LeftRight, left, right, QLatin1Char('-'), strong};
    }

    bool operator==(const ReceiptLine&) const = default;
};

// The mark every document printed again carries near its head, in Thai and English
// whatever the screens' language, as the original's particulars are.
inline ReceiptLine copy_mark()
{
    return ReceiptLine::centred(QStringLiteral("สำเนา / COPY"), true);
}

} // namespace kestrova
