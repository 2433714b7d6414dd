/*
 * Keeps the latest failure text and emits it through one shared instance.
 */
#include "ui/failure_feed.h"

namespace kestrova {

FailureFeed& FailureFeed::instance()
{
    static FailureFeed feed;
    return feed;
}

void FailureFeed::report(const QString& text)
{
    _latest = text;
    emit reported(text);
}

} // namespace kestrova
