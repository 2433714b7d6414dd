// The shop's data from the settings page, as the owner works it: the backup folder
// chosen, a backup made now and restored (or not), the sales page warning of an old
// backup, products from a real CSV file through the preview, lists to a CSV file read back,
// and the data and receipts folders opened. With PINs on, a cashier's backup and restore
// wait for the owner's PIN; a receipt printer "device" that is an ordinary file is refused.

#include "core/data/backups.h"
#include "core/data/csv_reader.h"
#include "core/store/catalogue.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/catalogue/import_dialog.h"
#include "ui/catalogue/import_rows_model.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/export_dialog.h"
#include "ui/sales/pos_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/data_table_view.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Builds one "name price" string per catalogue product and sorts the list, so tests can compare it
// whatever order the catalogue returns. QString::arg on a double uses the shortest form, so a
// price of 1.0 reads "Before 1".
QStringList product_names(TestShop& shop)
{
    QStringList names;
    for (const ProductRow& product : shop.store().catalogue().get_all_products())
        names << QStringLiteral("%1 %2").arg(product.name).arg(product.price);
    std::sort(names.begin(), names.end());
    return names;
}

// Reads the text of the QLabel with the given object name on a page or dialog.
QString label(const QWidget* page, const char* name)
{
    return find<QLabel>(page, name)->text();
}

// A QVERIFY failure here records the test as failed but returns only from this helper, so the
// calling test goes on to its next line.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns bare file names, not paths, of plain files matching the pattern, sorted by name; callers
// join them to the folder with QDir::filePath when they need the full path.
QStringList files_in(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// The owner's and the cashier's PINs for the PIN-approval test; the digits are pressed one by one
// on the approval dialog.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// The audit rows of `action`: "user|approved by" each.
QString audit_of(TestShop& shop, const QString& action)
{
    // COALESCE turns a missing user or approver into "-", so the owner's own backup reads
    // "Malee|-". ORDER BY id keeps the rows in the order they were logged. The action is put into
    // the SQL text as it is, and callers pass only fixed words.
    return shop.rows(QStringLiteral("SELECT COALESCE(user_name, '-'), COALESCE(approved_by_name, '-') FROM audit_log"
                                    " WHERE action = '%1' ORDER BY id")
                         .arg(action));
}

// SHA-256 of the whole file, or an empty array when it cannot be opened; comparing two hashes
// shows whether the store file's bytes changed.
QByteArray hash_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

} // namespace

// A Qt test class. QtTest runs each private slot as a test, and each *_data slot supplies the rows
// its matching test runs once per row. _boxes watches for message boxes that no test expected.
class TestShopData : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void back_up_now_then_restore_data();
    void back_up_now_then_restore();
    void restored_store_shows_on_the_sales_page();
    void sales_page_warns_when_no_backup_is_recent_data();
    void sales_page_warns_when_no_backup_is_recent();
    void import_previews_every_row_and_stores_only_when_confirmed_data();
    void import_previews_every_row_and_stores_only_when_confirmed();
    void file_that_is_no_product_list_is_refused_before_any_preview();
    void export_writes_a_spreadsheet_that_reads_back_data();
    void export_writes_a_spreadsheet_that_reads_back();
    void a_cashiers_export_needs_the_owner();
    void folders_open_data();
    void folders_open();
    void cashier_backs_up_and_restores_with_the_owners_pin_data();
    void cashier_backs_up_and_restores_with_the_owners_pin();
    void printer_device_that_is_a_file_is_refused_on_the_page();
};

// QtTest calls this after every test function and every data row. Resetting the queued answer
// stops an unused answer from one row being given to a box in the next.
void TestShopData::cleanup()
{
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
    MessageBox::set_next_answer(MessageBox::NoButton);
}

