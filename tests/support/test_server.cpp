#include "support/test_server.h"

#include "core/store/sqlite_database.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtTest>

namespace kestrova::testing {

namespace {

bool required()
{
    return qEnvironmentVariable("KESTROVA_TEST_PG") == QLatin1String("1");
}

} // namespace

QString engine_name(Engine engine)
{
    return engine == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

PostgresConfig TestServer::admin_config()
{
    // Empty fields are left to libpq, which reads PGHOST, PGPORT, PGUSER and PGPASSWORD.
    PostgresConfig config;
    config.host = qEnvironmentVariable("PGHOST");
    config.port = qEnvironmentVariableIsSet("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    config.user = qEnvironmentVariable("PGUSER");
    config.database = qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres"));
    config.sslmode = QStringLiteral("disable");
    config.application_name = QStringLiteral("kestrova-tests");
    return config;
}

std::optional<QString> TestServer::missing()
{
    static const std::optional<QString> why = []() -> std::optional<QString> {
        if (!required() && !qEnvironmentVariableIsSet("PGHOST"))
            return QStringLiteral("no PostgreSQL server for the tests: set PGHOST etc. (scripts/test.sh starts one)");
        try {
            PostgresDatabase::open(admin_config());
            return std::nullopt;
        } catch (const StoreError& e) {
            if (required())
                qFatal("KESTROVA_TEST_PG=1 but the test server cannot be reached: %s", e.what());
            return QStringLiteral("the PostgreSQL server named by PGHOST cannot be reached: %1")
                .arg(QString::fromUtf8(e.what()));
        }
    }();
    return why;
}

void TestDatabase::admin_execute(const QString& sql)
{
    PostgresDatabase::open(TestServer::admin_config())->execute(sql, {});
}

TestDatabase::TestDatabase()
{
    static QAtomicInteger<int> made = 0;
    _name = QStringLiteral("kestrova_test_%1_%2_%3")
                .arg(QCoreApplication::applicationPid())
                .arg(made.fetchAndAddRelaxed(1))
                .arg(QRandomGenerator::global()->generate() % 1000000);
    admin_execute(QStringLiteral("CREATE DATABASE %1").arg(_name));
}

TestDatabase::~TestDatabase()
{
    try {
        admin_execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(_name));
    } catch (const StoreError& e) {
        qWarning("The test database %s was not dropped: %s", qPrintable(_name), e.what());
    }
}

PostgresConfig TestDatabase::config(const QString& application_name) const
{
    PostgresConfig config = TestServer::admin_config();
    config.database = _name;
    config.application_name = application_name;
    return config;
}

QTestData& engine_row(Engine engine, const QString& name)
{
    return QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(name, engine_name(engine)))) << engine;
}

void add_engine_column()
{
    QTest::addColumn<Engine>("engine");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL})
        QTest::newRow(qPrintable(engine_name(engine))) << engine;
}

std::unique_ptr<SqlDatabase> open_empty_store(Engine engine, const QString& file, std::unique_ptr<TestDatabase>& server)
{
    if (engine == Engine::SQLite)
        return SqliteDatabase::open(file, SqliteDatabase::Mode::CreateIfMissing);
    server = std::make_unique<TestDatabase>();
    return PostgresDatabase::open(server->config());
}

} // namespace kestrova::testing
