// Backups with the online backup, the daily schedule and the number kept, and restore:
// what a backup holds when it is taken while sales are being stored, and a damaged or
// foreign file refused with the current store untouched. Backups and restores are the
// owner's, each on the record; a restore never sets a number back nor lets a document
// file be written over, and never switches PINs off.

#include "core/access/permission_refused.h"
#include "core/books/full_tax_invoices.h"
#include "core/books/refunds.h"
#include "core/data/backups.h"
#include "core/data/restore_refused.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "support/other_programs.h"
#include "support/read_only_folder.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

QByteArray file_hash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QString integrity(Store& store)
{
    return store.read([](SqlDatabase& db) {
        auto rows = db.query(QStringLiteral("PRAGMA integrity_check"));
        return rows->next() ? rows->text(0) : QString();
    });
}

// What a person would read off the store: every product and sale, in order.
QString contents(TestShop& shop)
{
    return shop.scalar(QStringLiteral("SELECT group_concat(line, '|') FROM ("
                                      " SELECT name || ':' || price || ':' || stock AS line FROM products"
                                      " UNION ALL SELECT 'sale ' || id || ':' || total FROM transactions"
                                      " UNION ALL SELECT 'line ' || id || ':' || quantity FROM transaction_items)"));
}

QStringList backup_names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The number of lines each sale of the second program was stored with: its note reads
// "<seed>:<lines>".
std::map<std::int64_t, int> sales_with_lines_meant(TestShop& shop)
{
    return shop.store().read([](SqlDatabase& db) {
        std::map<std::int64_t, int> sales;
        auto rows = db.query(QStringLiteral("SELECT id, note FROM transactions"));
        while (rows->next())
            sales[rows->int64(0)] = rows->text(1).section(QLatin1Char(':'), 1).toInt();
        return sales;
    });
}

const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// Every document file of the shop with a hash of its bytes, by name.
std::map<QString, QByteArray> document_files(TestShop& shop)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(shop.receipts_dir()).entryList(QDir::Files))
        files[name] = file_hash(QDir(shop.receipts_dir()).filePath(name));
    return files;
}

// The shop's documents of one round: a sale with its abbreviated tax invoice, its full
// tax invoice, a refund of it and a shift closed with its Z report.
struct Round {
    std::int64_t sale = 0;
    std::int64_t invoice = 0;
    std::int64_t full_invoice = 0;
    std::int64_t refund = 0;
    std::int64_t credit_note = 0;
    std::int64_t z = 0;
};

Round trade(TestShop& shop, std::int64_t product)
{
    Round round;
    shop.store().shifts().open(100, shop.access().actor());
    const CompletedSale sale = shop.sell({{product, 2}});
    round.sale = sale.id;
    round.invoice = shop.store().sales().get_transaction(sale.id)->invoice_no.value_or(0);
    const ShopSettings settings = shop.store().settings().load();
    const Buyer buyer{QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("99/1 Bang Na-Trat Road"),
                      QStringLiteral("0115556789012"), QStringLiteral("00001")};
    round.full_invoice = FullTaxInvoices(shop.store(), QDir(shop.root()))
                             .issue(sale.id, buyer, settings, shop.access().actor())
                             .invoice.invoice_no;
    const CompletedRefund refund
        = Refunds(shop.store(), QDir(shop.root()))
              .refund_all(sale.id, PaymentType::Cash, QStringLiteral("Spoilt"), settings, shop.access().actor());
    round.refund = refund.refund.id;
    round.credit_note = refund.refund.credit_note_no.value_or(0);
    round.z = shop.store().shifts().close(CashCount{}, shop.access().actor()).z_number.value_or(0);
    return round;
}

// The audit rows of `action`: "user:approved by:till" each.
QStringList audit_rows(TestShop& shop, const QString& action)
{
    const QString rows = shop.rows(QStringLiteral("SELECT COALESCE(user_name, '-'), COALESCE(approved_by_name, '-'),"
                                                  " COALESCE(till, '-') FROM audit_log WHERE action = '%1' ORDER BY id")
                                       .arg(action));
    return rows.isEmpty() ? QStringList() : rows.split(QLatin1Char(','));
}

