// Who may do what: PINs kept only as slow salted hashes, the lock-out that grows with each
// wrong PIN, the recovery code that works once, what a cashier may not do alone, and the
// record of sensitive actions that nobody can change.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/access/pin_hash.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/schema.h"
#include "core/store/settings_store.h"
#include "core/store/sqlite_database.h"
#include "core/store/user_book.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QScopeGuard>
#include <QtTest>

#include <sodium.h>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Both PINs pass PinHash::valid_pin. Every test signs in and approves with them; the salting check
// also gives OWNER_PIN to a second user.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// A clock the test moves by hand.
struct SteppedClock {
    // Starts at a fixed UTC moment and only moves forward, by step_minutes or by addSecs in the
    // tests. step_minutes(0) leaves it unchanged.
    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    void step_minutes(int minutes) { now = now.addSecs(minutes * 60); }
};

// A shop with PINs on: the owner "Malee" and the cashier "Nok", the owner signed out.
struct ShopWithUsers {
    // Declared before clock and constructed first. Nothing reads the clock until the constructor
    // body installs it.
    TestShop shop;
    SteppedClock clock;
    // Ids of the two users, filled in whichever way they are made.
    std::int64_t owner = 0;
    std::int64_t cashier = 0;
    // Set only by the ByTheOwner path; fixture users leave it empty.
    QString recovery_code;

    // Made by the owner as at the till (with a recovery code), or written as fixtures for the
    // tables whose rows are about what follows, not about how the users came to be.
    enum class Made { ByTheOwner, AsFixtures };

    explicit ShopWithUsers(Engine engine = Engine::SQLite, Made made = Made::ByTheOwner)
        : shop(engine)
    {
        // Every time check in Access reads this object's clock through the lambda, which holds
        // this. shop.restart builds a new Access, so a test that restarts must install the clock
        // again.
        shop.access().set_clock([this] { return clock.now; });
        // Fixture users skip create_first_owner: no recovery code is made and recovery_code stays
        // empty.
        if (made == Made::AsFixtures) {
            const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
            owner = staff.owner;
            cashier = staff.cashier;
            return;
        }
        // create_first_owner returns the code and leaves the new owner signed in, which current()
        // reads next. That owner then adds the cashier as the acting user before signing out.
        recovery_code = shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
        owner = shop.access().current()->id;
        cashier = shop.access().add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, shop.access().actor());
        shop.access().sign_out();
    }

    // Tries the PIN; "signed in", "wrong", "locked" or "bad".
    QString try_pin(std::int64_t user, const QString& pin)
    {
        try {
            // Only AccessRefused is caught: Locked maps to "locked" and every other reason to
            // "wrong". Other exceptions fail the test.
            shop.access().sign_in(user, pin);
            return QStringLiteral("signed in");
        } catch (const AccessRefused& e) {
            return e.why == AccessRefused::Why::Locked ? QStringLiteral("locked") : QStringLiteral("wrong");
        }
    }

    // Minutes the user is still locked for, from the stored row.
    qint64 locked_minutes(std::int64_t user)
    {
        // Reads the user row fresh from the store, so a lock held there is seen. secsTo / 60
        // truncates toward zero, so 59 seconds left read as 0 minutes.
        const auto until = shop.access().locked_until(*shop.store().users().get_user(user));
        return until ? clock.now.secsTo(*until) / 60 : 0;
    }

    QString last_audit()
    {
        // The newest audit row as "action|user|approver", with empty text for a missing name. An
        // approval given to the cashier reads "approval|<cashier>|<owner>".
        return shop.scalar(
            QStringLiteral("SELECT action || '|' || COALESCE(user_name, '') || '|'"
                           " || COALESCE(approved_by_name, '') FROM audit_log ORDER BY id DESC LIMIT 1"));
    }

    // The audit rows after row `after`, oldest first: "action|user|approved by|detail", joined by ','.
    QString audit_after(std::int64_t after)
    {
        // A test takes last_audit_id() just before an action and passes it here, so only what that
        // action wrote is returned. An action that records nothing gives an empty string.
        return shop.rows(QStringLiteral("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, ''),"
                                        " COALESCE(detail, '') FROM audit_log WHERE id > %1 ORDER BY id")
                             .arg(after));
    }
    // The highest audit row id so far, the mark that audit_after counts from.
    std::int64_t last_audit_id() { return shop.scalar(QStringLiteral("SELECT MAX(id) FROM audit_log")).toLongLong(); }

    bool has_pin(std::int64_t user, const QString& pin)
    {
        // Checked through the hash, never by comparing text, since every hash is salted.
        return PinHash::verify(shop.scalar(QStringLiteral("SELECT pin_hash FROM users WHERE id = %1").arg(user)), pin);
    }
};

// What a store operation came to: "done", or why it was refused.
QString outcome_of(const std::function<void()>& action)
{
    // Permission refusals become "not signed in" or "needs owner: " followed by the codes of the
    // missing permissions, e.g. "needs owner: manage_users". PIN refusals become "locked" or
    // "wrong pin". Any other exception passes through and fails the test.
    try {
        action();
        return QStringLiteral("done");
    } catch (const PermissionRefused& e) {
        return e.why == PermissionRefused::Why::NotSignedIn
            ? QStringLiteral("not signed in")
            : QStringLiteral("needs owner: ") + permission_codes(e.permissions);
    } catch (const AccessRefused& e) {
        return e.why == AccessRefused::Why::Locked ? QStringLiteral("locked") : QStringLiteral("wrong pin");
    }
}

QString refusal(const std::function<void()>& action)
{
    // Gives each AccessRefused reason its own word. A PermissionRefused is not caught here and
    // fails the test.
    try {
        action();
    } catch (const AccessRefused& e) {
        switch (e.why) {
        case AccessRefused::Why::WrongPin:
            return QStringLiteral("wrong pin");
        case AccessRefused::Why::Locked:
            return QStringLiteral("locked");
        case AccessRefused::Why::BadPin:
            return QStringLiteral("bad pin");
        case AccessRefused::Why::NoOwner:
            return QStringLiteral("no owner");
        case AccessRefused::Why::WrongCode:
            return QStringLiteral("wrong code");
        }
    }
    return QStringLiteral("done");
}

} // namespace

// Slots whose _data adds the engine column, or builds rows with engine_row over ENGINES, run once
// per engine. The other slots use a single shop per row.
class TestAccess : public QObject {
    Q_OBJECT
private slots:
    // PINs.
    void pin_format_data();
    void pin_format();
    void stored_hash_is_not_the_pin_and_verifies_with_the_library();
    void pins_are_off_until_the_first_owner_and_then_only_one_first_owner();
    void lock_out_grows_with_each_wrong_pin_data();
    void lock_out_grows_with_each_wrong_pin();
    void locked_user_is_refused_even_the_right_pin_and_a_good_pin_forgets_the_count();
    void recovery_code_works_once_and_the_next_one_is_given();
    void recovery_code_resets_the_owner_it_was_made_for_data() { add_engine_column(); }
    void recovery_code_resets_the_owner_it_was_made_for();
    void recovery_codes_of_an_older_store_name_the_first_owner_data() { add_engine_column(); }
    void recovery_codes_of_an_older_store_name_the_first_owner();

