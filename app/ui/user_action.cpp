/*
 * Reports a failed user action in three places: the console in English, the failure feed in the
 * interface language, and, when asked, a warning box. run_action runs an action and sends any
 * exception it throws to report_failure, returning whether it finished.
 */
#include "ui/user_action.h"

#include "core/console.h"
#include "core/translation.h"
#include "ui/failure_feed.h"
#include "ui/message_box.h"

namespace kestrova {

void report_failure(QWidget* parent, const QString& tag, const QString& what_failed_key, const std::exception& error,
                    bool box)
{
    const QString* english = catalogue_text(QStringLiteral("en"), what_failed_key);
    // When the English text is missing, the key itself is logged.
    QString action = english ? *english : what_failed_key;
    // A trailing full stop is dropped, so "Could not save." is logged as "Could not save".
    if (action.endsWith(QLatin1Char('.')))
        action.chop(1);
    console_failure(tag, action, error);
    const QString reason = QString::fromUtf8(error.what());
    FailureFeed::instance().report(t(what_failed_key) + QLatin1Char(' ') + reason);
    if (box)
        MessageBox::warning(parent, t(QStringLiteral("msg_error")),
                            t(what_failed_key) + QLatin1Char('\n') + QString::fromUtf8(error.what()));
}

bool run_action(QWidget* parent, const QString& tag, const QString& what_failed_key,
                const std::function<void()>& action, bool box)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        report_failure(parent, tag, what_failed_key, e, box);
    } catch (...) {
        // Exceptions outside std::exception are reported as this fixed failure.
        const std::runtime_error unknown("unknown failure");
        report_failure(parent, tag, what_failed_key, unknown, box);
    }
    return false;
}

} // namespace kestrova
