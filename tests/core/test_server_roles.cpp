// A shop's store on a server with its two roles: the tables belong to one role, the tills
// connect as another that was granted only what they need. As the tills' role, nothing can
// empty, reshape or drop the audit log or a table of documents, a user's role or PIN never
// changes without its audit row, and everything the program does still works; a till meets
// a store older than itself with a message for the administrator, and the owner's role
// brings the store up to date and grants the tills what the new tables need.

#include "core/access/access.h"
#include "core/books/full_tax_invoices.h"
#include "core/books/refunds.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/schema.h"
#include "core/store/server_roles.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_roles.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// A shop on the server whose tables are the administrator's, a tills' role granted what
// the tills need, the owner Malee and the cashier Nok, and a day of trade: a shift with
// cash put in, a sale with its abbreviated and full tax invoices, a refund, the shift
// closed with its Z report.
struct ServerShop {
    TestRole till{QStringLiteral("kestrova_till")};
    TestShop shop{Engine::PostgreSQL, QStringLiteral("en")};

    ServerShop()
    {
        shop.set("store_name", "ร้านสมชาย");
        shop.set("store_address", "12 ถนนสุขุมวิท กรุงเทพฯ 10110");
        shop.set("tax_enabled", "1");
        shop.set("tax_invoice_mode", "1");
        shop.set("seller_tax_id", "0105551234567");
        shop.set("seller_branch", "00000");
        shop.set("pos_registration", "E051234567890");
        grant_till_role(*admin(), till.name());
    }

    std::unique_ptr<PostgresDatabase> admin() { return PostgresDatabase::open(shop.server_database().config()); }
    std::unique_ptr<PostgresDatabase> as_till() { return PostgresDatabase::open(till.config(shop.server_database())); }

    void trade()
    {
        Access& access = shop.access();
        if (!access.enabled()) {
            access.create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
            access.add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, access.actor());
        }
        if (!access.current())
            access.sign_in(shop.scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Malee'")).toLongLong(),
                           OWNER_PIN);
        Store& store = shop.store();
        const std::int64_t rice = store.catalogue().add_product(
            ProductData{std::nullopt, QStringLiteral("Rice"), 20, 12, 100}, access.actor());
        store.shifts().open(500, access.actor());
        store.shifts().move_cash(CashDirection::In, 100, QStringLiteral("Change"), access.actor());
        const std::int64_t sale = shop.sell({{rice, 2}}).id;
        const ShopSettings settings = store.settings().load();
        const Buyer buyer{QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("99/1 Bang Na-Trat Road"),
                          QStringLiteral("0115556789012"), QStringLiteral("00001")};
        FullTaxInvoices(store, QDir(shop.root())).issue(sale, buyer, settings, access.actor());
        Refunds(store, QDir(shop.root()))
            .refund_all(sale, PaymentType::Cash, QStringLiteral("Spoilt"), settings, access.actor());
        store.shifts().close(CashCount{}, access.actor());
    }

    // What the records hold, read as the administrator.
    QString records()
    {
        auto db = admin();
        QStringList counts;
        for (const char* table :
             {"audit_log", "transactions", "transaction_items", "refunds", "refund_items", "full_tax_invoices",
              "shifts", "cash_movements", "document_numbers", "stock_logs", "users", "products"}) {
            counts << QStringLiteral("%1 %2")
                          .arg(QLatin1String(table))
                          .arg(*db->scalar_int(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))));
        }
        counts
            << QStringLiteral("sales %1").arg(db->scalar_real(QStringLiteral("SELECT SUM(total) FROM transactions")));
        counts << QStringLiteral("numbers %1")
                      .arg(*db->scalar_int(QStringLiteral("SELECT SUM(last_number) FROM document_numbers")));
        counts << QStringLiteral("owners %1")
                      .arg(*db->scalar_int(QStringLiteral("SELECT COUNT(*) FROM users WHERE role = 'owner'")));
        return counts.join(QStringLiteral(", "));
    }
};

// Runs `statements` as one transaction on `db`; the failure's text, or "" when committed.
QString run(SqlDatabase& db, const QStringList& statements)
{
    try {
        UnitOfWork unit(db);
        for (const QString& statement : statements)
            db.execute(statement);
        unit.commit();
        return QString();
    } catch (const StoreError& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

class TestServerRoles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void till_role_cannot_empty_reshape_or_drop_the_records_data();
    void till_role_cannot_empty_reshape_or_drop_the_records();
    void user_changes_only_with_their_audit_row_data();
    void user_changes_only_with_their_audit_row();
    void everything_the_program_does_works_as_the_till_role();
    void older_store_waits_for_its_owner_role();
};

void TestServerRoles::init()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
}

