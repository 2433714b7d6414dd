#include "ui/sales/quantity_delegate.h"

#include "ui/sales/cart_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace kestrova {

namespace {

// The box inside the cell's 2 px margin, laid out at the origin: styles place a spin
// box's arrows and field from its own top-left corner, not from where it is painted.
QStyleOptionSpinBox spin_option(const QStyleOptionViewItem& item)
{
    QStyleOptionSpinBox option;
    option.rect = QRect(QPoint(0, 0), item.rect.adjusted(2, 2, -2, -2).size());
    option.state = item.state | QStyle::State_Enabled;
    option.palette = item.palette;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.subControls
        = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxEditField;
    option.frame = true;
    return option;
}

// Where the box of spin_option() lies in the viewport.
QPoint spin_origin(const QStyleOptionViewItem& item)
{
    return item.rect.topLeft() + QPoint(2, 2);
}

// The box is drawn by the application's own style: the style-sheet style of the view
// draws a spin box only for a real spin box widget, and would leave out its arrows.
QStyle* spin_style()
{
    return QApplication::style();
}

// A weighed line's weight is typed, never stepped: a step of a gram or a kilogram is no
// weighing.
bool weighed(const QModelIndex& index)
{
    return index.data(CartModel::WeighedRole).toBool();
}

bool step(QAbstractItemModel* model, const QModelIndex& index, int by, int maximum)
{
    if (weighed(index))
        return false;
    const int quantity = index.data(Qt::EditRole).toInt() + by;
    if (quantity < 1 || quantity > maximum)
        return false;
    return model->setData(index, quantity, Qt::EditRole);
}

} // namespace

QuantityDelegate::QuantityDelegate(int maximum, QObject* parent)
    : TextCellDelegate(parent)
    , _maximum(maximum)
{
}

void QuantityDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (weighed(index)) {
        TextCellDelegate::paint(painter, option, index);
        return;
    }
    // The row's own background and selection first, then the box on it.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    paint_background(painter, background);

    const QStyleOptionSpinBox spin = spin_option(option);
    QStyle* style = spin_style();
    painter->save();
    painter->translate(spin_origin(option));
    style->drawComplexControl(QStyle::CC_SpinBox, &spin, painter, nullptr);
    const QRect field = style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxEditField, nullptr);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(field.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize QuantityDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    hint.setWidth(std::max(hint.width(), option.fontMetrics.horizontalAdvance(QStringLiteral("9999")) + 40));
    return hint;
}

QWidget* QuantityDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (weighed(index)) {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("weight_editor"));
        editor->setMaxLength(12);
        return editor;
    }
    auto* editor = new QSpinBox(parent);
    editor->setObjectName(QStringLiteral("quantity_editor"));
    editor->setRange(1, _maximum);
    editor->setFrame(true);
    return editor;
}

void QuantityDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* weight = qobject_cast<QLineEdit*>(editor)) {
        weight->setText(index.data(Qt::EditRole).toString());
        weight->selectAll();
        return;
    }
    static_cast<QSpinBox*>(editor)->setValue(index.data(Qt::EditRole).toInt());
}

void QuantityDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A weight that is no weight leaves the line as it was.
    if (auto* weight = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, weight->text(), Qt::EditRole);
        return;
    }
    auto* box = static_cast<QSpinBox*>(editor);
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

QRect QuantityDelegate::arrow_rect(const QWidget* view, const QRect& cell, Arrow arrow) const
{
    QStyleOptionViewItem item;
    item.rect = cell;
    item.widget = view;
    const QStyleOptionSpinBox spin = spin_option(item);
    const QStyle::SubControl control = arrow == Arrow::Up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    return spin_style()->subControlRect(QStyle::CC_SpinBox, &spin, control, nullptr).translated(spin_origin(item));
}

bool QuantityDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
            step(model, index, key == Qt::Key_Plus ? 1 : -1, _maximum);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    if (arrow_rect(option.widget, option.rect, Arrow::Up).contains(at)) {
        step(model, index, 1, _maximum);
        return true;
    }
    if (arrow_rect(option.widget, option.rect, Arrow::Down).contains(at)) {
        step(model, index, -1, _maximum);
        return true;
    }
    // The item view hands its delegates itself as the option's widget.
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget))) {
        view->edit(index);
        return true;
    }
    return false;
}

} // namespace kestrova
