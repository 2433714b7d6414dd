#pragma once
// The server engine for shops with several tills: one PostgreSQL database that all of
// them share. The same statements as the embedded engine, with "?" placeholders; what
// differs is in the dialect.

#include "core/store/sql_database.h"

#include <QString>

#include <memory>

struct pg_conn;
struct pg_result;

namespace kestrova {

// Where the server is. The password is never held here: libpq reads it from the
// password file (`passfile`, or PGPASSFILE, or the user's own) or the environment.
struct PostgresConfig {
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString sslmode = QStringLiteral("prefer");
    QString passfile;   // empty: libpq's own rule
    QString schema;     // empty: the user's default search path
    // How this till's connection is named on the server (pg_stat_activity), so that an
    // administrator can tell the tills apart.
    QString application_name = QStringLiteral("kestrova");
    int connect_timeout_s = 3;

    // "host:port/database" for messages; never the password.
    QString describe() const;
};

class PostgresDatabase : public SqlDatabase {
public:
    static std::unique_ptr<PostgresDatabase> open(const PostgresConfig& config);
    ~PostgresDatabase() override;

    static const SqlDialect& postgres_dialect();

    const SqlDialect& dialect() const override { return postgres_dialect(); }
    QString location() const override { return _config.describe(); }
    bool still_reachable() const override;

    std::unique_ptr<SqlCursor> query(const QString& sql, const std::vector<SqlValue>& values) override;
    std::int64_t execute(const QString& sql, const std::vector<SqlValue>& values) override;
    void begin_write() override;
    void commit() override;
    void rollback() override;

    // "?" and "?N" placeholders as "$N", outside quoted texts and names.
    static QString numbered_placeholders(const QString& sql);

private:
    PostgresDatabase(PostgresConfig config, pg_conn* connection);
    // Runs one statement; the result is the caller's to clear. Throws on failure.
    pg_result* run(const QString& sql, const std::vector<SqlValue>& values);

    PostgresConfig _config;
    pg_conn* _conn = nullptr;
};

} // namespace kestrova
