#include "support/sales_page.h"

#include "ui/pos_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace kestrova::testing {

QPushButton* quick_button(const POSScreen& page, const QString& name)
{
    for (int i = 0; i < page.quick_grid->count(); ++i) {
        auto* button = qobject_cast<QPushButton*>(page.quick_grid->itemAt(i)->widget());
        if (button && button->text().section(QLatin1Char('\n'), 0, 0) == name)
            return button;
    }
    return nullptr;
}

QStringList cart_lines(const POSScreen& page)
{
    QStringList lines;
    for (const CartItem& line : page.cart)
        lines << QStringLiteral("%1 x%2").arg(line.name).arg(line.quantity);
    return lines;
}

QStringList totals(const POSScreen& page)
{
    return {page.lbl_subtotal->text(), page.lbl_discount->text(), page.lbl_total->text()};
}

void click(QPushButton* button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace kestrova::testing
