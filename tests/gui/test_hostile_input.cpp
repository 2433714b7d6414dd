// Hostile input where a person would type it: very long texts, Thai with combining
// marks, emoji, quotes and SQL punctuation in every text field; numbers that are no
// numbers in the received field; PromptPay IDs no bank can pay; quantities past the
// limit; a discount that eats the whole sale; a receipts folder that is a file; a data
// folder the program cannot write. Each is handled or refused with a clear message;
// none crashes, damages the store or leaves half a sale.

#include "core/database.h"
#include "core/promptpay.h"
#include "core/receipt.h"
#include "support/qr_decode.h"
#include "support/modal_driver.h"
#include "support/store_fixture.h"
#include "ui/inventory.h"
#include "ui/payment_dialog.h"
#include "ui/pos_screen.h"
#include "ui/product_dialog.h"
#include "ui/reports.h"
#include "ui/settings.h"
#include "ui/table_model.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace kestrova;
using kestrova::testing::ModalDriver;
using kestrova::testing::TempStore;

namespace {


// What a person does with a long text: paste it, replacing what the field held.
void paste(QLineEdit* field, const QString& text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void type_number(QAbstractSpinBox* box, const QString& text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
    box->interpretText();
}

void add_hostile_texts()
{
    QTest::addColumn<QString>("text");
    QString long_text;
    while (long_text.size() < 10000)
        long_text += QStringLiteral("น้ำแข็ง 'A' \"B\"; -- 100% a_b 🥤 ");
    long_text.truncate(10000);
    QTest::newRow("10,000 characters") << long_text;
    QTest::newRow("Thai with combining marks") << QStringLiteral("น้ำแข็งใส่ถั่วแดง กึ๋ย ฟ์ ญู่");
    QTest::newRow("emoji") << QStringLiteral("🥤 Cola 👨‍👩‍👧 🇹🇭 ☕️");
    QTest::newRow("quotes") << QStringLiteral("It's \"fresh\" `ok` ’’");
    QTest::newRow("semicolons and a comment") << QStringLiteral("x'); DROP TABLE products; --");
    QTest::newRow("percent") << QStringLiteral("100%");
    QTest::newRow("underscore") << QStringLiteral("_");
}

// The store is sound and every sale in it is whole.
void check_store_is_whole(const TempStore& store)
{
    QCOMPARE(store.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(store.scalar(QStringLiteral("SELECT COUNT(*) FROM transactions t WHERE NOT EXISTS"
                                         " (SELECT 1 FROM transaction_items i WHERE i.transaction_id = t.id)")),
             QStringLiteral("0"));
    QCOMPARE(store.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_logs WHERE reason = 'sale'")),
             store.scalar(QStringLiteral("SELECT COUNT(*) FROM transaction_items")));
    QCOMPARE(store.scalar(QStringLiteral("SELECT COUNT(*) FROM transactions t WHERE abs(t.subtotal -"
                                         " (SELECT SUM(subtotal) FROM transaction_items i"
                                         "  WHERE i.transaction_id = t.id)) > 0.001")),
             QStringLiteral("0"));
}

std::int64_t add(const QString& name, double price, std::int64_t stock, const QString& barcode)
{
    ProductData data;
    data.name = name;
    data.price = price;
    data.stock = stock;
    data.barcode = barcode;
    return add_product(data);
}

void scan(POSScreen& page, const QString& code)
{
    paste(page.search_input, code);
    QTest::keyClick(page.search_input, Qt::Key_Return);
}

long long count_of(const TempStore& store, const QString& table)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

QString file_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    void init();

    void product_form_keeps_what_was_typed_data() { add_hostile_texts(); }
    void product_form_keeps_what_was_typed();
    void expense_note_keeps_what_was_typed_data() { add_hostile_texts(); }
    void expense_note_keeps_what_was_typed();
    void store_settings_keep_what_was_typed_data() { add_hostile_texts(); }
    void store_settings_keep_what_was_typed();

    void received_field_reads_only_plain_amounts_data();
    void received_field_reads_only_plain_amounts();
    void promptpay_id_gives_a_code_or_a_message_data();
    void promptpay_id_gives_a_code_or_a_message();
    void quantity_stops_at_999_data();
    void quantity_stops_at_999();
    void discount_equal_to_the_subtotal_is_a_free_sale();
    void receipts_name_taken_by_a_file_keeps_the_sale();
    void unwritable_data_folder_stops_start_up_data();
    void unwritable_data_folder_stops_start_up();
};

void TestHostileInput::init()
{
    QGuiApplication::clipboard()->clear();
}

void TestHostileInput::product_form_keeps_what_was_typed()
{
    QFETCH(QString, text);
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    ModalDriver driver;
    driver.on_product = [&](ProductDialog* dialog) {
        paste(dialog->barcode, text);
        paste(dialog->name, text);
        paste(dialog->category, text);
        type_number(dialog->price, QStringLiteral("12.5"));
        type_number(dialog->stock, QStringLiteral("40"));
        QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
    InventoryScreen inventory;
    inventory.show();
    QTest::mouseClick(inventory.add_btn, Qt::LeftButton);
    QCOMPARE(driver.box_titles, QStringList());

    const std::vector<ProductRow> products = get_all_products();
    QCOMPARE(products.size(), std::size_t(1));
    QCOMPARE(products[0].name, text);
    QCOMPARE(products[0].category, text);
    QCOMPARE(products[0].barcode.value_or(QString()), text);
    QCOMPARE(products[0].price, 12.5);
    QCOMPARE(inventory.shown_products().size(), std::size_t(1));
    QCOMPARE(inventory.model->index(0, 1).data().toString(), text);

    // The same text finds it on the sales page, scans it into the cart and sells it.
    POSScreen page;
    page.show();
    paste(page.search_input, text);
    if (text.size() >= 2) {   // a search starts from two characters
        QVERIFY(!page.search_results->isHidden());
        QCOMPARE(page.search_results->item(0, 0)->text(), text);
    }
    QTest::keyClick(page.search_input, Qt::Key_Return);
    QCOMPARE(page.cart.size(), std::size_t(1));
    QTest::mouseClick(page.btn_cash, Qt::LeftButton);
    QCOMPARE(driver.box_titles, QStringList{"Transaction Saved!"});
    QCOMPARE(get_product_by_id(products[0].id)->stock, 39);
    const QString receipt = file_text(QDir(store.receipts_dir()).filePath(QStringLiteral("receipt_1.txt")));
    const QString cut = QString::fromStdU32String(text.toStdU32String().substr(0, 22));
    QVERIFY2(receipt.contains(QLatin1Char('\n') + cut + QLatin1Char('\n')), qPrintable(receipt.left(600)));
    check_store_is_whole(store);
}

void TestHostileInput::expense_note_keeps_what_was_typed()
{
    QFETCH(QString, text);
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    ModalDriver driver;
    ReportsScreen reports;
    reports.show();
    type_number(reports.exp_amount, QStringLiteral("55.25"));
    paste(reports.exp_note, text);
    QTest::mouseClick(reports.exp_save_button, Qt::LeftButton);
    QCOMPARE(driver.box_titles.size(), 1);

    const std::vector<ExpenseRow> expenses = get_expenses();
    QCOMPARE(expenses.size(), std::size_t(1));
    QCOMPARE(expenses[0].note.value_or(QString()), text);
    QCOMPARE(expenses[0].amount, 55.25);
    QCOMPARE(reports.shown_expenses().size(), std::size_t(1));
    QCOMPARE(reports.exp_note->text(), QString());
    check_store_is_whole(store);
}

void TestHostileInput::store_settings_keep_what_was_typed()
{
    QFETCH(QString, text);
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    ModalDriver driver;
    SettingsScreen settings;
    settings.show();
    for (QLineEdit* field : {settings.store_name, settings.store_address, settings.store_phone, settings.receipt_footer})
        paste(field, text);
    QTest::mouseClick(settings.save_btn, Qt::LeftButton);
    QCOMPARE(driver.box_titles.size(), 1);
    for (const char* key : {"store_name", "store_address", "store_phone", "receipt_footer"})
        QCOMPARE(get_setting(QString::fromLatin1(key)), text);

    // The receipt carries them: centred when short, whole when long.
    const QString receipt = build_receipt_text(ReceiptSale{}, {});
    const QStringList lines = receipt.split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 5);
    QCOMPARE(lines[1].trimmed(), text.trimmed());
    QCOMPARE(lines[3].trimmed(), (QStringLiteral("Tel: ") + text).trimmed());
    if (text.toStdU32String().size() < WIDTH)
        QCOMPARE(qsizetype(lines[1].toStdU32String().size()), qsizetype(WIDTH));
    else
        QCOMPARE(lines[1], text);
    check_store_is_whole(store);
}

void TestHostileInput::received_field_reads_only_plain_amounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("change");    // the change label while the text stands
    QTest::addColumn<double>("received");   // stored, when accepted
    // The total is 10.00 throughout.
    QTest::newRow("1e309") << "1e309" << false << "0.00" << 0.0;
    QTest::newRow("1e3 is no plain amount") << "1e3" << false << "0.00" << 0.0;
    QTest::newRow("-0") << "-0" << false << "0.00" << 0.0;
    QTest::newRow("blanks around 12.5") << "  12.5  " << true << "2.50" << 12.5;
    QTest::newRow("a point alone") << "." << false << "0.00" << 0.0;
    QTest::newRow("a sign alone") << "+" << false << "0.00" << 0.0;
    QTest::newRow("signed amount") << "+20" << true << "10.00" << 20.0;
    QTest::newRow("nan") << "nan" << false << "0.00" << 0.0;
    QTest::newRow("inf") << "inf" << false << "0.00" << 0.0;
    QTest::newRow("Thai digits") << QStringLiteral("๑๐๐") << false << "0.00" << 0.0;
    QTest::newRow("Arabic digits") << QStringLiteral("١٠٠") << false << "0.00" << 0.0;
    QTest::newRow("thousands comma") << "1,000.00" << false << "0.00" << 0.0;
    QTest::newRow("twenty-one digits") << "100000000000000000000" << true << "100,000,000,000,000,000,000.00"
                                       << 1e20;
}

void TestHostileInput::received_field_reads_only_plain_amounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, change);
    QFETCH(double, received);
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    const std::int64_t id = add(QStringLiteral("Tea"), 10.0, 5, QStringLiteral("8850001"));
    ModalDriver driver;
    QString change_shown;
    bool stayed_open = false;
    driver.on_payment = [&](PaymentDialog* dialog) {
        paste(dialog->recv_input, typed);
        change_shown = dialog->change_lbl->text();
        QTest::mouseClick(dialog->confirm_btn, Qt::LeftButton);
        stayed_open = dialog->isVisible();
        if (stayed_open) {
            QCOMPARE(dialog->recv_input->text(), typed);   // the field is left as typed
            QTest::mouseClick(dialog->cancel_btn, Qt::LeftButton);
        }
    };
    POSScreen page;
    page.show();
    scan(page, QStringLiteral("8850001"));
    QTest::mouseClick(page.btn_cash, Qt::LeftButton);

    QCOMPARE(change_shown, QStringLiteral("Change:  ฿ ") + change);
    QCOMPARE(stayed_open, !accepted);
    if (accepted) {
        QCOMPARE(driver.box_titles, QStringList{"Transaction Saved!"});
        QCOMPARE(get_transactions().size(), std::size_t(1));
        QCOMPARE(get_transactions()[0].received, received);
        QCOMPARE(get_transactions()[0].change_given, received - 10.0);
        QCOMPARE(get_product_by_id(id)->stock, 4);
        QVERIFY(page.cart.empty());
    } else {
        QCOMPARE(driver.box_titles, QStringList{"Insufficient"});
        QCOMPARE(driver.box_texts, QStringList{"Cash received is less than total."});
        QCOMPARE(count_of(store, QStringLiteral("transactions")), 0LL);
        QCOMPARE(get_product_by_id(id)->stock, 5);
        QCOMPARE(page.cart.size(), std::size_t(1));
    }
    check_store_is_whole(store);
}

