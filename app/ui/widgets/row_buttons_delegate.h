#pragma once
// Per-row buttons painted in a column and clicked through the view, so a listing of
// thousands of rows holds no widget per row. Each looks like a small push button: 2 px
// margins, 4 px between buttons. A DataTableView lets the keyboard reach and press them;
// the button the keyboard is on carries a focus mark in the current row.

#include <QColor>
#include "ui/widgets/text_cell_delegate.h"

#include <functional>
#include <vector>

namespace kestrova {

struct RowButton {
    QString text;
    int max_width = 60;
    QColor background; // invalid: the plain white button of the application's style
    QColor foreground = Qt::white;
    int radius = 4;
    int horizontal_padding = 4;
    bool flat = false; // no background and no border: only the text, in `foreground`, bold
};

class RowButtonsDelegate : public TextCellDelegate {
    Q_OBJECT
public:
    explicit RowButtonsDelegate(QObject* parent = nullptr);

    // The buttons of every row; `centred` puts them in the middle of the cell, else at its left.
    void set_buttons(std::vector<RowButton> buttons, bool centred);
    const std::vector<RowButton>& buttons() const { return _buttons; }

    // Where button `button` of a row lies, given the row's cell rectangle in the viewport.
    QRect button_rect(const QRect& cell, int button) const;

    int button_count() const { return int(_buttons.size()); }
    int focused_button() const { return _focused; }
    void set_focused_button(int button) { _focused = button; }
    // Presses button `button` of row `row`, as a click would.
    void press(int row, int button);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void clicked(int row, int button);

private:
    int button_width(const QFontMetrics& metrics, const RowButton& button) const;

    std::vector<RowButton> _buttons;
    bool _centred = false;
    int _pressed_row = -1;
    int _pressed_button = -1;
    int _focused = 0;
};

} // namespace kestrova
