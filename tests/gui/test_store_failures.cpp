// Every action of every page while the store cannot be reached, in each way a shop meets
// it: the store file moved away, another program holding the write lock, the disk full,
// the data folder made unwritable. The program lives through each; the status line says
// what failed, and a box says it too when it was the person's own action; nothing typed
// is lost; and once the store is back, the same action stores its result exactly once.

#include "core/store/catalogue.h"
#include "core/store/settings_store.h"
#include "core/translation.h"
#include "support/escpos_stream.h"
#include "support/fake_printer.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/other_programs.h"
#include "support/read_only_folder.h"
#include "support/sales_page.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/catalogue/inventory_model.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/stock_dialog.h"
#include "ui/feedback/failure_feed.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/expenses_model.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/report_card.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/returns_model.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/weight_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// How the store is made unreachable.
enum class Cut { Moved, Locked, Full, Unwritable };

// What the program says a failure of each kind means for the person.
QString meaning(Cut cut)
{
    switch (cut) {
    case Cut::Moved:
        return QStringLiteral("The shop's data file cannot be reached (moved away, or on a drive that is not there).");
    case Cut::Locked:
        return QStringLiteral("Another program is using the shop's data; try again in a moment.");
    case Cut::Full:
        return QStringLiteral("The disk holding the shop's data is full.");
    case Cut::Unwritable:
        break;
    }
    return QString();
}

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok
        = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return ok;
}

// The store made unreachable for a while, and then back, in one of the four ways.
// How long the store waits for another program's lock in the table below.
constexpr int LOCK_WAIT_MS = 300;

class Outage {
public:
    Outage(Cut cut, TestShop& shop)
        : _cut(cut)
        , _shop(shop)
    {
        if (cut == Cut::Full)
            _move_onto_small_disk();
    }

    ~Outage()
    {
        _lock.reset();
        _read_only.reset();
        if (_mounted) {
            // Nothing may hold a file of the small disk open when it goes.
            _shop.close();
            run(QStringLiteral("umount"), {QStringLiteral("--lazy"), _shop.root()});
        }
    }

    // Why this way cannot be made on this machine; empty when it can.
    QString unavailable;

    void begin()
    {
        switch (_cut) {
        case Cut::Moved:
            QVERIFY(QFile::rename(_shop.db_file(), _shop.db_file() + QStringLiteral(".away")));
            break;
        case Cut::Locked:
            // The store's own time-out (5 s, its wait shown by the store's tests) is shortened
            // here: the table is about what each action does once the wait is over.
            _shop.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(LOCK_WAIT_MS));
            _lock = std::make_unique<HeldLock>(_shop.db_file());
            break;
        case Cut::Full:
            _fill_disk();
            break;
        case Cut::Unwritable:
            _read_only = std::make_unique<ReadOnlyFolder>(QFileInfo(_shop.db_file()).absolutePath());
            QVERIFY2(_read_only->ok(), "the data folder could not be made unwritable");
            break;
        }
    }

    void end()
    {
        switch (_cut) {
        case Cut::Moved:
            QVERIFY(QFile::rename(_shop.db_file() + QStringLiteral(".away"), _shop.db_file()));
            break;
        case Cut::Locked:
            _lock->release();
            break;
        case Cut::Full:
            QVERIFY(QFile::remove(_filler()));
            break;
        case Cut::Unwritable:
            _read_only.reset();
            break;
        }
    }

private:
    QString _filler() const { return QDir(_shop.root()).filePath(QStringLiteral("filler")); }

    // The whole shop's folder, store and receipts, onto a disk of 2 MB of its own.
    void _move_onto_small_disk()
    {
        const QString root = _shop.root();
        _shop.close();
        QFile store(_shop.db_file());
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray bytes = store.readAll();
        store.close();
        QString why;
        if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=2m", "tmpfs", root}, &why)) {
            unavailable = QStringLiteral("a small disk cannot be mounted here (this needs root and tmpfs): ") + why;
            _shop.restart();
            return;
        }
        _mounted = true;
        QVERIFY(QDir(root).mkpath(QStringLiteral("data")));
        QFile copy(_shop.db_file());
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(bytes), bytes.size());
        copy.close();
        _shop.restart();
    }

    // A file grows until the disk takes not one more byte.
    void _fill_disk()
    {
        QFile filler(_filler());
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (qint64 chunk = 64 * 1024; chunk >= 1; chunk /= 2) {
            const QByteArray bytes(chunk, 'x');
            while (filler.write(bytes) == chunk) { }
        }
        filler.close();
        QCOMPARE(QStorageInfo(_shop.root()).bytesAvailable(), qint64(0));
    }

    Cut _cut;
    TestShop& _shop;
    bool _mounted = false;
    std::unique_ptr<HeldLock> _lock;
    std::unique_ptr<ReadOnlyFolder> _read_only;
};

// The shop the actions work on: two products with barcodes, a PromptPay number.
struct Scene {
    TestShop& shop;
    MainWindow& window;
    std::int64_t cola = 0;
    std::int64_t rice = 0;