// Rows for the backup-then-restore test. "box" is the start of the last message box's text, or
// empty when no box should follow the backup's own. "safety_copies" counts the copies of the
// current data kept before a restore; only an actual restore makes one.
void TestShopData::back_up_now_then_restore_data()
{
    QTest::addColumn<QString>("offered"); // "backup", "damaged" or "" (the chooser cancelled)
    QTest::addColumn<bool>("answer_yes");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QString>("box"); // the start of the last box's text; "" for none after the backup's
    QTest::addColumn<int>("safety_copies");

    // The sorted product list when nothing is restored: "After 2" sorts before "Before 1".
    const QStringList both = {"After 2", "Before 1"};
    QTest::newRow("restored") << "backup" << true << QStringList({"Before 1"})
                              << "The backup is restored. The data as it was before is kept as" << 1;
    // Answering No leaves the restore question as the last box shown.
    QTest::newRow("not confirmed") << "backup" << false << both << "Replace all of the shop's data by the backup" << 0;
    QTest::newRow("damaged file refused") << "damaged" << true << both << "The backup could not be restored." << 0;
    // An empty path stands for a cancelled chooser, so no question is asked and the box count must
    // stay the same.
    QTest::newRow("chooser cancelled") << "" << true << both << "" << 0;
}

void TestShopData::back_up_now_then_restore()
{
    QFETCH(QString, offered);
    QFETCH(bool, answer_yes);
    QFETCH(QStringList, products);
    QFETCH(QString, box);
    QFETCH(int, safety_copies);
    TestShop shop("en");
    shop.add("Before", 1.0);
    QTemporaryDir stick;
    SettingsScreen page(shop.context());
    show_page(&page);
    // A fresh shop has never been backed up, so the page shows "None yet".
    QCOMPARE(label(&page, "last_backup"), QStringLiteral("None yet"));

    // The next chooser call returns this folder. The setting keeps the path as given, while the
    // label shows it with the platform's separators.
    FileChooser::set_next_path(stick.path());
    click(find<QPushButton>(&page, "backup_folder_btn"));
    QCOMPARE(shop.store().settings().get_setting("backup_folder"), stick.path());
    QCOMPARE(label(&page, "backup_folder"), QDir::toNativeSeparators(stick.path()));

    // Queues the answer for the box that reports the written backup.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "backup_now_btn"));
    // Exactly one .db file must land in the chosen folder; its full path is then compared with the
    // path named in the box.
    const QStringList backups = files_in(stick.path(), "*.db");
    QCOMPARE(backups.size(), 1);
    const QString backup = QDir(stick.path()).filePath(backups.first());
    QCOMPARE(MessageBox::last().text, QStringLiteral("The backup is written:\n") + QDir::toNativeSeparators(backup));
    // The last-backup label must start with today's ISO date (yyyy-MM-dd), so the backup just made
    // is the one recorded.
    QVERIFY2(label(&page, "last_backup").startsWith(QDate::currentDate().toString(Qt::ISODate)),
             qPrintable(label(&page, "last_backup")));

    // A product added after the backup, so that a restore shows up as its disappearance from the
    // list.
    shop.add("After", 2.0);
    QString chosen;
    if (offered == QLatin1String("backup")) {
        chosen = backup;
    } else if (offered == QLatin1String("damaged")) {
        // The damaged file is a copy of the real backup with 8192 bytes overwritten from offset
        // 4096. Its first 4096 bytes and its .db name are unchanged.
        chosen = QDir(stick.path()).filePath("damaged.db");
        QFile::copy(backup, chosen);
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        file.write(QByteArray(8192, '\x5a'));
    }
    // In the "chooser cancelled" row, chosen stays empty.
    FileChooser::set_next_path(chosen);
    // The box count before the restore, so the cancelled row can prove that no box appeared.
    const int boxes = MessageBox::last().count;
    // Answers are queued in the order the boxes appear: first the Yes/No restore question, then Ok
    // for the result box.
    MessageBox::set_next_answer(answer_yes ? MessageBox::Yes : MessageBox::No);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "restore_btn"));
    // Drops any queued answer left unused, such as the Ok when the question was answered No.
    MessageBox::set_next_answer(MessageBox::NoButton);

    QCOMPARE(product_names(shop), products);
    if (box.isEmpty())
        QCOMPARE(MessageBox::last().count, boxes);
    else
        QVERIFY2(MessageBox::last().text.startsWith(box), qPrintable(MessageBox::last().text));
    // Safety copies are written beside the store's database file and named
    // pos-before-restore-*.db.
    const QString data_folder = QFileInfo(shop.db_file()).absolutePath();
    QCOMPARE(files_in(data_folder, "pos-before-restore-*.db").size(), safety_copies);
}

