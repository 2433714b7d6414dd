#include "core/store/server_roles.h"

#include "core/store/schema.h"
#include "core/store/sql_database.h"

#include <QStringList>

namespace kestrova {

namespace {

// What a till does to each table; a table not named here (one added later) may be read,
// added to and changed, never emptied.
struct TableGrant {
    const char* table;
    const char* privileges;
};
const TableGrant GRANTS[] = {
    {"schema_version", "SELECT"},
    {"settings", "SELECT, INSERT, UPDATE"},
    {"users", "SELECT, INSERT, UPDATE"},
    {"recovery_codes", "SELECT, INSERT, UPDATE (used_at)"},
    {"products", "SELECT, INSERT, UPDATE"},
    // A pack taken off the catalogue goes; the sales of it keep its pieces and label.
    {"product_packs", "SELECT, INSERT, UPDATE, DELETE"},
    {"stock_logs", "SELECT, INSERT"},
    // A sale's cost is filled in within the unit that stores it; nothing else of it changes.
    {"transactions", "SELECT, INSERT, UPDATE (cost)"},
    {"transaction_items", "SELECT, INSERT"},
    {"refunds", "SELECT, INSERT"},
    {"refund_items", "SELECT, INSERT"},
    {"expenses", "SELECT, INSERT, DELETE"},
    {"shifts", "SELECT, INSERT, UPDATE"},
    {"cash_movements", "SELECT, INSERT"},
    {"full_tax_invoices", "SELECT, INSERT"},
    {"document_numbers", "SELECT, UPDATE (last_number)"},
    // A held cart is put aside and taken back whole: its rows go when it is recalled.
    {"held_carts", "SELECT, INSERT, DELETE"},
    {"held_cart_lines", "SELECT, INSERT, DELETE"},
    // A slip is stored with its sale and never changed: its reference stays taken.
    {"payment_slips", "SELECT, INSERT"},
    // The parts a sale was paid in, and a refund handed back in, are stored with it, never changed.
    {"sale_tenders", "SELECT, INSERT"},
    {"refund_tenders", "SELECT, INSERT"},
    // A return is stored whole and never changed, as a refund.
    {"returns", "SELECT, INSERT"},
    {"return_items", "SELECT, INSERT"},
    {"audit_log", nullptr}, // see below: added to, never with its transaction set by hand
};
const char* const OTHER_TABLES = "SELECT, INSERT, UPDATE";

const char* privileges_of(const QString& table)
{
    for (const TableGrant& grant : GRANTS) {
        if (table == QLatin1String(grant.table))
            return grant.privileges;
    }
    return OTHER_TABLES;
}

QString quoted(SqlDatabase& db, const QString& name)
{
    auto q = db.query(QStringLiteral("SELECT quote_ident(?)"), {name});
    q->next();
    return q->text(0);
}

void grant_within(SqlDatabase& db, const QString& till_role)
{
    if (!db.scalar_int(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {till_role}))
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("The role %1 does not exist on the server: an administrator makes it first")
                             .arg(till_role)
                             .toStdString(),
                         StoreError::Place::Server);
    const QString role = quoted(db, till_role);
    const bool schema_usable
        = db.scalar_int(QStringLiteral("SELECT 1 WHERE has_schema_privilege(?, current_schema(), 'USAGE')"),
                        {till_role})
              .has_value();
    if (!schema_usable) {
        auto schema = db.query(QStringLiteral("SELECT quote_ident(current_schema())"));
        schema->next();
        db.execute(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema->text(0), role));
    }

