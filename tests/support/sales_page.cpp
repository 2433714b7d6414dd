#include "support/sales_page.h"

#include "support/gui.h"
#include "ui/sales/cart_model.h"
#include "ui/widgets/data_table_view.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>

namespace kestrova::testing {

namespace {

QString first_line(const QPushButton* button)
{
    return button->text().section(QLatin1Char('\n'), 0, 0);
}

QList<QPushButton*> live_quick_buttons(const QWidget* page)
{
    QList<QPushButton*> buttons;
    if (auto* grid = find<QWidget>(page, QStringLiteral("quick_grid"))) {
        for (QPushButton* button : grid->findChildren<QPushButton*>(QStringLiteral("quick_button"))) {
            if (!button->isHidden())
                buttons << button;
        }
    }
    return buttons;
}

QString label_text(const QWidget* page, const QString& name)
{
    const auto* label = find<QLabel>(page, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

DataTableView* cart_of(const QWidget* page)
{
    return find<DataTableView>(page, QStringLiteral("cart_table"));
}

} // namespace

QPushButton* quick_button(const QWidget* page, const QString& name)
{
    for (QPushButton* button : live_quick_buttons(page)) {
        if (first_line(button) == name)
            return button;
    }
    return nullptr;
}

QStringList quick_names(const QWidget* page)
{
    QList<QPushButton*> buttons = live_quick_buttons(page);
    auto* grid = find<QWidget>(page, QStringLiteral("quick_grid"));
    // Where the grid puts each button, in reading order.
    auto* layout = qobject_cast<QGridLayout*>(grid ? grid->layout() : nullptr);
    auto place = [layout](QPushButton* button) {
        int row = -1, column = -1, row_span = 0, column_span = 0;
        if (layout)
            layout->getItemPosition(layout->indexOf(button), &row, &column, &row_span, &column_span);
        return std::pair(row, column);
    };
    std::sort(buttons.begin(), buttons.end(), [&](QPushButton* a, QPushButton* b) { return place(a) < place(b); });
    QStringList names;
    for (QPushButton* button : buttons)
        names << first_line(button);
    return names;
}

QStringList cart_lines(const QWidget* page)
{
    QStringList lines;
    const DataTableView* cart = cart_of(page);
    if (!cart)
        return {QStringLiteral("<no cart_table>")};
    for (int row = 0; row < cart->model()->rowCount(); ++row)
        lines << cell(cart, row, CartModel::Item) + QStringLiteral(" x") + cell(cart, row, CartModel::Quantity);
    return lines;
}

QStringList totals(const QWidget* page)
{
    return {label_text(page, QStringLiteral("lbl_subtotal")), label_text(page, QStringLiteral("lbl_discount")),
            label_text(page, QStringLiteral("lbl_total"))};
}

QStringList result_names(const QWidget* page)
{
    const auto* results = find<DataTableView>(page, QStringLiteral("search_results"));
    if (!results || results->isHidden())
        return {};
    return column(results, 0);
}

QString sale_banner(const QWidget* page)
{
    const auto* label = find<QLabel>(page, QStringLiteral("sale_banner"));
    if (!label)
        return QStringLiteral("<no sale_banner>");
    return label->isHidden() ? QString() : label->text();
}

QString page_notice(const QWidget* page)
{
    const auto* label = find<QLabel>(page, QStringLiteral("page_notice"));
    if (!label)
        return QStringLiteral("<no page_notice>");
    return label->isHidden() ? QString() : label->text();
}

void enter_discount(QWidget* page, const QString& amount)
{
    click(find<QPushButton>(page, QStringLiteral("disc_btn")));
    auto* input = shown<QInputDialog>(QStringLiteral("discount_input"));
    QVERIFY2(input, "the discount box did not open");
    auto* field = input->findChild<QDoubleSpinBox*>();
    QVERIFY(field);
    retype(field, amount);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!input->isVisible(), WAIT_MS);
}

void click_quantity_arrow(QWidget* page, int row, QuantityDelegate::Arrow arrow)
{
    DataTableView* cart = cart_of(page);
    QVERIFY2(cart, "no cart table");
    auto* quantity = qobject_cast<QuantityDelegate*>(cart->itemDelegateForColumn(CartModel::Quantity));
    QVERIFY2(quantity, "the quantity column has no spin box");
    const QModelIndex index = cart->model()->index(row, CartModel::Quantity);
    QVERIFY2(index.isValid(), "no such cart line");
    cart->scrollTo(index);
    const QRect rect = quantity->arrow_rect(cart, cart->visualRect(index), arrow);
    QVERIFY2(rect.isValid() && !rect.isEmpty(), "the arrow is not in view");
    QTest::mouseClick(cart->viewport(), Qt::LeftButton, {}, rect.center());
}

void click_cart_cell(QWidget* page, int row, int column)
{
    DataTableView* cart = cart_of(page);
    QVERIFY2(cart, "no cart table");
    const QModelIndex index = cart->model()->index(row, column);
    QVERIFY2(index.isValid(), "no such cart cell");
    cart->scrollTo(index);
    // Near the left edge: on the number of a quantity cell, clear of its arrows.
    const QRect rect = cart->visualRect(index);
    QTest::mouseClick(cart->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
}

void type_into_quantity_editor(QWidget* page, const QString& text)
{
    auto* editor = find<QSpinBox>(page, QStringLiteral("quantity_editor"));
    QVERIFY2(editor && editor->isVisible(), "no quantity editor is open");
    type_as_person(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits, closes and deletes the editor once control is back in the event
    // loop. A click that came before the loop had turned once more would count as the one
    // that closed the editor, and open nothing.
    const QPointer<QSpinBox> open = editor;
    QTRY_VERIFY2_WITH_TIMEOUT(open.isNull(), "the quantity editor stayed open", WAIT_MS);
    QTest::qWait(1);
}

void keyboard_to(QWidget& window)
{
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    find<QWidget>(&window, QStringLiteral("pos_screen"))->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());
}

} // namespace kestrova::testing