void TestShopData::restored_store_shows_on_the_sales_page()
{
    TestShop shop("en");
    shop.add("Before", 1.0);
    // The backup is made directly through Backups, not through the page, so this test covers only
    // the restore seen through the main window.
    const QString backup = Backups(shop.store()).back_up_now(shop.access().actor()).path;
    shop.add("After", 2.0);
    MainWindow window(shop.context());
    window.show();
    auto* sales = find<QWidget>(&window, "pos_screen");
    // Before the restore, the sales page shows both products, listed by name.
    QCOMPARE(quick_names(sales), QStringList({"After", "Before"}));

    click(find<QPushButton>(&window, "nav_settings"));
    FileChooser::set_next_path(backup);
    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    // The restore button is found on the settings page inside the window after navigating to it;
    // the two queued answers confirm the restore and dismiss the result box.
    click(find<QPushButton>(&window, "restore_btn"));
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("The backup is restored.")),
             qPrintable(MessageBox::last().text));
    click(find<QPushButton>(&window, "nav_sales"));
    // The sales page may reload only some time after it is shown again, so this waits up to
    // WAIT_MS for the list to drop "After".
    QTRY_COMPARE_WITH_TIMEOUT(quick_names(sales), QStringList({"Before"}), WAIT_MS);
}

void TestShopData::sales_page_warns_when_no_backup_is_recent_data()
{
    // The warning text speaks of 2 days: three days ago is too old, yesterday is recent enough.
    QTest::addColumn<int>("days_ago"); // of the recorded last backup; -1: never
    QTest::addColumn<bool>("warned");
    QTest::newRow("never") << -1 << true;
    QTest::newRow("three days ago") << 3 << true;
    QTest::newRow("yesterday") << 1 << false;
}

void TestShopData::sales_page_warns_when_no_backup_is_recent()
{
    QFETCH(int, days_ago);
    QFETCH(bool, warned);
    TestShop shop("en");
    // With -1 no last_backup_at setting is written, which stands for "never backed up".
    if (days_ago >= 0)
        shop.set("last_backup_at", QDateTime::currentDateTime().addDays(-days_ago).toString("yyyy-MM-dd HH:mm:ss"));
    POSScreen page(shop.context());
    show_page(&page);
    auto* warning = find<QLabel>(&page, "backup_warning");
    QCOMPARE(warning->isVisible(), warned);
    if (warned)
        QCOMPARE(warning->text(), QStringLiteral("⚠  No backup in the last 2 days: back up on the Settings page."));

    // A backup made meanwhile takes the warning away when the page shows again.
    Backups(shop.store()).back_up_now(shop.access().actor());
    // Hiding and showing the page again makes it check the last backup anew; the backup made just
    // before must clear the warning.
    page.hide();
    page.show();
    QVERIFY(!warning->isVisible());
}

void TestShopData::import_previews_every_row_and_stores_only_when_confirmed_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("products");
    // On confirm, barcode 8850001 updates "Old water" to the file's name and price 7, and the cola
    // row is added with its quoted comma kept.
    QTest::newRow("confirmed") << true << QStringList({"Cola, can 15", "น้ำดื่มสิงห์ 7"});
    // Cancelling stores nothing, so only the product made before the import remains.
    QTest::newRow("cancelled") << false << QStringList({"Old water 5"});
}