    // Who may do what.
    void permissions_by_role_data();
    void permissions_by_role();
    void owner_approval_is_recorded_and_a_wrong_pin_counts_against_the_owner();
    void pin_is_changed_with_the_current_pin_or_the_owner_data();
    void pin_is_changed_with_the_current_pin_or_the_owner();
    void adding_a_user_needs_the_owner_data();
    void adding_a_user_needs_the_owner();
    void an_approval_serves_one_action_data() { add_engine_column(); }
    void an_approval_serves_one_action();
    void language_is_anyones_and_on_the_record_data() { add_engine_column(); }
    void language_is_anyones_and_on_the_record();

    // The record of sensitive actions.
    void each_sensitive_action_is_recorded_with_its_actor_data();
    void each_sensitive_action_is_recorded_with_its_actor();
    void a_refused_action_leaves_no_record();
    void audit_log_refuses_changes();
    void sales_and_refunds_keep_their_user();

    // Migration.
    void store_of_version_3_opens_and_keeps_every_row();
};

// Valid means 4 to 8 ASCII digits. Rows sit just inside and just outside each length bound; the
// rest have a valid length but hold a letter, a blank, a sign or non-ASCII digits.
void TestAccess::pin_format_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("valid");
    QTest::newRow("4 digits") << QStringLiteral("0000") << true;
    QTest::newRow("8 digits") << QStringLiteral("12345678") << true;
    QTest::newRow("3 digits") << QStringLiteral("123") << false;
    QTest::newRow("9 digits") << QStringLiteral("123456789") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("letter") << QStringLiteral("12a4") << false;
    QTest::newRow("space") << QStringLiteral(" 1234") << false;
    QTest::newRow("Thai digits") << QStringLiteral("๑๒๓๔") << false;
    QTest::newRow("minus") << QStringLiteral("-1234") << false;
}

void TestAccess::pin_format()
{
    QFETCH(QString, pin);
    QFETCH(bool, valid);
    // The rule is checked directly and again through create_first_owner on a new shop. A refused
    // PIN must raise BadPin and leave the users table empty.
    QCOMPARE(PinHash::valid_pin(pin), valid);
    // A PIN the rules refuse is never stored, not even for the first owner.
    TestShop shop;
    QCOMPARE(refusal([&] { shop.access().create_first_owner(QStringLiteral("Malee"), pin); }),
             valid ? QStringLiteral("done") : QStringLiteral("bad pin"));
    QCOMPARE(shop.count(QStringLiteral("users")), valid ? 1 : 0);
}

void TestAccess::stored_hash_is_not_the_pin_and_verifies_with_the_library()
{
    // Test programs hash at the least cost; this one checks what a till stores.
    PinHash::set_work(PinHash::Work::Interactive);
    // The guard restores the least cost even when a failed QCOMPARE returns from the test early,
    // so later tests keep hashing fast.
    const auto least_again = qScopeGuard([] { PinHash::set_work(PinHash::Work::Least); });
    ShopWithUsers users;
    const QByteArray stored
        = users.shop.scalar(QStringLiteral("SELECT pin_hash FROM users WHERE id = %1").arg(users.owner)).toLatin1();
    QVERIFY(!stored.contains(OWNER_PIN.toLatin1()));
    // "$argon2id$" is the prefix libsodium's crypto_pwhash_str writes for Argon2id, so the stored
    // text can be checked with the library directly.
    QVERIFY(stored.startsWith("$argon2id$"));
    const QByteArray pin = OWNER_PIN.toLatin1();
    // crypto_pwhash_str_verify returns 0 on a match and -1 otherwise; a PIN one digit off must
    // fail.
    QCOMPARE(crypto_pwhash_str_verify(stored.constData(), pin.constData(), pin.size()), 0);
    const QByteArray other("4822");
    QCOMPARE(crypto_pwhash_str_verify(stored.constData(), other.constData(), other.size()), -1);
    // The product's own cost, not a weaker one.
    QCOMPARE(crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                            crypto_pwhash_MEMLIMIT_INTERACTIVE),
             0);
    // Salted: the same PIN is stored differently for another user.
    users.shop.access().sign_in(users.owner, OWNER_PIN);
    // The owner is signed in first because adding a user needs the owner as the acting user.
    const std::int64_t twin
        = users.shop.access().add_user(QStringLiteral("Twin"), Role::Cashier, OWNER_PIN, users.shop.access().actor());
    QVERIFY(users.shop.scalar(QStringLiteral("SELECT pin_hash FROM users WHERE id = %1").arg(twin)).toLatin1()
            != stored);
    // The recovery code is kept the same way.
    const QString code_hash = users.shop.scalar(QStringLiteral("SELECT code_hash FROM recovery_codes"));
    // The code, like a PIN, must not appear in what is stored, yet must verify against it.
    QVERIFY(!code_hash.contains(users.recovery_code));
    QVERIFY(PinHash::verify(code_hash, users.recovery_code));
    QVERIFY(!PinHash::verify(QStringLiteral("4821"), OWNER_PIN)); // a PIN stored as itself never passes
}

void TestAccess::pins_are_off_until_the_first_owner_and_then_only_one_first_owner()
{
    TestShop shop;
    // A new store has no users, so PINs are off: every permission is allowed and the actor carries
    // no user id.
    QVERIFY(!shop.access().enabled());
    QVERIFY(shop.access().may(Permission::Settings));
    QVERIFY(!shop.access().actor().user_id);
    shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
    QVERIFY(shop.access().enabled());
    QCOMPARE(shop.access().current()->name, QStringLiteral("Malee"));
    // A second first owner is refused as a StoreError, not an AccessRefused, and adds no user row.
    QVERIFY_THROWS_EXCEPTION(StoreError, shop.access().create_first_owner(QStringLiteral("Other"), OWNER_PIN));
    QCOMPARE(shop.count(QStringLiteral("users")), 1);
    // A restart starts with nobody signed in, and PINs still on.
    shop.restart();
    QVERIFY(shop.access().enabled());
    QVERIFY(!shop.access().current());
    QVERIFY(!shop.access().may(Permission::Refund));
}

// The lock doubles from the fifth wrong PIN on: 5 gives 1 minute, 6 gives 2, 7 gives 4, and four
// or fewer lock nothing.
void TestAccess::lock_out_grows_with_each_wrong_pin_data()
{
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("locked_minutes");
    QTest::newRow("4 wrong: not locked") << 4 << 0;
    QTest::newRow("5 wrong: 1 minute") << 5 << 1;
    QTest::newRow("6 wrong: 2 minutes") << 6 << 2;
    QTest::newRow("7 wrong: 4 minutes") << 7 << 4;
}

