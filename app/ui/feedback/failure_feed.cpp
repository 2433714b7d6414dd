/*
 * Formats failure notes for the status line and keeps the latest note in one process-wide
 * FailureFeed, which emits each report to its listeners.
 */
#include "ui/feedback/failure_feed.h"

#include "core/translation.h"

namespace kestrova {

QString FailureNote::text() const
{
    // The keys are translated each time text() runs, so the same note reads in whatever language
    // is current.
    QString line = when.toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + t(what_key);
    if (!meaning_key.isEmpty())
        line += QLatin1Char(' ') + t(meaning_key);
    return line + QStringLiteral(" (") + reason + QLatin1Char(')');
}

FailureFeed& FailureFeed::instance()
{
    static FailureFeed feed;
    return feed;
}

void FailureFeed::report(const FailureNote& note)
{
    _latest = note;
    emit reported(note);
}

} // namespace kestrova