void TestServerRoles::till_role_cannot_empty_reshape_or_drop_the_records_data()
{
    QTest::addColumn<QString>("statement");
    const char* const statements[] = {
        "TRUNCATE audit_log",
        "DELETE FROM audit_log",
        "UPDATE audit_log SET detail = 'nothing happened'",
        "ALTER TABLE audit_log DROP COLUMN detail",
        "ALTER TABLE audit_log DISABLE TRIGGER USER",
        "DROP TABLE audit_log",
        "INSERT INTO audit_log (action, tx) VALUES ('written for a later transaction', txid_current() + 1)",
        "TRUNCATE transactions CASCADE",
        "DELETE FROM transactions",
        "UPDATE transactions SET total = 0",
        "DROP TABLE transactions CASCADE",
        "DELETE FROM transaction_items",
        "TRUNCATE refunds CASCADE",
        "DELETE FROM refunds",
        "DELETE FROM stock_logs",
        "TRUNCATE full_tax_invoices",
        "DELETE FROM full_tax_invoices",
        "UPDATE full_tax_invoices SET buyer_tax_id = ''",
        "TRUNCATE shifts CASCADE",
        "DELETE FROM shifts",
        "TRUNCATE cash_movements",
        "DELETE FROM cash_movements",
        "TRUNCATE document_numbers",
        "DELETE FROM document_numbers",
        "UPDATE document_numbers SET series = 'spare'",
        "INSERT INTO document_numbers (series, last_number) VALUES ('spare', 0)",
        "DELETE FROM users",
        "ALTER TABLE users DISABLE TRIGGER ALL",
        "DROP TRIGGER users_changed_on_record ON users",
        "CREATE OR REPLACE FUNCTION users_change_on_record() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$",
        "SET session_replication_role = replica",
        "CREATE TABLE notes (line TEXT)",
    };
    for (const char* statement : statements)
        QTest::newRow(statement) << QString::fromLatin1(statement);
}

void TestServerRoles::till_role_cannot_empty_reshape_or_drop_the_records()
{
    QFETCH(QString, statement);
    ServerShop server;
    server.trade();
    const QString before = server.records();
    auto till = server.as_till();
    const QString refused = run(*till, {statement});
    QVERIFY2(!refused.isEmpty(), "the tills' role was let through");
    QCOMPARE(server.records(), before);
    // The till itself goes on selling.
    QCOMPARE(run(*till, {QStringLiteral("INSERT INTO audit_log (action, detail) VALUES ('note', 'still here')")}),
             QString());
}

void TestServerRoles::user_changes_only_with_their_audit_row_data()
{
    QTest::addColumn<QStringList>("statements"); // one transaction, as the tills' role
    QTest::addColumn<bool>("done");
    const QString audit_row = QStringLiteral("INSERT INTO audit_log (action, detail) VALUES ('role_changed', 'Nok')");
    const QString make_owner = QStringLiteral("UPDATE users SET role = 'owner' WHERE name = 'Nok'");
    const QString add_owner
        = QStringLiteral("INSERT INTO users (name, role, pin_hash) VALUES ('Mallory', 'owner', 'known')");
    QTest::newRow("a cashier made an owner") << QStringList{make_owner} << false;
    QTest::newRow("a cashier made an owner, on the record") << QStringList{make_owner, audit_row} << true;
    QTest::newRow("an owner added") << QStringList{add_owner} << false;
    QTest::newRow("an owner added, on the record") << QStringList{audit_row, add_owner} << true;
    QTest::newRow("an owner's PIN set") << QStringList{QStringLiteral(
        "UPDATE users SET pin_hash = 'known' WHERE name = 'Malee'")}
                                        << false;
    QTest::newRow("an owner switched off")
        << QStringList{QStringLiteral("UPDATE users SET active = 0 WHERE name = 'Malee'")} << false;
    QTest::newRow("a wrong PIN counted") << QStringList{QStringLiteral(
        "UPDATE users SET failed_count = 3 WHERE name = 'Malee'")}
                                         << true;
}

void TestServerRoles::user_changes_only_with_their_audit_row()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, done);
    ServerShop server;
    server.trade();
    auto till = server.as_till();
    const QString users
        = QStringLiteral("SELECT string_agg(name || ' ' || role || ' ' || pin_hash || ' ' || active || ' '"
                         " || failed_count, ', ' ORDER BY id) FROM users");
    const QString before = server.shop.scalar(users);
    const QString refused = run(*till, statements);
    QCOMPARE(refused.isEmpty(), done);
    if (!done) {
        QVERIFY2(refused.contains(QLatin1String("only with its audit row")), qPrintable(refused));
        QCOMPARE(server.shop.scalar(users), before);
    } else {
        QVERIFY(server.shop.scalar(users) != before);
    }
    // A row written by an earlier transaction does not cover a later change.
    QCOMPARE(run(*till, {QStringLiteral("INSERT INTO audit_log (action, detail) VALUES ('note', 'ahead of time')")}),
             QString());
    QVERIFY(!run(*till, {QStringLiteral("UPDATE users SET role = 'cashier' WHERE name = 'Malee'")}).isEmpty());
}

