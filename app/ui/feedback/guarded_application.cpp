/*
 * Wraps every event delivery in a try block. An exception from any handler is reported with no
 * box, and that event counts as not handled.
 */
#include "ui/feedback/guarded_application.h"

#include "ui/feedback/user_action.h"

#include <stdexcept>

namespace kestrova {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report_failure(nullptr, QStringLiteral("Program"), QStringLiteral("app_action_failed"), e, false);
    } catch (...) {
        report_failure(nullptr, QStringLiteral("Program"), QStringLiteral("app_action_failed"),
                       std::runtime_error("unknown failure"), false);
    }
    // Reached only after a caught failure: the event is reported as not handled.
    return false;
}

} // namespace kestrova
