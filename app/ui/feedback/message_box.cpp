/*
 * Every message box goes through show(). It records each request in last_shown, then either
 * returns the oldest queued test answer or runs a modal QMessageBox and returns the button
 * pressed.
 */
#include "ui/feedback/message_box.h"

#include <deque>

namespace kestrova {

namespace {
std::deque<MessageBox::Button> next_answers;
MessageBox::Shown last_shown;
} // namespace

MessageBox::Button MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button)
{
    // Recorded before the queue is checked, so a box answered by a test is counted and kept in
    // last() just like one that was shown.
    ++last_shown.count;
    last_shown.title = title;
    last_shown.text = text;
    last_shown.icon = icon;
    if (!next_answers.empty()) {
        const Button answer = next_answers.front();
        next_answers.pop_front();
        return answer;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(default_button);
    // exec returns the standard button pressed. The Button values equal QMessageBox's, so the cast
    // keeps its meaning.
    return Button(box.exec());
}

MessageBox::Button MessageBox::information(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

MessageBox::Button MessageBox::warning(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

MessageBox::Button MessageBox::critical(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

MessageBox::Button MessageBox::question(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

void MessageBox::set_next_answer(Button button)
{
    // NoButton is never queued. Instead it empties the queue.
    if (button == NoButton)
        next_answers.clear();
    else
        next_answers.push_back(button);
}

const MessageBox::Shown& MessageBox::last()
{
    return last_shown;
}

} // namespace kestrova
