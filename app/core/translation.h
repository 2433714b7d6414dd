#pragma once
// The one way a text is picked: by its catalogue key, in the cached interface language.
// Nothing here reads the store; start-up and the settings page tell it the language.

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

namespace kestrova {

// The text of `key` in the current language. A language the catalogue does not know
// shows the row's fallback text; a key the catalogue lacks shows as itself.
QString t(const QString& key);
// The same, with each "{name}" of the text replaced by its value. A count's words agree
// with it where the language has a plural: "{lines} {lines:line|lines}" reads "1 line",
// "0 lines", "2 lines" (the first form for a value of exactly 1). Counts are given as
// plain numbers (QString::number).
QString t(const QString& key, std::initializer_list<std::pair<const char*, QString>> fields);

// The current language code ("th" until start-up sets the stored one).
QString get_lang();
// Makes `lang` current and tells every listener, in registration order. Storing the
// choice is the caller's business, and comes first: a choice that cannot be stored is
// not made.
void set_lang(const QString& lang);

// Adds a relabelling operation. The owner and the operation's name identify it, so a
// second registration of the same screen's operation changes nothing. A listener whose
// owner has been destroyed is skipped.
void register_listener(QObject* owner, const QString& operation, std::function<void()> listener);

// The catalogue text of `key` in `lang` ("th" or "en"), or nothing when the catalogue lacks either.
const QString* catalogue_text(const QString& lang, const QString& key);
int catalogue_size(const QString& lang);

} // namespace kestrova
