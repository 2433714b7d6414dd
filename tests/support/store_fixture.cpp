#include "support/store_fixture.h"

#include "core/database.h"
#include "core/translation.h"

#include <QDir>

#include <SQLiteCpp/SQLiteCpp.h>

namespace kestrova::testing {

TempStore::TempStore(bool initialise)
{
    Q_ASSERT(_dir.isValid());
    _previous_cwd = QDir::currentPath();
    QDir::setCurrent(_dir.path());
    set_db_path(db_file());
    reset_translation_state();
    if (initialise)
        init_db();
}

TempStore::~TempStore()
{
    reset_translation_state();
    QDir::setCurrent(_previous_cwd);
}

QString TempStore::root() const
{
    return _dir.path();
}

QString TempStore::db_file() const
{
    return QDir(_dir.path()).filePath(QStringLiteral("data/pos.db"));
}

QString TempStore::receipts_dir() const
{
    return QDir(_dir.path()).filePath(QStringLiteral("receipts"));
}

void TempStore::exec(const QString& sql) const
{
    Connection db = get_connection();
    db->exec(sql.toStdString());
}

QString TempStore::scalar(const QString& sql) const
{
    Connection db = get_connection();
    SQLite::Statement q(*db, sql.toStdString());
    if (!q.executeStep())
        return QString();
    return QString::fromUtf8(q.getColumn(0).getText(""));
}

} // namespace kestrova::testing
