#pragma once
// Every listing of the program is one of these over a typed model: read-only, whole
// rows selected, alternating colours, no row numbers, rows of one fixed height (a view
// of 100,000 rows must not measure each). The per-row buttons that a delegate paints in
// a column are reached with the arrow and Tab keys like cells, and pressed with Space
// or Enter.

#include <QTableView>

#include <map>

namespace kestrova {

class RowButtonsDelegate;

class DataTableView : public QTableView {
    Q_OBJECT
public:
    explicit DataTableView(QWidget* parent = nullptr);

    // Paints `delegate`'s buttons in `column` and lets the keyboard reach them.
    void set_row_buttons(int column, RowButtonsDelegate* delegate);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    RowButtonsDelegate* buttons_at(int column) const;

    std::map<int, RowButtonsDelegate*> _buttons;
};

} // namespace kestrova
