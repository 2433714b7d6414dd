#include "core/translation.h"

#include "core/text_catalogue.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace kestrova {

namespace {

struct Texts {
    QString en;
    QString th;
    Fallback fallback;
};

const QHash<QString, Texts>& catalogue()
{
    static const QHash<QString, Texts> texts = [] {
        QHash<QString, Texts> built;
        for (const CatalogueRow& row : catalogue_rows())
            built.insert(QString::fromUtf8(row.key),
                         Texts{QString::fromUtf8(row.en), QString::fromUtf8(row.th), row.fallback});
        return built;
    }();
    return texts;
}

struct Listener {
    QPointer<QObject> owner;
    const QObject* identity;
    QString operation;
    std::function<void()> call;
};

QString _CURRENT_LANG = QStringLiteral("th");
std::vector<Listener> _listeners;

void _notify()
{
    // A copy: a listener registered during this notification is called from the next change on.
    const std::vector<Listener> snapshot = _listeners;
    for (const Listener& listener : snapshot) {
        if (listener.owner.isNull())
            continue;
        try {
            listener.call();
        } catch (...) {
            // A screen that fails to relabel keeps its old texts; the others still follow.
        }
    }
}

// Of "one|other", the form for `count`: "one" for a count of exactly 1, "other" for any
// other number and for a value that is no number.
QStringView plural_form(QStringView forms, const QString& count)
{
    const qsizetype bar = forms.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return forms;
    bool is_number = false;
    const qlonglong n = count.trimmed().toLongLong(&is_number);
    return is_number && n == 1 ? forms.left(bar) : forms.mid(bar + 1);
}

} // namespace

const QString* catalogue_text(const QString& lang, const QString& key)
{
    const auto found = catalogue().constFind(key);
    if (found == catalogue().constEnd())
        return nullptr;
    if (lang == QLatin1String("en"))
        return &found->en;
    if (lang == QLatin1String("th"))
        return &found->th;
    return nullptr;
}

int catalogue_size(const QString& lang)
{
    return lang == QLatin1String("en") || lang == QLatin1String("th") ? int(catalogue().size()) : 0;
}

QString get_lang()
{
    return _CURRENT_LANG;
}

void set_lang(const QString& lang)
{
    _CURRENT_LANG = lang;
    _notify();
}

QString t(const QString& key)
{
    const auto found = catalogue().constFind(key);
    if (found == catalogue().constEnd())
        return key;
    if (_CURRENT_LANG == QLatin1String("en"))
        return found->en;
    if (_CURRENT_LANG == QLatin1String("th"))
        return found->th;
    return found->fallback == Fallback::English ? found->en : found->th;
}

QString t(const QString& key, std::initializer_list<std::pair<const char*, QString>> fields)
{
    // One pass over the catalogue text: a value that itself holds "{...}" (a product
    // named so) is never read as a field.
    const QString text = t(key);
    QString filled;
    filled.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            filled += QStringView(text).mid(at);
            break;
        }
        filled += QStringView(text).mid(at, open - at);
        const QStringView inside = QStringView(text).mid(open + 1, close - open - 1);
        // "{count:one|other}" picks the words that go with the count: a count of 1 is one.
        const qsizetype colon = inside.indexOf(QLatin1Char(':'));
        const QStringView name = colon < 0 ? inside : inside.left(colon);
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&name](const auto& f) { return name == QLatin1String(f.first); });
        if (field == fields.end())
            filled += QStringView(text).mid(open, close - open + 1);
        else if (colon < 0)
            filled += field->second;
        else
            filled += plural_form(inside.mid(colon + 1), field->second);
        at = close + 1;
    }
    return filled;
}

void register_listener(QObject* owner, const QString& operation, std::function<void()> listener)
{
    std::erase_if(_listeners, [](const Listener& existing) { return existing.owner.isNull(); });
    for (const Listener& existing : _listeners) {
        if (existing.identity == owner && existing.operation == operation)
            return;
    }
    _listeners.push_back(Listener{QPointer<QObject>(owner), owner, operation, std::move(listener)});
}

} // namespace kestrova
