#pragma once
// Answering modal dialogs and message boxes from a test: schedule the answer, then
// do what opens the box. The answer runs as soon as a modal widget is up.

#include <QString>

#include <functional>

class QWidget;

namespace kestrova::testing {

// Runs `action` on the next modal widget that appears (waits up to 5 s for it).
void when_modal(std::function<void(QWidget*)> action);

// Presses a standard button of the next message box and records its title and text.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    int icon = 0;   // QMessageBox::Icon
};
void answer_box(int standard_button, BoxSeen* seen = nullptr);

// As answer_box, but `next` runs before the button is pressed, so that it can wait for
// whatever opens once the box is gone.
void answer_box_then(int standard_button, BoxSeen* seen, std::function<void()> next);

} // namespace kestrova::testing
