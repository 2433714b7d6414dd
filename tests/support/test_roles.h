#pragma once
// Roles on the test server for one test, as a shop's administrator makes them: one that
// owns the store's tables and the one the tills connect as. They log in with the test
// server's own password (PGPASSWORD), so libpq needs nothing more, and they are dropped,
// with what they own, when the test ends.

#include "support/test_server.h"

#include <QString>

namespace kestrova::testing {

class TestRole {
public:
    // A new role "<stem>_<unique>" that may log in and nothing more.
    explicit TestRole(const QString& stem);
    ~TestRole();
    TestRole(const TestRole&) = delete;
    TestRole& operator=(const TestRole&) = delete;

    const QString& name() const { return _name; }
    // `database` reached as this role.
    PostgresConfig config(const TestDatabase& database,
                          const QString& application_name = QStringLiteral("kestrova")) const;
    // Makes this role the owner of `database` (and so of its schema "public"), as an
    // administrator does for the role that is to own a shop's tables.
    void own(const TestDatabase& database) const;

private:
    QString _name;
};

} // namespace kestrova::testing
