#pragma once
// Per-row buttons painted in a table's last column and clicked through the view, so a
// listing of thousands of rows holds no widget per row. Each looks like the small
// container of push buttons it replaces: 2 px margins, 4 px between buttons.

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace kestrova {

struct RowButton {
    QString text;
    int max_width = 60;
    QColor background;          // invalid: the plain white button of the application's style
    QColor foreground = Qt::white;
    int radius = 4;
    int horizontal_padding = 4;
};

class RowButtonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RowButtonsDelegate(QObject* parent = nullptr);

    // The buttons of every row; `centred` puts them in the middle of the cell, else at its left.
    void set_buttons(std::vector<RowButton> buttons, bool centred);
    const std::vector<RowButton>& buttons() const { return _buttons; }

    // Where button `button` of a row lies, given the row's cell rectangle in the viewport.
    QRect button_rect(const QRect& cell, int button) const;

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
};

} // namespace kestrova