    QWidget* page(const char* name) const { return find<QWidget>(&window, QString::fromLatin1(name)); }
    void go(const char* nav) { click(find<QPushButton>(&window, QString::fromLatin1(nav))); }
    DataTableView* inventory() const { return find<DataTableView>(page("inventory_screen"), QStringLiteral("table")); }
    int inventory_row(const QString& name) const { return column(inventory(), InventoryModel::Name).indexOf(name); }
    QString stored(const QString& sql) { return shop.scalar(sql); }
    std::int64_t stock(std::int64_t id) { return shop.store().catalogue().get_product_by_id(id)->stock; }
};

// What the status line and the box say of a failure. An empty box: none is shown.
struct Told {
    QString status;
    QString box;
};

// Whether an action writes to the store, only reads it, or never touches it.
enum class Touches { Writes, Reads, Nothing };

struct Action {
    Touches touches = Touches::Writes;
    Told failure;
    // When the store cannot even be read (moved away), if that is told otherwise.
    std::optional<Told> unreadable;
    int questions = 0; // "are you sure?" boxes before the action, answered Yes
    int success_boxes = 0; // boxes of an action that worked
    std::function<void(Scene&)> prepare; // the page set up and the input typed, store still there
    std::function<void(Scene&)> act; // the person's action, the same before and after the outage
    std::function<void(Scene&)> kept; // after a failure (the store back): all typed still there, nothing stored
    std::function<void(Scene&)> done_once; // after it worked: stored, and stored once
};

QString today_at(const char* time)
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