void TestShopData::import_previews_every_row_and_stores_only_when_confirmed()
{
    QFETCH(bool, confirm);
    QFETCH(QStringList, products);
    TestShop shop("en");
    // The existing product whose barcode 8850001 makes the file's first data row an update, not an
    // add.
    shop.add("Old water", 5.0, 10, "8850001");
    QTemporaryDir folder;
    const QString csv = folder.filePath("products.csv");
    // The file starts with a UTF-8 byte-order mark and uses CRLF line ends. It has an extra
    // "colour" column, a quoted field holding a comma, a price that is not a number, a barcode
    // repeated from row 3, and a row with an empty barcode and name. The last row is joined as raw
    // bytes so that a real NUL byte is written into the file.
    write_file(csv,
               QByteArray("\xEF\xBB\xBF")
                   + QStringLiteral("barcode,name,price,stock,colour\r\n"
                                    "8850001,น้ำดื่มสิงห์,7,48,blue\r\n"
                                    "8850002,\"Cola, can\",15,30,red\r\n"
                                    "8850003,Bad price,abc,1,\r\n"
                                    "8850002,Same barcode,10,1,\r\n"
                                    ",,5,1,\r\n")
                         .toUtf8()
                   + QByteArray("8850004,Nul") + QByteArray(1, '\0') + QByteArray("name,5,1,\r\n"));
    SettingsScreen page(shop.context());
    show_page(&page);
    FileChooser::set_next_path(csv);
    click(find<QPushButton>(&page, "import_btn"));
    auto* dialog = shown<ImportDialog>("import_dialog");
    QVERIFY(dialog);

    auto* table = find<DataTableView>(dialog, "import_table");
    // Row numbers count the header as row 1, so the six data rows are rows 2 to 7.
    QCOMPARE(column(table, ImportRowsModel::Row), QStringList({"2", "3", "4", "5", "6", "7"}));
    QCOMPARE(column(table, ImportRowsModel::Fate),
             QStringList({"Update", "Add", "Refused", "Refused", "Refused", "Refused"}));
    // The duplicate is refused with a pointer to row 3, where barcode 8850002 first appeared; only
    // the first row with a given barcode is kept.
    QCOMPARE(column(table, ImportRowsModel::Reason),
             QStringList({"", "", "The price is not a number.", "The barcode is already on row 3 of the file.",
                          "The name is empty.",
                          "The row holds a control character (a NUL or the like), which no product may hold."}));
    // A refused row shows its cells to find it by, the NUL as a mark and not as the end of the text.
    QCOMPARE(cell(table, 5, ImportRowsModel::Name), QStringLiteral("8850004, Nul\uFFFDname, 5, 1, "));
    // The counts are 1 add (row 3), 1 update (row 2) and 4 refused (rows 4 to 7), and the unread
    // "colour" column is named.
    QCOMPARE(label(dialog, "import_summary"),
             QStringLiteral("1 to add, 1 to update, 4 refused. Nothing is stored until you confirm.\n"
                            "Columns not read: colour"));
    // The confirm button counts only the rows to be stored: 1 add plus 1 update gives 2.
    QCOMPARE(find<QPushButton>(dialog, "import_confirm_btn")->text(), QStringLiteral("Store 2 products"));
    QCOMPARE(product_names(shop), QStringList({"Old water 5"})); // the preview stores nothing

    if (confirm) {
        MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(dialog, "import_confirm_btn"));
        QCOMPARE(MessageBox::last().text, QStringLiteral("2 products are stored."));
    } else {
        click(find<QPushButton>(dialog, "import_cancel_btn"));
    }
    // The dialog closes after either button; the store is compared only once it is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<ImportDialog>(), WAIT_MS);
    QCOMPARE(product_names(shop), products);
}

void TestShopData::file_that_is_no_product_list_is_refused_before_any_preview()
{
    TestShop shop("en");
    QTemporaryDir folder;
    const QString csv = folder.filePath("prices.csv");
    // The header has no column a product list needs, so the file is refused with a box and no
    // preview dialog opens.
    write_file(csv, "code,amount\n1,2\n");
    SettingsScreen page(shop.context());
    show_page(&page);
    FileChooser::set_next_path(csv);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "import_btn"));
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("The file could not be read as a list of products.\n")),
             qPrintable(MessageBox::last().text));
    QVERIFY(!is_showing<ImportDialog>());
    // Nothing may be stored from a refused file; the shop started with no products.
    QCOMPARE(shop.count("products"), 0);
}

void TestShopData::export_writes_a_spreadsheet_that_reads_back_data()
{
    // Rows for the export test. "cell" is the column index, within each data row, of the value
    // given in "found". An empty "found" means only the header line is written.
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("from_days"); // the range's first day, days from today
    QTest::addColumn<QString>("header"); // the first column's name
    QTest::addColumn<QStringList>("found"); // one cell of each row under the header
    QTest::addColumn<int>("cell");

    // A name that a spreadsheet would take as a formula is written with a leading quote; the Thai
    // name must come back unchanged through UTF-8.
    QTest::newRow("products") << "Products" << 0 << "barcode" << QStringList({"'=HYPERLINK(\"x\")", "น้ำดื่ม"}) << 1;
    QTest::newRow("sales of today") << "Sales with their lines" << 0 << "sale_id" << QStringList({"น้ำดื่ม"}) << 12;
    // A range starting tomorrow leaves out today's sale, so only the header is written.
    QTest::newRow("sales from tomorrow: none") << "Sales with their lines" << 1 << "sale_id" << QStringList() << 12;
    QTest::newRow("expenses") << "Expenses" << 0 << "date" << QStringList({"ค่าเช่า"}) << 3;
    QTest::newRow("refunds") << "Refunds and voids" << 0 << "refund_id" << QStringList({"Dented"}) << 9;
    QTest::newRow("returns") << "Returns without a receipt" << 0 << "return_no" << QStringList({"ไม่มีใบเสร็จ"}) << 8;
    QTest::newRow("returns from tomorrow: none")
        << "Returns without a receipt" << 1 << "return_no" << QStringList() << 8;
}

