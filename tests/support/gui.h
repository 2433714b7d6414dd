#pragma once
// Working the real screens as a person does: finding widgets by their names, typing,
// clicking, scanning at scanner speed, answering dialogs, reading tables. Every wait
// has a bound of a few seconds and then fails the test at once.

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <utility>

namespace kestrova {
class DataTableView;
}

namespace kestrova::testing {

// How long a test waits for something a person would see at once.
constexpr int WAIT_MS = 3000;

// The descendant of `root` called `name`, or null (the caller's QVERIFY then fails).
template <typename T>
T* find(const QObject* root, const QString& name)
{
    return root ? root->findChild<T*>(name) : nullptr;
}

// The visible top-level widget of type T (a dialog opened by the last action), waiting
// up to WAIT_MS for it to show. Null when none came.
template <typename T>
T* shown(const QString& name = QString())
{
    QElapsedTimer clock;
    clock.start();
    do {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* match = qobject_cast<T*>(widget);
            if (match && match->isVisible() && (name.isEmpty() || match->objectName() == name))
                return match;
        }
        QTest::qWait(10);
    } while (clock.elapsed() < WAIT_MS);
    return nullptr;
}

// Whether a visible top-level widget of type T is up now (no wait).
template <typename T>
bool is_showing()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<T*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

void click(QWidget* widget);
// A PIN given on a PIN pad (the owner's prompt, the lock screen) with its buttons, then OK.
void press_pin(QWidget* pad, const QString& pin);
// Replaces a field's text as a person does: select all, then type (or delete).
void retype(QWidget* field, const QString& text);
// A keyboard-wedge scanner: the code's keys `gap_ms` apart into whatever has the focus
// (or `target`), then Enter. Capitals come with Shift pressed, as the scanner sends them.
void scan(QWidget* target, const QString& code, int gap_ms = 10);
// A person typing into `field` (or whatever has the focus): keys 150 ms apart, slower
// than any scanner, each one landing before the next is pressed.
void type_as_person(QWidget* field, const QString& text);
// The texts of one column of a view, top to bottom.
QStringList column(const QAbstractItemView* view, int column);
QString cell(const QAbstractItemView* view, int row, int column);
// A mouse click on painted button `button` of the cell (row, column).
void click_row_button(DataTableView* view, int row, int column, int button = 0);

// A CSV file the program wrote, its lines as a spreadsheet reads them (without the byte order
// mark); "<no file>" when there is none.
QStringList csv_file_lines(const QString& path);

// Closes any message box left open longer than a few seconds (no answer was set for it)
// and remembers what it said, so an unexpected box fails a test instead of hanging it.
class UnexpectedBoxes {
public:
    UnexpectedBoxes();
    ~UnexpectedBoxes();
    QStringList seen;

private:
    QTimer _timer;
    QPointer<QWidget> _box;
    qint64 _since = 0;
};

} // namespace kestrova::testing

// In a test's cleanup(): fails the test that left a box nobody answered, naming each box.
#define KESTROVA_VERIFY_NO_BOXES_LEFT(boxes)                                                                           \
    do {                                                                                                               \
        const QStringList unanswered = std::exchange((boxes).seen, {});                                                \
        QVERIFY2(unanswered.isEmpty(),                                                                                 \
                 qPrintable(QStringLiteral("unanswered boxes: ") + unanswered.join(QStringLiteral("; "))));            \
    } while (false)