void TestAccess::lock_out_grows_with_each_wrong_pin()
{
    QFETCH(int, wrong);
    QFETCH(int, locked_minutes);
    ShopWithUsers users;
    for (int i = 1; i <= wrong; ++i) {
        // Each lock is waited out before the next try.
        users.clock.step_minutes(int(users.locked_minutes(users.cashier)));
        // The fifth wrong PIN is the one that locks, and it is already answered "locked"; so is
        // each later one.
        QCOMPARE(users.try_pin(users.cashier, QStringLiteral("0000")),
                 i >= 5 ? QStringLiteral("locked") : QStringLiteral("wrong"));
    }
    QCOMPARE(users.locked_minutes(users.cashier), qint64(locked_minutes));
    // Access::lock_for is the rule the stored lock follows; its count() is compared with the
    // minutes in the row.
    QCOMPARE(Access::lock_for(wrong).count(), locked_minutes);
    // The other user is not locked by them.
    QCOMPARE(users.locked_minutes(users.owner), qint64(0));
    // Every wrong try is audited as sign_in_failed for that user, including those answered
    // "locked": 7 tries give 7 rows.
    QCOMPARE(users.shop.scalar(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'sign_in_failed'"
                                              " AND user_id = %1")
                                   .arg(users.cashier)),
             QString::number(wrong));
}

void TestAccess::locked_user_is_refused_even_the_right_pin_and_a_good_pin_forgets_the_count()
{
    ShopWithUsers users;
    // With the clock standing still, five wrong PINs lock the cashier for one minute.
    for (int i = 0; i < 5; ++i)
        users.try_pin(users.cashier, QStringLiteral("9999"));
    users.clock.step_minutes(0);
    QCOMPARE(users.try_pin(users.cashier, CASHIER_PIN), QStringLiteral("locked"));
    QVERIFY(!users.shop.access().current());
    // Fifty-nine seconds in, even the right PIN is refused; at exactly sixty seconds the lock has
    // run out.
    users.clock.now = users.clock.now.addSecs(59);
    QCOMPARE(users.try_pin(users.cashier, CASHIER_PIN), QStringLiteral("locked"));
    users.clock.now = users.clock.now.addSecs(1);
    QCOMPARE(users.try_pin(users.cashier, CASHIER_PIN), QStringLiteral("signed in"));
    QCOMPARE(users.shop.access().current()->name, QStringLiteral("Nok"));
    // Forgotten: four wrong PINs later the cashier is still not locked.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(users.try_pin(users.cashier, QStringLiteral("9999")), QStringLiteral("wrong"));
    QCOMPARE(users.locked_minutes(users.cashier), qint64(0));
    QCOMPARE(users.try_pin(users.cashier, CASHIER_PIN), QStringLiteral("signed in"));
    // A restart does not lift a lock: it is in the store.
    for (int i = 0; i < 5; ++i)
        users.try_pin(users.cashier, QStringLiteral("9999"));
    // The count was reset by the good PIN, so these five wrong PINs lock for one minute again. The
    // new Access after the restart gets the test clock back, and the lock is read from the stored
    // row.
    users.shop.restart();
    users.shop.access().set_clock([&] { return users.clock.now; });
    QCOMPARE(users.try_pin(users.cashier, CASHIER_PIN), QStringLiteral("locked"));
}

void TestAccess::recovery_code_works_once_and_the_next_one_is_given()
{
    ShopWithUsers users;
    Access& access = users.shop.access();
    // A code that was never issued is refused as a wrong code.
    QCOMPARE(refusal([&] { access.recover_owner(QStringLiteral("AAAA-BBBB-CCCC"), QStringLiteral("2468")); }),
             QStringLiteral("wrong code"));
    // Typed as a person may: lower case, without dashes.
    const QString typed = users.recovery_code.toLower().remove(QLatin1Char('-'));
    // recover_owner sets the new PIN, signs the owner in and returns a fresh code. It accepts the
    // code in lower case without dashes.
    const QString next = access.recover_owner(typed, QStringLiteral("2468"));
    QVERIFY(next != users.recovery_code);
    // Fourteen characters, the length of the code shape refused above (three groups of four with
    // two dashes).
    QCOMPARE(next.size(), 14);
    QCOMPARE(access.current()->id, users.owner);
    access.sign_out();
    // The old PIN no longer signs in and counts as a wrong try; the new one works.
    QCOMPARE(users.try_pin(users.owner, OWNER_PIN), QStringLiteral("wrong"));
    QCOMPARE(users.try_pin(users.owner, QStringLiteral("2468")), QStringLiteral("signed in"));
    access.sign_out();
    // Once used, the first code is worth nothing; the next one works.
    QCOMPARE(refusal([&] { access.recover_owner(users.recovery_code, QStringLiteral("1111")); }),
             QStringLiteral("wrong code"));
    QCOMPARE(refusal([&] { access.recover_owner(next, QStringLiteral("1111")); }), QStringLiteral("done"));
    // All four attempts are audited in order: the unknown code, the first use, the reuse of the
    // spent code, and the next code's use. 'recover%' matches recovery_failed and 'owner_pin%'
    // matches owner_pin_recovered.
    QCOMPARE(
        users.shop.scalar(QStringLiteral("SELECT group_concat(action, ',') FROM (SELECT action FROM audit_log"
                                         " WHERE action LIKE 'recover%' OR action LIKE 'owner_pin%' ORDER BY id)")),
        QStringLiteral("recovery_failed,owner_pin_recovered,recovery_failed,owner_pin_recovered"));
}

void TestAccess::permissions_by_role_data()
{
    // Each permission listed is owner-only. ManageUsers is covered by the user and PIN tests
    // below.
    QTest::addColumn<int>("permission");
    QTest::newRow("refund") << int(Permission::Refund);
    QTest::newRow("discount above limit") << int(Permission::DiscountAboveLimit);
    QTest::newRow("price or cost") << int(Permission::EditPriceOrCost);
    QTest::newRow("delete product") << int(Permission::DeleteProduct);
    QTest::newRow("adjust stock") << int(Permission::AdjustStock);
    QTest::newRow("settings") << int(Permission::Settings);
    QTest::newRow("expenses") << int(Permission::Expenses);
    QTest::newRow("profit figures") << int(Permission::ProfitFigures);
}

void TestAccess::permissions_by_role()
{
    QFETCH(int, permission);
    const auto asked = Permission(permission);
    // may(Role, Permission) is the fixed rule; Access::may must agree with it for whoever is
    // signed in.
    QVERIFY(may(Role::Owner, asked));
    QVERIFY(!may(Role::Cashier, asked));

    ShopWithUsers users(Engine::SQLite, ShopWithUsers::Made::AsFixtures);
    Access& access = users.shop.access();
    QVERIFY(!access.may(asked)); // nobody signed in
    // Signing in as another user replaces the one signed in without a sign-out between.
    access.sign_in(users.cashier, CASHIER_PIN);
    QVERIFY(!access.may(asked));
    access.sign_in(users.owner, OWNER_PIN);
    QVERIFY(access.may(asked));
}

