#pragma once
// The server engine for shops with several tills: one PostgreSQL database that all of
// them share. The same statements as the embedded engine, with "?" placeholders; what
// differs is in the dialect.

#include "core/store/sql_database.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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
    // As set for the shop; see effective_sslmode() for what the connection uses.
    QString sslmode = QStringLiteral("prefer");
    QString passfile; // empty: libpq's own rule
    QString schema; // empty: the user's default search path
    // How this till's connection is named on the server (pg_stat_activity), so that an
    // administrator can tell the tills apart.
    QString application_name = QStringLiteral("kestrova");
    int connect_timeout_s = 3;

    // "host:port/database" for messages; never the password.
    QString describe() const;

    // The server is on this machine: localhost, 127.0.0.1, ::1 or a Unix socket's folder
    // (an empty host is libpq's own socket).
    bool on_this_machine() const;
    // What the connection is made with. To a server on another machine the connection is
    // encrypted ("require", or the stricter mode set), and falls back to clear text only
    // when the shop set "disable" itself: "allow" and "prefer" would fall back unasked,
    // so they are taken as "require" there. On this machine the mode set is used.
    QString effective_sslmode() const;
    // Clear text to a server on another machine, because the shop set sslmode=disable:
    // the settings page says so.
    bool clear_text_to_other_machine() const;

    // The modes libpq knows, strictest last.
    static QStringList sslmodes();
    // Why `sslmode` cannot be used (it names the allowed values), or nothing.
    static std::optional<QString> sslmode_fault(const QString& sslmode);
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