QPushButton* ok_of(QDialog* dialog)
{
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

void open_expenses_tab(Scene& s)
{
    auto* tabs = find<QTabWidget>(s.page("reports_screen"), QStringLiteral("tabs"));
    QVERIFY(tabs);
    const int expenses = tabs->indexOf(find<QWidget>(s.page("reports_screen"), "expenses_tab"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(expenses).center());
    QCOMPARE(tabs->currentIndex(), expenses);
}

const QStringList CART{"Cola x2", "Rice x1"};
const QStringList CART_TOTALS{"฿ 70.00", "฿ 5.00", "฿ 65.00"};

Action checkout(const QString& payment)
{
    Action a;
    a.failure = {QStringLiteral("Sale not saved"), QStringLiteral("The sale was not saved: ")};
    // Cash or PromptPay, the checkout first reads the VAT rate and the PromptPay number.
    a.unreadable
        = Told{QStringLiteral("The checkout could not start."), QStringLiteral("The checkout could not start.")};
    a.prepare = [](Scene& s) {
        for (const char* code : {"8850001", "8850001", "8850002"})
            scan(nullptr, QString::fromLatin1(code));
        enter_discount(&s.window, QStringLiteral("5"));
        QCOMPARE(cart_lines(&s.window), CART);
        QCOMPARE(totals(&s.window), CART_TOTALS);
    };
    a.act = [payment](Scene& s) {
        // A payment whose sale could not be stored is still open: it is confirmed again.
        auto* dialog = qobject_cast<PaymentDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            click(find<QPushButton>(&s.window, payment == QLatin1String("cash") ? "btn_cash" : "btn_qr"));
            dialog = qobject_cast<PaymentDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QCOMPARE(dialog->total(), 65.0);
            if (payment == QLatin1String("cash"))
                retype(find<QLineEdit>(dialog, "recv_input"), QStringLiteral("100"));
        }
        click(find<QPushButton>(dialog, "confirm_btn"));
    };
    a.kept = [payment](Scene& s) {
        // Either the checkout never started, or its payment stays open with what was typed.
        if (auto* dialog = qobject_cast<PaymentDialog*>(QApplication::activeModalWidget());
            dialog && payment == QLatin1String("cash"))
            QCOMPARE(find<QLineEdit>(dialog, "recv_input")->text(), QStringLiteral("100"));
        QCOMPARE(cart_lines(&s.window), CART);
        QCOMPARE(totals(&s.window), CART_TOTALS);
        QCOMPARE(s.shop.count("transactions"), 0);
    };
    a.done_once = [payment](Scene& s) {
        QCOMPARE(s.shop.count("transactions"), 1);
        const QString received = payment == QLatin1String("cash") ? QStringLiteral("100.0") : QStringLiteral("65.0");
        QCOMPARE(s.stored("SELECT payment_type || ' ' || subtotal || ' ' || discount || ' ' || total || ' ' || received"
                          " FROM transactions"),
                 payment + QStringLiteral(" 70.0 5.0 65.0 ") + received);
        QCOMPARE(s.shop.count("transaction_items"), 2);
        QCOMPARE(s.shop.count("stock_logs"), 2);
        QCOMPARE(s.stock(s.cola), std::int64_t(8));
        QCOMPARE(s.stock(s.rice), std::int64_t(9));
        QCOMPARE(cart_lines(&s.window), QStringList());
        QVERIFY(find<QLabel>(&s.window, "sale_banner")->text().contains(QStringLiteral("Sale #1 saved!")));
        QVERIFY(s.shop.receipt_text(1).contains(QStringLiteral("TOTAL:")));
    };
    return a;
}

Action empty_cart_click()
{
    Action a;
    a.touches = Touches::Nothing;
    a.success_boxes = 1;
    a.prepare = [](Scene&) {};
    a.act = [](Scene& s) { click(find<QPushButton>(&s.window, "btn_cash")); };
    a.done_once = [](Scene& s) {
        // Picked from the language in hand, not read from the store.
        QCOMPARE(MessageBox::last().title, QStringLiteral("Cart"));
        QCOMPARE(MessageBox::last().text, QStringLiteral("Add items before checkout."));
        QVERIFY(!is_showing<PaymentDialog>());
        QCOMPARE(s.shop.count("transactions"), 0);
    };
    return a;
}

Action discount()
{
    Action a;
    a.touches = Touches::Nothing;
    a.prepare = [](Scene&) {
        scan(nullptr, QStringLiteral("8850001"));
        scan(nullptr, QStringLiteral("8850001"));
    };
    a.act = [](Scene& s) { enter_discount(&s.window, QStringLiteral("5")); };
    a.done_once = [](Scene& s) {
        QCOMPARE(cart_lines(&s.window), QStringList({"Cola x2"}));
        QCOMPARE(totals(&s.window), QStringList({"฿ 30.00", "฿ 5.00", "฿ 25.00"}));
    };
    return a;
}

// The shop's pork (see TestShop::add_pork), and its label scale printing prefix 20 with the
// weight to the gram.
void add_pork(Scene& s)
{
    s.shop.set("scale_layout", "prefix=20;item=5;value=weight;digits=5;decimals=3;check=0");
    s.shop.add_pork();
}

// A label scale's code is scanned: the product is found by its item code, the weight read.
Action scale_label_scan()
{
    Action a;
    a.touches = Touches::Reads;
    a.failure = {QStringLiteral("The barcode could not be looked up."), QString()};
    a.prepare = [](Scene& s) { add_pork(s); };
    // 20 00042 01235 and its check digit: 1.235 kg of item 00042.
    a.act = [](Scene&) { scan(nullptr, QStringLiteral("2000042012359")); };
    a.kept = [](Scene& s) { QCOMPARE(cart_lines(&s.window), QStringList()); };
    a.done_once = [](Scene& s) { QCOMPARE(cart_lines(&s.window), QStringList({"Pork x1.235 kg"})); };
    return a;
}

// A weight typed for goods weighed on a scale that prints no label goes into a cart that has
// begun: the cart needs nothing of the store for it.
Action weight_typed()
{
    Action a;
    a.touches = Touches::Nothing;
    a.prepare = [](Scene& s) {
        add_pork(s);
        scan(nullptr, QStringLiteral("8850001"));
        scan(nullptr, QStringLiteral("2900001"));
        auto* dialog = qobject_cast<WeightDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        type_as_person(find<QLineEdit>(dialog, "weight_input"), QStringLiteral("0.5"));
    };
    a.act = [](Scene&) {
        auto* dialog = qobject_cast<WeightDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        click(find<QPushButton>(dialog, "weight_add"));
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(cart_lines(&s.window), QStringList({"Cola x1", "Pork x0.500 kg"}));
        QCOMPARE(totals(&s.window).last(), QStringLiteral("฿ 75.00"));
    };
    return a;
}

// The cart is put aside with a note; the next customer starts with an empty cart.
Action hold()
{
    Action a;
    a.failure = {QStringLiteral("The cart could not be held"), QStringLiteral("The cart could not be held")};
    a.prepare = [](Scene&) {
        for (const char* code : {"8850001", "8850001", "8850002"})
            scan(nullptr, QString::fromLatin1(code));
    };
    a.act = [](Scene& s) {
        // A hold that could not be stored leaves its dialog open with the note typed.
        auto* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != QLatin1String("hold_dialog")) {
            click(find<QPushButton>(&s.window, "btn_hold"));
            dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            type_as_person(find<QLineEdit>(dialog, "hold_note"), QStringLiteral("Table 4"));
        }
        click(find<QPushButton>(dialog, "hold_confirm"));
    };
    a.kept = [](Scene& s) {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog && dialog->objectName() == QLatin1String("hold_dialog"));
        QCOMPARE(find<QLineEdit>(dialog, "hold_note")->text(), QStringLiteral("Table 4"));
        QCOMPARE(cart_lines(&s.window), QStringList({"Cola x2", "Rice x1"}));
        QCOMPARE(s.shop.count("held_carts"), 0);
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(s.stored("SELECT note || ' ' || (SELECT COUNT(*) FROM held_cart_lines) FROM held_carts"),
                 QStringLiteral("Table 4 2"));
        QCOMPARE(cart_lines(&s.window), QStringList());
        QCOMPARE(s.stock(s.cola), std::int64_t(10));
    };
    return a;
}