void TestShopData::export_writes_a_spreadsheet_that_reads_back()
{
    QFETCH(QString, what);
    QFETCH(int, from_days);
    QFETCH(QString, header);
    QFETCH(QStringList, found);
    QFETCH(int, cell);
    TestShop shop("en");
    // Stock 10 and barcode 8850001; the returned id is used for the sale line and the return line.
    const std::int64_t water = shop.add("น้ำดื่ม", 7.0, 10, "8850001");
    // Stock 0 for the formula-like name; it is there only to check how the products export writes
    // such a name.
    shop.add("=HYPERLINK(\"x\")", 1.0, 0); // a name that a spreadsheet would run, but for its quote
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    shop.sale_at(today + " 09:00:00", {{water, 2}});
    shop.expense_at(today + " 10:00:00", 100.0, "Rent", "ค่าเช่า");
    NewRefund refund;
    // The refund takes back 1 unit of the first line of the only sale, with the reason that the
    // refunds export must show.
    refund.transaction_id = shop.store().sales().get_transactions().at(0).id;
    refund.lines = {RefundLineRequest{shop.store().sales().get_transaction_items(refund.transaction_id).at(0).id, 1}};
    refund.reason = QStringLiteral("Dented");
    shop.store().refunds().save_refund(refund, shop.access().actor());
    // A return without a receipt of 1 unit at 7.0, paid back in cash, whose note is the value the
    // returns export must show.
    shop.return_at(today + " 11:00:00", {{water, 1, 7.0}}, PaymentType::Cash, QStringLiteral("ไม่มีใบเสร็จ"));
    QTemporaryDir folder;
    const QString out = folder.filePath("out.csv");

    SettingsScreen page(shop.context());
    show_page(&page);
    click(find<QPushButton>(&page, "export_btn"));
    auto* dialog = shown<ExportDialog>("export_dialog");
    QVERIFY(dialog);
    choose(find<QComboBox>(dialog, "export_kind"), what);
    // The products list has no date range, so the "from" date is disabled only for that kind.
    QCOMPARE(find<QDateEdit>(dialog, "export_from")->isEnabled(), what != QLatin1String("Products"));
    // When from_days is 0, the dialog's own starting date is kept; the today rows must still be
    // found with it.
    if (from_days)
        enter_date(find<QDateEdit>(dialog, "export_from"), QDate::currentDate().addDays(from_days));
    FileChooser::set_next_path(out);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "export_save_btn"));
    // The box reports the number of data rows, not counting the header, then the path with the
    // platform's separators.
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("Rows written: %1\n%2").arg(found.size()).arg(QDir::toNativeSeparators(out)));

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // peek reads the first three bytes without moving the read position: the file must start with
    // the UTF-8 byte-order mark.
    QVERIFY(file.peek(3) == QByteArray("\xEF\xBB\xBF"));
    const std::vector<CsvReader::Record> records = CsvReader::read_file(out);
    // CsvReader must read back the header line plus one record per expected row.
    QCOMPARE(int(records.size()), found.size() + 1);
    QCOMPARE(records[0].fields.value(0), header);
    for (int i = 0; i < found.size(); ++i)
        QCOMPARE(records[std::size_t(i) + 1].fields.value(cell), found[i]);
    QTRY_VERIFY_WITH_TIMEOUT(!is_showing<ExportDialog>(), WAIT_MS);
}