void TestHostileInput::promptpay_id_gives_a_code_or_a_message_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("code");   // a QR code that scans to the payload, else "QR error: ..."
    QTest::newRow("mobile number") << "081-234-5678" << true;
    QTest::newRow("Thai digits") << QStringLiteral("๐๘๑๒๓๔๕๖๗๘") << false;
    QTest::newRow("75 characters, the most that fits") << QString(75, QLatin1Char('7')) << true;
    QTest::newRow("76 characters") << QString(76, QLatin1Char('7')) << false;
    QTest::newRow("200 characters") << QString(200, QLatin1Char('7')) << false;
    QTest::newRow("only dashes") << "-----" << false;
}

void TestHostileInput::promptpay_id_gives_a_code_or_a_message()
{
    QFETCH(QString, id);
    QFETCH(bool, code);
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    add(QStringLiteral("Tea"), 45.5, 5, QStringLiteral("8850001"));
    ModalDriver driver;
    SettingsScreen settings;
    settings.show();
    paste(settings.promptpay_id, id);
    QTest::mouseClick(settings.save_btn, Qt::LeftButton);
    QCOMPARE(get_setting(QStringLiteral("promptpay_id")), id);

    QString shown_text;
    QString decoded;
    driver.on_payment = [&](PaymentDialog* dialog) {
        QVERIFY(dialog->qr_lbl);
        const QPixmap pixmap = dialog->qr_lbl->pixmap();
        if (!pixmap.isNull())
            decoded = kestrova::testing::decode_qr(pixmap.toImage());
        shown_text = dialog->qr_lbl->text();
        // The dialog works on whatever the code did.
        QTest::mouseClick(dialog->confirm_btn, Qt::LeftButton);
    };
    POSScreen page;
    page.show();
    scan(page, QStringLiteral("8850001"));
    QTest::mouseClick(page.btn_qr, Qt::LeftButton);

    if (code) {
        QCOMPARE(decoded, build_payload(id, 45.5));
    } else {
        QCOMPARE(decoded, QString());
        QVERIFY2(shown_text.startsWith(QLatin1String("QR error: ")) && shown_text.size() > 20, qPrintable(shown_text));
    }
    QCOMPARE(get_transactions().size(), std::size_t(1));
    QCOMPARE(get_transactions()[0].payment_type, QStringLiteral("promptpay"));
    check_store_is_whole(store);
}

