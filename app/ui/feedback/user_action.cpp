/*
 * run_action calls the action and passes any exception to report_failure. report_failure writes an
 * English line to the console and posts a FailureNote to the FailureFeed. If asked, it also shows
 * a warning box in the current language. meaning_of maps known error types to a catalogue key that
 * explains the failure.
 */
#include "ui/feedback/user_action.h"

#include "core/console.h"
#include "core/shop_settings.h"
#include "core/store/store_error.h"
#include "core/translation.h"
#include "ui/feedback/failure_feed.h"
#include "ui/feedback/message_box.h"

namespace kestrova {

namespace {

// The catalogue key of what a failure means for the person, or empty when its own
// message is all there is to say.
QString meaning_of(const std::exception& error)
{
    // An unreadable VAT rate is checked first. Any other error adds a meaning only if it is a
    // StoreError.
    if (dynamic_cast<const UnreadableVatRate*>(&error))
        return QStringLiteral("vat_unreadable");
    const auto* store = dynamic_cast<const StoreError*>(&error);
    if (!store)
        return QString();
    switch (store->kind()) {
    case StoreError::Kind::Unavailable:
        // Unavailable is split by where the store lives, so a server outage reads differently from
        // a local one.
        return store->place() == StoreError::Place::Server ? QStringLiteral("store_server_unavailable")
                                                           : QStringLiteral("store_unavailable");
    case StoreError::Kind::Busy:
        return QStringLiteral("store_busy");
    case StoreError::Kind::ReadOnly:
        return QStringLiteral("store_read_only");
    case StoreError::Kind::Full:
        return QStringLiteral("store_full");
    case StoreError::Kind::Damaged:
        return QStringLiteral("store_damaged");
    // Refused and Other add no meaning, and the error's own message stands alone.
    case StoreError::Kind::Refused:
    case StoreError::Kind::Other:
        break;
    }
    return QString();
}

} // namespace

QString explain_failure(const std::exception& error)
{
    const QString reason = QString::fromUtf8(error.what());
    const QString meaning = meaning_of(error);
    return meaning.isEmpty() ? reason : t(meaning) + QLatin1Char('\n') + reason;
}

void report_failure(QWidget* parent, const QString& tag, const QString& what_failed_key, const std::exception& error,
                    bool box)
{
    // The console line uses the English catalogue text with its final full stop dropped, so "The
    // expense could not be saved." becomes "The expense could not be saved". If English has no
    // entry, the key itself is used.
    const QString* english = catalogue_text(QStringLiteral("en"), what_failed_key);
    QString action = english ? *english : what_failed_key;
    if (action.endsWith(QLatin1Char('.')))
        action.chop(1);
    console_failure(tag, action, error);
    FailureFeed::instance().report(
        FailureNote{what_failed_key, meaning_of(error), QString::fromUtf8(error.what()), QDateTime::currentDateTime()});
    if (box)
        MessageBox::warning(parent, t(QStringLiteral("msg_error")),
                            t(what_failed_key) + QLatin1Char('\n') + explain_failure(error));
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
        // A non-standard exception has no message, so it is reported with the fixed reason
        // "unknown failure".
        const std::runtime_error unknown("unknown failure");
        report_failure(parent, tag, what_failed_key, unknown, box);
    }
    return false;
}

} // namespace kestrova
