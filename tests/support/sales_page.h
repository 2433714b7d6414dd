#pragma once
// Reading and pressing the sales page the way a cashier sees it.

#include <QString>
#include <QStringList>

class QPushButton;

namespace kestrova {
class POSScreen;
}

namespace kestrova::testing {

// The quick button whose first line is the product's name, or null.
QPushButton* quick_button(const POSScreen& page, const QString& name);
// "name xQuantity" per cart line, in cart order.
QStringList cart_lines(const POSScreen& page);
// The three totals as shown: subtotal, discount, payable.
QStringList totals(const POSScreen& page);
// A real mouse click on a button that must exist.
void click(QPushButton* button);

} // namespace kestrova::testing
