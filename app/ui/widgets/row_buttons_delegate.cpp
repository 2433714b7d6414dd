/*
 * Paints a row of push-button-like buttons over each cell of a column and turns left-button
 * presses on them into clicked(row, button) signals. button_rect is the one layout rule: paint,
 * editorEvent and the keyboard handling of a view all ask it where a button lies, and button_width
 * feeds both it and sizeHint. editorEvent records the pressed row and button, and paint reads them
 * to darken that button. set_focused_button and the view's focus state decide where the focus ring
 * goes.
 */
#include "ui/widgets/row_buttons_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrova {

namespace {
constexpr int MARGIN = 2;
constexpr int SPACING = 4;
} // namespace

RowButtonsDelegate::RowButtonsDelegate(QObject* parent)
    : TextCellDelegate(parent)
{
}

void RowButtonsDelegate::set_buttons(std::vector<RowButton> buttons, bool centred)
{
    _buttons = std::move(buttons);
    _centred = centred;
    // Keeps the keyboard's button in range when the list shrinks: with 3 buttons and _focused at 4
    // it becomes 2, and with no buttons it becomes 0.
    _focused = std::clamp(_focused, 0, std::max(0, int(_buttons.size()) - 1));
}

void RowButtonsDelegate::press(int row, int button)
{
    // An index outside the buttons is ignored, so a press on an empty list emits nothing.
    if (button >= 0 && button < int(_buttons.size()))
        emit clicked(row, button);
}

int RowButtonsDelegate::button_width(const QFontMetrics& metrics, const RowButton& button) const
{
    // Text width plus padding on both sides plus 2 px, at least 24 and then at most max_width, so
    // a max_width under 24 wins: text of 30 px with padding 4 gives 40, text of 10 px gives 24.
    const int natural = metrics.horizontalAdvance(button.text) + 2 * button.horizontal_padding + 2;
    return std::min(std::max(natural, 24), button.max_width);
}

QRect RowButtonsDelegate::button_rect(const QRect& cell, int button) const
{
    const QFontMetrics metrics(QApplication::font());
    const QRect inner = cell.adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN);
    int total = 0;
    std::vector<int> widths;
    for (const RowButton& b : _buttons) {
        widths.push_back(button_width(metrics, b));
        total += widths.back();
    }
    // Gaps lie only between buttons, so n buttons add n-1 of them.
    total += SPACING * std::max(0, int(_buttons.size()) - 1);
    // Buttons shrink together when the column is narrower than they would like.
    const double scale = total > inner.width() && total > 0 ? double(inner.width()) / total : 1.0;
    // Centring applies only when nothing shrank; shrunk buttons already fill the inner width from
    // its left.
    int x = inner.left() + (_centred && scale == 1.0 ? (inner.width() - total) / 2 : 0);
    for (int i = 0; i < int(_buttons.size()); ++i) {
        // Widths of 50 and 40 make a total of 94; in an inner width of 47 the scale is 0.5, so the
        // buttons are 25 and 20 px wide with a 2 px gap, and the second starts 27 px from the
        // left.
        const int width = int(widths[i] * scale);
        if (i == button)
            return QRect(x, inner.top(), width, inner.height());
        x += width + int(SPACING * scale);
    }
    // A button index out of range gives an empty rectangle, which contains no point.
    return {};
}

void RowButtonsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cell's own model text is painted first, then the buttons over it.
    TextCellDelegate::paint(painter, option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < int(_buttons.size()); ++i) {
        const RowButton& button = _buttons[i];
        painter->setFont(option.font);
        const QRectF rect = QRectF(button_rect(option.rect, i)).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        // The button that editorEvent saw pressed in this row is drawn darker until a release
        // clears it.
        const bool pressed = index.row() == _pressed_row && i == _pressed_button;
        if (button.flat) {
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(pressed ? button.foreground.darker(130) : button.foreground);
        } else if (button.background.isValid()) {
            path.addRoundedRect(rect, button.radius, button.radius);
            painter->fillPath(path, pressed ? button.background.darker(120) : button.background);
            painter->setPen(button.foreground);
        } else {
            path.addRoundedRect(rect, 6, 6);
            painter->fillPath(path, pressed ? QColor(0xf0, 0xf0, 0xf0) : QColor(Qt::white));
            painter->setPen(QColor(0xe0, 0xe0, 0xe0));
            painter->drawPath(path);
            painter->setPen(option.palette.color(QPalette::ButtonText));
        }
        painter->drawText(rect, Qt::AlignCenter,
                          option.fontMetrics.elidedText(button.text, Qt::ElideRight, int(rect.width()) - 2));
        // The ring appears only in the cell that holds the view's focus, not in every row.
        if (i == _focused && (option.state & QStyle::State_HasFocus)) {
            // The keyboard is on this button: a ring a person can see on any background.
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(rect.adjusted(-1, -1, 1, 1), button.radius + 1, button.radius + 1);
        }
    }
    painter->restore();
}

QSize RowButtonsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // Asks for the unscaled width of all buttons with margins and gaps, so a column sized to this
    // hint never shrinks them.
    int width = 2 * MARGIN + SPACING * std::max(0, int(_buttons.size()) - 1);
    for (const RowButton& b : _buttons)
        width += button_width(option.fontMetrics, b);
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}

bool RowButtonsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // Only mouse presses, releases and double clicks are handled here; every other event keeps the
    // base delegate's behaviour.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Other mouse buttons are not consumed.
    if (mouse->button() != Qt::LeftButton)
        return false;
    int hit = -1;
    for (int i = 0; i < int(_buttons.size()); ++i) {
        if (button_rect(option.rect, i).contains(mouse->position().toPoint()))
            hit = i;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A double click counts as a press, so the second click of a pair still ends as a click on
        // its release.
        _pressed_row = hit >= 0 ? index.row() : -1;
        _pressed_button = hit;
        // Returning true consumes the event so the view does not act on it too; a press beside the
        // buttons stays the view's.
        return hit >= 0;
    }
    // A press elsewhere that ends on a button is no click; a release without a press
    // seen (the view may keep presses to itself) is.
    const bool click = hit >= 0 && (_pressed_button < 0 || (hit == _pressed_button && index.row() == _pressed_row));
    // The pressed state is cleared on every left release, on a button or not, so the darkened look
    // never sticks.
    _pressed_row = -1;
    _pressed_button = -1;
    if (click)
        emit clicked(index.row(), hit);
    return hit >= 0;
}

} // namespace kestrova
