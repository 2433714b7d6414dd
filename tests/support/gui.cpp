/*
 * Works the screens with QtTest events and reads values back from item models. Each helper checks
 * its preconditions with QVERIFY2, so a failing step returns at once. UnexpectedBoxes polls the
 * active modal widget from its own timer for as long as the object lives, and closes any message
 * box that stays up. csv_file_lines reads back a file the program exported.
 */
#include "support/gui.h"

#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace kestrova::testing {

void click(QWidget* widget)
{
    QVERIFY2(widget, "no such widget to click");
    // A click on a disabled widget would be dropped without a trace, so the helper fails here and
    // names the widget.
    QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName() + QStringLiteral(" is disabled")));
    QTest::mouseClick(widget, Qt::LeftButton);
}

void press_pin(QWidget* pad, const QString& pin)
{
    QVERIFY2(pad, "no PIN pad to press");
    // Each character picks its own button by name, so PIN "407" clicks pin_digit_4, pin_digit_0
    // and pin_digit_7, and then pin_ok.
    for (const QChar digit : pin)
        click(find<QPushButton>(pad, QStringLiteral("pin_digit_") + digit));
    click(find<QPushButton>(pad, "pin_ok"));
}

void retype(QWidget* field, const QString& text)
{
    QVERIFY2(field, "no such field to type into");
    field->setFocus();
    // Ctrl+A selects the whole text, so the typed keys or the Delete below replace it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

void scan(QWidget* target, const QString& code, int gap_ms)
{
    for (const QChar ch : code) {
        // The receiver is looked up again for every key, because a key can move the focus when no
        // target is given.
        QWidget* receiver = target ? target : QApplication::focusWidget();
        QVERIFY2(receiver, "nothing has the keyboard focus");
        QTest::keyClick(receiver, ch.toLatin1(), ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::qWait(gap_ms);
    }
    QWidget* receiver = target ? target : QApplication::focusWidget();
    QVERIFY2(receiver, "nothing has the keyboard focus");
    QTest::keyClick(receiver, Qt::Key_Return);
}

void type_as_person(QWidget* field, const QString& text)
{
    for (const QChar ch : text) {
        QWidget* receiver = field ? field : QApplication::focusWidget();
        QVERIFY2(receiver, "nothing has the keyboard focus");
        QTest::keyClick(receiver, ch.toLatin1(), ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::qWait(150);
    }
}

QStringList column(const QAbstractItemView* view, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    // This reads the display text of every row of the view's model, including rows the view hides.
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QString cell(const QAbstractItemView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

void click_row_button(DataTableView* view, int row, int column, int button)
{
    QVERIFY2(view, "no such table");
    auto* buttons = qobject_cast<RowButtonsDelegate*>(view->itemDelegateForColumn(column));
    QVERIFY2(buttons, "the column holds no buttons");
    const QModelIndex index = view->model()->index(row, column);
    // Scrolling first lets visualRect() give the cell's place in the viewport. The delegate that
    // paints the button supplies its rectangle, and the click lands at its centre in viewport
    // coordinates.
    view->scrollTo(index);
    const QRect rect = buttons->button_rect(view->visualRect(index), button);
    QVERIFY2(rect.isValid() && !rect.isEmpty(), "the button is not in view");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

UnexpectedBoxes::UnexpectedBoxes()
{
    _timer.setInterval(50);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A new active box, or none, restarts the clock, so only a box that stays active for more
        // than WAIT_MS is closed.
        if (box != _box) {
            _box = box;
            _since = QDateTime::currentMSecsSinceEpoch();
            return;
        }
        if (box && QDateTime::currentMSecsSinceEpoch() - _since > WAIT_MS) {
            seen << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->reject();
            // Forgetting the box makes the next tick time whatever is active from scratch.
            _box = nullptr;
        }
    });
    _timer.start();
}

UnexpectedBoxes::~UnexpectedBoxes() = default;

QStringList csv_file_lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QByteArray bytes = file.readAll();
    // A leading UTF-8 byte order mark is stripped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // The final CRLF leaves an empty last piece: "a\r\nb\r\n" gives a, b and an empty line, which
    // is dropped. An empty file gives an empty list.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace kestrova::testing