void TestHostileInput::quantity_stops_at_999_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("quantity");
    QTest::newRow("999") << "999" << 999;
    QTest::newRow("1000") << "1000" << 100;       // the fourth digit is refused as it is typed
    QTest::newRow("99999") << "99999" << 999;
    QTest::newRow("0 is no quantity") << "0" << 1;
    QTest::newRow("minus") << "-5" << 5;
}

void TestHostileInput::quantity_stops_at_999()
{
    QFETCH(QString, typed);
    QFETCH(int, quantity);
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    const std::int64_t id = add(QStringLiteral("Tea"), 10.0, 100, QStringLiteral("8850001"));
    ModalDriver driver;
    POSScreen page;
    page.show();
    scan(page, QStringLiteral("8850001"));
    auto* box = qobject_cast<QSpinBox*>(page.cart_table->cellWidget(0, 2));
    QVERIFY(box);
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(page.cart.at(0).quantity, std::int64_t(quantity));
    // Scanning once more never takes a line past 999.
    scan(page, QStringLiteral("8850001"));
    const std::int64_t in_cart = std::min<std::int64_t>(quantity + 1, POSScreen::MAX_QUANTITY);
    QCOMPARE(page.cart.at(0).quantity, in_cart);

    QTest::mouseClick(page.btn_cash, Qt::LeftButton);
    QCOMPARE(driver.box_titles.last(), QStringLiteral("Transaction Saved!"));
    QCOMPARE(store.scalar(QStringLiteral("SELECT quantity FROM transaction_items")).toLongLong(), in_cart);
    QCOMPARE(store.scalar(QStringLiteral("SELECT subtotal FROM transactions")).toDouble(), 10.0 * double(in_cart));
    // Stock is not a limit: it may go below zero.
    QCOMPARE(get_product_by_id(id)->stock, 100 - in_cart);
    check_store_is_whole(store);
}

