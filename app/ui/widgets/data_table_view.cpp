/*
 * A read-only table view with fixed-height rows in which some columns are cells of buttons, each
 * drawn by a RowButtonsDelegate kept in _buttons by column. moveCursor lets the arrows and Tab
 * step through a cell's buttons before leaving it and picks the first or last button on entering
 * one; keyPressEvent presses the focused button; currentChanged repaints so the focus mark
 * follows. The delegate holds which button is focused, and this view changes it.
 */
#include "ui/widgets/data_table_view.h"

#include "ui/widgets/row_buttons_delegate.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace kestrova {

DataTableView::DataTableView(QWidget* parent)
    : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(34);
}

void DataTableView::set_row_buttons(int column, RowButtonsDelegate* delegate)
{
    // A second delegate for the same column replaces the first in the map.
    _buttons[column] = delegate;
    setItemDelegateForColumn(column, delegate);
}

RowButtonsDelegate* DataTableView::buttons_at(int column) const
{
    const auto found = _buttons.find(column);
    return found == _buttons.end() ? nullptr : found->second;
}

QModelIndex DataTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (RowButtonsDelegate* buttons = current.isValid() ? buttons_at(current.column()) : nullptr) {
        // Within a cell of buttons, the arrows and Tab go from button to button first.
        const int focused = buttons->focused_button();
        // Up and Down are neither, so they always leave the cell.
        const bool forward = action == MoveRight || action == MoveNext;
        const bool backward = action == MoveLeft || action == MovePrevious;
        // At the last button forward, or the first backward, the move falls through to the next
        // cell.
        if (forward && focused + 1 < buttons->button_count()) {
            buttons->set_focused_button(focused + 1);
            viewport()->update();
            return current;
        }
        if (backward && focused > 0) {
            buttons->set_focused_button(focused - 1);
            viewport()->update();
            return current;
        }
    }
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (RowButtonsDelegate* buttons = next.isValid() ? buttons_at(next.column()) : nullptr) {
        // Entering from a column to the right focuses the last button, otherwise the first; a move
        // within the same column, such as Down, goes back to the first button.
        const bool from_the_right = next.column() < current.column();
        buttons->set_focused_button(from_the_right ? buttons->button_count() - 1 : 0);
    }
    return next;
}

void DataTableView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    RowButtonsDelegate* buttons = current.isValid() ? buttons_at(current.column()) : nullptr;
    const int key = event->key();
    // Space, Return and Enter press the focused button of the current row instead of the view's
    // usual handling.
    if (buttons && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        buttons->press(current.row(), buttons->focused_button());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The focus mark of a button cell is drawn per row; both rows need painting again.
    viewport()->update();
}

} // namespace kestrova