void wait_for_sales(TestShop& shop, int count)
{
    QElapsedTimer waited;
    waited.start();
    while (shop.count(QStringLiteral("transactions")) < count && waited.elapsed() < 60000)
        QThread::msleep(10);
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backup_taken_while_sales_are_stored_restores_every_earlier_sale();
    void restore_brings_the_backup_back_and_keeps_a_safety_copy();
    void restore_refuses_what_is_no_sound_store_data();
    void restore_refuses_what_is_no_sound_store();
    void backups_are_named_by_time_and_the_newest_kept();
    void one_backup_is_due_each_day_and_two_days_without_is_overdue();
    void a_backup_that_cannot_be_written_leaves_nothing();
    void store_on_a_server_is_backed_up_on_the_server();
    void backups_and_restores_are_the_owners_data();
    void backups_and_restores_are_the_owners();
    void backup_from_before_pins_is_refused_while_pins_are_on();
    void restore_never_sets_a_number_back_nor_writes_over_a_document();
    void store_put_back_by_hand_goes_on_after_the_numbers_noted_beside_it();
};

void TestBackup::backup_taken_while_sales_are_stored_restores_every_earlier_sale()
{
    TestShop shop;
    for (int i = 0; i < 8; ++i)
        shop.add(QStringLiteral("Product %1").arg(i), 10, 1000000);
    Backups backups(shop.store());

    // A second program storing sales one after another for as long as it runs, a few
    // milliseconds apart as a busy till: with none, its next sale always takes the lock
    // again before the backup's record, which waits its turn, can have it.
    QProcess writer;
    writer.start(tool_path(QStringLiteral("sale_writer")),
                 {shop.db_file(), QStringLiteral("7"), QStringLiteral("--pause"), QStringLiteral("5")});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
    wait_for_sales(shop, 100);
    // Every sale this connection sees is committed; the backup begins after this.
    const std::map<std::int64_t, int> before = sales_with_lines_meant(shop);
    const BackupFile backup = backups.back_up_now(shop.access().actor());
    wait_for_sales(shop, shop.count(QStringLiteral("transactions")) + 50);
    QCOMPARE(writer.state(), QProcess::Running);
    writer.kill();
    writer.waitForFinished();
    const std::map<std::int64_t, int> all = sales_with_lines_meant(shop);
    QVERIFY(before.size() >= 100);
    QVERIFY(!QFile::exists(backup.path + QStringLiteral("-wal"))); // one plain file

    Backups::check(backup.path);
    backups.restore(backup.path, shop.access().actor());
    QCOMPARE(integrity(shop.store()), QStringLiteral("ok"));
    const auto count_lines = [&](std::int64_t sale) {
        return shop.scalar(QStringLiteral("SELECT COUNT(*) FROM transaction_items WHERE transaction_id = %1").arg(sale))
            .toInt();
    };
    for (const auto& [id, lines] : before)
        QCOMPARE(count_lines(id), lines);
    // Whatever else it holds is whole sales, never part of one; the later ones are not there.
    const std::map<std::int64_t, int> restored = sales_with_lines_meant(shop);
    QVERIFY(restored.size() >= before.size());
    QVERIFY(restored.size() < all.size());
    for (const auto& [id, lines] : restored)
        QCOMPARE(count_lines(id), lines);
    // The stock ledger came back with the sales: each product's stock matches it.
    QCOMPARE(
        shop.scalar(QStringLiteral("SELECT COUNT(*) FROM products p WHERE p.stock != 1000000 +"
                                   " (SELECT COALESCE(SUM(change), 0) FROM stock_logs l WHERE l.product_id = p.id)")),
        QStringLiteral("0"));
}

void TestBackup::restore_brings_the_backup_back_and_keeps_a_safety_copy()
{
    TestShop shop;
    const std::int64_t rice = shop.add(QStringLiteral("ข้าวหอมมะลิ"), 120, 30, QStringLiteral("8850001"));
    shop.sale_at(QStringLiteral("2026-03-01 10:00:00"), {{rice, 2}});
    Backups backups(shop.store());
    const BackupFile backup = backups.back_up_now(shop.access().actor());
    const QString at_backup = contents(shop);
    const QByteArray backup_bytes = file_hash(backup.path);

    shop.add(QStringLiteral("Added later"), 5);
    shop.sale_at(QStringLiteral("2026-03-02 10:00:00"), {{rice, 1}});
    const QString before_restore = contents(shop);

    const QString safety = backups.restore(backup.path, shop.access().actor());
    QCOMPARE(contents(shop), at_backup);
    QCOMPARE(file_hash(backup.path), backup_bytes); // the chosen file is only read
    QCOMPARE(QFileInfo(safety).absolutePath(), QFileInfo(shop.db_file()).absolutePath());
    QVERIFY(backups.last_good_backup().has_value());
    QCOMPARE(*backups.last_good_backup(), backup.taken);

    // The safety copy is the store as it was, and can itself be restored.
    Backups::check(safety);
    backups.restore(safety, shop.access().actor());
    QCOMPARE(contents(shop), before_restore);

    // The store goes on working, and a restart finds the restored content.
    shop.add(QStringLiteral("After restore"), 7);
    shop.restart();
    QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'After restore'")),
             QStringLiteral("1"));
    QCOMPARE(integrity(shop.store()), QStringLiteral("ok"));
}