// The product form is filled in; OK stores it.
Action product_form(bool edit)
{
    Action a;
    a.failure = {QStringLiteral("The product could not be saved."), QStringLiteral("The product could not be saved.")};
    a.prepare = [edit](Scene& s) {
        s.go("nav_inventory");
        if (edit)
            click_row_button(s.inventory(), s.inventory_row("Cola"), InventoryModel::Actions,
                             InventoryScreen::EditButton);
        else
            click(find<QPushButton>(s.page("inventory_screen"), "add_btn"));
        auto* form = shown<ProductDialog>();
        QVERIFY(form);
        if (!edit) {
            retype(find<QLineEdit>(form, "barcode"), QStringLiteral("8850009"));
            retype(find<QLineEdit>(form, "name"), QStringLiteral("Tea"));
        }
        retype(find<QDoubleSpinBox>(form, "price"), QStringLiteral("16.50"));
    };
    a.act = [](Scene&) {
        auto* form = shown<ProductDialog>();
        QVERIFY(form);
        click(find<QPushButton>(form, "ok_btn"));
    };
    a.kept = [edit](Scene& s) {
        // The form opens again with everything still typed in.
        auto* form = shown<ProductDialog>();
        QVERIFY2(form, "the product form did not open again");
        QCOMPARE(find<QLineEdit>(form, "barcode")->text(), QString::fromLatin1(edit ? "8850001" : "8850009"));
        QCOMPARE(find<QLineEdit>(form, "name")->text(), QString::fromLatin1(edit ? "Cola" : "Tea"));
        QCOMPARE(find<QDoubleSpinBox>(form, "price")->value(), 16.5);
        QCOMPARE(s.stored("SELECT COUNT(*) FROM products WHERE price = 16.5"), QStringLiteral("0"));
    };
    a.done_once = [edit](Scene& s) {
        QTRY_VERIFY_WITH_TIMEOUT(!is_showing<ProductDialog>(), WAIT_MS);
        QCOMPARE(s.shop.count("products"), edit ? 2 : 3);
        QCOMPARE(s.stored("SELECT group_concat(name) FROM products WHERE price = 16.5"),
                 QString::fromLatin1(edit ? "Cola" : "Tea"));
        QVERIFY(s.inventory_row(QString::fromLatin1(edit ? "Cola" : "Tea")) >= 0);
    };
    return a;
}

Action stock_change()
{
    Action a;
    a.failure = {QStringLiteral("The stock change could not be saved."),
                 QStringLiteral("The stock change could not be saved.")};
    a.prepare = [](Scene& s) {
        s.go("nav_inventory");
        click_row_button(s.inventory(), s.inventory_row("Cola"), InventoryModel::Actions, InventoryScreen::StockButton);
        auto* input = shown<StockDialog>(QStringLiteral("stock_input"));
        QVERIFY(input);
        retype(find<QLineEdit>(input, "stock_change"), QStringLiteral("5"));
        choose(find<QComboBox>(input, "stock_reason"), QStringLiteral("Found more on the shelf"));
    };
    a.act = [](Scene&) { click(ok_of(shown<StockDialog>(QStringLiteral("stock_input")))); };
    a.kept = [](Scene& s) {
        // Asked again, with the amount and the reason given.
        auto* input = shown<StockDialog>(QStringLiteral("stock_input"));
        QVERIFY2(input, "the stock amount was not asked again");
        QCOMPARE(find<QLineEdit>(input, "stock_change")->text(), QStringLiteral("5"));
        QCOMPARE(find<QComboBox>(input, "stock_reason")->currentText(), QStringLiteral("Found more on the shelf"));
        QCOMPARE(s.stock(s.cola), std::int64_t(10));
    };
    a.done_once = [](Scene& s) {
        QTRY_VERIFY_WITH_TIMEOUT(!is_showing<StockDialog>(), WAIT_MS);
        QCOMPARE(s.stock(s.cola), std::int64_t(15));
        QCOMPARE(s.stored("SELECT COUNT(*) || ' ' || SUM(change) FROM stock_logs WHERE reason = 'adjust'"),
                 QStringLiteral("1 5"));
        QCOMPARE(cell(s.inventory(), s.inventory_row("Cola"), InventoryModel::Stock), QStringLiteral("15"));
    };
    return a;
}

Action product_delete()
{
    Action a;
    a.failure
        = {QStringLiteral("The product could not be deleted."), QStringLiteral("The product could not be deleted.")};
    a.questions = 1;
    a.prepare = [](Scene& s) { s.go("nav_inventory"); };
    a.act = [](Scene& s) {
        click_row_button(s.inventory(), s.inventory_row("Cola"), InventoryModel::Actions,
                         InventoryScreen::DeleteButton);
    };
    a.kept = [](Scene& s) {
        QVERIFY(s.inventory_row("Cola") >= 0);
        QCOMPARE(s.stored("SELECT active FROM products WHERE name = 'Cola'"), QStringLiteral("1"));
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(s.stored("SELECT group_concat(name || ':' || active) FROM products"), QStringLiteral("Cola:0,Rice:1"));
        QCOMPARE(column(s.inventory(), InventoryModel::Name), QStringList({"Rice"}));
    };
    return a;
}

Action expense_save()
{
    Action a;
    a.failure = {QStringLiteral("The expense could not be saved."), QStringLiteral("The expense was not saved.")};
    a.success_boxes = 1;
    a.prepare = [](Scene& s) {
        s.go("nav_reports");
        open_expenses_tab(s);
        retype(find<QDoubleSpinBox>(&s.window, "exp_amount"), QStringLiteral("120"));
        retype(find<QLineEdit>(&s.window, "exp_note"), QStringLiteral("Ice"));
    };
    a.act = [](Scene& s) { click(find<QPushButton>(&s.window, "exp_save_button")); };
    a.kept = [](Scene& s) {
        QCOMPARE(find<QDoubleSpinBox>(&s.window, "exp_amount")->value(), 120.0);
        QCOMPARE(find<QLineEdit>(&s.window, "exp_note")->text(), QStringLiteral("Ice"));
        QCOMPARE(s.shop.count("expenses"), 0);
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(s.stored("SELECT group_concat(amount || ' ' || note) FROM expenses"), QStringLiteral("120.0 Ice"));
        QCOMPARE(find<QDoubleSpinBox>(&s.window, "exp_amount")->value(), 0.0);
        QCOMPARE(find<DataTableView>(&s.window, "expenses_table")->model()->rowCount(), 1);
    };
    return a;
}

