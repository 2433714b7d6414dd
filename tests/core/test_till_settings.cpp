// Where a till's store is, changed by a person at the till: the owner's to change, written
// to the till's own file together with its record in the store, or neither.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/data/till_config.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// The owner's PIN; approvals below are given with it.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// The till's file as it stood: its own name, on this computer's file.
const QByteArray FILE_BEFORE = "[till]\nname=Counter 1\n[store]\nengine=sqlite\n";

// The change asked for: another name, and the shop's server.
TillConfig changed()
{
    // Only name, engine, host and database differ from the defaults; port, user and TLS mode keep
    // theirs, so they do not appear in CHANGES.
    TillConfig config;
    config.till_name = QStringLiteral("Counter 2");
    config.engine = TillConfig::Engine::PostgreSQL;
    config.host = QStringLiteral("192.168.1.10");
    config.database = QStringLiteral("shop");
    return config;
}

// The expected audit detail: each changed field as old → new, in this order, joined by "; ". The
// old host and database are the defaults, as FILE_BEFORE sets neither.
const QString CHANGES = QStringLiteral("till name: \"Counter 1\" → \"Counter 2\"; store: \"sqlite\" → \"postgresql\";"
                                       " host: \"localhost\" → \"192.168.1.10\"; database: \"kestrova\" → \"shop\"");

// Returns "<no file>" when the file cannot be opened, so a missing file compares like content.
QByteArray file_content(const QString& folder)
{
    QFile file(TillConfig::file_in(folder));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void write_file(const QString& folder, const QByteArray& content)
{
    // The data folder may not exist yet, so it is created before the file.
    QVERIFY(QDir().mkpath(folder));
    QFile file(TillConfig::file_in(folder));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Turns the action's result into text so rows can state outcomes: not signed in, or the permission
// codes refused. Any other exception passes through.
QString outcome_of(const std::function<void()>& action)
{
    try {
        action();
        return QStringLiteral("done");
    } catch (const PermissionRefused& e) {
        return e.why == PermissionRefused::Why::NotSignedIn
            ? QStringLiteral("not signed in")
            : QStringLiteral("needs owner: ") + permission_codes(e.permissions);
    } catch (const StoreError& e) {
        return QStringLiteral("store error: ") + QString::fromUtf8(e.what());
    }
}

} // namespace

class TestTillSettings : public QObject {
    Q_OBJECT
private slots:
    void saving_is_the_owners_and_on_the_record_data();
    void saving_is_the_owners_and_on_the_record();
    void file_is_put_back_when_its_record_is_refused_data();
    void file_is_put_back_when_its_record_is_refused();
};

// recorded is "user|approved by": empty names with PINs off, the owner alone, or the cashier with
// the owner as approver. An approval to manage users does not cover settings.
void TestTillSettings::saving_is_the_owners_and_on_the_record_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("recorded"); // user|approved by
    for (Engine engine : ENGINES) {
        engine_row(engine, "PINs off") << "PINs off"
                                       << "done"
                                       << "|";
        engine_row(engine, "owner") << "owner"
                                    << "done"
                                    << "Malee|";
        engine_row(engine, "cashier alone") << "cashier"
                                            << "needs owner: settings"
                                            << "";
        engine_row(engine, "cashier with an approval to add a user") << "cashier + users"
                                                                     << "needs owner: settings"
                                                                     << "";
        engine_row(engine, "cashier, owner approves") << "cashier + settings"
                                                      << "done"
                                                      << "Nok|Malee";
        engine_row(engine, "nobody signed in") << "nobody"
                                               << "not signed in"
                                               << "";
    }
}