void TestBackup::restore_refuses_what_is_no_sound_store_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("text file") << "text";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("store cut in half") << "truncated";
    QTest::newRow("pages overwritten") << "overwritten";
    QTest::newRow("database of another program") << "foreign";
}

void TestBackup::restore_refuses_what_is_no_sound_store()
{
    QFETCH(QString, damage);
    TestShop shop;
    for (int i = 0; i < 300; ++i)
        shop.add(QStringLiteral("Product with a long enough name to fill pages %1").arg(i), i, 10,
                 QStringLiteral("885%1").arg(i, 6, 10, QLatin1Char('0')));
    Backups backups(shop.store());
    const QString good = backups.back_up_now(shop.access().actor()).path;
    QTemporaryDir scratch;
    const QString offered = scratch.filePath(QStringLiteral("offered.db"));
    QFile::copy(good, offered);
    QFile file(offered);
    if (damage == QLatin1String("text")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("barcode,name,price\n1,Rice,20\n");
    } else if (damage == QLatin1String("missing")) {
        QFile::remove(offered);
    } else if (damage == QLatin1String("empty")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else if (damage == QLatin1String("truncated")) {
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == QLatin1String("overwritten")) {
        // Pages 3 and 4: inside the products table, the header left sound.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(2 * 4096);
        file.write(QByteArray(2 * 4096, '\x5a'));
    } else {
        SQLite::Database other(offered.toStdString(), SQLite::OPEN_READWRITE);
        other.exec("DROP TABLE transaction_items; DROP TABLE stock_logs; DROP TABLE transactions;"
                   " DROP TABLE products; DROP TABLE expenses; DROP TABLE settings; CREATE TABLE notes (text TEXT)");
    }
    file.close();

    shop.add(QStringLiteral("Added after the backup"), 1);
    const QString before = contents(shop);
    const QStringList data_files = QDir(QFileInfo(shop.db_file()).absolutePath()).entryList(QDir::Files);
    const QByteArray offered_bytes = file_hash(offered);

    QVERIFY_THROWS_EXCEPTION(RestoreRefused, Backups::check(offered));
    QVERIFY_THROWS_EXCEPTION(RestoreRefused, backups.restore(offered, shop.access().actor()));
    QCOMPARE(contents(shop), before);
    QCOMPARE(integrity(shop.store()), QStringLiteral("ok"));
    QCOMPARE(QDir(QFileInfo(shop.db_file()).absolutePath()).entryList(QDir::Files),
             data_files); // no safety copy, no leftovers
    QCOMPARE(file_hash(offered), offered_bytes);
    shop.restart();
    QCOMPARE(contents(shop), before);
}

void TestBackup::backups_are_named_by_time_and_the_newest_kept()
{
    TestShop shop;
    QTemporaryDir stick;
    const QString folder = stick.filePath(QStringLiteral("shop backups"));
    shop.set(QStringLiteral("backup_folder"), folder);
    shop.set(QStringLiteral("backup_keep"), QStringLiteral("3"));
    Backups backups(shop.store());
    QCOMPARE(backups.folder(), folder);
    QDateTime now(QDate(2026, 4, 30), QTime(23, 59, 59));
    backups.set_clock([&] { return now; });

    QVERIFY(QDir().mkpath(folder));
    QFile foreign(QDir(folder).filePath(QStringLiteral("kestrova-notes.db")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();

    backups.back_up_now(shop.access().actor());
    now = QDateTime(QDate(2026, 5, 1), QTime(9, 5, 0));
    backups.back_up_now(shop.access().actor());
    backups.back_up_now(shop.access().actor()); // the same second: a second name
    now = now.addSecs(1);
    backups.back_up_now(shop.access().actor());
    QCOMPARE(backup_names(folder),
             (QStringList{"kestrova-2026-05-01_09-05-00-2.db", "kestrova-2026-05-01_09-05-00.db",
                          "kestrova-2026-05-01_09-05-01.db", "kestrova-notes.db"}));
    const std::vector<BackupFile> kept = backups.list();
    QCOMPARE(int(kept.size()), 3);
    QCOMPARE(QFileInfo(kept[0].path).fileName(), QStringLiteral("kestrova-2026-05-01_09-05-01.db"));
    QCOMPARE(QFileInfo(kept[1].path).fileName(), QStringLiteral("kestrova-2026-05-01_09-05-00-2.db"));
    QCOMPARE(shop.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'last_backup_at'")),
             QStringLiteral("2026-05-01 09:05:01"));
    for (const BackupFile& backup : kept)
        Backups::check(backup.path);

    // A kept number that is no number never deletes every backup.
    shop.set(QStringLiteral("backup_keep"), QStringLiteral("0"));
    now = now.addSecs(60);
    backups.back_up_now(shop.access().actor());
    QCOMPARE(int(backups.list().size()), 4);
}

void TestBackup::one_backup_is_due_each_day_and_two_days_without_is_overdue()
{
    TestShop shop;
    Backups backups(shop.store());
    QDateTime now(QDate(2026, 5, 1), QTime(8, 0, 0));
    backups.set_clock([&] { return now; });
    QVERIFY(backups.due());
    QVERIFY(backups.overdue());
    QVERIFY(!backups.last_good_backup());

    QVERIFY(backups.back_up_if_due().has_value());
    QCOMPARE(backups.folder(), QDir(QFileInfo(shop.db_file()).absolutePath()).filePath(QStringLiteral("backups")));
    now = QDateTime(QDate(2026, 5, 1), QTime(23, 59, 0));
    QVERIFY(!backups.due());
    QVERIFY(!backups.back_up_if_due().has_value());
    QCOMPARE(int(backups.list().size()), 1);

    now = QDateTime(QDate(2026, 5, 2), QTime(0, 1, 0)); // the next day's first start
    QVERIFY(backups.due());
    QVERIFY(!backups.overdue());
    now = QDateTime(QDate(2026, 5, 3), QTime(7, 59, 0));
    QVERIFY(!backups.overdue());
    now = QDateTime(QDate(2026, 5, 3), QTime(8, 1, 0));
    QVERIFY(backups.overdue());

    // The folder counts too: a backup there newer than the recorded time (another till's,
    // or one the restored store does not remember) is the last good one.
    shop.set(QStringLiteral("last_backup_at"), QString());
    QCOMPARE(*backups.last_good_backup(), QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0)));
    QFile::copy(backups.list().front().path,
                QDir(backups.folder()).filePath(QStringLiteral("kestrova-2026-05-03_06-00-00.db")));
    QCOMPARE(*backups.last_good_backup(), QDateTime(QDate(2026, 5, 3), QTime(6, 0, 0)));
    QVERIFY(!backups.due());
}

void TestBackup::a_backup_that_cannot_be_written_leaves_nothing()
{
    TestShop shop;
    QTemporaryDir scratch;
    Backups backups(shop.store());
    // A folder that cannot be made: its parent is a file (an unplugged stick's drive
    // letter fails the same way).
    QFile blocker(scratch.filePath(QStringLiteral("not a folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shop.set(QStringLiteral("backup_folder"), scratch.filePath(QStringLiteral("not a folder/backups")));
    QVERIFY_THROWS_EXCEPTION(StoreError, backups.back_up_now(shop.access().actor()));
    QVERIFY(!backups.last_good_backup());

    // A folder that exists but cannot be written (a write-protected stick).
    const QString folder = scratch.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    shop.set(QStringLiteral("backup_folder"), folder);
    {
        ReadOnlyFolder read_only(folder);
        if (!read_only.ok())
            QSKIP("This file system cannot make a folder read-only for this user");
        QVERIFY_THROWS_EXCEPTION(StoreError, backups.back_up_now(shop.access().actor()));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!backups.last_good_backup());
    QVERIFY(backups.due());
    // Once the folder can be written again, the next one succeeds.
    backups.back_up_now(shop.access().actor());
    QCOMPARE(int(backups.list().size()), 1);
}

void TestBackup::store_on_a_server_is_backed_up_on_the_server()
{
    KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL);
    Backups backups(shop.store());
    // Never a backup to make nor one to warn of, though there has never been one here...
    QVERIFY(!backups.last_good_backup());
    QVERIFY(!backups.due());
    QVERIFY(!backups.overdue());
    QVERIFY(!backups.back_up_if_due());
    // ...and asked for one, the till says where backups are made.
    try {
        backups.back_up_now(shop.access().actor());
        QFAIL("a store on a server was backed up as a file");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("on the server")), e.what());
    }
}

void TestBackup::backups_and_restores_are_the_owners_data()
{
    QTest::addColumn<QString>("op"); // "backup" or "restore"
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("record"); // "user:approved by" of its audit row; "" when refused
    for (const char* op : {"backup", "restore"}) {
        const auto row = [&](const char* who, const char* record) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(op), QLatin1String(who))))
                << QString::fromLatin1(op) << QString::fromLatin1(who) << QString::fromLatin1(record);
        };
        row("PINs off", "-:-");
        row("owner", "Malee:-");
        row("cashier", "");
        row("cashier with the owner's PIN", "Nok:Malee");
        row("cashier with an approval for something else", "");
        row("nobody signed in", "");
    }
}

