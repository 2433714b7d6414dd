/*
 * Ties a change to a local file to an audit row. describe_changes words the fields that changed.
 * save_with_record runs the write inside a store unit of work, after the authorization and the
 * record, and puts the file's old bytes back when that unit of work throws.
 */
#include "core/data/local_file_change.h"

#include "core/access/authorize.h"
#include "core/store/audit_book.h"
#include "core/store/store.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace kestrova {

QString describe_changes(std::initializer_list<FieldChange> fields)
{
    QStringList changes;
    for (const FieldChange& field : fields) {
        // Unchanged fields are left out. Example: {"port", "9100", "9101"} gives `port: "9100" →
        // "9101"`.
        if (field.before != field.after)
            changes << QStringLiteral("%1: \"%2\" → \"%3\"")
                           .arg(QString::fromLatin1(field.name), field.before, field.after);
    }
    return changes.join(QStringLiteral("; "));
}

void save_with_record(Store& store, const Actor& actor, const QString& path, const QString& action,
                      const QString& changes, const std::function<void()>& write)
{
    QFile file(path);
    const bool existed = file.exists();
    QByteArray before;
    // The old bytes are read before the unit of work starts, so a failed read throws with nothing
    // written and nothing recorded.
    if (existed) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(path)).toStdString());
        before = file.readAll();
        file.close();
    }
    // `written` is set only after write() returns. A refusal in authorize or AuditBook::record
    // therefore leaves the file untouched, and nothing is restored.
    bool written = false;
    try {
        store.write([&](SqlDatabase& db) {
            const Authorized who = authorize(db, actor, {Permission::Settings});
            AuditBook::record(db, who, action, changes);
            write();
            written = true;
        });
    } catch (...) {
        // The unit of work was not stored: neither is its change.
        if (written) {
            if (!existed)
                QFile::remove(path);
            else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(before);
        }
        throw;
    }
}

} // namespace kestrova