void TestHostileInput::discount_equal_to_the_subtotal_is_a_free_sale()
{
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    set_setting(QStringLiteral("tax_enabled"), QStringLiteral("1"));
    add(QStringLiteral("Tea"), 12.5, 10, QStringLiteral("8850001"));
    add(QStringLiteral("Rice"), 40.0, 10, QStringLiteral("8850002"));
    ModalDriver driver;
    POSScreen page;
    page.show();
    scan(page, QStringLiteral("8850001"));
    scan(page, QStringLiteral("8850002"));
    driver.input_value = 52.5;
    QTest::mouseClick(page.disc_btn, Qt::LeftButton);
    QCOMPARE(page.discount, 52.5);
    QCOMPARE(page.lbl_total->text(), QStringLiteral("฿ 0.00"));

    double total_asked = -1;
    driver.on_payment = [&](PaymentDialog* dialog) {
        total_asked = dialog->total;
        QTest::mouseClick(dialog->confirm_btn, Qt::LeftButton);
    };
    QTest::mouseClick(page.btn_cash, Qt::LeftButton);
    QCOMPARE(total_asked, 0.0);
    QCOMPARE(driver.box_titles, QStringList{"Transaction Saved!"});
    const std::vector<TransactionRow> sales = get_transactions();
    QCOMPARE(sales.size(), std::size_t(1));
    QCOMPARE(sales[0].subtotal, 52.5);
    QCOMPARE(sales[0].discount, 52.5);
    QCOMPARE(sales[0].tax, 0.0);
    QCOMPARE(sales[0].total, 0.0);
    QCOMPARE(sales[0].change_given, 0.0);
    check_store_is_whole(store);
}