void TestBackup::backups_and_restores_are_the_owners()
{
    QFETCH(QString, op);
    QFETCH(QString, who);
    QFETCH(QString, record);
    TestShop shop;
    shop.add(QStringLiteral("Before"), 1);
    Backups backups(shop.store());
    Access& access = shop.access();
    QString backup;
    if (who != QLatin1String("PINs off")) {
        access.create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
        access.add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, access.actor());
    }
    if (op == QLatin1String("restore"))
        backup = backups.back_up_now(access.actor()).path;
    const std::int64_t cashier = shop.scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Nok'")).toLongLong();
    if (who.startsWith(QLatin1String("cashier")))
        access.sign_in(cashier, CASHIER_PIN);
    if (who == QLatin1String("nobody signed in"))
        access.sign_out();
    std::optional<Approval> approval;
    if (who == QLatin1String("cashier with the owner's PIN"))
        approval = access.approve(OWNER_PIN, {Permission::Backups});
    if (who == QLatin1String("cashier with an approval for something else"))
        approval = access.approve(OWNER_PIN, {Permission::Settings});
    const Actor actor = access.actor(approval);
    shop.add(QStringLiteral("After"), 2);
    const QStringList backups_before = backup_names(backups.folder());
    const QString data_folder = QFileInfo(shop.db_file()).absolutePath();
    const QStringList data_before = QDir(data_folder).entryList(QDir::Files);

    const bool allowed = !record.isEmpty();
    try {
        if (op == QLatin1String("backup"))
            backups.back_up_now(actor);
        else
            backups.restore(backup, actor);
        QVERIFY2(allowed, "done without the owner");
    } catch (const PermissionRefused& refused) {
        QVERIFY2(!allowed, refused.what());
        QCOMPARE(refused.why,
                 who == QLatin1String("nobody signed in") ? PermissionRefused::Why::NotSignedIn
                                                          : PermissionRefused::Why::NeedsOwner);
    }

    const QString till = shop.store().till_name();
    const QStringList rows = audit_rows(shop, op);
    if (allowed) {
        // Exactly one row, naming who and who approved: a restore's is in the restored store.
        QCOMPARE(rows, QStringList{record.replace(QLatin1Char(':'), QLatin1Char('|')) + QLatin1Char('|') + till});
        if (op == QLatin1String("backup")) {
            QCOMPARE(backup_names(backups.folder()).size(), backups_before.size() + 1);
        } else {
            QCOMPARE(shop.count(QStringLiteral("products")), 1);
            QVERIFY(shop.scalar(QStringLiteral("SELECT detail FROM audit_log WHERE action = 'restore'"))
                        .startsWith(QDir::toNativeSeparators(backup)));
        }
    } else {
        // Nothing done, nothing left behind, nothing on the record.
        QCOMPARE(rows, QStringList());
        QCOMPARE(backup_names(backups.folder()), backups_before);
        QCOMPARE(QDir(data_folder).entryList(QDir::Files), data_before);
        QCOMPARE(shop.count(QStringLiteral("products")), 2);
    }
}