void TestTillSettings::saving_is_the_owners_and_on_the_record()
{
    QFETCH(Engine, engine);
    QFETCH(QString, who);
    QFETCH(QString, outcome);
    QFETCH(QString, recorded);
    // PostgreSQL rows are skipped when no server is at hand.
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const QString folder = shop.context().data_folder;
    write_file(folder, FILE_BEFORE);
    Access& access = shop.access();
    std::optional<Approval> approval;
    // Except with PINs off, the owner and a cashier are created and everyone signs out; then one
    // of them signs in, while "nobody" stays signed out.
    if (who != QLatin1String("PINs off")) {
        access.create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
        access.add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, access.actor());
        access.sign_out();
        if (who == QLatin1String("owner"))
            access.sign_in(shop.scalar("SELECT id FROM users WHERE name = 'Malee'").toLongLong(), OWNER_PIN);
        else if (who.startsWith(QLatin1String("cashier")))
            access.sign_in(shop.scalar("SELECT id FROM users WHERE name = 'Nok'").toLongLong(), CASHIER_PIN);
        if (who == QLatin1String("cashier + settings"))
            approval = access.approve(OWNER_PIN, {Permission::Settings});
        else if (who == QLatin1String("cashier + users"))
            approval = access.approve(OWNER_PIN, {Permission::ManageUsers});
    }
    // Taken after the users are set up, so a refused save must leave the count exactly as it is
    // here.
    const int rows_before = shop.count(QStringLiteral("audit_log"));

    QCOMPARE(outcome_of([&] { changed().save(folder, shop.store(), access.actor(approval)); }), outcome);
    const bool done = outcome == QLatin1String("done");
    // The file changes only when the save succeeds; a refused save leaves FILE_BEFORE byte for
    // byte.
    QCOMPARE(file_content(folder) == FILE_BEFORE, !done);
    QCOMPARE(TillConfig::read(folder).host, done ? QStringLiteral("192.168.1.10") : QStringLiteral("localhost"));
    // One row per change record: user, approver, till and detail, with null names read as empty.
    const QString record
        = QStringLiteral("SELECT COALESCE(user_name, '') || '|' || COALESCE(approved_by_name, '') || '|'"
                         " || till || '|' || detail FROM audit_log WHERE action = 'till_settings_change'");
    // A refused save must leave no change record at all.
    QCOMPARE(shop.rows(record),
             done ? recorded + QLatin1Char('|') + shop.store().till_name() + QLatin1Char('|') + CHANGES : QString());
    if (!done) {
        QCOMPARE(shop.count(QStringLiteral("audit_log")), rows_before);
        return;
    }
    // Saved again as it is: nothing to write, nothing to record, nothing asked.
    approval.reset();
    QCOMPARE(outcome_of([&] { changed().save(folder, shop.store(), access.actor()); }), QStringLiteral("done"));
    // Only the first save is recorded; the identical second one adds no row.
    QCOMPARE(shop.count(QStringLiteral("audit_log")), rows_before + 1);
}

void TestTillSettings::file_is_put_back_when_its_record_is_refused_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QByteArray>("before");
    for (Engine engine : ENGINES) {
        // Both a file already in place and no file at all must be restored as they were.
        engine_row(engine, "a file there before") << FILE_BEFORE;
        engine_row(engine, "no file before") << QByteArray("<no file>");
    }
}

void TestTillSettings::file_is_put_back_when_its_record_is_refused()
{
    QFETCH(Engine, engine);
    QFETCH(QByteArray, before);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const QString folder = shop.context().data_folder;
    // With no file before, none is written, so the save must not leave one behind.
    if (before != "<no file>")
        write_file(folder, before);
    // The store refuses the record: the file cannot be kept without it. On the server the
    // refusal comes only at the commit, after the file was written.
    if (engine == Engine::SQLite) {
        shop.exec(QStringLiteral("CREATE TRIGGER no_record BEFORE INSERT ON audit_log"
                                 " BEGIN SELECT RAISE(ABORT, 'no record'); END"));
    } else {
        shop.exec(QStringLiteral("CREATE FUNCTION no_record() RETURNS trigger LANGUAGE plpgsql AS"
                                 " 'BEGIN RAISE EXCEPTION ''no record''; END'"));
        shop.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER no_record AFTER INSERT ON audit_log"
                                 " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION no_record()"));
    }
    const QString outcome = outcome_of([&] { changed().save(folder, shop.store(), shop.access().actor()); });
    // The refusal arrives as a StoreError carrying the trigger's message.
    QVERIFY2(outcome.contains(QLatin1String("no record")), qPrintable(outcome));
    // Same content as before, or still no file.
    QCOMPARE(file_content(folder), before);
    // The refused record rolled back, so the audit log stays empty.
    QCOMPARE(shop.count(QStringLiteral("audit_log")), 0);
}

KESTROVA_TEST_MAIN(TestTillSettings)
#include "test_till_settings.moc"