void TestAccess::owner_approval_is_recorded_and_a_wrong_pin_counts_against_the_owner()
{
    ShopWithUsers users;
    Access& access = users.shop.access();
    access.sign_in(users.cashier, CASHIER_PIN);
    // The owner is returned as the approver while the cashier stays signed in. The row names the
    // cashier as user, the owner as approver, and the permission code as detail.
    QCOMPARE(access.approve(OWNER_PIN, {Permission::Refund}).owner_name(), QStringLiteral("Malee"));
    QCOMPARE(users.last_audit(), QStringLiteral("approval|Nok|Malee"));
    QCOMPARE(users.shop.scalar(QStringLiteral("SELECT detail FROM audit_log ORDER BY id DESC LIMIT 1")),
             QStringLiteral("refund"));
    // A cashier's own PIN approves nothing.
    QCOMPARE(refusal([&] { access.approve(CASHIER_PIN, {Permission::Settings}); }), QStringLiteral("wrong pin"));
    // A refused approval names no approver; its detail gives the permission and the reason.
    QCOMPARE(users.last_audit(), QStringLiteral("approval_refused|Nok|"));
    QCOMPARE(users.shop.scalar(QStringLiteral("SELECT detail FROM audit_log ORDER BY id DESC LIMIT 1")),
             QStringLiteral("settings: wrong PIN"));
    // Guessing the owner's PIN at the approval prompt locks the owner as at the PIN pad.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(refusal([&] { access.approve(QStringLiteral("0000"), {Permission::Settings}); }),
                 QStringLiteral("wrong pin"));
    QCOMPARE(refusal([&] { access.approve(QStringLiteral("0000"), {Permission::Settings}); }),
             QStringLiteral("wrong pin"));
    // Five failures lock the owner for one minute, as at the PIN pad.
    QCOMPARE(users.locked_minutes(users.owner), qint64(1));
    // Now even the right PIN is refused, both at the approval prompt and at the PIN pad.
    QCOMPARE(refusal([&] { access.approve(OWNER_PIN, {Permission::Settings}); }), QStringLiteral("locked"));
    QCOMPARE(users.try_pin(users.owner, OWNER_PIN), QStringLiteral("locked"));
    users.clock.step_minutes(1);
    access.sign_in(users.cashier, CASHIER_PIN);
    // Once the minute has passed the approval goes through, and the owner's failed_count returns
    // to 0.
    QCOMPARE(refusal([&] { access.approve(OWNER_PIN, {Permission::Settings}); }), QStringLiteral("done"));
    QCOMPARE(users.shop.scalar(QStringLiteral("SELECT failed_count FROM users WHERE id = %1").arg(users.owner)),
             QStringLiteral("0"));
    // The cashier is still the one signed in: an approval is no sign-out.
    QCOMPARE(access.current()->name, QStringLiteral("Nok"));
}

void TestAccess::recovery_code_resets_the_owner_it_was_made_for()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Access& access = shop.access();
    // The first owner is shown the code; a second owner, first by name, is added later.
    const QString code = access.create_first_owner(QStringLiteral("Somchai"), OWNER_PIN);
    const std::int64_t somchai = access.current()->id;
    const std::int64_t anong
        = access.add_user(QStringLiteral("Anong"), Role::Owner, QStringLiteral("1111"), access.actor());
    access.sign_out();
    // Checks a PIN against the stored hash of the given user.
    const auto pin_of = [&](std::int64_t user, const QString& pin) {
        return PinHash::verify(shop.scalar(QStringLiteral("SELECT pin_hash FROM users WHERE id = %1").arg(user)), pin);
    };

    // The code resets the owner who was shown it, not whichever owner a lookup by name would find.
    const QString next = access.recover_owner(code, QStringLiteral("2468"));
    QCOMPARE(access.current()->id, somchai);
    QVERIFY(pin_of(somchai, QStringLiteral("2468")));
    QVERIFY(pin_of(anong, QStringLiteral("1111")));
    // The next code is the same owner's, and resets that owner again.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT owner_id FROM recovery_codes WHERE used_at IS NULL")),
             QString::number(somchai));
    access.sign_out();
    access.recover_owner(next, QStringLiteral("3579"));
    QCOMPARE(access.current()->id, somchai);
    QVERIFY(pin_of(somchai, QStringLiteral("3579")));
    QVERIFY(pin_of(anong, QStringLiteral("1111")));
    // Both recoveries are audited under the first owner's name.
    QCOMPARE(shop.rows(QStringLiteral(
                 "SELECT action, user_name FROM audit_log WHERE action = 'owner_pin_recovered' ORDER BY id")),
             QStringLiteral("owner_pin_recovered|Somchai,owner_pin_recovered|Somchai"));
}

void TestAccess::recovery_codes_of_an_older_store_name_the_first_owner()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pos.db"));
    std::unique_ptr<TestDatabase> server;
    const QString code = PinHash::new_recovery_code();
    {
        // A bare database of the chosen engine. The block closes it before a Store opens the same
        // file or server, and opening the Store runs the later migrations.
        std::unique_ptr<SqlDatabase> db = open_empty_store(engine, file, server);
        // Version 12: the code names nobody. Somchai set PINs up; Anong came later and is
        // first by name.
        migrate(*db, 12);
        // Inserted into an empty users table, the first owner gets id 1, the id the audit rows
        // below use.
        db->execute(QStringLiteral("INSERT INTO users (name, role, pin_hash) VALUES ('Somchai', 'owner', ?),"
                                   " ('Anong', 'owner', ?)"),
                    {PinHash::hash(OWNER_PIN), PinHash::hash(QStringLiteral("1111"))});
        db->execute(QStringLiteral("INSERT INTO recovery_codes (code_hash) VALUES (?)"), {PinHash::hash(code)});
        // These audit rows are the only record of who set PINs up; the recovery is expected to
        // pick the owner named in owner_created.
        db->execute(QStringLiteral(
            "INSERT INTO audit_log (user_id, user_name, action, detail)"
            " VALUES (1, 'Somchai', 'owner_created', 'Somchai'), (1, 'Somchai', 'user_added', 'Anong (owner)')"));
    }
    auto store = engine == Engine::SQLite ? Store::open_sqlite(file) : Store::open_postgres(server->config());
    Access access(*store);
    access.recover_owner(code, QStringLiteral("2468"));
    QCOMPARE(access.current()->name, QStringLiteral("Somchai"));
    const auto hash_of = [&](const QString& name) {
        // Reads a user's hash by name through the Store, after the migrations it ran on opening.
        return store->read([&](SqlDatabase& db) {
            auto q = db.query(QStringLiteral("SELECT pin_hash FROM users WHERE name = ?"), {name});
            q->next();
            return q->text(0);
        });
    };
    QVERIFY(PinHash::verify(hash_of(QStringLiteral("Somchai")), QStringLiteral("2468")));
    QVERIFY(PinHash::verify(hash_of(QStringLiteral("Anong")), QStringLiteral("1111")));
}

