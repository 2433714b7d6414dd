#pragma once
// A table cell's text painted from a cache of laid-out texts. Painted the default way, a
// cell's text is laid out and shaped twice on every paint; the cart is painted again on every
// scan, and its lines' texts seldom change between two scans.

#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace kestrova {

class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // What the style paints of a cell besides its text: the background, the selection and the
    // focus. `cell` has been through initStyleOption.
    static void paint_background(QPainter* painter, const QStyleOptionViewItem& cell);

private:
    // `text` as it fits `width` in `font`, elided as the view elides, laid out once.
    const QStaticText& _laid_out(const QString& text, const QFont& font, int width, Qt::TextElideMode elide) const;

    mutable QCache<QString, QStaticText> _texts{2000};
};

} // namespace kestrova