    QStringList tables;
    auto q = db.query(
        QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                       " AND table_type = 'BASE TABLE' ORDER BY table_name"));
    while (q->next())
        tables << q->text(0);
    for (const QString& table : tables) {
        const QString name = quoted(db, table);
        // From nothing, so that a grant made by hand or by an older program is not kept.
        db.execute(QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(name, role));
        if (table == QLatin1String("audit_log")) {
            QStringList columns;
            auto c = db.query(QStringLiteral("SELECT quote_ident(column_name) FROM information_schema.columns"
                                             " WHERE table_schema = current_schema() AND table_name = 'audit_log'"
                                             " AND column_name <> 'tx' ORDER BY ordinal_position"));
            while (c->next())
                columns << c->text(0);
            db.execute(QStringLiteral("GRANT SELECT, INSERT (%1) ON audit_log TO %2")
                           .arg(columns.join(QStringLiteral(", ")), role));
            continue;
        }
        db.execute(QStringLiteral("GRANT %1 ON %2 TO %3").arg(QString::fromLatin1(privileges_of(table)), name, role));
    }
    // The ids' sequences: taken by new rows, and lifted at start-up when they fell behind
    // their tables (a server restored from a dump).
    QStringList sequences;
    // From the catalogue: the information schema does not list the sequences of identity columns.
    auto s = db.query(
        QStringLiteral("SELECT quote_ident(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                       " WHERE c.relkind = 'S' AND n.nspname = current_schema() ORDER BY c.relname"));
    while (s->next())
        sequences << s->text(0);
    for (const QString& sequence : sequences) {
        db.execute(QStringLiteral("REVOKE ALL ON SEQUENCE %1 FROM %2").arg(sequence, role));
        db.execute(QStringLiteral("GRANT USAGE, SELECT, UPDATE ON SEQUENCE %1 TO %2").arg(sequence, role));
    }
}

// The roles the tables were granted to before: the tills' roles, which new tables are
// granted to as well.
QStringList till_roles(SqlDatabase& db)
{
    QStringList roles;
    auto q
        = db.query(QStringLiteral("SELECT DISTINCT grantee FROM information_schema.role_table_grants"
                                  " WHERE table_schema = current_schema() AND table_name = 'schema_version'"
                                  " AND privilege_type = 'SELECT' AND grantee <> current_user AND grantee <> 'PUBLIC'"
                                  " ORDER BY grantee"));
    while (q->next())
        roles << q->text(0);
    return roles;
}

int stored_version(SqlDatabase& db)
{
    if (!db.scalar_int(QStringLiteral("SELECT 1 WHERE to_regclass('schema_version') IS NOT NULL")))
        return 0;
    return int(db.scalar_int(QStringLiteral("SELECT MAX(version) FROM schema_version")).value_or(0));
}

} // namespace

bool may_change_tables(SqlDatabase& db)
{
    return db
        .scalar_int(QStringLiteral(
            "SELECT 1 WHERE CASE WHEN to_regclass('schema_version') IS NULL"
            " THEN has_schema_privilege(current_schema(), 'CREATE')"
            " ELSE pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = to_regclass('schema_version')), 'USAGE')"
            " END"))
        .has_value();
}

void grant_till_role(SqlDatabase& db, const QString& till_role)
{
    if (db.dialect().name != QLatin1String("PostgreSQL"))
        throw StoreError(StoreError::Kind::Refused, "Roles are granted on a server only");
    UnitOfWork unit(db);
    grant_within(db, till_role);
    unit.commit();
}

void migrate_server(SqlDatabase& db)
{
    const int version = stored_version(db);
    const bool owner = may_change_tables(db);
    if (version < schema_version() && !owner) {
        auto q = db.query(QStringLiteral("SELECT current_user, COALESCE((SELECT pg_get_userbyid(relowner) FROM pg_class"
                                         " WHERE oid = to_regclass('schema_version')), '')"));
        q->next();
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("The store on the server is of version %1 and this program needs version %2."
                                        " The role %3 that this till connects as may not update it: an administrator"
                                        " updates it as the role that owns the store's tables (%4), with"
                                        " \"kestrova --update-server user=%4\" or this program started once as that"
                                        " role; then the till starts as before.")
                             .arg(version)
                             .arg(schema_version())
                             .arg(q->text(0), q->text(1).isEmpty() ? QStringLiteral("its owner") : q->text(1))
                             .toStdString(),
                         StoreError::Place::Server);
    }
    if (!owner)
        return; // up to date, and not this role's to change
    UnitOfWork unit(db);
    migrate_within(db);
    if (version < schema_version()) {
        for (const QString& role : till_roles(db))
            grant_within(db, role);
    }
    unit.commit();
}

} // namespace kestrova
