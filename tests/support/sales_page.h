#pragma once
// Reading and working the sales page as the cashier sees it: the quick buttons by the
// product on them, the cart as its rows read, the totals as shown, the discount and the
// quantity cells worked with the mouse and keys.

#include "ui/sales/quantity_delegate.h"

#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace kestrova::testing {

// The quick button of the product `name` (the first line of its text), or null. Buttons
// taken down after a sale and not yet deleted do not count.
QPushButton* quick_button(const QWidget* page, const QString& name);
// The product names on the quick buttons, rows from the top, each row from the left.
QStringList quick_names(const QWidget* page);
// The cart as its rows read: "name xQuantity" per line.
QStringList cart_lines(const QWidget* page);
// The three amounts as shown: subtotal, discount, payable.
QStringList totals(const QWidget* page);
// The names in the search results; none while the results are hidden.
QStringList result_names(const QWidget* page);
// The banner of the last stored sale, and the notice of the last refusal, as shown;
// empty while hidden.
QString sale_banner(const QWidget* page);
QString page_notice(const QWidget* page);

// The discount button, the amount typed over what the box offers, then Enter.
void enter_discount(QWidget* page, const QString& amount);

// A click on the arrow painted in the quantity cell of `row`.
void click_quantity_arrow(QWidget* page, int row, QuantityDelegate::Arrow arrow);
// A click on the cell of `row` and `column` of the cart, away from any painted control.
void click_cart_cell(QWidget* page, int row, int column);
// Types `text` into the open quantity editor as a person does, then presses Enter; fails
// when none is open.
void type_into_quantity_editor(QWidget* page, const QString& text);

// The keyboard back on the sales page of `window` once a dialog closed: the offscreen
// platform has no window manager to give the main window back its focus.
void keyboard_to(QWidget& window);

} // namespace kestrova::testing