void TestAccess::pin_is_changed_with_the_current_pin_or_the_owner_data()
{
    // Each row gives the signed-in user, whose PIN is changed, what current PIN is given and which
    // approval is held, with the expected outcome and audit rows.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("actor"); // who is signed in: owner, cashier, nobody
    QTest::addColumn<QString>("target"); // whose PIN: owner, cashier
    QTest::addColumn<QString>("current"); // the current PIN given: "", "right", "wrong", "the owner's"
    QTest::addColumn<QString>("approval"); // the owner's approval: "", "settings", "users", "used users"
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("recorded");
    for (Engine engine : ENGINES) {
        engine_row(engine, "cashier, own PIN, current PIN right") << "cashier"
                                                                  << "cashier"
                                                                  << "right"
                                                                  << ""
                                                                  << "done"
                                                                  << "pin_changed|Nok||Nok";
        // A wrong current PIN is refused and audited with the count of wrong tries in a row.
        engine_row(engine, "cashier, own PIN, current PIN wrong") << "cashier"
                                                                  << "cashier"
                                                                  << "wrong"
                                                                  << ""
                                                                  << "wrong pin"
                                                                  << "pin_change_refused|Nok||wrong PIN (1 in a row)";
        // Without the current PIN, even one's own PIN needs the owner's manage_users. A refusal
        // for a missing permission records nothing.
        engine_row(engine, "cashier, own PIN, no current PIN") << "cashier"
                                                               << "cashier"
                                                               << ""
                                                               << ""
                                                               << "needs owner: manage_users"
                                                               << "";
        engine_row(engine, "cashier, own PIN, no current PIN, owner approves") << "cashier"
                                                                               << "cashier"
                                                                               << ""
                                                                               << "users"
                                                                               << "done"
                                                                               << "pin_changed|Nok|Malee|Nok";
        engine_row(engine, "cashier, owner's PIN, alone") << "cashier"
                                                          << "owner"
                                                          << ""
                                                          << ""
                                                          << "needs owner: manage_users"
                                                          << "";
        // An approval for settings does not carry manage_users.
        engine_row(engine, "cashier, owner's PIN, with the approval that opened the settings")
            << "cashier"
            << "owner"
            << ""
            << "settings"
            << "needs owner: manage_users"
            << "";
        // An approval already spent on adding a user no longer counts.
        engine_row(engine, "cashier, owner's PIN, with an approval used before") << "cashier"
                                                                                 << "owner"
                                                                                 << ""
                                                                                 << "used users"
                                                                                 << "needs owner: manage_users"
                                                                                 << "";
        // Knowing the owner's current PIN does not let a cashier change it; only an approval does.
        engine_row(engine, "cashier, owner's PIN, giving the owner's current PIN") << "cashier"
                                                                                   << "owner"
                                                                                   << "the owner's"
                                                                                   << ""
                                                                                   << "needs owner: manage_users"
                                                                                   << "";
        engine_row(engine, "cashier, owner's PIN, owner approves") << "cashier"
                                                                   << "owner"
                                                                   << ""
                                                                   << "users"
                                                                   << "done"
                                                                   << "pin_changed|Nok|Malee|Malee";
        // The owner changes another user's PIN with no current PIN and no approval.
        engine_row(engine, "owner, cashier's PIN") << "owner"
                                                   << "cashier"
                                                   << ""
                                                   << ""
                                                   << "done"
                                                   << "pin_changed|Malee||Nok";
        // With nobody signed in, even the right current PIN is refused.
        engine_row(engine, "nobody signed in, current PIN right") << "nobody"
                                                                  << "cashier"
                                                                  << "right"
                                                                  << ""
                                                                  << "not signed in"
                                                                  << "";
    }
}

