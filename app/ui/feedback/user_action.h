#pragma once
// The one guard around everything a person does. A failure never escapes into Qt: it
// is written to the console, and the person is told in a box what failed and why.
// Nothing here reads the store, since the store may be what failed.

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace kestrova {

// Runs `action`. On a failure: the console line "[tag] <what failed, in English>: <why>",
// then, unless `box` is false, a box titled "Error" with the catalogue text of
// `what_failed_key` and the reason. Returns whether the action completed.
bool run_action(QWidget* parent, const QString& tag, const QString& what_failed_key,
                const std::function<void()>& action, bool box = true);

// What a person is told of a failure: for the store's failures and an unreadable VAT rate,
// what it means for them in the current language, then the reason itself.
QString explain_failure(const std::exception& error);

// The same report for a failure already caught.
void report_failure(QWidget* parent, const QString& tag, const QString& what_failed_key, const std::exception& error,
                    bool box = true);

} // namespace kestrova
