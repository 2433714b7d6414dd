#pragma once
// A cart line's quantity, painted as a spin box in its cell: its arrows step the quantity,
// a click on the number (or F2, or + and - on the keyboard) edits it in place. One
// editor exists only while a quantity is being typed, so a long cart holds no widgets.

#include "ui/widgets/text_cell_delegate.h"

namespace kestrova {

class QuantityDelegate : public TextCellDelegate {
    Q_OBJECT
public:
    QuantityDelegate(int maximum, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    enum class Arrow { Up, Down };
    // Where the painted arrow lies, given the cell's rectangle in `view`'s viewport.
    QRect arrow_rect(const QWidget* view, const QRect& cell, Arrow arrow) const;

private:
    int _maximum;
};

} // namespace kestrova
