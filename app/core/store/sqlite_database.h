#pragma once
// The embedded engine: one SQLite file, opened with the shop's connection policy
// (enforced references, write-ahead log, a 5-second wait for another program's lock).

#include "core/store/sql_database.h"

#include <map>
#include <memory>
#include <string>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace kestrova {

class SqliteDatabase : public SqlDatabase {
public:
    enum class Mode {
        CreateIfMissing, // start-up: the data folder (not its parents) and the file are made
        MustExist, // later: a missing file is a failure, never a new empty store
    };

    static std::unique_ptr<SqliteDatabase> open(const QString& path, Mode mode);
    ~SqliteDatabase() override;

    static const SqlDialect& sqlite_dialect();

    const SqlDialect& dialect() const override { return sqlite_dialect(); }
    QString location() const override { return _path; }
    bool still_reachable() const override;

    std::unique_ptr<SqlCursor> query(const QString& sql, const std::vector<SqlValue>& values) override;
    std::int64_t execute(const QString& sql, const std::vector<SqlValue>& values) override;
    void begin_write() override;
    void commit() override;
    void rollback() override;

    // The engine's own handle, for what only SQLite has (the online backup).
    SQLite::Database& handle() { return *_db; }

    // Writes the whole store, as it stands at one moment, into the new file `path`
    // with the online backup; the copy is a single file (no write-ahead log).
    void copy_to(const QString& path);
    // Replaces the whole content of this store by that of the store file `path`, with
    // the online backup: one write transaction, so it happens whole or not at all, and
    // other programs on the store see either the old content or the new.
    void replace_from(const QString& path);

private:
    SqliteDatabase(const QString& path, std::unique_ptr<SQLite::Database> db);
    SQLite::Statement& prepared(const QString& sql);

    QString _path;
    std::unique_ptr<SQLite::Database> _db;
    // Statements are prepared once per connection and reused; a query in progress
    // holds its statement, and a second use of the same text meanwhile gets its own.
    std::map<std::string, std::unique_ptr<SQLite::Statement>> _statements;
    std::map<std::string, bool> _in_use;

    friend class SqliteCursor;
};

// Turns an engine failure into a StoreError that says what happened.
[[noreturn]] void throw_sqlite_failure(int code, const std::string& message, const QString& path);

} // namespace kestrova
