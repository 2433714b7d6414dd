/*
 * Paints plain-text cells itself from a cache of laid-out QStaticText, and leaves any cell with an
 * icon or check box to the default painting. paint draws the style's background and focus frame
 * through paint_background. It then gets the text laid out once per text, font, width and elide
 * mode through _laid_out and draws the cached result inside the style's text margins.
 */
#include "ui/widgets/text_cell_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kestrova {

namespace {

QPalette::ColorGroup group_of(const QStyleOptionViewItem& cell)
{
    // A disabled cell takes the Disabled colours whatever its window's state; otherwise the
    // window's activity picks Active or Inactive.
    if (!(cell.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

} // namespace

void TextCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // A cell with a decoration or check indicator is painted wholly by QStyledItemDelegate, so its
    // layout stays the style's.
    const bool text_only = !(cell.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator));
    if (!text_only) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    paint_background(painter, cell);
    // An empty text leaves only the background and focus frame painted.
    if (cell.text.isEmpty())
        return;

    // The margins the style keeps around a cell's text.
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    // One pixel beyond the style's focus-frame margin on each side; a cell no wider than twice
    // that paints no text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
    if (room.width() <= 0)
        return;
    const QString& text = cell.text;
    const QStaticText& laid_out = _laid_out(text, cell.font, room.width(), cell.textElideMode);
    const QSizeF size = laid_out.size();
    // The text's laid-out size is placed in the room by the cell's alignment and direction, so
    // right-aligned cells stay right-aligned.
    const QRect placed = QStyle::alignedRect(cell.direction, cell.displayAlignment, size.toSize(), room);

    painter->save();
    painter->setFont(cell.font);
    const bool selected = cell.state & QStyle::State_Selected;
    painter->setPen(cell.palette.color(group_of(cell), selected ? QPalette::HighlightedText : QPalette::Text));
    // The clip keeps text from painting outside the room into neighbouring cells.
    painter->setClipRect(room);
    painter->drawStaticText(placed.topLeft(), laid_out);
    painter->restore();
}

void TextCellDelegate::paint_background(QPainter* painter, const QStyleOptionViewItem& cell)
{
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the QStyleOption part of the cell, such as its rect, state and palette.
        focus.QStyleOption::operator=(cell);
        const bool selected = cell.state & QStyle::State_Selected;
        focus.backgroundColor = cell.palette.color(group_of(cell), selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, cell.widget);
    }
}

const QStaticText& TextCellDelegate::_laid_out(const QString& text, const QFont& font, int width,
                                               Qt::TextElideMode elide) const
{
    // The key joins font, width and elide mode with a separator before the text, so a change to
    // any of them lays the text out anew. The cache keeps up to 2000 texts.
    const QString key = QStringLiteral("%1\x1f%2\x1f%3\x1f").arg(font.key()).arg(width).arg(int(elide)) + text;
    if (const QStaticText* cached = _texts.object(key))
        return *cached;
    // One line, as the cart's rows hold one: a line break shows as a blank.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* laid_out = new QStaticText(QFontMetrics(font).elidedText(line, elide, width));
    laid_out->setTextFormat(Qt::PlainText);
    laid_out->setPerformanceHint(QStaticText::AggressiveCaching);
    laid_out->prepare(QTransform(), font);
    _texts.insert(key, laid_out);
    // The reference points into the cache, which owns the QStaticText, and holds only until a
    // later insertion evicts it.
    return *_texts.object(key);
}

} // namespace kestrova