Action expense_delete()
{
    Action a;
    a.failure = {QStringLiteral("The expense could not be deleted."), QStringLiteral("The expense was not deleted.")};
    a.questions = 1;
    a.prepare = [](Scene& s) {
        s.shop.expense_at(today_at("00:00:01"), 50.0, QStringLiteral("Others"), QStringLiteral("Ice"));
        s.go("nav_reports");
        open_expenses_tab(s);
        QCOMPARE(find<DataTableView>(&s.window, "expenses_table")->model()->rowCount(), 1);
    };
    a.act = [](Scene& s) {
        click_row_button(find<DataTableView>(&s.window, "expenses_table"), 0, ExpensesModel::Actions);
    };
    a.kept = [](Scene& s) {
        QCOMPARE(find<DataTableView>(&s.window, "expenses_table")->model()->rowCount(), 1);
        QCOMPARE(s.shop.count("expenses"), 1);
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(s.shop.count("expenses"), 0);
        QCOMPARE(find<DataTableView>(&s.window, "expenses_table")->model()->rowCount(), 0);
    };
    return a;
}

Action receipt_view()
{
    Action a;
    a.touches = Touches::Reads;
    a.failure = {QStringLiteral("The sale could not be opened."), QStringLiteral("The sale could not be opened.")};
    a.prepare = [](Scene& s) {
        s.shop.sale_at(today_at("00:00:01"), {{s.cola, 2}});
        s.go("nav_reports");
        QCOMPARE(find<DataTableView>(&s.window, "sales_table")->model()->rowCount(), 1);
    };
    a.act = [](Scene& s) {
        click_row_button(find<DataTableView>(&s.window, "sales_table"), 0, SalesHistoryModel::Actions);
    };
    a.kept = [](Scene&) { QVERIFY(!is_showing<TransactionDetailDialog>()); };
    a.done_once = [](Scene&) {
        auto* receipt = shown<TransactionDetailDialog>();
        QVERIFY(receipt);
        const QString text = find<QLabel>(receipt, "receipt_label")->text();
        QVERIFY2(text.contains(QStringLiteral("Cola")) && text.contains(QStringLiteral("30.00")), qPrintable(text));
        click(find<QPushButton>(receipt, "ok_btn"));
        QTRY_VERIFY_WITH_TIMEOUT(!is_showing<TransactionDetailDialog>(), WAIT_MS);
    };
    return a;
}

QString card_value(Scene& s, const char* card)
{
    return find<QLabel>(find<ReportCard>(s.page("reports_screen"), QString::fromLatin1(card)), "value")->text();
}

// One cola of a sale of two taken back from the sale's detail, with a reason typed.
Action refund()
{
    Action a;
    a.failure = {QStringLiteral("The refund could not be made."), QStringLiteral("The refund could not be made.")};
    a.questions = 1; // the amount and the way it goes back, confirmed
    a.success_boxes = 1; // the refund's number and its receipt file
    a.prepare = [](Scene& s) {
        s.shop.sale_at(today_at("00:00:01"), {{s.cola, 2}});
        s.go("nav_reports");
        click_row_button(find<DataTableView>(&s.window, "sales_table"), 0, SalesHistoryModel::Actions);
        auto* detail = shown<TransactionDetailDialog>();
        QVERIFY(detail);
        click(find<QPushButton>(detail, "refund_btn"));
        auto* dialog = shown<RefundDialog>();
        QVERIFY(dialog);
        retype(find<QSpinBox>(dialog, "qty_0"), "1");
        auto* reason = find<QLineEdit>(dialog, "refund_reason");
        click(reason);
        type_as_person(reason, QStringLiteral("Dented"));
    };
    a.act = [](Scene&) { click(find<QPushButton>(shown<RefundDialog>(), "refund_btn")); };
    a.kept = [](Scene& s) {
        auto* dialog = shown<RefundDialog>();
        QVERIFY(dialog);
        QCOMPARE(find<QSpinBox>(dialog, "qty_0")->value(), 1);
        QCOMPARE(find<QLineEdit>(dialog, "refund_reason")->text(), QStringLiteral("Dented"));
        QCOMPARE(s.shop.count("refunds"), 0);
        QCOMPARE(s.shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(s.cola)),
                 QStringLiteral("8"));
    };
    a.done_once = [](Scene& s) {
        QTRY_VERIFY_WITH_TIMEOUT(!is_showing<RefundDialog>() && !is_showing<TransactionDetailDialog>(), WAIT_MS);
        QCOMPARE(s.shop.scalar("SELECT COUNT(*) || ' ' || SUM(total) || ' ' || reason FROM refunds"),
                 QStringLiteral("1 15.0 Dented"));
        QCOMPARE(s.shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(s.cola)),
                 QStringLiteral("9"));
        QCOMPARE(cell(find<DataTableView>(&s.window, "sales_table"), 0, SalesHistoryModel::Refunded),
                 QStringLiteral("Part ฿ 15.00"));
    };
    return a;
}