void TestServerRoles::everything_the_program_does_works_as_the_till_role()
{
    ServerShop server;
    TestShop& shop = server.shop;
    shop.reach_server_as(server.till.config(shop.server_database()));
    // Every operation below goes through the tills' role.
    server.trade();
    Access& access = shop.access();
    Store& store = shop.store();
    const std::int64_t cashier = shop.scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Nok'")).toLongLong();
    access.change_pin(cashier, QStringLiteral("2468"), access.actor());
    const std::int64_t tea = store.catalogue().add_product(
        ProductData{QStringLiteral("8850001"), QStringLiteral("Tea"), 10, 6, 20}, access.actor());
    ProductEdit green = ProductEdit::of(*store.catalogue().get_product_by_id(tea));
    green.name = QStringLiteral("Green tea");
    green.price = 12;
    store.catalogue().update_product(tea, green, access.actor());
    store.settings().save({{QStringLiteral("store_phone"), QStringLiteral("02-123-4567")}}, access.actor());
    const std::int64_t ice
        = store.expenses().add_expense(QStringLiteral("Ice"), 50, QString(), QString(), access.actor());
    store.expenses().delete_expense(ice, access.actor());
    // A cashier's shift and sale.
    access.sign_in(cashier, QStringLiteral("2468"));
    store.shifts().open(200, access.actor());
    shop.sell({{tea, 1}});
    access.sign_out();
    access.sign_in(shop.scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Malee'")).toLongLong(), OWNER_PIN);
    store.shifts().close(CashCount{}, access.actor());
    store.catalogue().delete_product(tea, access.actor());
    // Started again as the tills' role: nothing to update, the numbers where they were.
    shop.restart();
    server.trade();

    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM transactions")), QStringLiteral("3"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT string_agg(z_number::text, ',' ORDER BY z_number) FROM shifts")),
             QStringLiteral("1,2,3"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM full_tax_invoices")), QStringLiteral("2"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM expenses")), QStringLiteral("0"));
    QCOMPARE(shop.invoice_numbering_fault(), QString());
    QCOMPARE(shop.scalar(QStringLiteral("SELECT current_user")), server.till.name());
}

void TestServerRoles::older_store_waits_for_its_owner_role()
{
    TestRole owner(QStringLiteral("kestrova_owner"));
    TestRole till(QStringLiteral("kestrova_till"));
    TestDatabase database;
    owner.own(database);
    {
        // The store as an older program made it, as the owner's role, and granted to the tills.
        auto db = PostgresDatabase::open(owner.config(database));
        migrate(*db, 12);
        grant_till_role(*db, till.name());
    }
    try {
        Store::open_postgres(till.config(database));
        QFAIL("a till changed tables that are not its role's");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(QStringLiteral("version 12 and this program needs version %1").arg(schema_version())),
                 e.what());
        QVERIFY2(message.contains(QStringLiteral("an administrator updates it")), e.what());
        QVERIFY2(message.contains(owner.name()), e.what());
    }
    auto admin = PostgresDatabase::open(database.config());
    QCOMPARE(*admin->scalar_int(QStringLiteral("SELECT MAX(version) FROM schema_version")), std::int64_t(12));

    // The program started once as the owner's role brings it up to date, and the tills'
    // role may use what the new version made.
    Store::open_postgres(owner.config(database));
    QCOMPARE(*admin->scalar_int(QStringLiteral("SELECT MAX(version) FROM schema_version")),
             std::int64_t(schema_version()));
    auto store = Store::open_postgres(till.config(database));
    Access access(*store);
    access.create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
    QVERIFY(*admin->scalar_int(QStringLiteral("SELECT COUNT(*) FROM audit_log")) > 0);
    QCOMPARE(*admin->scalar_int(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE tx IS NULL")), std::int64_t(0));
    // Its grants were made again from nothing: the audit log's transaction is still not its to set.
    QVERIFY(!run(*PostgresDatabase::open(till.config(database)),
                 {QStringLiteral("INSERT INTO audit_log (action, tx) VALUES ('x', 1)")})
                 .isEmpty());
}

KESTROVA_TEST_MAIN(TestServerRoles)
#include "test_server_roles.moc"
