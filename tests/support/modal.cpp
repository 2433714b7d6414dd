/*
 * Schedules answers to modal widgets through single-shot timers. A call therefore has to come
 * before the action that opens the modal, and the event loop must run, for example inside the
 * modal's own exec(), for the answer to fire.
 */
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace kestrova::testing {

namespace {

void poll(std::shared_ptr<QElapsedTimer> clock, std::function<void(QWidget*)> action)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) {
        action(modal);
        return;
    }
    // The clock is shared by every rescheduled poll. After 5 s, qFatal ends the whole test
    // program, not just one test.
    if (clock->elapsed() > 5000)
        qFatal("No modal widget appeared within 5 seconds");
    QTimer::singleShot(10, [clock, action] { poll(clock, action); });
}

} // namespace

void when_modal(std::function<void(QWidget*)> action)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QTimer::singleShot(0, [clock, action] { poll(clock, action); });
}

void answer_box(int standard_button, BoxSeen* seen)
{
    answer_box_then(standard_button, seen, [] {});
}

void answer_box_then(int standard_button, BoxSeen* seen, std::function<void()> next)
{
    when_modal([standard_button, seen, next](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box)
            qFatal("The modal widget is no message box: %s", widget->metaObject()->className());
        if (seen) {
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
        }
        next();
        // The box is recorded and `next` runs before the click, while the box is still up; a
        // missing button or a modal of another type is fatal.
        QAbstractButton* button = box->button(QMessageBox::StandardButton(standard_button));
        if (!button)
            qFatal("The message box has no such button");
        button->click();
    });
}

} // namespace kestrova::testing
