#include "core/store/sqlite_database.h"

#include "core/data/private_files.h"
#include "core/store/online_copy.h"

#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace kestrova {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

void bind_all(SQLite::Statement& statement, const std::vector<SqlValue>& values)
{
    int index = 1;
    for (const SqlValue& value : values) {
        if (const auto* whole = std::get_if<std::int64_t>(&value))
            statement.bind(index, *whole);
        else if (const auto* real = std::get_if<double>(&value))
            statement.bind(index, *real);
        else if (const auto* text = std::get_if<QString>(&value))
            statement.bind(index, utf8(*text));
        else
            statement.bind(index);
        ++index;
    }
}

StoreError::Kind kind_of(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreError::Kind::Busy;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return StoreError::Kind::Unavailable;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return StoreError::Kind::ReadOnly;
    case SQLITE_FULL:
        return StoreError::Kind::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StoreError::Kind::Damaged;
    case SQLITE_CONSTRAINT:
        return StoreError::Kind::Refused;
    default:
        return StoreError::Kind::Other;
    }
}

} // namespace

void throw_sqlite_failure(int code, const std::string& message, const QString& path)
{
    const StoreError::Kind kind = kind_of(code);
    if (kind == StoreError::Kind::Unavailable || kind == StoreError::Kind::Damaged) {
        // Name the file: "unable to open database file" alone does not say which.
        throw StoreError(kind,
                         QStringLiteral("%1 (%2)")
                             .arg(QString::fromStdString(message), QDir::toNativeSeparators(path))
                             .toStdString());
    }
    throw StoreError(kind, message);
}

// Rows of one prepared statement; hands the statement back, reset, when done.
class SqliteCursor : public SqlCursor {
public:
    SqliteCursor(SqliteDatabase& owner, std::string key, SQLite::Statement& statement)
        : _owner(owner)
        , _key(std::move(key))
        , _statement(statement)
    {
    }
    ~SqliteCursor() override
    {
        try {
            _statement.reset();
            _statement.clearBindings();
        } catch (...) {
        }
        _owner._in_use[_key] = false;
    }

    bool next() override
    {
        try {
            return _statement.executeStep();
        } catch (const SQLite::Exception& e) {
            throw_sqlite_failure(e.getExtendedErrorCode(), e.what(), _owner._path);
        }
    }
    int columns() const override { return _statement.getColumnCount(); }
    bool is_null(int column) const override { return _statement.getColumn(column).isNull(); }
    std::int64_t int64(int column) const override { return _statement.getColumn(column).getInt64(); }
    double real(int column) const override { return _statement.getColumn(column).getDouble(); }
    QString text(int column) const override
    {
        // By length, not up to the first NUL: a stored text comes back whole.
        const std::string bytes = _statement.getColumn(column).getString();
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }

private:
    SqliteDatabase& _owner;
    std::string _key;
    SQLite::Statement& _statement;
};

// A statement that is not the cached one of its text: it owns itself.
class OwnedSqliteCursor : public SqlCursor {
public:
    OwnedSqliteCursor(std::unique_ptr<SQLite::Statement> statement, QString path)
        : _statement(std::move(statement))
        , _path(std::move(path))
    {
    }
    bool next() override
    {
        try {
            return _statement->executeStep();
        } catch (const SQLite::Exception& e) {
            throw_sqlite_failure(e.getExtendedErrorCode(), e.what(), _path);
        }
    }
    int columns() const override { return _statement->getColumnCount(); }
    bool is_null(int column) const override { return _statement->getColumn(column).isNull(); }
    std::int64_t int64(int column) const override { return _statement->getColumn(column).getInt64(); }
    double real(int column) const override { return _statement->getColumn(column).getDouble(); }
    QString text(int column) const override
    {
        const std::string bytes = _statement->getColumn(column).getString();
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }

private:
    std::unique_ptr<SQLite::Statement> _statement;
    QString _path;
};

