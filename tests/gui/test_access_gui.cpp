// Who may do what, at the screen: the PIN pad the till starts at, the owner's PIN asked
// on the spot for what a cashier may not do alone, and what each answer leaves in the
// store (the action done or not, and its record).

#include "core/access/access.h"
#include "core/access/pin_hash.h"
#include "core/data/till_config.h"
#include "core/log_file.h"
#include "core/money.h"
#include "core/store/settings_store.h"
#include "core/store/user_book.h"
#include "core/translation.h"
#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"
#include "ui/access/approval_dialog.h"
#include "ui/access/pin_pad.h"
#include "ui/access/recovery_dialog.h"
#include "ui/catalogue/inventory_model.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/stock_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/reports_screen.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/widgets/data_table_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Every PIN the tests type differs from every other one (the two here, and 2468, 0000, 9999 and
// 1111 below). A search of the screen or the log for one of them therefore cannot match another by
// chance. In the wrong-PIN rows the cashier's own PIN serves as the wrong answer at the owner's
// prompt.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");
// An EAN-13, as most goods carry: longer than any PIN.
const QString TEA_CODE = QStringLiteral("8850001000017");

// A shop with PINs on, one sale of 2 Tea (20.00 each, cost 12) made before, the owner
// Malee and the cashier Nok, and the window at its PIN pad.
struct Till {
    // The shop starts in English, so the texts compared below are the English ones; cleanup sets
    // the language back to "th" after each test.
    TestShop shop{QStringLiteral("en")};
    // Ids that the constructor fills in; they stay 0 until it runs.
    std::int64_t tea = 0;
    std::int64_t sale = 0;
    std::int64_t owner = 0;
    std::int64_t cashier = 0;
    // The window is built last, after the staff exist. The first-owner test shows that a window
    // opened on a shop without users shows no PIN pad.
    std::unique_ptr<MainWindow> window;

    Till()
    {
        // The stock given here is 10: after the 2 sold below the stock row expects 8, and after
        // its -3 it expects 5.
        tea = shop.add(NewProduct{QStringLiteral("Tea"), 20, 10, TEA_CODE, QStringLiteral("General"), 12});
        // This sale is row 0 of the sales history, the row that the refund steps open.
        sale = shop.sell({{tea, 2}}).id;
        // With a limit of 5, the discount of 10 in the role test needs the owner, and the discount
        // of 5 in the limit test does not.
        shop.set(QStringLiteral("discount_limit"), QStringLiteral("5"));
        const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
        owner = staff.owner;
        cashier = staff.cashier;
        window = std::make_unique<MainWindow>(shop.context());
        window->show();
    }

    // Found anew on each call rather than kept, so a test always reaches the widget that exists at
    // that moment.
    QWidget* lock_screen() const { return find<QWidget>(window.get(), "lock_screen"); }
    PinPad* pad() const { return find<PinPad>(lock_screen(), "pin_pad"); }

    // Picks the user on the list with a click and types the PIN on the keyboard.
    void sign_in(const QString& name, const QString& pin)
    {
        auto* users = find<QListWidget>(window.get(), "pin_users");
        QVERIFY(users && users->isVisible());
        // Matching by start lets an item carry more text after the name. Exactly one match is
        // required, so a name that starts two items fails here.
        const QList<QListWidgetItem*> found = users->findItems(name, Qt::MatchStartsWith);
        // A failing QCOMPARE or QVERIFY inside a helper returns from the helper only. The test is
        // still marked failed, but its remaining lines run.
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(found[0]).center());
        type_as_person(pad(), pin);
        // Return submits what was typed, as a person at the keyboard would.
        QTest::keyClick(pad(), Qt::Key_Return);
    }

    // findChild returns the first QStackedWidget under the window. The tests compare the object
    // name of its current page, such as "pos_screen" or "settings_screen".
    QString page() const { return window->findChild<QStackedWidget*>()->currentWidget()->objectName(); }

    QString audit()
    {
        // Gives every audit row except setup and plain sign-ins, oldest first, as
        // "action:user:approver" joined by commas. Example:
        // "approval:Nok:Malee,settings_change:Nok:Malee". Callers treat an empty result as no
        // rows, which is why the comma is added only when text is already there.
        return shop.scalar(QStringLiteral(
            "SELECT group_concat(action || ':' || COALESCE(user_name, '') || ':' || COALESCE(approved_by_name, ''), ',') FROM (SELECT * FROM audit_log WHERE action NOT IN ('owner_created', 'user_added', 'sign_in') ORDER BY id)"));
    }

    // The audit rows after row `after`, oldest first, as "action:user:approved by".
    QString audit_after(std::int64_t after)
    {
        // Unlike audit(), this leaves out approval rows, so an action approved by the owner shows
        // as its single row, and only rows newer than `after` count. The setup rows are past by
        // then, so they need no filter here.
        return shop.scalar(QStringLiteral("SELECT group_concat(action || ':' || COALESCE(user_name, '') || ':'"
                                          " || COALESCE(approved_by_name, ''), ',') FROM (SELECT * FROM audit_log"
                                          " WHERE id > %1 AND action NOT IN ('sign_in', 'approval') ORDER BY id)")
                               .arg(after));
    }
    // Taken just before a step, it makes audit_after report that step's rows alone.
    std::int64_t last_audit_id() { return shop.scalar(QStringLiteral("SELECT MAX(id) FROM audit_log")).toLongLong(); }

    // Checks the stored hash with PinHash::verify, so a test need not know how hashes are formed.
    // Only the fixed user names used in these tests are put into the query.
    bool has_pin(const QString& name, const QString& pin)
    {
        return PinHash::verify(shop.scalar(QStringLiteral("SELECT pin_hash FROM users WHERE name = '%1'").arg(name)),
                               pin);
    }

    // The cashier, signed in, on the settings page that the owner's PIN opened for them.
    void cashier_on_the_settings_page()
    {
        // The lock screen hides once the sign-in is accepted; QTRY waits for that.
        sign_in(QStringLiteral("Nok"), CASHIER_PIN);
        QTRY_VERIFY(!lock_screen()->isVisible());
        // For a cashier, opening the settings calls for the owner's PIN first.
        click(find<QPushButton>(window.get(), "nav_settings"));
        auto* prompt = shown<ApprovalDialog>();
        QVERIFY(prompt);
        // The digits are pressed on the prompt's own buttons, so no keyboard focus is needed.
        for (const QChar digit : OWNER_PIN)
            click(find<QPushButton>(prompt, QStringLiteral("pin_digit_") + digit));
        click(find<QPushButton>(prompt, "pin_ok"));
        QTRY_COMPARE(page(), QStringLiteral("settings_screen"));
        // The keyboard back to the window once the prompt has gone, as the desktop gives it
        // (the offscreen screen of the tests has nothing that does).
        window->activateWindow();
        // Later steps type into fields of the main window, and that works only once it holds the
        // keyboard again.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
};

// Every text a person can read on any window now: labels, fields that show what they
// hold, buttons, titles.
QStringList texts_on_screen()
{
    QStringList texts;
    // Titles are taken from every top-level window, including hidden ones, because the visibility
    // check below applies to child widgets only.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        texts << window->windowTitle();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // Hidden widgets are skipped, since nobody can read what they hold.
            if (!widget->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts << label->text();
            else if (auto* field = qobject_cast<QLineEdit*>(widget); field && field->echoMode() == QLineEdit::Normal)
                texts << field->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                texts << button->text();
        }
    }
    return texts;
}

QString log_text()
{
    QFile file(LogFile::path());
    // A log that cannot be opened gives an empty string, in which the PIN search finds nothing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

DataTableView* table(const QWidget* page, const char* name)
{
    // Looks up a table on a page by its object name.
    return find<DataTableView>(page, QString::fromLatin1(name));
}

} // namespace

