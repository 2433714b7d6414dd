#pragma once
// The PostgreSQL server the tests run against, and a database of its own for each test.
// The server is the one the environment names (PGHOST, PGPORT, PGUSER, PGPASSWORD,
// PGDATABASE, as scripts/test.sh sets them inside its throw-away cluster). Without one,
// the tests that need it skip; with KESTROVA_TEST_PG=1 set, a server that cannot be
// reached is a failure, not a skip.

#include "core/store/postgres_database.h"

#include <QMetaType>
#include <QString>
#include <QTestData>

#include <memory>
#include <optional>

namespace kestrova::testing {

enum class Engine { SQLite, PostgreSQL };

QString engine_name(Engine engine);

class TestServer {
public:
    // Why the tests that need a server cannot run, or nothing when they can.
    static std::optional<QString> missing();
    // The connection to the server's maintenance database, as the environment gives it.
    static PostgresConfig admin_config();
};

// A new empty database on the test server, with a name nobody else uses, dropped with
// every connection to it when this goes.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return _name; }
    // A connection to this database; `application_name` names it in pg_stat_activity.
    PostgresConfig config(const QString& application_name = QStringLiteral("kestrova")) const;
    // Runs one statement on the server as the administrator, outside this database.
    static void admin_execute(const QString& sql);

private:
    QString _name;
};

constexpr Engine ENGINES[] = {Engine::SQLite, Engine::PostgreSQL};

// A new empty store on `engine`, for a test that lays out an older version itself: the file
// `file` on SQLite; on PostgreSQL a new database, kept in `server` while the test needs it.
std::unique_ptr<SqlDatabase> open_empty_store(Engine engine, const QString& file,
                                              std::unique_ptr<TestDatabase>& server);

// Adds the column "engine" to a test's data, with a row named after each engine.
void add_engine_column();
// For a test with columns of its own after "engine": a new row "<name> (<engine>)",
// its engine given.
QTestData& engine_row(Engine engine, const QString& name);

} // namespace kestrova::testing

Q_DECLARE_METATYPE(kestrova::testing::Engine)

// Skips the running test when it needs the server and there is none.
#define KESTROVA_SKIP_WITHOUT_SERVER(engine)                                                                           \
    do {                                                                                                               \
        if ((engine) == kestrova::testing::Engine::PostgreSQL) {                                                       \
            if (const std::optional<QString> why = kestrova::testing::TestServer::missing())                           \
                QSKIP(qPrintable(*why));                                                                               \
        }                                                                                                              \
    } while (false)