void TestAccess::pin_is_changed_with_the_current_pin_or_the_owner()
{
    QFETCH(Engine, engine);
    QFETCH(QString, actor);
    QFETCH(QString, target);
    QFETCH(QString, current);
    QFETCH(QString, approval);
    QFETCH(QString, outcome);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    ShopWithUsers users(engine, ShopWithUsers::Made::AsFixtures);
    Access& access = users.shop.access();
    if (actor != QLatin1String("nobody"))
        access.sign_in(actor == QLatin1String("owner") ? users.owner : users.cashier,
                       actor == QLatin1String("owner") ? OWNER_PIN : CASHIER_PIN);
    std::optional<Approval> given;
    // "settings" approves Settings. Any other non-empty value approves ManageUsers, and "used
    // users" then spends that approval on adding a user.
    if (approval == QLatin1String("settings"))
        given = access.approve(OWNER_PIN, {Permission::Settings});
    else if (!approval.isEmpty())
        given = access.approve(OWNER_PIN, {Permission::ManageUsers});
    // given is set here, because "used users" is non-empty and took the ManageUsers branch.
    if (approval == QLatin1String("used users"))
        access.add_user(QStringLiteral("Pim"), Role::Cashier, QStringLiteral("2222"), access.actor(*given));
    const std::int64_t target_id = target == QLatin1String("owner") ? users.owner : users.cashier;
    const QString old_pin = target == QLatin1String("owner") ? OWNER_PIN : CASHIER_PIN;
    // For "" the PIN stays empty and the change is asked without a current PIN.
    std::optional<QString> current_pin;
    if (current == QLatin1String("right"))
        current_pin = old_pin;
    else if (current == QLatin1String("wrong"))
        current_pin = QStringLiteral("9999");
    else if (current == QLatin1String("the owner's"))
        current_pin = OWNER_PIN;
    // Taken after the approval and any user added with it, so audit_after sees only the change.
    const std::int64_t before = users.last_audit_id();

    // access.actor(given) carries the approval when there is one; given may be empty.
    QCOMPARE(
        outcome_of([&] { access.change_pin(target_id, QStringLiteral("0000"), access.actor(given), current_pin); }),
        outcome);
    // Exactly one of the new and the old PIN verifies afterwards; a refused change leaves the old
    // hash in place.
    QCOMPARE(users.has_pin(target_id, QStringLiteral("0000")), outcome == QLatin1String("done"));
    QCOMPARE(users.has_pin(target_id, old_pin), outcome != QLatin1String("done"));
    QCOMPARE(users.audit_after(before), recorded);
    // A wrong current PIN counts towards the user's lock-out as at the PIN pad.
    QCOMPARE(users.shop.scalar(QStringLiteral("SELECT failed_count FROM users WHERE id = %1").arg(target_id)),
             current == QLatin1String("wrong") ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestAccess::adding_a_user_needs_the_owner_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("approval");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("recorded");
    for (Engine engine : ENGINES) {
        // The detail names the new user and role.
        engine_row(engine, "owner adds an owner") << "owner"
                                                  << "" << int(Role::Owner) << "done"
                                                  << "user_added|Malee||Anong (owner)";
        engine_row(engine, "cashier adds an owner alone") << "cashier"
                                                          << "" << int(Role::Owner) << "needs owner: manage_users"
                                                          << "";
        // An approval for settings does not carry manage_users.
        engine_row(engine, "cashier adds an owner with the approval that opened the settings")
            << "cashier"
            << "settings" << int(Role::Owner) << "needs owner: manage_users"
            << "";
        engine_row(engine, "cashier adds an owner, owner approves") << "cashier"
                                                                    << "users" << int(Role::Owner) << "done"
                                                                    << "user_added|Nok|Malee|Anong (owner)";
        // A cashier may not add even a cashier alone.
        engine_row(engine, "cashier adds a cashier alone") << "cashier"
                                                           << "" << int(Role::Cashier) << "needs owner: manage_users"
                                                           << "";
        engine_row(engine, "nobody signed in adds an owner") << "nobody"
                                                             << "" << int(Role::Owner) << "not signed in"
                                                             << "";
    }
}

void TestAccess::adding_a_user_needs_the_owner()
{
    QFETCH(Engine, engine);
    QFETCH(QString, actor);
    QFETCH(QString, approval);
    QFETCH(int, role);
    QFETCH(QString, outcome);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    ShopWithUsers users(engine, ShopWithUsers::Made::AsFixtures);
    Access& access = users.shop.access();
    if (actor != QLatin1String("nobody"))
        access.sign_in(actor == QLatin1String("owner") ? users.owner : users.cashier,
                       actor == QLatin1String("owner") ? OWNER_PIN : CASHIER_PIN);
    std::optional<Approval> given;
    // "users" approves ManageUsers; any other non-empty value approves Settings.
    if (!approval.isEmpty())
        given = access.approve(OWNER_PIN,
                               {approval == QLatin1String("users") ? Permission::ManageUsers : Permission::Settings});
    // Taken after any approval row, so only the add is compared.
    const std::int64_t before = users.last_audit_id();
    QCOMPARE(outcome_of([&] {
                 access.add_user(QStringLiteral("Anong"), Role(role), QStringLiteral("2468"), access.actor(given));
             }),
             outcome);
    // A refused add leaves no user row.
    QCOMPARE(users.shop.scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = 'Anong'")),
             outcome == QLatin1String("done") ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(users.audit_after(before), recorded);
}

void TestAccess::an_approval_serves_one_action()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    ShopWithUsers users(engine);
    Access& access = users.shop.access();
    access.sign_in(users.cashier, CASHIER_PIN);
    // One approval covering two permissions.
    const Approval approval = access.approve(OWNER_PIN, {Permission::Settings, Permission::ManageUsers});
    const Actor actor = access.actor(approval);
    // A copy taken before the approval is used.
    const Actor copy = actor;
    const std::int64_t before = users.last_audit_id();
    // Saves only promptpay_id, which needs Settings, as the given actor.
    const auto save = [&](const Actor& who, const QString& id) {
        return outcome_of([&] { users.shop.store().settings().save({{QStringLiteral("promptpay_id"), id}}, who); });
    };
    // Only this first save goes through. The copy is refused afterwards too, so a used approval is
    // refused whichever copy of the actor presents it.
    QCOMPARE(save(actor, QStringLiteral("0811111111")), QStringLiteral("done"));
    // The same approval again, in the actor, in a copy made before it was used, or given
    // anew to another kind of change: each is refused.
    QCOMPARE(save(actor, QStringLiteral("0822222222")), QStringLiteral("needs owner: settings"));
    QCOMPARE(save(copy, QStringLiteral("0822222222")), QStringLiteral("needs owner: settings"));
    // Though the approval covered ManageUsers, it serves no further action once spent.
    QCOMPARE(outcome_of([&] { access.change_pin(users.owner, QStringLiteral("0000"), access.actor(approval)); }),
             QStringLiteral("needs owner: manage_users"));
    // The refused saves changed nothing in the store.
    QCOMPARE(users.shop.store().settings().load().promptpay_id, QStringLiteral("0811111111"));
    // Only the accepted save is recorded; refusals for a missing permission leave no row. The
    // detail gives the old value, empty here, and the new one.
    QCOMPARE(users.audit_after(before),
             QStringLiteral("settings_change|Nok|Malee|promptpay_id: \"\" → \"0811111111\""));
}

void TestAccess::language_is_anyones_and_on_the_record()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    ShopWithUsers users(engine);
    Access& access = users.shop.access();
    SettingsStore& settings = users.shop.store().settings();
    // Taken before anything in this test, so the sign-in is the first row after it.
    const std::int64_t before = users.last_audit_id();
    // At a locked till nobody may change even that.
    QCOMPARE(outcome_of([&] {
                 // With PINs on and nobody signed in, even the language is refused.
                 settings.save({{QStringLiteral("language"), QStringLiteral("en")}}, access.actor());
             }),
             QStringLiteral("not signed in"));
    access.sign_in(users.cashier, CASHIER_PIN);
    // Taken after the sign-in, so the last check sees only the language change.
    const std::int64_t signed_in = users.last_audit_id();
    // The signed-in cashier may change the language alone, with no approval.
    QCOMPARE(outcome_of([&] {
                 settings.save({{QStringLiteral("language"), QStringLiteral("en")}}, access.actor());
             }),
             QStringLiteral("done"));
    // The language carries no other setting past the owner.
    QCOMPARE(outcome_of([&] {
                 settings.save({{QStringLiteral("language"), QStringLiteral("th")},
                                {QStringLiteral("store_name"), QStringLiteral("Mine")}},
                               access.actor());
             }),
             QStringLiteral("needs owner: settings"));
    // The refused mixed save changed nothing, not even its language part.
    QCOMPARE(settings.load().language, QStringLiteral("en"));
    // The refused save before sign-in left no row: the first row after before is the sign-in.
    QCOMPARE(users.audit_after(before).section(QLatin1Char(','), 0, 0), QStringLiteral("sign_in|Nok||"));
    // Recorded with the cashier, no approver, and the old and new values.
    QCOMPARE(users.audit_after(signed_in), QStringLiteral("settings_change|Nok||language: \"th\" → \"en\""));
}