// Each slot is a test function. The ones with a _data slot run once per row of that slot's table,
// and cleanup runs after every test function and every row.
class TestAccessGui : public QObject {
    Q_OBJECT
private slots:
    // Resets state shared across tests, so no test depends on the one before it.
    void cleanup();

    void actions_by_role_data();
    void actions_by_role();
    void discount_up_to_the_limit_needs_no_owner();

    void pin_pad_signs_in_by_keys_and_by_buttons_and_refuses_a_wrong_pin();
    void switch_user_and_idle_lock_go_back_to_the_pin_pad();
    void forgotten_owner_pin_is_set_again_with_the_recovery_code();
    void first_owner_is_set_on_the_settings_page_and_the_code_shown_once();
    void audit_tab_is_the_owners();

    // PINs are typed, never scanned.
    void pin_typed_at_any_pace_is_a_pin_data();
    void pin_typed_at_any_pace_is_a_pin();

    // Opening the settings approves nothing on them.
    void settings_page_approval_approves_no_change_data();
    void settings_page_approval_approves_no_change();
    void each_save_is_approved_on_its_own();
    void own_pin_is_changed_with_the_current_pin();

    // The lock leaves nothing open behind it.
    void lock_closes_what_is_open_data();
    void lock_closes_what_is_open();

private:
    // Tracks message boxes that no test expected; cleanup checks it after each test.
    UnexpectedBoxes _stray_boxes;
};

void TestAccessGui::cleanup()
{
    // The same call the pace test makes once it has read its log. It is repeated here so that a
    // row that stops early still reaches it.
    LogFile::open(QString());
    // Drops any answer queued for a box that never came, so the next test does not receive it.
    MessageBox::set_next_answer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_stray_boxes);
    // The shops here are built with "en"; this puts the language back to "th" for whatever runs
    // next.
    set_lang(QStringLiteral("th"));
}

void TestAccessGui::actions_by_role_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("who");
    // The record the action itself leaves once done (none for what is no store write).
    QTest::addColumn<QString>("recorded");
    // Each action is paired with the audit action its own store write leaves. Discount and profit
    // leave none: the discount stays on the open sale, and showing profit changes nothing.
    const std::pair<const char*, const char*> actions[] = {
        {"refund", "void"},
        {"discount", ""},
        {"price", "price_change"},
        {"delete", "delete_product"},
        {"stock", "stock_adjustment"},
        {"settings", "settings_change"},
        {"expenses", "expense_added"},
        {"profit", ""},
    };
    for (const auto& [action, recorded] : actions) {
        // Eight actions times four ways of asking gives 32 rows, named like "refund, cashier +
        // owner PIN".
        for (const char* who : {"cashier alone", "cashier + owner PIN", "cashier + wrong PIN", "owner"}) {
            QTest::addRow("%s, %s", action, who)
                << QString::fromLatin1(action) << QString::fromLatin1(who) << QString::fromLatin1(recorded);
        }
    }
}