void TestBackup::backup_from_before_pins_is_refused_while_pins_are_on()
{
    TestShop shop;
    shop.add(QStringLiteral("Rice"), 20);
    Backups backups(shop.store());
    const QString before_pins = backups.back_up_now(shop.access().actor()).path;
    shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
    shop.add(QStringLiteral("Tea"), 10);
    const QString data_folder = QFileInfo(shop.db_file()).absolutePath();
    const QStringList data_before = QDir(data_folder).entryList(QDir::Files);
    try {
        backups.restore(before_pins, shop.access().actor());
        QFAIL("a backup without an owner switched PINs off");
    } catch (const RestoreRefused& refused) {
        QVERIFY2(QString::fromUtf8(refused.what()).contains(QLatin1String("before PINs were switched on")),
                 refused.what());
    }
    QVERIFY(shop.access().enabled());
    QCOMPARE(shop.count(QStringLiteral("products")), 2);
    QCOMPARE(QDir(data_folder).entryList(QDir::Files), data_before);
    // A backup made with PINs on is restored as usual.
    const QString with_pins = backups.back_up_now(shop.access().actor()).path;
    shop.add(QStringLiteral("Water"), 7);
    backups.restore(with_pins, shop.access().actor());
    QCOMPARE(shop.count(QStringLiteral("products")), 2);
    QVERIFY(shop.access().enabled());
}

