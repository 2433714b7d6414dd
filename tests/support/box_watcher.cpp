/*
 * Polls every 10 ms for the active modal widget. A message box is counted, its title, text and
 * icon are kept, and it is answered with the asked-for button, or with its first button when it
 * has no such button. Other modal dialogs are rejected only under RejectOtherDialogs.
 */
#include "support/box_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

namespace kestrova::testing {

BoxWatcher::BoxWatcher(QMessageBox::StandardButton answer, OtherDialogs others)
{
    _timer.setInterval(10);
    QObject::connect(&_timer, &QTimer::timeout, [this, answer, others] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++count;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // A box without the asked-for button still gets closed, so a test never hangs waiting
            // on it.
            QAbstractButton* button = box->button(answer);
            (button ? button : box->buttons().first())->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && others == RejectOtherDialogs) {
            ++dialogs;
            dialog->reject();
        }
    });
    _timer.start();
}

} // namespace kestrova::testing