void TestAccessGui::actions_by_role()
{
    QFETCH(QString, action);
    QFETCH(QString, who);
    QFETCH(QString, recorded);
    Till till;
    MainWindow& window = *till.window;
    // Only the owner row signs in as the owner; the three cashier rows differ only in how the
    // owner's prompt is answered.
    const bool as_owner = who == QLatin1String("owner");
    till.sign_in(as_owner ? QStringLiteral("Malee") : QStringLiteral("Nok"), as_owner ? OWNER_PIN : CASHIER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    // Taken after the sign-in, so later comparisons see only the rows that this action and its
    // approval add.
    const QString audit_before = till.audit();

    // The step a person takes that asks for the owner.
    const auto nav = [&](const char* name) { click(find<QPushButton>(&window, QString::fromLatin1(name))); };
    // Stays null for discount and settings; only the branches that set it read it later.
    QWidget* page = nullptr;
    if (action == QLatin1String("refund")) {
        nav("nav_reports");
        page = find<QWidget>(&window, "reports_screen");
        // Row 0 is the sale made when the till was set up.
        click_row_button(table(page, "sales_table"), 0, SalesHistoryModel::Actions);
        click(find<QPushButton>(shown<TransactionDetailDialog>(), "refund_btn"));
    } else if (action == QLatin1String("discount")) {
        // Puts one Tea in the cart, so there is a sale to discount.
        scan(nullptr, TEA_CODE);
        click(find<QPushButton>(&window, "disc_btn"));
        auto* input = shown<QInputDialog>("discount_input");
        QVERIFY(input);
        auto* field = input->findChild<QDoubleSpinBox*>();
        // 10 is above the limit of 5 set for the till, so a cashier needs the owner for it.
        retype(field, "10");
        QTest::keyClick(field, Qt::Key_Return);
    } else if (action == QLatin1String("price")) {
        nav("nav_inventory");
        page = find<QWidget>(&window, "inventory_screen");
        click_row_button(table(page, "table"), 0, InventoryModel::Actions, InventoryScreen::EditButton);
        auto* form = shown<ProductDialog>();
        QVERIFY(form);
        // 25 replaces the price of 20; the check below expects 25.0 if approved and 20.0 if not.
        retype(find<QDoubleSpinBox>(form, "price"), "25");
        click(find<QPushButton>(form, "ok_btn"));
    } else if (action == QLatin1String("delete")) {
        nav("nav_inventory");
        page = find<QWidget>(&window, "inventory_screen");
        // The answer is queued before the click because the confirmation box appears during the
        // click.
        MessageBox::set_next_answer(MessageBox::Yes);
        click_row_button(table(page, "table"), 0, InventoryModel::Actions, InventoryScreen::DeleteButton);
    } else if (action == QLatin1String("stock")) {
        nav("nav_inventory");
        page = find<QWidget>(&window, "inventory_screen");
        click_row_button(table(page, "table"), 0, InventoryModel::Actions, InventoryScreen::StockButton);
        // The change and its reason are typed first; the store asks for the owner when it is confirmed.
        auto* input = shown<StockDialog>("stock_input");
        QVERIFY(input);
        auto* change = find<QLineEdit>(input, "stock_change");
        // Cleared first, so the field holds exactly "-3"; the check right after confirms it.
        retype(change, "");
        type_as_person(change, "-3");
        QCOMPARE(change->text(), QStringLiteral("-3"));
        // The reason goes in through the combo's line edit, which means the list accepts free
        // text.
        type_as_person(find<QComboBox>(input, "stock_reason")->lineEdit(), "Broken");
        click(find<QPushButton>(input, "stock_ok"));
    } else if (action == QLatin1String("settings")) {
        // For settings, opening the page is the step that asks for the owner.
        nav("nav_settings");
    } else if (action == QLatin1String("expenses")) {
        nav("nav_reports");
        page = find<QWidget>(&window, "reports_screen");
        auto* tabs = find<QTabWidget>(page, "tabs");
        const int expenses = tabs->indexOf(find<QWidget>(page, "expenses_tab"));
        // The tab is clicked where it is drawn; its index is found through the tab's page widget.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(expenses).center());
        retype(find<QDoubleSpinBox>(page, "exp_amount"), "100");
        // The owner's save shows a box at once. For a cashier the box comes only after approval,
        // so its answer is queued further down, just before the PIN is entered.
        if (as_owner)
            MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(page, "exp_save_button"));
    } else {
        nav("nav_reports");
        page = find<QWidget>(&window, "reports_screen");
        auto* show_profit = find<QPushButton>(page, "show_profit");
        // Before anything is clicked, the cashier sees the button that asks to show profit and the
        // owner sees the profit card itself.
        QCOMPARE(show_profit->isVisible(), !as_owner);
        QCOMPARE(find<QWidget>(page, "rep_card_net_profit")->isVisible(), as_owner);
        QVERIFY(find<QWidget>(page, "rep_card_revenue")->isVisible()); // sales totals for everyone
        if (!as_owner)
            click(show_profit);
    }

    // The owner is asked for, or not.
    if (as_owner) {
        // Gives a prompt time to appear, so the check that none is showing means something.
        QTest::qWait(50);
        QVERIFY(!is_showing<ApprovalDialog>());
    } else {
        auto* prompt = shown<ApprovalDialog>();
        QVERIFY(prompt);
        QVERIFY(
            find<QLabel>(prompt, "approval_text")->text().startsWith(QStringLiteral("An owner's PIN is needed to")));
        if (who == QLatin1String("cashier + wrong PIN")) {
            // The cashier's own PIN is wrong at the owner's prompt. It must leave the prompt open
            // with the message and add exactly one "approval_refused:Nok:" row, with no approver.
            press_pin(prompt, CASHIER_PIN);
            QVERIFY(prompt->isVisible());
            QCOMPARE(find<QLabel>(prompt, "pin_message")->text(), QStringLiteral("Wrong PIN. Try again."));
            QCOMPARE(till.audit(), audit_before + (audit_before.isEmpty() ? "" : ",") + "approval_refused:Nok:");
        }
        if (who == QLatin1String("cashier + owner PIN")) {
            if (action == QLatin1String("expenses"))
                MessageBox::set_next_answer(MessageBox::Ok);
            press_pin(prompt, OWNER_PIN);
            // The owner's PIN closes the prompt and lets the action go ahead.
            QTRY_VERIFY(!prompt->isVisible());
        } else {
            // Both the cashier-alone row and the wrong-PIN row end by cancelling the prompt; for
            // the wrong-PIN row it is still open at this point.
            click(find<QPushButton>(prompt, "approval_cancel"));
            QTRY_VERIFY(!is_showing<ApprovalDialog>());
        }
    }
    // Only the owner, or a cashier whose prompt took the owner's PIN, gets the action done; both
    // cashier rows that cancel leave it undone.
    const bool done = who == QLatin1String("owner") || who == QLatin1String("cashier + owner PIN");

    // What follows on the screen, and in the store.
    if (action == QLatin1String("refund")) {
        // The detail dialog that the refund button was pressed on is still open; when the refund
        // is not done, its OK closes it.
        auto* detail = shown<TransactionDetailDialog>();
        if (done) {
            auto* dialog = shown<RefundDialog>();
            QVERIFY(dialog);
            click(find<QPushButton>(dialog, "all_btn"));
            click(find<QLineEdit>(dialog, "refund_reason"));
            type_as_person(find<QLineEdit>(dialog, "refund_reason"), "Wrong sale");
            // Two answers are queued in the order the boxes come: Yes for the question that
            // confirms the refund, then Ok for the box after it.
            MessageBox::set_next_answer(MessageBox::Yes);
            MessageBox::set_next_answer(MessageBox::Ok);
            click(find<QPushButton>(dialog, "refund_btn"));
            // The refund belongs to whoever is signed in, so a cashier's refund is the cashier's
            // even when the owner approved it.
            QCOMPARE(till.shop.scalar("SELECT user_id FROM refunds"),
                     QString::number(as_owner ? till.owner : till.cashier));
        } else {
            QVERIFY(!is_showing<RefundDialog>());
            click(find<QPushButton>(detail, "ok_btn"));
        }
        QCOMPARE(till.shop.count("refunds"), done ? 1 : 0);
    } else if (action == QLatin1String("discount")) {
        // The discount label shows the 10 only if it was approved, otherwise 0.
        QCOMPARE(find<QLabel>(&window, "lbl_discount")->text(), baht_spaced(done ? 10 : 0));
    } else if (action == QLatin1String("price")) {
        if (!done) {
            // The form comes back with what was typed, to cancel or change.
            auto* form = shown<ProductDialog>();
            QVERIFY(form);
            QCOMPARE(find<QDoubleSpinBox>(form, "price")->value(), 25.0);
            click(find<QPushButton>(form, "cancel_btn"));
        }
        QCOMPARE(till.shop.scalar(QStringLiteral("SELECT price FROM products WHERE id = %1").arg(till.tea)),
                 done ? QStringLiteral("25.0") : QStringLiteral("20.0"));
    } else if (action == QLatin1String("delete")) {
        // A deleted product keeps its row in products with active set to 0, and the inventory
        // table no longer lists it.
        QCOMPARE(till.shop.scalar(QStringLiteral("SELECT active FROM products WHERE id = %1").arg(till.tea)),
                 done ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(column(table(page, "table"), InventoryModel::Name).size(), done ? 0 : 1);
    } else if (action == QLatin1String("stock")) {
        // Stock counts: 10 at the start, minus the 2 sold, gives 8; minus the 3 broken, gives 5 if
        // the adjustment was approved.
        QCOMPARE(till.shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(till.tea)),
                 done ? QStringLiteral("5") : QStringLiteral("8"));
    } else if (action == QLatin1String("settings")) {
        // A refused prompt leaves the window on the sales page, and the settings button unchecked.
        QCOMPARE(till.page(), done ? QStringLiteral("settings_screen") : QStringLiteral("pos_screen"));
        QCOMPARE(find<QPushButton>(&window, "nav_settings")->isChecked(), done);
        if (done) {
            retype(find<QLineEdit>(&window, "promptpay_id"), "0899999999");
            MessageBox::set_next_answer(MessageBox::Ok);
            click(find<QPushButton>(&window, "save_btn"));
            // The approval that opened the page was for that; the change is approved on its own.
            if (!as_owner) {
                auto* prompt = shown<ApprovalDialog>();
                QVERIFY(prompt);
                press_pin(prompt, OWNER_PIN);
                QTRY_VERIFY(!prompt->isVisible());
            }
        }
        // The field is read back from the stored settings, not from the screen.
        QCOMPARE(till.shop.store().settings().load().promptpay_id, done ? QStringLiteral("0899999999") : QString());
    } else if (action == QLatin1String("expenses")) {
        QCOMPARE(till.shop.count("expenses"), done ? 1 : 0);
    } else {
        // Once approved, the cashier now sees the same cards the owner saw from the start.
        QCOMPARE(find<QWidget>(page, "rep_card_net_profit")->isVisible(), done);
        QCOMPARE(find<QWidget>(page, "rep_card_cogs")->isVisible(), done);
    }

    // The record: the approval (or its refusal) and the action with who did it.
    QString expected = audit_before;
    // Adds a row to the expected list, with a comma only between rows.
    const auto add = [&](const QString& row) { expected += (expected.isEmpty() ? "" : ",") + row; };
    if (who == QLatin1String("cashier + wrong PIN"))
        add(QStringLiteral("approval_refused:Nok:"));
    if (who == QLatin1String("cashier + owner PIN"))
        add(QStringLiteral("approval:Nok:Malee"));
    // Settings is the only action approved twice by a cashier: once to open the page, once to
    // save.
    if (who == QLatin1String("cashier + owner PIN") && action == QLatin1String("settings"))
        add(QStringLiteral("approval:Nok:Malee"));
    // Expected action rows take the form "price_change:Malee:" when the owner acts alone, and
    // "price_change:Nok:Malee" when the cashier acts with the owner's approval.
    if (done && !recorded.isEmpty())
        add(as_owner ? recorded + QStringLiteral(":Malee:") : recorded + QStringLiteral(":Nok:Malee"));
    QCOMPARE(till.audit(), expected);
}