const SqlDialect& SqliteDatabase::sqlite_dialect()
{
    static const SqlDialect dialect{
        QStringLiteral("SQLite"),
        QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("INTEGER"),
        QStringLiteral("REAL"),
        QStringLiteral("datetime('now','localtime')"),
        QStringLiteral("date('now','localtime')"),
        QStringLiteral("LIKE"),
        QString(), // SQLite's own text order is byte-wise
        QString(), // a unit of work holds the write lock of the whole store from its start
    };
    return dialect;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path, Mode mode)
{
    const QFileInfo file(path);
    if (mode == Mode::CreateIfMissing) {
        const QString folder = file.absolutePath();
        if (!QFileInfo::exists(folder)) {
            // Only the data folder itself is made; a missing parent means the program
            // was installed somewhere unexpected, and guessing a place would scatter data.
            const QString parent = QFileInfo(folder).absolutePath();
            if (!QFileInfo(parent).isDir())
                throw StoreError(StoreError::Kind::Unavailable,
                                 QStringLiteral("Cannot create the data folder %1: its parent folder does not exist")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
            if (!QDir(parent).mkdir(QFileInfo(folder).fileName()))
                throw StoreError(StoreError::Kind::Unavailable,
                                 QStringLiteral("Cannot create the data folder %1")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
        }
        // The data folder and the store hold PIN hashes and buyers' tax IDs: the owner's
        // alone, also when an older program or a copy left them open to others.
        make_private_folder(folder);
    } else if (!file.exists()) {
        throw StoreError(
            StoreError::Kind::Unavailable,
            QStringLiteral("The store file %1 cannot be found").arg(QDir::toNativeSeparators(path)).toStdString());
    }
    try {
        const int flags = SQLite::OPEN_READWRITE | (mode == Mode::CreateIfMissing ? SQLite::OPEN_CREATE : 0);
        auto db = std::make_unique<SQLite::Database>(utf8(path), flags, 10000);
        db->exec("PRAGMA foreign_keys = ON");
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA busy_timeout = 5000");
        if (mode == Mode::CreateIfMissing) {
            // The log and its index take the store's mode when made; ones left by an
            // older program are set here too.
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                make_private_file(path + suffix);
        }
        return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(path, std::move(db)));
    } catch (const SQLite::Exception& e) {
        const StoreError::Kind kind = kind_of(e.getErrorCode());
        throw StoreError(kind == StoreError::Kind::Other ? StoreError::Kind::Unavailable : kind,
                         QStringLiteral("Cannot open the database %1: %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what()))
                             .toStdString());
    }
}

SqliteDatabase::SqliteDatabase(const QString& path, std::unique_ptr<SQLite::Database> db)
    : _path(path)
    , _db(std::move(db))
{
}

SqliteDatabase::~SqliteDatabase()
{
    // Statements first: a connection closes only once nothing is prepared on it.
    _statements.clear();
}

bool SqliteDatabase::still_reachable() const
{
    return QFileInfo::exists(_path);
}

SQLite::Statement& SqliteDatabase::prepared(const QString& sql)
{
    const std::string key = utf8(sql);
    auto found = _statements.find(key);
    if (found == _statements.end()) {
        try {
            found = _statements.emplace(key, std::make_unique<SQLite::Statement>(*_db, key)).first;
        } catch (const SQLite::Exception& e) {
            throw_sqlite_failure(e.getExtendedErrorCode(), e.what(), _path);
        }
    }
    return *found->second;
}

std::unique_ptr<SqlCursor> SqliteDatabase::query(const QString& sql, const std::vector<SqlValue>& values)
{
    try {
        const std::string key = utf8(sql);
        if (_in_use[key]) {
            auto own = std::make_unique<SQLite::Statement>(*_db, key);
            bind_all(*own, values);
            return std::make_unique<OwnedSqliteCursor>(std::move(own), _path);
        }
        SQLite::Statement& statement = prepared(sql);
        bind_all(statement, values);
        _in_use[key] = true;
        return std::make_unique<SqliteCursor>(*this, key, statement);
    } catch (const SQLite::Exception& e) {
        throw_sqlite_failure(e.getExtendedErrorCode(), e.what(), _path);
    }
}

std::int64_t SqliteDatabase::execute(const QString& sql, const std::vector<SqlValue>& values)
{
    auto rows = query(sql, values);
    while (rows->next()) { }
    return _db->getChanges();
}

void SqliteDatabase::copy_to(const QString& path)
{
    if (QFileInfo::exists(path))
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("The file %1 exists already").arg(QDir::toNativeSeparators(path)).toStdString());
    try {
        SQLite::Database copy(utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        OnlineCopy::copy(_db->getHandle(), copy.getHandle(), path);
        // The pages carry the store's write-ahead-log mark; a backup is one plain file.
        copy.exec("PRAGMA journal_mode = DELETE");
        make_private_file(path);
    } catch (const SQLite::Exception& e) {
        throw_sqlite_failure(e.getExtendedErrorCode(), e.what(), path);
    }
}

void SqliteDatabase::replace_from(const QString& path)
{
    try {
        SQLite::Database source(utf8(path), SQLite::OPEN_READONLY);
        OnlineCopy::copy(source.getHandle(), _db->getHandle(), _path);
    } catch (const SQLite::Exception& e) {
        throw_sqlite_failure(e.getExtendedErrorCode(), e.what(), path);
    }
}

void SqliteDatabase::begin_write()
{
    // IMMEDIATE: the write lock is taken (or waited for) at the start, so a unit that
    // reads before it writes never fails half-way on a lock taken meanwhile.
    execute(QStringLiteral("BEGIN IMMEDIATE"), {});
}

void SqliteDatabase::commit()
{
    execute(QStringLiteral("COMMIT"), {});
}

void SqliteDatabase::rollback()
{
    if (sqlite3_get_autocommit(_db->getHandle()) == 0)
        execute(QStringLiteral("ROLLBACK"), {});
}

} // namespace kestrova