namespace {

void issue_documents(TestShop& shop)
{
    shop.set("store_name", "ร้านสมชาย");
    shop.set("store_address", "12 ถนนสุขุมวิท กรุงเทพฯ 10110");
    shop.set("tax_enabled", "1");
    shop.set("tax_invoice_mode", "1");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
    shop.set("pos_registration", "E051234567890");
}

// Each number of `later` is above the same of `earlier`.
void goes_on_after(const Round& later, const Round& earlier)
{
    QVERIFY2(later.sale > earlier.sale, qPrintable(QString::number(later.sale)));
    QVERIFY2(later.invoice > earlier.invoice, qPrintable(QString::number(later.invoice)));
    QVERIFY2(later.full_invoice > earlier.full_invoice, qPrintable(QString::number(later.full_invoice)));
    QVERIFY2(later.refund > earlier.refund, qPrintable(QString::number(later.refund)));
    QVERIFY2(later.credit_note > earlier.credit_note, qPrintable(QString::number(later.credit_note)));
    QVERIFY2(later.z > earlier.z, qPrintable(QString::number(later.z)));
}

// The files of `before` are there as they were, and four more: the new round's receipt,
// refund, full tax invoice and credit note, under their own names.
void files_kept(TestShop& shop, const std::map<QString, QByteArray>& before, const Round& round)
{
    const std::map<QString, QByteArray> now = document_files(shop);
    for (const auto& [name, hash] : before)
        QVERIFY2(now.count(name) && now.at(name) == hash, qPrintable(name + QStringLiteral(" was written over")));
    QCOMPARE(now.size(), before.size() + 4);
    QVERIFY(now.count(QStringLiteral("receipt_%1.txt").arg(round.sale)));
    QVERIFY(now.count(QStringLiteral("refund_%1.txt").arg(round.refund)));
    QVERIFY(now.count(QStringLiteral("credit_note_%1.txt").arg(credit_note_number(round.credit_note))));
}

} // namespace

void TestBackup::restore_never_sets_a_number_back_nor_writes_over_a_document()
{
    TestShop shop;
    issue_documents(shop);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 20, 100);
    Backups backups(shop.store());
    const Round first = trade(shop, rice);
    QVERIFY(first.invoice > 0 && first.full_invoice > 0 && first.z > 0);
    const QString backup = backups.back_up_now(shop.access().actor()).path;
    const Round second = trade(shop, rice);
    goes_on_after(second, first);
    const std::map<QString, QByteArray> printed = document_files(shop);

    backups.restore(backup, shop.access().actor());
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    const Round third = trade(shop, rice);
    goes_on_after(third, second);
    files_kept(shop, printed, third);
    // The restored store's tax invoices still run without a gap in what it holds.
    QCOMPARE(shop.store().sales().get_transaction(third.sale)->invoice_no,
             std::optional<std::int64_t>(second.invoice + 1));
}

void TestBackup::store_put_back_by_hand_goes_on_after_the_numbers_noted_beside_it()
{
    TestShop shop;
    issue_documents(shop);
    const std::int64_t rice = shop.add(QStringLiteral("Rice"), 20, 100);
    trade(shop, rice);
    const QString backup = Backups(shop.store()).back_up_now(shop.access().actor()).path;
    const Round second = trade(shop, rice);
    const std::map<QString, QByteArray> printed = document_files(shop);

    // The program closed, the backup copied over the store by hand, the program started.
    shop.close();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(shop.db_file() + suffix);
    QVERIFY(QFile::copy(backup, shop.db_file()));
    shop.restart();
    QCOMPARE(shop.count(QStringLiteral("transactions")), 1);
    const Round third = trade(shop, rice);
    goes_on_after(third, second);
    files_kept(shop, printed, third);
}

KESTROVA_TEST_MAIN(TestBackup)
#include "test_backup.moc"