void TestAccessGui::discount_up_to_the_limit_needs_no_owner()
{
    Till till;
    till.sign_in(QStringLiteral("Nok"), CASHIER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    scan(nullptr, TEA_CODE);
    click(find<QPushButton>(till.window.get(), "disc_btn"));
    auto* input = shown<QInputDialog>("discount_input");
    QVERIFY(input);
    auto* field = input->findChild<QDoubleSpinBox*>();
    // A discount equal to the limit is allowed without the owner, so the limit itself counts as
    // within it.
    retype(field, "5"); // the limit itself
    QTest::keyClick(field, Qt::Key_Return);
    // Gives a prompt the chance to appear before the test checks that none did.
    QTest::qWait(50);
    QVERIFY(!is_showing<ApprovalDialog>());
    QCOMPARE(find<QLabel>(till.window.get(), "lbl_discount")->text(), baht_spaced(5));
}

void TestAccessGui::pin_pad_signs_in_by_keys_and_by_buttons_and_refuses_a_wrong_pin()
{
    Till till;
    MainWindow& window = *till.window;
    // The till starts at the pad: nothing of the shop shows.
    QVERIFY(till.lock_screen()->isVisible());
    // While the pad shows, the shop's navigation stays hidden.
    QVERIFY(!find<QWidget>(&window, "sidebar")->isVisible());
    // The pad lists both staff members, the owner and the cashier.
    QCOMPARE(find<QListWidget>(&window, "pin_users")->count(), 2);

    // A barcode scanned at the pad, and a bare Enter, are no PINs: nothing is checked, so
    // neither counts towards a lock-out.
    till.pad()->setFocus();
    scan(till.pad(), TEA_CODE);
    QCOMPARE(find<QLabel>(till.lock_screen(), "pin_message")->text(),
             QStringLiteral("That was a scan, not a PIN: nothing was checked."));
    // The scanned digits are cleared rather than kept as a PIN.
    QCOMPARE(till.pad()->pin(), QString());
    QTest::keyClick(till.pad(), Qt::Key_Return);
    QVERIFY(till.lock_screen()->isVisible());
    // Neither the scan nor the bare Enter produced a sign-in row, and no user's failed count moved
    // past 0.
    QCOMPARE(till.shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'sign_in%'"), QStringLiteral("0"));
    QCOMPARE(till.shop.scalar("SELECT MAX(failed_count) FROM users"), QStringLiteral("0"));

    till.sign_in(QStringLiteral("Nok"), QStringLiteral("9999"));
    QCOMPARE(find<QLabel>(till.lock_screen(), "pin_message")->text(), QStringLiteral("Wrong PIN. Try again."));
    QVERIFY(till.lock_screen()->isVisible());
    // A refused PIN is cleared, so the next try starts with nothing typed.
    QCOMPARE(till.pad()->pin(), QString());

    // Backspace takes back a digit typed wrong; the buttons work as the keys do.
    type_as_person(till.pad(), "13");
    QTest::keyClick(till.pad(), Qt::Key_8);
    QTest::keyClick(till.pad(), Qt::Key_Backspace);
    for (const char* digit : {"pin_digit_5", "pin_digit_7"})
        click(find<QPushButton>(till.lock_screen(), digit));
    QCOMPARE(till.pad()->pin(), CASHIER_PIN);
    click(find<QPushButton>(till.lock_screen(), "pin_ok"));
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    QCOMPARE(till.page(), QStringLiteral("pos_screen"));
    QCOMPARE(find<QLabel>(&window, "signed_in_user")->text(), QStringLiteral("👤  Nok\nCashier"));
    QVERIFY(find<QPushButton>(&window, "switch_user")->isVisible());
    // The one failure is recorded with its count in a row ("1 in a row"), followed by the
    // successful sign-in with an empty detail.
    QCOMPARE(till.shop.scalar(
                 "SELECT group_concat(action || ':' || detail, ',') FROM audit_log WHERE action LIKE 'sign_in%'"),
             QStringLiteral("sign_in_failed:wrong PIN (1 in a row),sign_in:"));

    // A sale now is the cashier's.
    scan(nullptr, TEA_CODE);
    QTRY_COMPARE(find<DataTableView>(&window, "cart_table")->model()->rowCount(), 1);
    // The sale goes through the store rather than the screen, and still carries the cashier's id,
    // because it is recorded under the signed-in user.
    const CompletedSale made = till.shop.sell({{till.tea, 1}});
    QCOMPARE(till.shop.scalar(QStringLiteral("SELECT user_id FROM transactions WHERE id = %1").arg(made.id)),
             QString::number(till.cashier));
}

void TestAccessGui::switch_user_and_idle_lock_go_back_to_the_pin_pad()
{
    Till till;
    MainWindow& window = *till.window;
    till.sign_in(QStringLiteral("Malee"), OWNER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    click(find<QPushButton>(&window, "nav_settings"));
    QCOMPARE(till.page(), QStringLiteral("settings_screen"));

    // Switching user signs the owner out at once and brings back the pad.
    click(find<QPushButton>(&window, "switch_user"));
    QVERIFY(till.lock_screen()->isVisible());
    QVERIFY(!till.shop.access().current());
    // The next person starts at the counter, not on the page the owner left open.
    till.sign_in(QStringLiteral("Nok"), CASHIER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    QCOMPARE(till.page(), QStringLiteral("pos_screen"));
    QVERIFY(!find<QPushButton>(&window, "nav_settings")->isChecked());

    // Untouched for the idle minutes (1 here, each "minute" made short), the till locks;
    // a key pressed meanwhile starts the wait again.
    till.shop.set(QStringLiteral("idle_lock_minutes"), QStringLiteral("1"));
    // One idle "minute" now lasts 400 ms, so an idle limit of 1 minute locks after 400 ms with no
    // input.
    window.set_minute_length(400);
    // The sign-out and fresh sign-in come after the new idle setting is stored.
    click(find<QPushButton>(&window, "switch_user"));
    till.sign_in(QStringLiteral("Nok"), CASHIER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    QTest::qWait(250);
    // Shift alone counts as activity; it changes nothing in any field.
    QTest::keyClick(find<QWidget>(&window, "pos_screen"), Qt::Key_Shift);
    QTest::qWait(250);
    // 250 + 250 = 500 ms since sign-in is more than 400, yet the till is still open, because the
    // key at 250 ms restarted the wait.
    QVERIFY(!till.lock_screen()->isVisible());
    // With no further input, the lock follows about 400 ms after the key, well inside the 2000 ms
    // allowed.
    QTRY_VERIFY_WITH_TIMEOUT(till.lock_screen()->isVisible(), 2000);
    QVERIFY(!till.shop.access().current());
}

void TestAccessGui::forgotten_owner_pin_is_set_again_with_the_recovery_code()
{
    TestShop shop(QStringLiteral("en"));
    // Creating the first owner returns the recovery code that the rest of the test uses.
    const QString code = shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
    // Signed out, the window that opens next starts at the pad, where the forgot-PIN button is.
    shop.access().sign_out();
    MainWindow window(shop.context());
    window.show();
    click(find<QPushButton>(&window, "pin_forgot"));
    auto* dialog = shown<RecoveryDialog>();
    QVERIFY(dialog);
    auto* code_field = find<QLineEdit>(dialog, "recovery_code");
    click(code_field);
    // A made-up code must be refused, and the dialog must stay open with its message.
    type_as_person(code_field, "AAAA-BBBB-CCCC");
    click(find<QLineEdit>(dialog, "recovery_pin"));
    type_as_person(find<QLineEdit>(dialog, "recovery_pin"), "2468");
    click(find<QLineEdit>(dialog, "recovery_pin_again"));
    type_as_person(find<QLineEdit>(dialog, "recovery_pin_again"), "2468");
    click(find<QPushButton>(dialog, "recovery_ok"));
    QCOMPARE(find<QLabel>(dialog, "recovery_message")->text(), QStringLiteral("That recovery code is not right."));

    // Typed as a person types (a fast burst would be taken for a scan), in lower case.
    retype(code_field, "");
    // The right code in lower case is accepted, so letter case does not count when the code is
    // checked.
    type_as_person(code_field, code.toLower());
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "recovery_ok"));
    QTRY_VERIFY(!find<QWidget>(&window, "lock_screen")->isVisible());
    QCOMPARE(MessageBox::last().title, QStringLiteral("Recovery code"));
    // The next code is shown once; the one used is worth nothing now.
    const QString next = MessageBox::last().text.section(QLatin1Char('\n'), -1);
    QCOMPARE(next.size(), 14);
    QVERIFY(next != code);
    QVERIFY(shop.access().current());
    shop.access().sign_out();
    // The new code works once and returns yet another 14-character code; the old code now throws
    // AccessRefused.
    QCOMPARE(shop.access().recover_owner(next, QStringLiteral("1111")).size(), 14);
    QVERIFY_THROWS_EXCEPTION(AccessRefused, shop.access().recover_owner(code, QStringLiteral("1111")));
}

void TestAccessGui::first_owner_is_set_on_the_settings_page_and_the_code_shown_once()
{
    TestShop shop(QStringLiteral("en"));
    MainWindow window(shop.context());
    window.show();
    // Off by default: no pad, no user, the settings open to anyone.
    const auto* pad_page = window.findChild<QWidget*>(QStringLiteral("lock_screen"));
    QVERIFY(!pad_page || !pad_page->isVisible());
    QVERIFY(!find<QWidget>(&window, "switch_user")->isVisible());
    click(find<QPushButton>(&window, "nav_settings"));
    // With no users yet, nobody is asked for a PIN to open the settings.
    QVERIFY(!is_showing<ApprovalDialog>());
    open_category(&window, "users_box");
    auto* section = find<QWidget>(&window, "users_box");
    QVERIFY(find<QLabel>(section, "users_note")->isVisible());

    retype(find<QLineEdit>(section, "users_owner_name"), "Malee");
    retype(find<QLineEdit>(section, "users_owner_pin"), "4821");
    // "4822" differs from "4821", so the owner is refused with a box and no user is written.
    retype(find<QLineEdit>(section, "users_owner_pin_again"), "4822");
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(section, "users_create_owner"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("The two PINs differ."));
    QCOMPARE(shop.count("users"), 0);

    retype(find<QLineEdit>(section, "users_owner_pin_again"), "4821");
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(section, "users_create_owner"));
    QCOMPARE(MessageBox::last().title, QStringLiteral("Recovery code"));
    const QString code = MessageBox::last().text.section(QLatin1Char('\n'), -1);
    // Recovering with the code shown succeeds, so the code shown is the one stored. The PIN it
    // sets is the same owner PIN, so nothing later is affected.
    QVERIFY(shop.access().recover_owner(code, OWNER_PIN).size() == 14); // the code shown is the one kept
    // Creating the owner also signs them in, which brings the user label and the switch button
    // into view.
    QCOMPARE(find<QLabel>(&window, "signed_in_user")->text(), QStringLiteral("👤  Malee\nOwner"));
    QVERIFY(find<QWidget>(&window, "switch_user")->isVisible());
    QVERIFY(!find<QLabel>(section, "users_note")->isVisible());

    // A cashier added, then the limits.
    retype(find<QLineEdit>(section, "users_new_name"), "Nok");
    retype(find<QLineEdit>(section, "users_new_pin"), "1357");
    retype(find<QLineEdit>(section, "users_new_pin_again"), "1357");
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(section, "users_add"));
    // A user added without choosing a role is stored as a cashier.
    QCOMPARE(shop.scalar("SELECT name || ':' || role FROM users WHERE name = 'Nok'"), QStringLiteral("Nok:cashier"));
    QCOMPARE(find<QLabel>(section, "users_list")->text(), QStringLiteral("Malee (Owner)\nNok (Cashier)"));
    retype(find<QDoubleSpinBox>(section, "users_discount_limit"), "20");
    retype(find<QSpinBox>(section, "users_idle_minutes"), "3");
    MessageBox::set_next_answer(MessageBox::Ok);
    // The owner is signed in, so this save asks for no approval; the limits are read back from the
    // store.
    click(find<QPushButton>(&window, "save_btn"));
    QCOMPARE(shop.store().settings().load().discount_limit, 20.0);
    QCOMPARE(shop.store().settings().load().idle_lock_minutes, 3);
    // The settings_change row's detail names the changed key.
    QVERIFY(shop.scalar("SELECT detail FROM audit_log WHERE action = 'settings_change'").contains("discount_limit"));

    // The next start is at the PIN pad.
    MainWindow next(shop.context());
    next.show();
    QVERIFY(find<QWidget>(&next, "lock_screen")->isVisible());
}

void TestAccessGui::audit_tab_is_the_owners()
{
    Till till;
    MainWindow& window = *till.window;
    till.sign_in(QStringLiteral("Nok"), CASHIER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    click(find<QPushButton>(&window, "nav_reports"));
    auto* tabs = find<QTabWidget>(&window, "tabs");
    const int audit_index = tabs->indexOf(find<QWidget>(&window, "audit_tab"));
    // A cashier's reports page has the audit tab hidden.
    QVERIFY(!tabs->isTabVisible(audit_index));

    click(find<QPushButton>(&window, "switch_user"));
    till.sign_in(QStringLiteral("Malee"), OWNER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    click(find<QPushButton>(&window, "nav_reports"));
    // Another user: the page is built anew for them.
    tabs = find<QTabWidget>(&window, "tabs");
    QVERIFY(tabs);
    // The index taken from the cashier's page is reused, so the tab must keep its position on the
    // rebuilt page.
    QVERIFY(tabs->isTabVisible(audit_index));
    QCOMPARE(tabs->tabText(audit_index), QStringLiteral("Audit log"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(audit_index).center());
    auto* audit = find<DataTableView>(&window, "audit_table");
    QVERIFY(audit->isVisible());
    // Newest first, in words, with who did it.
    QCOMPARE(cell(audit, 0, 2), QStringLiteral("Signed in"));
    QCOMPARE(cell(audit, 0, 1), QStringLiteral("Malee"));
    QVERIFY(column(audit, 2).contains(QStringLiteral("User added")));
    // The log table accepts no edits.
    QCOMPARE(audit->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestAccessGui::pin_typed_at_any_pace_is_a_pin_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("gap_ms");
    for (const char* where : {"owner's prompt over the sales page", "owner's prompt over the users section",
                              "lock screen", "users section"}) {
        // Four places times two paces gives 8 rows. Keys 5 ms apart come at scanner speed; keys
        // 150 ms apart come at a person's pace.
        QTest::addRow("%s, at scanner speed", where) << QString::fromLatin1(where) << 5;
        QTest::addRow("%s, at a person's pace", where) << QString::fromLatin1(where) << 150;
    }
}

void TestAccessGui::pin_typed_at_any_pace_is_a_pin()
{
    QFETCH(QString, where);
    QFETCH(int, gap_ms);
    // Each row writes its log to a fresh temporary folder, so the search below reads only this
    // row's log.
    QTemporaryDir logs;
    LogFile::open(logs.path());
    Till till;
    MainWindow& window = *till.window;
    // Collects every PIN sent by keys, for the searches of the screen and the log. PINs entered
    // with retype are not collected.
    QStringList typed;
    // Keys into whatever has the focus, `gap_ms` apart, as the row's hand types.
    const auto keys = [&](const QString& pin) {
        typed << pin;
        if (!QApplication::focusWidget())
            return; // the row's checks then fail
        for (const QChar digit : pin) {
            // Each digit is sent to whichever widget has the focus at that moment.
            QTest::keyClick(QApplication::focusWidget(), digit.toLatin1());
            QTest::qWait(gap_ms);
        }
    };
    // Return goes to the focused widget as well, ending the PIN just as a person would.
    const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    const auto nothing_shows_a_pin = [&] {
        // Searches the last box's text as well, since that box may already have closed.
        for (const QString& text : texts_on_screen() + QStringList{MessageBox::last().text}) {
            for (const QString& pin : typed)
                QVERIFY2(!text.contains(pin), qPrintable(QStringLiteral("shown: ") + text));
        }
    };

    if (where == QLatin1String("owner's prompt over the sales page")) {
        till.sign_in(QStringLiteral("Nok"), CASHIER_PIN);
        QTRY_VERIFY(!till.lock_screen()->isVisible());
        click(find<QPushButton>(&window, "nav_settings"));
        auto* prompt = shown<ApprovalDialog>();
        QVERIFY(prompt);
        // The keys go to whatever has the focus, so the prompt must be the active window first.
        QTRY_VERIFY(prompt->isActiveWindow());
        keys(OWNER_PIN);
        enter();
        // Gives a stray echo of the PIN the chance to show before the screen is searched.
        QTest::qWait(50);
        nothing_shows_a_pin();
        QTRY_COMPARE(till.page(), QStringLiteral("settings_screen"));
    } else if (where == QLatin1String("owner's prompt over the users section")) {
        till.cashier_on_the_settings_page();
        // The user list opens on the owner, so this PIN change is for someone other than the
        // cashier and needs the owner's approval.
        QCOMPARE(find<QComboBox>(&window, "users_pin_user")->currentText(), QStringLiteral("Malee"));
        retype(find<QLineEdit>(&window, "users_changed_pin"), "2468");
        retype(find<QLineEdit>(&window, "users_changed_pin_again"), "2468");
        click(find<QPushButton>(&window, "users_change_pin"));
        auto* prompt = shown<ApprovalDialog>();
        QVERIFY(prompt);
        QTRY_VERIFY(prompt->isActiveWindow());
        keys(OWNER_PIN);
        // Queued for the box that confirms the change, which comes once the approval is given.
        MessageBox::set_next_answer(MessageBox::Ok);
        enter();
        QTest::qWait(50);
        nothing_shows_a_pin();
        QTRY_VERIFY(!is_showing<ApprovalDialog>());
        QVERIFY(till.has_pin(QStringLiteral("Malee"), QStringLiteral("2468")));
    } else if (where == QLatin1String("lock screen")) {
        // At the pad, the window itself must be active for the keys to reach it.
        QTRY_VERIFY(window.isActiveWindow());
        auto* users = find<QListWidget>(&window, "pin_users");
        // value(0) gives null if the cashier is missing, so the click below goes to an empty rect
        // and the checks fail.
        const QListWidgetItem* nok = users->findItems(QStringLiteral("Nok"), Qt::MatchStartsWith).value(0);
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(nok).center());
        keys(CASHIER_PIN);
        enter();
        nothing_shows_a_pin();
        QTRY_VERIFY(!till.lock_screen()->isVisible());
        QCOMPARE(till.shop.access().current()->name, QStringLiteral("Nok"));
    } else {
        till.cashier_on_the_settings_page();
        open_category(&window, "users_box");
        auto* user = find<QComboBox>(&window, "users_pin_user");
        user->setFocus();
        // One step down the list from the owner selects the cashier, whose own PIN change needs
        // the current PIN instead of the owner's.
        QTest::keyClick(user, Qt::Key_Down);
        QCOMPARE(user->currentText(), QStringLiteral("Nok"));
        for (const auto& [field, pin] :
             {std::pair{"users_current_pin", CASHIER_PIN}, std::pair{"users_changed_pin", QStringLiteral("2468")},
              std::pair{"users_changed_pin_again", QStringLiteral("2468")}}) {
            click(find<QLineEdit>(&window, QString::fromLatin1(field)));
            keys(pin);
        }
        nothing_shows_a_pin();
        MessageBox::set_next_answer(MessageBox::Ok);
        click(find<QPushButton>(&window, "users_change_pin"));
        // Changing one's own PIN with the current PIN asks for no owner.
        QVERIFY(!is_showing<ApprovalDialog>());
        QVERIFY(till.has_pin(QStringLiteral("Nok"), QStringLiteral("2468")));
    }
    // Nothing of it reached the sales page, a box or the log.
    QTest::qWait(150);
    // The sales page's search field stays empty, so no digit went past the field or prompt meant
    // for it.
    QCOMPARE(find<QLineEdit>(&window, "search_input")->text(), QString());
    nothing_shows_a_pin();
    const QString log = log_text();
    // The log is closed before the checks, since a failing QVERIFY2 returns from the test at once.
    LogFile::open(QString());
    for (const QString& pin : typed)
        QVERIFY2(!log.contains(pin), qPrintable(log));
}

void TestAccessGui::settings_page_approval_approves_no_change_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("owner_approves");
    QTest::addColumn<QString>("recorded");
    // Each change is paired with the audit action it records once the owner approves it; a
    // cancelled prompt records nothing.
    const std::pair<const char*, const char*> changes[] = {
        {"owner's PIN set to 0000", "pin_changed"},  {"an owner added", "user_added"},
        {"PromptPay ID", "settings_change"},         {"till's server", "till_settings_change"},
        {"shop moved to the server", "store_moved"}, {"label scale's prefix", "settings_change"},
    };
    for (const auto& [change, recorded] : changes) {
        QTest::addRow("%s, owner's prompt cancelled", change) << QString::fromLatin1(change) << false << QString();
        QTest::addRow("%s, owner approves", change)
            << QString::fromLatin1(change) << true << QString::fromLatin1(recorded) + QStringLiteral(":Nok:Malee");
    }
    // Language is the only change a cashier makes alone; its row has no approver.
    QTest::newRow("language, anyone's") << "language" << false << "settings_change:Nok:";
}

void TestAccessGui::settings_page_approval_approves_no_change()
{
    QFETCH(QString, change);
    QFETCH(bool, owner_approves);
    QFETCH(QString, recorded);
    // The move needs a database server; the row is skipped when there is none.
    if (change == QLatin1String("shop moved to the server"))
        KESTROVA_SKIP_WITHOUT_SERVER(Engine::PostgreSQL);
    Till till;
    MainWindow& window = *till.window;
    till.cashier_on_the_settings_page();
    // Taken after the approval that opened the page, so only this change's rows follow.
    const std::int64_t before = till.last_audit_id();
    std::unique_ptr<TestDatabase> server;
    // Moves through a list with arrow keys: positive steps go down, negative steps go up.
    const auto choose = [&](const char* name, int steps) {
        auto* list = find<QComboBox>(&window, QString::fromLatin1(name));
        list->setFocus();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    };

    // The change, made as a cashier makes it.
    if (change == QLatin1String("owner's PIN set to 0000")) {
        // The user list starts on the owner, so the new PIN 0000 would be the owner's.
        QCOMPARE(find<QComboBox>(&window, "users_pin_user")->currentText(), QStringLiteral("Malee"));
        retype(find<QLineEdit>(&window, "users_changed_pin"), "0000");
        retype(find<QLineEdit>(&window, "users_changed_pin_again"), "0000");
        click(find<QPushButton>(&window, "users_change_pin"));
    } else if (change == QLatin1String("an owner added")) {
        retype(find<QLineEdit>(&window, "users_new_name"), "Anong");
        // One step down gives Owner, as checked next.
        choose("users_new_role", 1);
        QCOMPARE(find<QComboBox>(&window, "users_new_role")->currentText(), QStringLiteral("Owner"));
        retype(find<QLineEdit>(&window, "users_new_pin"), "2468");
        retype(find<QLineEdit>(&window, "users_new_pin_again"), "2468");
        click(find<QPushButton>(&window, "users_add"));
    } else if (change == QLatin1String("PromptPay ID")) {
        retype(find<QLineEdit>(&window, "promptpay_id"), "0899999999");
        click(find<QPushButton>(&window, "save_btn"));
    } else if (change == QLatin1String("label scale's prefix")) {
        open_category(&window, "scale_box");
        auto* prefix = find<QCheckBox>(&window, "scale_prefix_20");
        // Clicks near the box's left edge, at half its height.
        QTest::mouseClick(prefix, Qt::LeftButton, {}, QPoint(6, prefix->height() / 2));
        click(find<QPushButton>(&window, "save_btn"));
    } else if (change == QLatin1String("till's server")) {
        // One step down selects the engine that the check below expects to find stored only if the
        // change is approved.
        choose("store_engine", 1);
        retype(find<QLineEdit>(&window, "server_host"), "192.168.1.10");
        // The till's own settings have their own save button, separate from the shop settings'
        // save.
        click(find<QPushButton>(&window, "till_save_btn"));
    } else if (change == QLatin1String("shop moved to the server")) {
        server = std::make_unique<TestDatabase>();
        const PostgresConfig admin = TestServer::admin_config();
        choose("store_engine", 1);
        retype(find<QLineEdit>(&window, "server_host"), admin.host);
        retype(find<QSpinBox>(&window, "server_port"), QString::number(admin.port));
        retype(find<QLineEdit>(&window, "server_database"), server->name());
        retype(find<QLineEdit>(&window, "server_user"), admin.user);
        find<QComboBox>(&window, "server_tls")->setFocus();
        // Typing into the closed list selects the entry that matches "disable".
        QTest::keyClicks(find<QComboBox>(&window, "server_tls"), QStringLiteral("disable"));
        // Answers Yes to the box that asks to confirm the move.
        MessageBox::set_next_answer(MessageBox::Yes);
        click(find<QPushButton>(&window, "move_btn"));
    } else {
        choose("language", -1);
        // One step up the list: both the app language and, below, the stored setting read "th"
        // afterwards.
        QCOMPARE(get_lang(), QStringLiteral("th"));
    }

    // The owner is asked again, for this change alone; the language asks nobody.
    if (change == QLatin1String("language")) {
        QTest::qWait(50);
        QVERIFY(!is_showing<ApprovalDialog>());
    } else {
        auto* prompt = shown<ApprovalDialog>();
        QVERIFY(prompt);
        if (owner_approves) {
            // Queued before the PIN because the box confirming the change comes right after the
            // approval.
            MessageBox::set_next_answer(MessageBox::Ok);
            press_pin(prompt, OWNER_PIN);
        } else {
            click(find<QPushButton>(prompt, "approval_cancel"));
        }
        QTRY_VERIFY(!is_showing<ApprovalDialog>());
    }

    // Cancelled, the change leaves no rows at all (approval rows are left out), which matches the
    // empty expected string.
    QCOMPARE(till.audit_after(before), recorded);
    if (change == QLatin1String("owner's PIN set to 0000")) {
        // The PIN 0000 and the old owner PIN are never valid together: only one of them is.
        QCOMPARE(till.has_pin(QStringLiteral("Malee"), QStringLiteral("0000")), owner_approves);
        QCOMPARE(till.has_pin(QStringLiteral("Malee"), OWNER_PIN), !owner_approves);
    } else if (change == QLatin1String("an owner added")) {
        QCOMPARE(till.shop.scalar("SELECT COUNT(*) FROM users WHERE name = 'Anong' AND role = 'owner'"),
                 owner_approves ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (change == QLatin1String("PromptPay ID")) {
        QCOMPARE(till.shop.store().settings().load().promptpay_id,
                 owner_approves ? QStringLiteral("0899999999") : QString());
    } else if (change == QLatin1String("label scale's prefix")) {
        // Only the first ';'-separated part of the stored layout is compared: prefix=20 when
        // approved, prefix=none otherwise.
        QCOMPARE(till.shop.store().settings().load().scale_layout.text().section(QLatin1Char(';'), 0, 0),
                 owner_approves ? QStringLiteral("prefix=20") : QStringLiteral("prefix=none"));
    } else if (change == QLatin1String("till's server") || change == QLatin1String("shop moved to the server")) {
        // Both server rows store the engine in the till's own config file in the data folder, not
        // in the shop's settings.
        QCOMPARE(TillConfig::read(till.shop.context().data_folder).engine,
                 owner_approves ? TillConfig::Engine::PostgreSQL : TillConfig::Engine::SQLite);
        if (server) {
            auto moved = PostgresDatabase::open(server->config());
            // The moved shop leaves tables in the server database's current schema only if the
            // move was approved.
            QCOMPARE(*moved->scalar_int(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                                                       " WHERE table_schema = current_schema()"))
                         > 0,
                     owner_approves);
        }
    } else {
        QCOMPARE(till.shop.store().settings().load().language, QStringLiteral("th"));
    }
}

void TestAccessGui::each_save_is_approved_on_its_own()
{
    Till till;
    MainWindow& window = *till.window;
    till.cashier_on_the_settings_page();
    const std::int64_t before = till.last_audit_id();
    retype(find<QLineEdit>(&window, "store_name"), "Shop A");
    click(find<QPushButton>(&window, "save_btn"));
    auto* prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    MessageBox::set_next_answer(MessageBox::Ok);
    // Ok is queued first, for the box that the approved save shows.
    press_pin(prompt, OWNER_PIN);
    QTRY_VERIFY(!is_showing<ApprovalDialog>());
    QCOMPARE(till.shop.store().settings().load().store_name, QStringLiteral("Shop A"));

    // The approval was for that save: the next one asks again.
    retype(find<QLineEdit>(&window, "store_name"), "Shop B");
    click(find<QPushButton>(&window, "save_btn"));
    prompt = shown<ApprovalDialog>();
    QVERIFY(prompt);
    click(find<QPushButton>(prompt, "approval_cancel"));
    QTRY_VERIFY(!is_showing<ApprovalDialog>());
    // The cancelled second save leaves the first name in place.
    QCOMPARE(till.shop.store().settings().load().store_name, QStringLiteral("Shop A"));
    // One settings_change row from the first save; the cancelled save adds none.
    QCOMPARE(till.audit_after(before), QStringLiteral("settings_change:Nok:Malee"));
    // Exactly one approval row since `before`: the one for the first save. The approval that
    // opened the page came earlier.
    QCOMPARE(till.shop.scalar(
                 QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'approval' AND id > %1").arg(before)),
             QStringLiteral("1"));
}

void TestAccessGui::own_pin_is_changed_with_the_current_pin()
{
    Till till;
    MainWindow& window = *till.window;
    till.cashier_on_the_settings_page();
    open_category(&window, "users_box");
    auto* user = find<QComboBox>(&window, "users_pin_user");
    auto* current = find<QLineEdit>(&window, "users_current_pin");
    // Asked for one's own PIN only.
    QCOMPARE(user->currentText(), QStringLiteral("Malee"));
    // The current-PIN field stays hidden while the owner is chosen; the cashier is asked for a
    // current PIN only when changing their own.
    QVERIFY(!current->isVisible());
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Down);
    QCOMPARE(user->currentText(), QStringLiteral("Nok"));
    QVERIFY(current->isVisible());
    // The field hides what is typed in it.
    QCOMPARE(current->echoMode(), QLineEdit::Password);
    const std::int64_t before = till.last_audit_id();
    retype(find<QLineEdit>(&window, "users_changed_pin"), "2468");
    retype(find<QLineEdit>(&window, "users_changed_pin_again"), "2468");

    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&window, "users_change_pin"));
    // With the current PIN left empty, the change is refused before any check is made.
    QCOMPARE(MessageBox::last().text, QStringLiteral("Enter your current PIN to change your own PIN."));
    retype(current, "9999");
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&window, "users_change_pin"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("Wrong PIN. Try again."));
    // A wrong current PIN clears the field, raises the cashier's failed count to 1, and leaves the
    // PIN unchanged.
    QCOMPARE(current->text(), QString());
    QCOMPARE(till.shop.scalar("SELECT failed_count FROM users WHERE name = 'Nok'"), QStringLiteral("1"));
    QVERIFY(till.has_pin(QStringLiteral("Nok"), CASHIER_PIN));

    retype(current, CASHIER_PIN);
    MessageBox::set_next_answer(MessageBox::Ok);
    click(find<QPushButton>(&window, "users_change_pin"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("The PIN of Nok is changed."));
    QVERIFY(!is_showing<ApprovalDialog>());
    QVERIFY(till.has_pin(QStringLiteral("Nok"), QStringLiteral("2468")));
    // The refused and the accepted change are both the cashier's own, with no approver.
    QCOMPARE(till.audit_after(before), QStringLiteral("pin_change_refused:Nok:,pin_changed:Nok:"));
}

void TestAccessGui::lock_closes_what_is_open_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("who"); // who opened it
    QTest::addColumn<QString>("next"); // who signs in after the lock
    // Each row leaves something open when the till locks, names who opened it, and names who signs
    // in after the lock.
    QTest::newRow("refund dialog") << "refund dialog"
                                   << "Malee"
                                   << "Nok";
    QTest::newRow("refund's question box") << "refund question"
                                           << "Malee"
                                           << "Nok";
    QTest::newRow("payment dialog, someone else next") << "payment dialog"
                                                       << "Malee"
                                                       << "Nok";
    QTest::newRow("payment dialog, the same user next") << "payment dialog"
                                                        << "Malee"
                                                        << "Malee";
    QTest::newRow("product form") << "product form"
                                  << "Malee"
                                  << "Nok";
    QTest::newRow("discount input") << "discount input"
                                    << "Malee"
                                    << "Nok";
    // Only a cashier sees the owner's prompt, so here the cashier opens it and the owner signs in
    // next.
    QTest::newRow("owner's prompt") << "owner's prompt"
                                    << "Nok"
                                    << "Malee";
    QTest::newRow("a list's popup") << "popup"
                                    << "Malee"
                                    << "Nok";
}

void TestAccessGui::lock_closes_what_is_open()
{
    QFETCH(QString, open);
    QFETCH(QString, who);
    QFETCH(QString, next);
    Till till;
    MainWindow& window = *till.window;
    // Maps each of the two user names to that user's PIN.
    const auto pin_of = [](const QString& name) { return name == QLatin1String("Malee") ? OWNER_PIN : CASHIER_PIN; };
    // Left alone for one "minute" (400 ms here), the till locks.
    till.shop.set(QStringLiteral("idle_lock_minutes"), QStringLiteral("1"));
    window.set_minute_length(400);
    till.sign_in(who, pin_of(who));
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    // Counted after sign-in, so the check at the end shows that no new sale was made.
    const int sales_before = till.shop.count(QStringLiteral("transactions"));
    const auto nav = [&](const char* name) { click(find<QPushButton>(&window, QString::fromLatin1(name))); };

    // Opened and left open.
    if (open.startsWith(QLatin1String("refund"))) {
        nav("nav_reports");
        click_row_button(table(find<QWidget>(&window, "reports_screen"), "sales_table"), 0, SalesHistoryModel::Actions);
        click(find<QPushButton>(shown<TransactionDetailDialog>(), "refund_btn"));
        auto* dialog = shown<RefundDialog>();
        QVERIFY(dialog);
        click(find<QPushButton>(dialog, "all_btn"));
        click(find<QLineEdit>(dialog, "refund_reason"));
        type_as_person(find<QLineEdit>(dialog, "refund_reason"), "Wrong sale");
        // The box asking to confirm waits for Yes or No; the lock comes first.
        if (open == QLatin1String("refund question"))
            click(find<QPushButton>(dialog, "refund_btn"));
    } else if (open == QLatin1String("payment dialog") || open == QLatin1String("discount input")) {
        scan(nullptr, TEA_CODE);
        QTRY_COMPARE(find<DataTableView>(&window, "cart_table")->model()->rowCount(), 1);
        if (open == QLatin1String("payment dialog")) {
            // The cart holds the Tea, so cash payment opens the payment dialog, which is then left
            // open.
            click(find<QPushButton>(&window, "btn_cash"));
            QVERIFY(shown<PaymentDialog>());
        } else {
            click(find<QPushButton>(&window, "disc_btn"));
            auto* input = shown<QInputDialog>("discount_input");
            QVERIFY(input);
            // 10 is typed but never confirmed.
            retype(input->findChild<QDoubleSpinBox*>(), "10");
        }
    } else if (open == QLatin1String("product form")) {
        nav("nav_inventory");
        click_row_button(table(find<QWidget>(&window, "inventory_screen"), "table"), 0, InventoryModel::Actions,
                         InventoryScreen::EditButton);
        auto* form = shown<ProductDialog>();
        QVERIFY(form);
        // The new price 25 is typed but never saved.
        retype(find<QDoubleSpinBox>(form, "price"), "25");
    } else if (open == QLatin1String("owner's prompt")) {
        nav("nav_settings");
        auto* prompt = shown<ApprovalDialog>();
        QVERIFY(prompt);
        // One digit is pressed and the prompt is left open.
        click(find<QPushButton>(prompt, "pin_digit_4"));
    } else {
        nav("nav_settings");
        // Opens the language list's popup and leaves it open.
        click(find<QComboBox>(&window, "language"));
        QTRY_VERIFY(QApplication::activePopupWidget());
    }
    // Only the idle lock ends what was left open; the test gives no other input.
    QTRY_VERIFY_WITH_TIMEOUT(till.lock_screen()->isVisible(), WAIT_MS);

    // Nothing is left open behind the lock, and nothing was confirmed.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!is_showing<QDialog>());
    till.sign_in(next, pin_of(next));
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    // Gives anything reopened after sign-in the chance to show before the check.
    QTest::qWait(50);
    QVERIFY(!is_showing<QDialog>());
    QCOMPARE(till.page(), QStringLiteral("pos_screen"));
    QCOMPARE(till.shop.count(QStringLiteral("refunds")), 0);
    QCOMPARE(till.shop.count(QStringLiteral("transactions")), sales_before);
    // The price stays 20.0, the discount 0, and there are no refunds and no new sales, so the lock
    // confirmed nothing.
    QCOMPARE(till.shop.scalar(QStringLiteral("SELECT price FROM products WHERE id = %1").arg(till.tea)),
             QStringLiteral("20.0"));
    QCOMPARE(find<QLabel>(&window, "lbl_discount")->text(), baht_spaced(0));
    // What the one who locked left on the sales page waits for them alone.
    const bool rung_up = open == QLatin1String("payment dialog") || open == QLatin1String("discount input");
    // The cart survives the lock only for the user who locked: the payment row where the owner
    // signs in again sees its 1 Tea, every other row sees 0.
    QCOMPARE(find<DataTableView>(&window, "cart_table")->model()->rowCount(), rung_up && next == who ? 1 : 0);
}

// Sets up the application and runs TestAccessGui's slots.
KESTROVA_TEST_MAIN(TestAccessGui)
#include "test_access_gui.moc"