// A return's receipt printed again from the reports page: the copy is on the record before
// it is printed, so a store that cannot take the record prints nothing.
Action return_reprint()
{
    Action a;
    a.failure = {QStringLiteral("The return's receipt could not be printed again."),
                 QStringLiteral("The return's receipt could not be printed again.")};
    auto printer = std::make_shared<std::unique_ptr<FakePrinter>>();
    a.prepare = [printer](Scene& s) {
        *printer = std::make_unique<FakePrinter>();
        s.shop.set("printer_kind", "network");
        s.shop.set("printer_address", (*printer)->address());
        s.shop.set("printer_mode", "text");
        s.shop.return_at(today_at("00:00:01"), {{s.cola, 1, 15.0}});
        s.go("nav_reports");
        auto* tabs = find<QTabWidget>(s.page("reports_screen"), QStringLiteral("tabs"));
        const int index = tabs->indexOf(find<QWidget>(tabs, "returns_tab"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QTRY_COMPARE(find<DataTableView>(&s.window, "returns_table")->model()->rowCount(), 1);
    };
    a.act = [](Scene& s) {
        click_row_button(find<DataTableView>(&s.window, "returns_table"), 0, ReturnsModel::Actions, 1);
    };
    a.kept = [printer](Scene& s) {
        QCOMPARE(s.stored("SELECT COUNT(*) FROM audit_log WHERE action = 'reprint_return'"), QStringLiteral("0"));
        QCOMPARE((*printer)->connections(), 0);
    };
    a.done_once = [printer](Scene& s) {
        QCOMPARE(s.stored("SELECT COUNT(*) FROM audit_log WHERE action = 'reprint_return'"), QStringLiteral("1"));
        QTRY_VERIFY_WITH_TIMEOUT(printed_text((*printer)->received()).contains(QStringLiteral("COPY")), WAIT_MS);
        QCOMPARE(printed_text((*printer)->received()).count(QStringLiteral("COPY")), 1);
    };
    return a;
}

Action report_refresh()
{
    Action a;
    a.touches = Touches::Reads;
    a.failure
        = {QStringLiteral("The reports could not be reloaded."), QStringLiteral("The reports could not be reloaded.")};
    a.prepare = [](Scene& s) {
        s.go("nav_reports");
        QCOMPARE(card_value(s, "rep_card_transactions"), QStringLiteral("0 · 0")); // sales · refunds
        // Sold meanwhile at the counter: the page shows it once refreshed.
        s.shop.sale_at(today_at("00:00:01"), {{s.cola, 2}});
    };
    a.act = [](Scene& s) { click(find<QPushButton>(&s.window, "refresh_button")); };
    a.kept = [](Scene& s) { QCOMPARE(card_value(s, "rep_card_transactions"), QStringLiteral("0 · 0")); };
    a.done_once = [](Scene& s) {
        QCOMPARE(card_value(s, "rep_card_transactions"), QStringLiteral("1 · 0"));
        QCOMPARE(card_value(s, "rep_card_revenue"), QStringLiteral("฿ 30.00"));
        QCOMPARE(find<DataTableView>(&s.window, "sales_table")->model()->rowCount(), 1);
    };
    return a;
}

// A date moved to take in a sale of ten days ago; a failed read puts the date back, so the
// page never shows the old figures under the new range.
Action report_date_change()
{
    Action a;
    a.touches = Touches::Reads;
    a.failure = {QStringLiteral("The reports could not be reloaded."), QString()};
    a.prepare = [](Scene& s) {
        s.shop.sale_at(QDate::currentDate().addDays(-10).toString(QStringLiteral("yyyy-MM-dd 10:00:00")),
                       {{s.cola, 2}});
        s.go("nav_reports");
        QCOMPARE(card_value(s, "rep_card_transactions"), QStringLiteral("0 · 0"));
    };
    a.act = [](Scene& s) { find<QDateEdit>(&s.window, "date_from")->setDate(QDate::currentDate().addDays(-10)); };
    a.kept = [](Scene& s) {
        QCOMPARE(find<QDateEdit>(&s.window, "date_from")->date(), QDate::currentDate().addDays(-7));
        QCOMPARE(card_value(s, "rep_card_transactions"), QStringLiteral("0 · 0"));
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(find<QDateEdit>(&s.window, "date_from")->date(), QDate::currentDate().addDays(-10));
        QCOMPARE(card_value(s, "rep_card_transactions"), QStringLiteral("1 · 0"));
    };
    return a;
}

// One more letter typed into the inventory's search: "Co" becomes "Col", then "Cola".
Action inventory_search()
{
    Action a;
    a.touches = Touches::Reads;
    a.failure = {QStringLiteral("The products could not be reloaded."), QString()};
    a.prepare = [](Scene& s) {
        s.shop.add("Cocoa", 30.0);
        s.go("nav_inventory");
        QTest::keyClicks(find<QLineEdit>(s.page("inventory_screen"), "search"), QStringLiteral("Co"));
        QCOMPARE(column(s.inventory(), InventoryModel::Name), QStringList({"Cocoa", "Cola"}));
    };
    a.act = [](Scene& s) {
        auto* search = find<QLineEdit>(s.page("inventory_screen"), "search");
        QTest::keyClick(search, QStringLiteral("Cola").at(search->text().size()).toLatin1());
    };
    a.kept = [](Scene& s) {
        QCOMPARE(find<QLineEdit>(s.page("inventory_screen"), "search")->text(), QStringLiteral("Col"));
        QCOMPARE(column(s.inventory(), InventoryModel::Name), QStringList({"Cocoa", "Cola"}));
    };
    a.done_once = [](Scene& s) {
        QVERIFY(find<QLineEdit>(s.page("inventory_screen"), "search")->text().startsWith(QStringLiteral("Col")));
        QCOMPARE(column(s.inventory(), InventoryModel::Name), QStringList({"Cola"}));
    };
    return a;
}

Action inventory_navigation()
{
    Action a;
    a.touches = Touches::Reads;
    a.failure = {QStringLiteral("The page could not be reloaded."), QString()};
    a.prepare = [](Scene& s) {
        s.go("nav_inventory");
        s.go("nav_sales");
        // Added while the page is away: coming back shows it.
        s.shop.add("Tea", 12.0);
    };
    a.act = [](Scene& s) { s.go("nav_inventory"); };
    a.kept = [](Scene& s) {
        QCOMPARE(qobject_cast<QWidget*>(s.page("inventory_screen"))->isVisible(), true);
        QCOMPARE(column(s.inventory(), InventoryModel::Name), QStringList({"Cola", "Rice"}));
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(column(s.inventory(), InventoryModel::Name), QStringList({"Cola", "Rice", "Tea"}));
    };
    return a;
}

Action settings_save()
{
    Action a;
    a.failure
        = {QStringLiteral("The settings could not be saved."), QStringLiteral("The settings could not be saved.")};
    a.success_boxes = 1;
    a.prepare = [](Scene& s) {
        s.go("nav_settings");
        retype(find<QLineEdit>(&s.window, "store_name"), QStringLiteral("Corner Shop"));
        retype(find<QLineEdit>(&s.window, "promptpay_id"), QStringLiteral("0899999999"));
    };
    a.act = [](Scene& s) { click(find<QPushButton>(&s.window, "save_btn")); };
    a.kept = [](Scene& s) {
        QCOMPARE(find<QLineEdit>(&s.window, "store_name")->text(), QStringLiteral("Corner Shop"));
        QCOMPARE(find<QLineEdit>(&s.window, "promptpay_id")->text(), QStringLiteral("0899999999"));
        QCOMPARE(s.shop.store().settings().get_setting("promptpay_id"), QStringLiteral("0812345678"));
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(MessageBox::last().text, QStringLiteral("Settings saved successfully."));
        QCOMPARE(s.shop.store().settings().get_setting("store_name"), QStringLiteral("Corner Shop"));
        QCOMPARE(s.shop.store().settings().get_setting("promptpay_id"), QStringLiteral("0899999999"));
    };
    return a;
}

QString sales_nav_text(Scene& s)
{
    return find<QPushButton>(&s.window, "nav_sales")->text();
}

// From English to Thai, one arrow key up on the list.
Action language_switch()
{
    Action a;
    a.failure
        = {QStringLiteral("The language could not be stored."), QStringLiteral("The language could not be stored.")};
    a.prepare = [](Scene& s) { s.go("nav_settings"); };
    a.act = [](Scene& s) {
        auto* language = find<QComboBox>(&s.window, "language");
        language->setFocus();
        QTest::keyClick(language, Qt::Key_Up);
    };
    a.kept = [](Scene& s) {
        QCOMPARE(find<QComboBox>(&s.window, "language")->currentText(), QStringLiteral("English"));
        QCOMPARE(get_lang(), QStringLiteral("en"));
        QCOMPARE(sales_nav_text(s), QStringLiteral("🛒  Sales"));
    };
    a.done_once = [](Scene& s) {
        QCOMPARE(s.shop.store().settings().get_setting("language"), QStringLiteral("th"));
        QCOMPARE(find<QComboBox>(&s.window, "language")->currentText(), QStringLiteral("ไทย (Thai)"));
        QCOMPARE(get_lang(), QStringLiteral("th"));
        QCOMPARE(sales_nav_text(s), QStringLiteral("🛒  การขาย"));
    };
    return a;
}

const std::map<QString, Action>& actions()
{
    static const std::map<QString, Action> all{
        {"checkout by cash", checkout("cash")},
        {"checkout by PromptPay", checkout("promptpay")},
        {"empty-cart click", empty_cart_click()},
        {"discount", discount()},
        {"hold", hold()},
        {"scale label scan", scale_label_scan()},
        {"weight typed", weight_typed()},
        {"product add", product_form(false)},
        {"product edit", product_form(true)},
        {"stock change", stock_change()},
        {"product delete", product_delete()},
        {"expense save", expense_save()},
        {"expense delete", expense_delete()},
        {"receipt view", receipt_view()},
        {"refund", refund()},
        {"return reprint", return_reprint()},
        {"report refresh", report_refresh()},
        {"report date change", report_date_change()},
        {"inventory search keystroke", inventory_search()},
        {"inventory navigation", inventory_navigation()},
        {"settings save", settings_save()},
        {"language switch", language_switch()},
    };
    return all;
}

const char* cut_name(Cut cut)
{
    switch (cut) {
    case Cut::Moved:
        return "store file moved away";
    case Cut::Locked:
        return "write lock held by another program";
    case Cut::Full:
        return "disk full";
    case Cut::Unwritable:
        return "data folder unwritable";
    }
    return "";
}

} // namespace

Q_DECLARE_METATYPE(Cut)

class TestStoreFailures : public QObject {
    Q_OBJECT
    UnexpectedBoxes _boxes;

private slots:
    void cleanup();

    void every_action_lives_through_an_unreachable_store_data();
    void every_action_lives_through_an_unreachable_store();
};

void TestStoreFailures::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_boxes);
}

