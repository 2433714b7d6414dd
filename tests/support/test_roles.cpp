#include "support/test_roles.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtTest>

namespace kestrova::testing {

TestRole::TestRole(const QString& stem)
{
    static QAtomicInteger<int> made = 0;
    _name = QStringLiteral("%1_%2_%3_%4")
                .arg(stem)
                .arg(QCoreApplication::applicationPid())
                .arg(made.fetchAndAddRelaxed(1))
                .arg(QRandomGenerator::global()->generate() % 100000);
    // The server's own password, quoted as the server reads a literal.
    const QString password = qEnvironmentVariable("PGPASSWORD").replace(QLatin1Char('\''), QStringLiteral("''"));
    TestDatabase::admin_execute(
        QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE%2")
            .arg(_name, password.isEmpty() ? QString() : QStringLiteral(" PASSWORD '%1'").arg(password)));
}

TestRole::~TestRole()
{
    try {
        // Its grants went with the test's database; whatever else it holds goes now.
        TestDatabase::admin_execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(_name));
    } catch (const StoreError& e) {
        qWarning("The test role %s was not dropped: %s", qPrintable(_name), e.what());
    }
}

PostgresConfig TestRole::config(const TestDatabase& database, const QString& application_name) const
{
    PostgresConfig config = database.config(application_name);
    config.user = _name;
    return config;
}

void TestRole::own(const TestDatabase& database) const
{
    TestDatabase::admin_execute(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database.name(), _name));
}

} // namespace kestrova::testing