void TestAccess::each_sensitive_action_is_recorded_with_its_actor_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("detail");
    // Each detail gives the object and the values before and after, with money to two decimals.
    QTest::newRow("refund") << QStringLiteral("refund") << QStringLiteral("#1 of sale #1: 20.00 (Broken)");
    QTest::newRow("void") << QStringLiteral("void") << QStringLiteral("#1 of sale #1: 40.00 (Wrong sale)");
    QTest::newRow("price change") << QStringLiteral("price_change") << QStringLiteral("Tea: price 20.00 → 25.00");
    QTest::newRow("stock adjustment") << QStringLiteral("stock_adjustment")
                                      << QStringLiteral("Tea: stock 8 → 5 (-3, damaged)");
    QTest::newRow("deletion") << QStringLiteral("delete_product") << QStringLiteral("#1 Tea");
    QTest::newRow("settings change") << QStringLiteral("settings_change")
                                     << QStringLiteral("promptpay_id: \"0812345678\" → \"0899999999\"");
}

void TestAccess::each_sensitive_action_is_recorded_with_its_actor()
{
    QFETCH(QString, action);
    QFETCH(QString, detail);
    ShopWithUsers users;
    TestShop& shop = users.shop;
    // The product has price 20, the price that the price change raises to 25.
    const std::int64_t tea
        = shop.add(NewProduct{QStringLiteral("Tea"), 20, 10, QString(), QStringLiteral("General"), 12});
    // A sale of two units, which the refund and void cases take back.
    const std::int64_t sale = shop.sale_at(QStringLiteral("2026-12-14 10:00:00"), {{tea, 2}});
    // Stored before anyone signs in, so the settings change has a known old value.
    shop.set(QStringLiteral("promptpay_id"), QStringLiteral("0812345678"));
    shop.access().sign_in(users.cashier, CASHIER_PIN);
    // Each action is approved for just the permission it needs.
    const Permissions needed = action == QLatin1String("refund") || action == QLatin1String("void")
        ? Permissions{Permission::Refund}
        : action == QLatin1String("price_change")     ? Permissions{Permission::EditPriceOrCost}
        : action == QLatin1String("stock_adjustment") ? Permissions{Permission::AdjustStock}
        : action == QLatin1String("delete_product")   ? Permissions{Permission::DeleteProduct}
                                                      : Permissions{Permission::Settings};
    // The cashier acts with the owner's approval. Counting after approve leaves out the approval's
    // own row, so exactly one new row is expected.
    const Actor actor = shop.access().actor(shop.access().approve(OWNER_PIN, needed));
    const int before = shop.count(QStringLiteral("audit_log"));

    // A void takes back both units sold with reason "Wrong sale"; a refund takes back one, with
    // reason "Broken".
    if (action == QLatin1String("refund") || action == QLatin1String("void")) {
        const std::int64_t line = shop.scalar(QStringLiteral("SELECT id FROM transaction_items")).toLongLong();
        const bool whole = action == QLatin1String("void");
        shop.store().refunds().save_refund(NewRefund{sale,
                                                     {{line, whole ? 2 : 1}},
                                                     PaymentType::Cash,
                                                     whole ? QStringLiteral("Wrong sale") : QStringLiteral("Broken"),
                                                     QString()},
                                           actor);
    } else if (action == QLatin1String("price_change")) {
        ProductEdit edit = ProductEdit::of(*shop.store().catalogue().get_product_by_id(tea));
        edit.price = 25;
        shop.store().catalogue().update_product(tea, edit, actor);
    } else if (action == QLatin1String("stock_adjustment")) {
        shop.store().catalogue().adjust_stock(tea, -3, QStringLiteral("damaged"), QString(), actor);
    } else if (action == QLatin1String("delete_product")) {
        shop.store().catalogue().delete_product(tea, actor);
    } else {
        // store_name is saved with the value it already holds; the expected detail shows that
        // unchanged keys are left out.
        shop.store().settings().save({{QStringLiteral("promptpay_id"), QStringLiteral("0899999999")},
                                      {QStringLiteral("store_name"), QStringLiteral("My Store")}}, // unchanged
                                     actor);
    }
    QCOMPARE(shop.count(QStringLiteral("audit_log")), before + 1);
    QCOMPARE(users.last_audit(), action + QStringLiteral("|Nok|Malee"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT detail FROM audit_log ORDER BY id DESC LIMIT 1")), detail);
    // Every audit row is stamped with a time.
    QVERIFY(!shop.scalar(QStringLiteral("SELECT at FROM audit_log ORDER BY id DESC LIMIT 1")).isEmpty());
}

void TestAccess::a_refused_action_leaves_no_record()
{
    ShopWithUsers users;
    TestShop& shop = users.shop;
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20);
    const std::int64_t sale = shop.sale_at(QStringLiteral("2026-12-14 10:00:00"), {{tea, 2}});
    const std::int64_t line = shop.scalar(QStringLiteral("SELECT id FROM transaction_items")).toLongLong();
    // Signed in as the owner, so no approval is needed and the refusal is about the quantity
    // alone.
    shop.access().sign_in(users.owner, OWNER_PIN);
    const int before = shop.count(QStringLiteral("audit_log"));
    // More than was sold: neither the refund nor its record is stored.
    QVERIFY_THROWS_EXCEPTION(RefundRefused,
                             shop.store().refunds().save_refund(
                                 NewRefund{sale, {{line, 3}}, PaymentType::Cash, QStringLiteral("Broken"), QString()},
                                 shop.access().actor()));
    // Neither the refund nor its audit row is written.
    QCOMPARE(shop.count(QStringLiteral("audit_log")), before);
    QCOMPARE(shop.count(QStringLiteral("refunds")), 0);
}

void TestAccess::audit_log_refuses_changes()
{
    ShopWithUsers users;
    TestShop& shop = users.shop;
    // A fingerprint of every row's id, action and user name.
    const QString before
        = shop.scalar(QStringLiteral("SELECT group_concat(id || action || user_name, ';') FROM audit_log"));
    QVERIFY(before.contains(QStringLiteral("owner_created")));
    // An update, a delete of all rows and a delete of one kind: each must fail.
    for (const QString& change :
         {QStringLiteral("UPDATE audit_log SET user_name = 'Someone else'"), QStringLiteral("DELETE FROM audit_log"),
          QStringLiteral("DELETE FROM audit_log WHERE action = 'user_added'")}) {
        try {
            shop.exec(change);
            // Reaching QFAIL means the statement went through.
            QFAIL(qPrintable(QStringLiteral("Not refused: ") + change));
        } catch (const StoreError& e) {
            // The refusal is of kind Refused and says why.
            QCOMPARE(e.kind(), StoreError::Kind::Refused);
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("audit log cannot be changed")));
        }
    }
    // All three statements failed, and not one row changed.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(id || action || user_name, ';') FROM audit_log")), before);
    // Adding goes on.
    shop.store().audit().add(Authorized{}, QStringLiteral("recovery_failed"), QString());
    QCOMPARE(shop.store().audit().get_entries().front().action, QStringLiteral("recovery_failed"));
}