void TestHostileInput::receipts_name_taken_by_a_file_keeps_the_sale()
{
    TempStore store;
    set_setting(QStringLiteral("language"), QStringLiteral("en"));
    const std::int64_t id = add(QStringLiteral("Tea"), 10.0, 10, QStringLiteral("8850001"));
    {
        QFile taken(store.receipts_dir());
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("not a folder");
    }
    ModalDriver driver;
    POSScreen page;
    page.show();
    scan(page, QStringLiteral("8850001"));
    QTest::mouseClick(page.btn_cash, Qt::LeftButton);

    // The sale is stored whole; the cashier learns the receipt was not written.
    QCOMPARE(driver.box_titles, QStringList{"Transaction Saved!"});
    QVERIFY2(driver.box_texts.value(0).contains(QLatin1String("receipt file could not be written")),
             qPrintable(driver.box_texts.value(0)));
    QCOMPARE(get_transactions().size(), std::size_t(1));
    QCOMPARE(get_product_by_id(id)->stock, 9);
    QCOMPARE(file_text(store.receipts_dir()), QStringLiteral("not a folder"));
    // The sale is in the store, so the cart does not keep it for a second time.
    QVERIFY(page.cart.empty());
    check_store_is_whole(store);
}

void TestHostileInput::unwritable_data_folder_stops_start_up_data()
{
    QTest::addColumn<bool>("store_exists");
    QTest::newRow("no store yet") << false;
    QTest::newRow("a store already there") << true;
}

void TestHostileInput::unwritable_data_folder_stops_start_up()
{
    QFETCH(bool, store_exists);
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../kestrova"));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is missing: build the kestrova target"));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString copy = QDir(root.path()).filePath(QStringLiteral("kestrova"));
    QVERIFY(QFile::copy(program, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));
    const QString data = QDir(root.path()).filePath(QStringLiteral("data"));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("data")));
    const QString db = QDir(data).filePath(QStringLiteral("pos.db"));
    QByteArray before;
    if (store_exists) {
        {
            TempStore source;
            add(QStringLiteral("Tea"), 10.0, 10, QStringLiteral("8850001"));
            QVERIFY(QFile::copy(source.db_file(), db));   // the log was folded in when its connection closed
        }
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }

    // Permissions do not stop root; the immutable flag does, where the file system has it.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    const bool immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), data}) == 0;
    const auto unlock = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), data});
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    {
        QFile probe(QDir(data).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("This user writes into a read-only folder and chattr +i is not available here");
        }
    }

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(root.path());
    app.start(copy, {});
    // A box on screen would wait for someone to close it; the program must end on its own.
    QVERIFY2(app.waitForFinished(30000), "the program did not stop");
    const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY(app.exitCode() != 0);
    QVERIFY2(errors.contains(QLatin1String("[Startup] Kestrova cannot start: ")), qPrintable(errors));
    QVERIFY2(errors.contains(QLatin1String("pos.db")), qPrintable(errors));

    if (store_exists) {
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    } else {
        QVERIFY(!QFileInfo::exists(db));
    }
}

QTEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