void TestShopData::a_cashiers_export_needs_the_owner()
{
    TestShop shop("en");
    shop.add("Tea", 20.0);
    // With an owner created, PINs are on; signing in as the new cashier makes the cashier the
    // acting user for the export.
    shop.access().create_first_owner("Malee", "4821");
    const std::int64_t nok = shop.access().add_user("Nok", Role::Cashier, "1357", shop.access().actor());
    shop.access().sign_in(nok, "1357");
    QTemporaryDir folder;
    const QString out = folder.filePath("out.csv");
    // The page opens with the owner's word; the export is asked for again, on its own.
    ExportDialog dialog(shop.context());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The first pass cancels the PIN prompt and must leave no file; the second enters the owner's
    // PIN digit by digit.
    for (const QString pin : {"cancel", "4821"}) {
        // The path is queued again on each pass, because the chooser is asked each time Save is
        // clicked.
        FileChooser::set_next_path(out);
        click(find<QPushButton>(&dialog, "export_save_btn"));
        auto* prompt = shown<ApprovalDialog>("approval_dialog");
        QVERIFY(prompt);
        QCOMPARE(find<QLabel>(prompt, "approval_text")->text(),
                 QStringLiteral("An owner's PIN is needed to export the shop's lists."));
        if (pin == QLatin1String("cancel")) {
            click(find<QPushButton>(prompt, "approval_cancel"));
            QTRY_VERIFY_WITH_TIMEOUT(!is_showing<ApprovalDialog>(), WAIT_MS);
            QVERIFY(!QFile::exists(out));
            continue;
        }
        for (const QChar digit : pin)
            click(find<QPushButton>(prompt, QStringLiteral("pin_digit_") + digit));
        MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(prompt, "pin_ok"));
    }
    // The file is written after the approval, so the test waits for it to appear.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), WAIT_MS);
    // The audit row names the cashier as the user and the owner as the approver, and records the
    // kind, row count and file name.
    QCOMPARE(shop.rows("SELECT user_name, approved_by_name, detail FROM audit_log WHERE action = 'export'"),
             QStringLiteral("Nok|Malee|products: 1 rows → out.csv"));
}

void TestShopData::folders_open_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown"); // the label beside it
    QTest::newRow("data folder") << "open_data_folder_btn"
                                 << "data_folder";
    // The receipts folder may not exist yet; opening it must create it.
    QTest::newRow("receipts folder, made when missing") << "open_receipts_folder_btn"
                                                        << "receipts_folder";
}

void TestShopData::folders_open()
{
    QFETCH(QString, button);
    QFETCH(QString, shown);
    TestShop shop("en");
    SettingsScreen page(shop.context());
    show_page(&page);
    // The data folder is the folder that holds the database file.
    const QString expected
        = shown == QLatin1String("data_folder") ? QFileInfo(shop.db_file()).absolutePath() : shop.receipts_dir();
    QCOMPARE(label(&page, qPrintable(shown)), QDir::toNativeSeparators(expected));
    click(find<QPushButton>(&page, button));
    // FileChooser records the folder it was asked to show instead of opening it, so the test
    // compares that path.
    QCOMPARE(FileChooser::last_shown_folder(), expected);
    QVERIFY(QDir(expected).exists());
}

void TestShopData::cashier_backs_up_and_restores_with_the_owners_pin_data()
{
    QTest::addColumn<bool>("owner_answers"); // false: the prompt is cancelled
    QTest::newRow("the owner gives the PIN") << true;
    QTest::newRow("the prompt is cancelled") << false;
}

