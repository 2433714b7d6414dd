#pragma once
// The bilingual text catalogue, the current interface language and live switching.

#include <QObject>
#include <QString>

#include <functional>

namespace kestrova {

// Texts of `key` in the current language, falling back to English and then to the key.
QString t(const QString& key);

// "th" or "en" (any stored code is taken as it is). Read once from the store, then cached.
QString get_lang();

// Makes `lang` current, stores it at once and tells every listener, in registration order.
void set_lang(const QString& lang);

// Adds a relabelling operation. The owner and the operation's name identify it, so a
// second registration of the same screen's operation changes nothing. A listener whose
// owner has been destroyed is skipped.
void register_listener(QObject* owner, const QString& operation, std::function<void()> listener);

// Texts that are chosen inline from two literals by the stored `language` setting,
// read afresh on every call: the English literal when it is exactly "en", else the Thai one.
QString inline_text(const QString& english, const QString& thai);
bool stored_language_is_english();

// The catalogue text of `key` in `lang`, or nothing when the catalogue lacks either.
const QString* catalogue_text(const QString& lang, const QString& key);
int catalogue_size(const QString& lang);

// Forget the cached language and all listeners: a test's fresh start of the process state.
void reset_translation_state();

} // namespace kestrova