void TestAccess::sales_and_refunds_keep_their_user()
{
    ShopWithUsers users;
    TestShop& shop = users.shop;
    const std::int64_t tea = shop.add(QStringLiteral("Tea"), 20);
    // A sale stored while PINs were off names nobody.
    const std::int64_t before_pins = shop.sale_at(QStringLiteral("2026-12-14 10:00:00"), {{tea, 1}});
    shop.access().sign_in(users.cashier, CASHIER_PIN);
    const std::int64_t sale = shop.sell({{tea, 2}}).id;
    // COALESCE turns a NULL user into "none", which tells it apart from an empty value.
    QCOMPARE(shop.scalar(
                 QStringLiteral("SELECT COALESCE(user_id, 'none') FROM transactions WHERE id = %1").arg(before_pins)),
             QStringLiteral("none"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT user_id FROM transactions WHERE id = %1").arg(sale)),
             QString::number(users.cashier));
    const std::int64_t line
        = shop.scalar(QStringLiteral("SELECT id FROM transaction_items WHERE transaction_id = %1").arg(sale))
              .toLongLong();
    // The owner approves the refund while the cashier stays signed in.
    const Approval owner = shop.access().approve(OWNER_PIN, {Permission::Refund});
    const RefundRow refund = shop.store().refunds().save_refund(
        NewRefund{sale, {{line, 1}}, PaymentType::Cash, QStringLiteral("Broken"), QString()},
        shop.access().actor(owner));
    // The refund is the cashier's, who gave the money back; the owner approved it.
    QCOMPARE(shop.scalar(QStringLiteral("SELECT user_id FROM refunds WHERE id = %1").arg(refund.id)),
             QString::number(users.cashier));
    // The audit row names both: the cashier as user, the owner as approver.
    QCOMPARE(users.last_audit(), QStringLiteral("refund|Nok|Malee"));
}

void TestAccess::store_of_version_3_opens_and_keeps_every_row()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pos.db"));
    // The tables whose rows must come through the upgrade unchanged.
    const QStringList tables = {"products", "transactions", "transaction_items", "stock_logs",
                                "settings", "expenses",     "refunds",           "refund_items"};
    std::map<QString, QString> columns;
    std::map<QString, QString> before;
    {
        // Opened as a bare file so migrate can stop at version 3, before Store opens it.
        auto file_db = SqliteDatabase::open(file, SqliteDatabase::Mode::CreateIfMissing);
        SqlDatabase* db = file_db.get();
        migrate(*db, 3);
        QCOMPARE(db->scalar_int(QStringLiteral("SELECT MAX(version) FROM schema_version")).value_or(0),
                 std::int64_t(3));
        // Rows covering a cash and a second payment type, a NULL barcode and note, an expense, and
        // a partial refund with its stock log.
        const char* const rows[] = {
            "INSERT INTO products (barcode, name, price, cost, stock) VALUES ('111', 'Tea', 20, 12, 50), (NULL, 'Rice', 185, 150, 8)",
            "INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type, received, change_given, note,"
            " tax_rate, cost) VALUES ('2026-11-01 09:00:00', 225, 0, 15.75, 240.75, 'cash', 300, 59.25, '', '7', 174),"
            " ('2026-11-02 10:00:00', 40, 5, 2.45, 37.45, 'promptpay', 37.45, 0, NULL, '7', 24)",
            "INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price, subtotal, unit_cost) VALUES"
            " (1, 1, 2, 20, 40, 12), (1, 2, 1, 185, 185, 150), (2, 1, 2, 20, 40, 12)",
            "INSERT INTO stock_logs (product_id, change, reason, note, date) VALUES (1, -2, 'sale', '', '2026-11-01 09:00:00'),"
            " (1, 1, 'refund', 'Refund #1 of sale #1', '2026-11-03 09:00:00')",
            "INSERT INTO expenses (date, category, amount, note) VALUES ('2026-11-02 12:00:00', 'Rent', 500, 'November')",
            "INSERT INTO refunds (transaction_id, date, kind, subtotal, discount, tax, total, method, reason, units_left)"
            " VALUES (1, '2026-11-03 09:00:00', 'refund', 20, 0, 1.4, 21.4, 'cash', 'Broken', 2)",
            "INSERT INTO refund_items (refund_id, transaction_item_id, product_id, quantity, unit_price, subtotal, amount,"
            " unit_cost) VALUES (1, 1, 1, 1, 20, 20, 21.4, 12)",
            "UPDATE settings SET value = 'Old Shop' WHERE key = 'store_name'",
        };
        for (const char* row : rows)
            db->execute(QString::fromUtf8(row));
        // Each column present at version 3 is wrapped in quote(), so NULL, text and numbers keep
        // distinct forms ('Tea', 20, NULL). The same expression is reused after the upgrade, so
        // columns added later are left out of the comparison.
        for (const QString& table : tables) {
            QStringList names;
            auto info = db->query(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
            while (info->next())
                names << QStringLiteral("quote(%1)").arg(info->text(0));
            columns[table] = names.join(QStringLiteral(" || ',' || "));
            auto all = db->query(QStringLiteral("SELECT group_concat(%1, ';') FROM %2").arg(columns[table], table));
            all->next();
            before[table] = all->text(0);
        }
    }
    // Keeps the comparison from passing on empty fingerprints.
    QVERIFY(before.at(QStringLiteral("refunds")).contains(QStringLiteral("'Broken'")));

    // Opening through Store runs every later migration.
    auto store = Store::open_sqlite(file);
    const auto scalar = [&](const QString& sql) {
        return store->read([&](SqlDatabase& db) {
            auto q = db.query(sql);
            // NULL or no row gives empty text.
            return q->next() && !q->is_null(0) ? q->text(0) : QString();
        });
    };
    for (const QString& table : tables)
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(%1, ';') FROM %2").arg(columns[table], table)),
                 before[table]);
    QStringList versions;
    for (int version : schema_versions())
        versions << QString::number(version);
    // schema_version lists every version schema_versions() returns, in that order, joined by
    // commas.
    QCOMPARE(scalar(QStringLiteral("SELECT group_concat(version) FROM schema_version")),
             versions.join(QLatin1Char(',')));
    // user_id columns added for old rows stay NULL: two sales, one refund.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM transactions WHERE user_id IS NULL")), QStringLiteral("2"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM refunds WHERE user_id IS NULL")), QStringLiteral("1"));
    // No users after the upgrade, so PINs stay off.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM users")), QStringLiteral("0"));
    // PINs are off in an upgraded store: the program is what it was.
    Access access(*store);
    QVERIFY(!access.enabled());
    QVERIFY(access.may(Permission::Settings));
    // And it goes on working: a second refund of the old sale.
    store->refunds().save_refund(NewRefund{1, {{2, 1}}, PaymentType::Cash, QStringLiteral("Spoilt"), QString()},
                                 Access(*store).actor());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM refunds")), QStringLiteral("2"));
}

KESTROVA_TEST_MAIN(TestAccess)
#include "test_access.moc"