void TestShopData::cashier_backs_up_and_restores_with_the_owners_pin()
{
    QFETCH(bool, owner_answers);
    TestShop shop("en");
    shop.add("Before", 1.0);
    Access& access = shop.access();
    access.create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
    const std::int64_t nok = access.add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, access.actor());
    // The owner's own backup to restore later, made before the cashier's turn.
    const QString owners_backup = Backups(shop.store()).back_up_now(access.actor()).path;
    shop.add("After", 2.0);
    access.sign_in(nok, CASHIER_PIN);
    SettingsScreen page(shop.context());
    show_page(&page);
    // No folder is chosen in this test, so the page writes to the folder that Backups reports.
    const QString folder = Backups(shop.store()).folder();
    const int backups_before = int(files_in(folder, "*.db").size());

    // "Back up now": the owner's PIN is asked for this backup.
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "backup_now_btn"));
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    if (owner_answers) {
        press_pin(prompt, OWNER_PIN);
        QTRY_VERIFY(!prompt->isVisible());
        QTRY_COMPARE(int(files_in(folder, "*.db").size()), backups_before + 1);
        QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("The backup is written")),
                 qPrintable(MessageBox::last().text));
        // Two backup rows in id order: the owner's own backup without an approver, then the
        // cashier's approved by the owner.
        QCOMPARE(audit_of(shop, "backup"), QStringLiteral("Malee|-,Nok|Malee"));
    } else {
        click(find<QPushButton>(prompt, "approval_cancel"));
        QTRY_VERIFY(!prompt->isVisible());
        // Cancelling the prompt writes no backup and adds no audit row.
        QCOMPARE(int(files_in(folder, "*.db").size()), backups_before);
        QCOMPARE(audit_of(shop, "backup"), QStringLiteral("Malee|-"));
    }
    MessageBox::set_next_answer(MessageBox::NoButton);

    // "Restore…": the file chosen, the question answered, then the owner's PIN.
    FileChooser::set_next_path(owners_backup);
    // The Yes answers the restore question, which comes before the PIN prompt; the Ok dismisses
    // the result box.
    MessageBox::set_next_answer(MessageBox::Yes);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "restore_btn"));
    prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    if (owner_answers) {
        press_pin(prompt, OWNER_PIN);
        QTRY_VERIFY(!prompt->isVisible());
        QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("The backup is restored.")),
                 qPrintable(MessageBox::last().text));
        QCOMPARE(product_names(shop), QStringList({"Before 1"}));
        // The restored store holds its own record of the restore, naming both.
        QCOMPARE(audit_of(shop, "restore"), QStringLiteral("Nok|Malee"));
    } else {
        click(find<QPushButton>(prompt, "approval_cancel"));
        QTRY_VERIFY(!prompt->isVisible());
        QCOMPARE(product_names(shop), QStringList({"After 2", "Before 1"}));
        QCOMPARE(audit_of(shop, "restore"), QString());
        // A cancelled restore keeps no safety copy either.
        QCOMPARE(files_in(QFileInfo(shop.db_file()).absolutePath(), "pos-before-restore-*.db"), QStringList());
    }
    MessageBox::set_next_answer(MessageBox::NoButton);
}

void TestShopData::printer_device_that_is_a_file_is_refused_on_the_page()
{
    TestShop shop("en");
    shop.add("Rice", 20.0);
    // The store's bytes before the page is used, to prove later that nothing wrote to the file.
    const QByteArray store_before = hash_of(shop.db_file());
    SettingsScreen page(shop.context());
    show_page(&page);
    // The printer settings sit in a category that must be opened before its fields show.
    open_category(&page, "printer_box");
    auto* fault = find<QLabel>(&page, "printer_address_fault");
    QVERIFY(!fault->isVisible());

    // The owner picks a USB printer and types the store's own path by mistake.
    choose(find<QComboBox>(&page, "printer_kind"), QStringLiteral("USB (device file)"));
    // An ordinary file, the store's own database, is typed as the device path; the fault label
    // must appear and begin with that path.
    type_as_person(find<QLineEdit>(&page, "printer_address"), shop.db_file());
    QVERIFY(fault->isVisible());
    QVERIFY2(fault->text().startsWith(shop.db_file() + QStringLiteral(" is not a printer's device")),
             qPrintable(fault->text()));

    // Neither a test print nor saving writes to it or keeps it.
    MessageBox::set_next_answer(MessageBox::Ok);
    // The test print and the save are both refused with the fault's own text in a box.
    click(find<QPushButton>(&page, "test_print_btn"));
    QCOMPARE(MessageBox::last().text, fault->text());
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "save_btn"));
    QCOMPARE(MessageBox::last().text, fault->text());
    // The refused save keeps the printer kind at "none".
    QCOMPARE(shop.store().settings().get_setting("printer_kind"), QStringLiteral("none"));
    // Equal hashes show that the database file's bytes did not change.
    QCOMPARE(hash_of(shop.db_file()), store_before);

#ifdef Q_OS_UNIX
    // A character device is a printer's: the warning goes, and the page is saved.
    retype(find<QLineEdit>(&page, "printer_address"), QStringLiteral("/dev/null"));
    QVERIFY(!fault->isVisible());
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&page, "save_btn"));
    QCOMPARE(shop.store().settings().get_setting("printer_kind"), QStringLiteral("device"));
    QCOMPARE(shop.store().settings().get_setting("printer_address"), QStringLiteral("/dev/null"));
#endif
    // Drops any answer left queued by the Unix-only part, so none carries into cleanup.
    MessageBox::set_next_answer(MessageBox::NoButton);
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output built from it is included
// right after.
KESTROVA_TEST_MAIN(TestShopData)
#include "test_shop_data.moc"