void TestStoreFailures::every_action_lives_through_an_unreachable_store_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<bool>("fails");
    for (const auto& [name, action] : actions()) {
        for (const Cut cut : {Cut::Moved, Cut::Locked, Cut::Full, Cut::Unwritable}) {
            // Another program's write lock stops writers only (readers go on beside it), and
            // each write waits out the store's busy time-out first: locked rows are for
            // the actions that write.
            if (cut == Cut::Locked && action.touches != Touches::Writes)
                continue;
            // A full disk refuses what needs more room, so only writes. The open store keeps
            // working on its open files when its folder becomes unwritable: there every
            // action is expected to work.
            const bool fails = (cut == Cut::Moved && action.touches != Touches::Nothing)
                || ((cut == Cut::Locked || cut == Cut::Full) && action.touches == Touches::Writes);
            QTest::addRow("%s, %s", qPrintable(name), cut_name(cut)) << name << cut << fails;
        }
    }
}

void TestStoreFailures::every_action_lives_through_an_unreachable_store()
{
    QFETCH(QString, action);
    QFETCH(Cut, cut);
    QFETCH(bool, fails);
    const Action& a = actions().at(action);

    TestShop shop("en");
    Outage outage(cut, shop);
    if (QTest::currentTestFailed())
        return;
    if (!outage.unavailable.isEmpty())
        QSKIP(qPrintable(outage.unavailable));
    shop.set("promptpay_id", "0812345678");
    const std::int64_t cola = shop.add("Cola", 15.0, 10, "8850001");
    const std::int64_t rice = shop.add("Rice", 40.0, 10, "8850002");
    MainWindow window(shop.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Scene s{shop, window, cola, rice};
    auto* status = find<QStatusBar>(&window, "status_line");
    QVERIFY(status);

    a.prepare(s);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(status->currentMessage(), QString());

    // One try of the action: the answers to its boxes, then whatever boxes it showed.
    auto attempt = [&] {
        const int before = MessageBox::last().count;
        for (int i = 0; i < a.questions; ++i)
            MessageBox::set_next_answer(MessageBox::Yes);
        for (int i = 0; i < 2; ++i)
            MessageBox::set_next_answer(MessageBox::Ok);
        a.act(s);
        MessageBox::set_next_answer(MessageBox::NoButton);
        return MessageBox::last().count - before;
    };

    outage.begin();
    if (QTest::currentTestFailed())
        return;
    QElapsedTimer clock;
    clock.start();
    const int boxes = attempt();
    if (QTest::currentTestFailed())
        return;
    // Still here: the failure ended nothing.
    if (fails) {
        if (cut == Cut::Locked)
            QVERIFY2(clock.elapsed() >= LOCK_WAIT_MS, "the store did not wait for the other program");
        const Told told = cut == Cut::Moved && a.unreadable ? *a.unreadable : a.failure;
        const QString line = status->currentMessage();
        QVERIFY2(line.contains(told.status) && line.contains(meaning(cut)), qPrintable(line));
        QCOMPARE(boxes, a.questions + (told.box.isEmpty() ? 0 : 1));
        if (!told.box.isEmpty()) {
            const MessageBox::Shown& box = MessageBox::last();
            QVERIFY2(box.text.startsWith(told.box) && box.text.contains(meaning(cut)), qPrintable(box.text));
            QVERIFY(box.icon == QMessageBox::Warning || box.icon == QMessageBox::Critical);
        }
        outage.end();
        if (QTest::currentTestFailed())
            return;
        a.kept(s);
        if (QTest::currentTestFailed())
            return;
        // Once the store is back, the same action works, and nothing new fails.
        const QSignalSpy failures(&FailureFeed::instance(), &FailureFeed::reported);
        QCOMPARE(attempt(), a.questions + a.success_boxes);
        QCOMPARE(failures.count(), 0);
    } else {
        QCOMPARE(boxes, a.questions + a.success_boxes);
        QCOMPARE(status->currentMessage(), QString());
        outage.end();
    }
    a.done_once(s);
}

KESTROVA_TEST_MAIN(TestStoreFailures)
#include "test_store_failures.moc"
