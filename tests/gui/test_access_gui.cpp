// Who may do what, at the screen: the PIN pad the till starts at, the owner's PIN asked
// on the spot for what a cashier may not do alone, and what each answer leaves in the
// store (the action done or not, and its record).

#include "core/access.h"
#include "core/money.h"
#include "core/store/settings_store.h"
#include "core/store/user_book.h"
#include "core/translation.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/approval_dialog.h"
#include "ui/data_table_view.h"
#include "ui/inventory.h"
#include "ui/inventory_model.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/pin_pad.h"
#include "ui/product_dialog.h"
#include "ui/recovery_dialog.h"
#include "ui/refund_dialog.h"
#include "ui/reports.h"
#include "ui/sales_history_model.h"
#include "ui/stock_dialog.h"
#include "ui/transaction_detail_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");
const QString TEA_CODE = QStringLiteral("8850001");

// A shop with PINs on, one sale of 2 Tea (20.00 each, cost 12) made before, the owner
// Malee and the cashier Nok, and the window at its PIN pad.
struct Till {
    TestShop shop{QStringLiteral("en")};
    std::int64_t tea = 0;
    std::int64_t sale = 0;
    std::int64_t owner = 0;
    std::int64_t cashier = 0;
    std::unique_ptr<MainWindow> window;

    Till()
    {
        tea = shop.add(NewProduct{QStringLiteral("Tea"), 20, 10, TEA_CODE, QStringLiteral("General"), 12});
        sale = shop.sell({{tea, 2}}).id;
        shop.set(QStringLiteral("discount_limit"), QStringLiteral("5"));
        shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
        owner = shop.access().current()->id;
        cashier = shop.access().add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, shop.access().actor());
        shop.access().sign_out();
        window = std::make_unique<MainWindow>(shop.context());
        window->show();
    }

    QWidget* lock_screen() const { return find<QWidget>(window.get(), "lock_screen"); }
    PinPad* pad() const { return find<PinPad>(lock_screen(), "pin_pad"); }

    // Picks the user on the list with a click and types the PIN on the keyboard.
    void sign_in(const QString& name, const QString& pin)
    {
        auto* users = find<QListWidget>(window.get(), "pin_users");
        QVERIFY(users && users->isVisible());
        const QList<QListWidgetItem*> found = users->findItems(name, Qt::MatchStartsWith);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(found[0]).center());
        type_as_person(pad(), pin);
        QTest::keyClick(pad(), Qt::Key_Return);
    }

    QString page() const { return window->findChild<QStackedWidget*>()->currentWidget()->objectName(); }

    QString audit() { return shop.scalar(QStringLiteral("SELECT group_concat(action || ':' || COALESCE(user_name, '') || ':' || COALESCE(approved_by_name, ''), ',') FROM (SELECT * FROM audit_log WHERE action NOT IN ('owner_created', 'user_added', 'sign_in') ORDER BY id)")); }
};

// Gives the PIN on the owner prompt with the pad's buttons.
void press_pin(ApprovalDialog* dialog, const QString& pin)
{
    for (const QChar digit : pin)
        click(find<QPushButton>(dialog, QStringLiteral("pin_digit_") + digit));
    click(find<QPushButton>(dialog, "pin_ok"));
}

DataTableView* table(const QWidget* page, const char* name)
{
    return find<DataTableView>(page, QString::fromLatin1(name));
}

} // namespace

class TestAccessGui : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void actions_by_role_data();
    void actions_by_role();
    void discount_up_to_the_limit_needs_no_owner();

    void pin_pad_signs_in_by_keys_and_by_buttons_and_refuses_a_wrong_pin();
    void switch_user_and_idle_lock_go_back_to_the_pin_pad();
    void forgotten_owner_pin_is_set_again_with_the_recovery_code();
    void first_owner_is_set_on_the_settings_page_and_the_code_shown_once();
    void audit_tab_is_the_owners();

private:
    UnexpectedBoxes _stray_boxes;
};

void TestAccessGui::cleanup()
{
    MessageBox::setNextAnswer(MessageBox::NoButton);
    KESTROVA_VERIFY_NO_BOXES_LEFT(_stray_boxes);
    set_lang(QStringLiteral("th"));
}

void TestAccessGui::actions_by_role_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("who");
    // The record the action itself leaves once done (none for what is no store write).
    QTest::addColumn<QString>("recorded");
    const std::pair<const char*, const char*> actions[] = {
        {"refund", "void"},          {"discount", ""},
        {"price", "price_change"},   {"delete", "delete_product"},
        {"stock", "stock_adjustment"}, {"settings", "settings_change"},
        {"expenses", "expense_added"}, {"profit", ""},
    };
    for (const auto& [action, recorded] : actions) {
        for (const char* who : {"cashier alone", "cashier + owner PIN", "cashier + wrong PIN", "owner"}) {
            QTest::addRow("%s, %s", action, who) << QString::fromLatin1(action) << QString::fromLatin1(who)
                                                 << QString::fromLatin1(recorded);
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
    const bool as_owner = who == QLatin1String("owner");
    till.sign_in(as_owner ? QStringLiteral("Malee") : QStringLiteral("Nok"), as_owner ? OWNER_PIN : CASHIER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    const QString audit_before = till.audit();

    // The step a person takes that asks for the owner.
    const auto nav = [&](const char* name) { click(find<QPushButton>(&window, QString::fromLatin1(name))); };
    QWidget* page = nullptr;
    if (action == QLatin1String("refund")) {
        nav("nav_reports");
        page = find<QWidget>(&window, "reports_screen");
        click_row_button(table(page, "sales_table"), 0, SalesHistoryModel::Actions);
        click(find<QPushButton>(shown<TransactionDetailDialog>(), "refund_btn"));
    } else if (action == QLatin1String("discount")) {
        scan(nullptr, TEA_CODE);
        click(find<QPushButton>(&window, "disc_btn"));
        auto* input = shown<QInputDialog>("discount_input");
        QVERIFY(input);
        auto* field = input->findChild<QDoubleSpinBox*>();
        retype(field, "10");
        QTest::keyClick(field, Qt::Key_Return);
    } else if (action == QLatin1String("price")) {
        nav("nav_inventory");
        page = find<QWidget>(&window, "inventory_screen");
        click_row_button(table(page, "table"), 0, InventoryModel::Actions, InventoryScreen::EditButton);
        auto* form = shown<ProductDialog>();
        QVERIFY(form);
        retype(find<QDoubleSpinBox>(form, "price"), "25");
        click(find<QPushButton>(form, "ok_btn"));
    } else if (action == QLatin1String("delete")) {
        nav("nav_inventory");
        page = find<QWidget>(&window, "inventory_screen");
        MessageBox::setNextAnswer(MessageBox::Yes);
        click_row_button(table(page, "table"), 0, InventoryModel::Actions, InventoryScreen::DeleteButton);
    } else if (action == QLatin1String("stock")) {
        nav("nav_inventory");
        page = find<QWidget>(&window, "inventory_screen");
        click_row_button(table(page, "table"), 0, InventoryModel::Actions, InventoryScreen::StockButton);
        // The change and its reason are typed first; the store asks for the owner when it is confirmed.
        auto* input = shown<StockDialog>("stock_input");
        QVERIFY(input);
        auto* change = find<QSpinBox>(input, "stock_change");
        retype(change, "");
        type_as_person(change, "-3");
        QCOMPARE(change->value(), -3);
        type_as_person(find<QComboBox>(input, "stock_reason")->lineEdit(), "Broken");
        click(find<QPushButton>(input, "stock_ok"));
    } else if (action == QLatin1String("settings")) {
        nav("nav_settings");
    } else if (action == QLatin1String("expenses")) {
        nav("nav_reports");
        page = find<QWidget>(&window, "reports_screen");
        auto* tabs = find<QTabWidget>(page, "tabs");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        retype(find<QDoubleSpinBox>(page, "exp_amount"), "100");
        if (as_owner)
            MessageBox::setNextAnswer(MessageBox::Ok);
        click(find<QPushButton>(page, "exp_save_button"));
    } else {
        nav("nav_reports");
        page = find<QWidget>(&window, "reports_screen");
        auto* show_profit = find<QPushButton>(page, "show_profit");
        QCOMPARE(show_profit->isVisible(), !as_owner);
        QCOMPARE(find<QWidget>(page, "rep_card_net_profit")->isVisible(), as_owner);
        QVERIFY(find<QWidget>(page, "rep_card_revenue")->isVisible());   // sales totals for everyone
        if (!as_owner)
            click(show_profit);
    }

    // The owner is asked for, or not.
    if (as_owner) {
        QTest::qWait(50);
        QVERIFY(!is_showing<ApprovalDialog>());
    } else {
        auto* prompt = shown<ApprovalDialog>();
        QVERIFY(prompt);
        QVERIFY(find<QLabel>(prompt, "approval_text")->text().startsWith(QStringLiteral("An owner's PIN is needed to")));
        if (who == QLatin1String("cashier + wrong PIN")) {
            press_pin(prompt, CASHIER_PIN);
            QVERIFY(prompt->isVisible());
            QCOMPARE(find<QLabel>(prompt, "pin_message")->text(), QStringLiteral("Wrong PIN. Try again."));
            QCOMPARE(till.audit(), audit_before + (audit_before.isEmpty() ? "" : ",") + "approval_refused:Nok:");
        }
        if (who == QLatin1String("cashier + owner PIN")) {
            if (action == QLatin1String("expenses"))
                MessageBox::setNextAnswer(MessageBox::Ok);
            press_pin(prompt, OWNER_PIN);
            QTRY_VERIFY(!prompt->isVisible());
        } else {
            click(find<QPushButton>(prompt, "approval_cancel"));
            QTRY_VERIFY(!is_showing<ApprovalDialog>());
        }
    }
    const bool done = who == QLatin1String("owner") || who == QLatin1String("cashier + owner PIN");

    // What follows on the screen, and in the store.
    if (action == QLatin1String("refund")) {
        auto* detail = shown<TransactionDetailDialog>();
        if (done) {
            auto* dialog = shown<RefundDialog>();
            QVERIFY(dialog);
            click(find<QPushButton>(dialog, "all_btn"));
            click(find<QLineEdit>(dialog, "refund_reason"));
            type_as_person(find<QLineEdit>(dialog, "refund_reason"), "Wrong sale");
            MessageBox::setNextAnswer(MessageBox::Yes);
            MessageBox::setNextAnswer(MessageBox::Ok);
            click(find<QPushButton>(dialog, "refund_btn"));
            QCOMPARE(till.shop.scalar("SELECT user_id FROM refunds"),
                     QString::number(as_owner ? till.owner : till.cashier));
        } else {
            QVERIFY(!is_showing<RefundDialog>());
            click(find<QPushButton>(detail, "ok_btn"));
        }
        QCOMPARE(till.shop.count("refunds"), done ? 1 : 0);
    } else if (action == QLatin1String("discount")) {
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
        QCOMPARE(till.shop.scalar(QStringLiteral("SELECT active FROM products WHERE id = %1").arg(till.tea)),
                 done ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(column(table(page, "table"), InventoryModel::Name).size(), done ? 0 : 1);
    } else if (action == QLatin1String("stock")) {
        QCOMPARE(till.shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(till.tea)),
                 done ? QStringLiteral("5") : QStringLiteral("8"));
    } else if (action == QLatin1String("settings")) {
        QCOMPARE(till.page(), done ? QStringLiteral("settings_screen") : QStringLiteral("pos_screen"));
        QCOMPARE(find<QPushButton>(&window, "nav_settings")->isChecked(), done);
        if (done) {
            retype(find<QLineEdit>(&window, "promptpay_id"), "0899999999");
            MessageBox::setNextAnswer(MessageBox::Ok);
            click(find<QPushButton>(&window, "save_btn"));
            // The approval that opened the page was for that; the change is approved on its own.
            if (!as_owner) {
                auto* prompt = shown<ApprovalDialog>();
                QVERIFY(prompt);
                press_pin(prompt, OWNER_PIN);
                QTRY_VERIFY(!prompt->isVisible());
            }
        }
        QCOMPARE(till.shop.store().settings().load().promptpay_id, done ? QStringLiteral("0899999999") : QString());
    } else if (action == QLatin1String("expenses")) {
        QCOMPARE(till.shop.count("expenses"), done ? 1 : 0);
    } else {
        QCOMPARE(find<QWidget>(page, "rep_card_net_profit")->isVisible(), done);
        QCOMPARE(find<QWidget>(page, "rep_card_cogs")->isVisible(), done);
    }

    // The record: the approval (or its refusal) and the action with who did it.
    QString expected = audit_before;
    const auto add = [&](const QString& row) { expected += (expected.isEmpty() ? "" : ",") + row; };
    if (who == QLatin1String("cashier + wrong PIN"))
        add(QStringLiteral("approval_refused:Nok:"));
    if (who == QLatin1String("cashier + owner PIN"))
        add(QStringLiteral("approval:Nok:Malee"));
    if (who == QLatin1String("cashier + owner PIN") && action == QLatin1String("settings"))
        add(QStringLiteral("approval:Nok:Malee"));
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
    retype(field, "5");   // the limit itself
    QTest::keyClick(field, Qt::Key_Return);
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
    QVERIFY(!find<QWidget>(&window, "sidebar")->isVisible());
    QCOMPARE(find<QListWidget>(&window, "pin_users")->count(), 2);

    // A barcode scanned at the pad, and a bare Enter, are no PINs: nothing is checked, so
    // neither counts towards a lock-out.
    till.pad()->setFocus();
    scan(till.pad(), TEA_CODE);
    QCOMPARE(find<QLabel>(till.lock_screen(), "pin_message")->text(),
             QStringLiteral("That was a scan, not a PIN: nothing was checked."));
    QCOMPARE(till.pad()->pin(), QString());
    QTest::keyClick(till.pad(), Qt::Key_Return);
    QVERIFY(till.lock_screen()->isVisible());
    QCOMPARE(till.shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'sign_in%'"), QStringLiteral("0"));
    QCOMPARE(till.shop.scalar("SELECT MAX(failed_count) FROM users"), QStringLiteral("0"));

    till.sign_in(QStringLiteral("Nok"), QStringLiteral("9999"));
    QCOMPARE(find<QLabel>(till.lock_screen(), "pin_message")->text(), QStringLiteral("Wrong PIN. Try again."));
    QVERIFY(till.lock_screen()->isVisible());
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
    QCOMPARE(till.shop.scalar("SELECT group_concat(action || ':' || detail, ',') FROM audit_log WHERE action LIKE 'sign_in%'"),
             QStringLiteral("sign_in_failed:wrong PIN (1 in a row),sign_in:"));

    // A sale now is the cashier's.
    scan(nullptr, TEA_CODE);
    QTRY_COMPARE(find<DataTableView>(&window, "cart_table")->model()->rowCount(), 1);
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
    window.set_minute_length(400);
    click(find<QPushButton>(&window, "switch_user"));
    till.sign_in(QStringLiteral("Nok"), CASHIER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    QTest::qWait(250);
    QTest::keyClick(find<QWidget>(&window, "pos_screen"), Qt::Key_Shift);
    QTest::qWait(250);
    QVERIFY(!till.lock_screen()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(till.lock_screen()->isVisible(), 2000);
    QVERIFY(!till.shop.access().current());
}

void TestAccessGui::forgotten_owner_pin_is_set_again_with_the_recovery_code()
{
    TestShop shop(QStringLiteral("en"));
    const QString code = shop.access().create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
    shop.access().sign_out();
    MainWindow window(shop.context());
    window.show();
    click(find<QPushButton>(&window, "pin_forgot"));
    auto* dialog = shown<RecoveryDialog>();
    QVERIFY(dialog);
    auto* code_field = find<QLineEdit>(dialog, "recovery_code");
    click(code_field);
    type_as_person(code_field, "AAAA-BBBB-CCCC");
    click(find<QLineEdit>(dialog, "recovery_pin"));
    type_as_person(find<QLineEdit>(dialog, "recovery_pin"), "2468");
    click(find<QLineEdit>(dialog, "recovery_pin_again"));
    type_as_person(find<QLineEdit>(dialog, "recovery_pin_again"), "2468");
    click(find<QPushButton>(dialog, "recovery_ok"));
    QCOMPARE(find<QLabel>(dialog, "recovery_message")->text(), QStringLiteral("That recovery code is not right."));

    // Typed as a person types (a fast burst would be taken for a scan), in lower case.
    retype(code_field, "");
    type_as_person(code_field, code.toLower());
    MessageBox::setNextAnswer(MessageBox::Ok);
    click(find<QPushButton>(dialog, "recovery_ok"));
    QTRY_VERIFY(!find<QWidget>(&window, "lock_screen")->isVisible());
    QCOMPARE(MessageBox::last().title, QStringLiteral("Recovery code"));
    // The next code is shown once; the one used is worth nothing now.
    const QString next = MessageBox::last().text.section(QLatin1Char('\n'), -1);
    QCOMPARE(next.size(), 14);
    QVERIFY(next != code);
    QVERIFY(shop.access().current());
    shop.access().sign_out();
    QCOMPARE(shop.access().recover_owner(next, QStringLiteral("1111")).size(), 14);
    QVERIFY_THROWS_EXCEPTION(AccessRefused, shop.access().recover_owner(code, QStringLiteral("1111")));
}

void TestAccessGui::first_owner_is_set_on_the_settings_page_and_the_code_shown_once()
{
    TestShop shop(QStringLiteral("en"));
    MainWindow window(shop.context());
    window.show();
    // Off by default: no pad, no user, the settings open to anyone.
    QVERIFY(!find<QWidget>(&window, "lock_screen")->isVisible());
    QVERIFY(!find<QWidget>(&window, "switch_user")->isVisible());
    click(find<QPushButton>(&window, "nav_settings"));
    QVERIFY(!is_showing<ApprovalDialog>());
    auto* section = find<QWidget>(&window, "users_box");
    QVERIFY(find<QLabel>(section, "users_note")->isVisible());

    retype(find<QLineEdit>(section, "users_owner_name"), "Malee");
    retype(find<QLineEdit>(section, "users_owner_pin"), "4821");
    retype(find<QLineEdit>(section, "users_owner_pin_again"), "4822");
    MessageBox::setNextAnswer(MessageBox::Ok);
    click(find<QPushButton>(section, "users_create_owner"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("The two PINs differ."));
    QCOMPARE(shop.count("users"), 0);

    retype(find<QLineEdit>(section, "users_owner_pin_again"), "4821");
    MessageBox::setNextAnswer(MessageBox::Ok);
    click(find<QPushButton>(section, "users_create_owner"));
    QCOMPARE(MessageBox::last().title, QStringLiteral("Recovery code"));
    const QString code = MessageBox::last().text.section(QLatin1Char('\n'), -1);
    QVERIFY(shop.access().recover_owner(code, OWNER_PIN).size() == 14);   // the code shown is the one kept
    QCOMPARE(find<QLabel>(&window, "signed_in_user")->text(), QStringLiteral("👤  Malee\nOwner"));
    QVERIFY(find<QWidget>(&window, "switch_user")->isVisible());
    QVERIFY(!find<QLabel>(section, "users_note")->isVisible());

    // A cashier added, then the limits.
    retype(find<QLineEdit>(section, "users_new_name"), "Nok");
    retype(find<QLineEdit>(section, "users_new_pin"), "1357");
    retype(find<QLineEdit>(section, "users_new_pin_again"), "1357");
    MessageBox::setNextAnswer(MessageBox::Ok);
    click(find<QPushButton>(section, "users_add"));
    QCOMPARE(shop.scalar("SELECT name || ':' || role FROM users WHERE name = 'Nok'"), QStringLiteral("Nok:cashier"));
    QCOMPARE(find<QLabel>(section, "users_list")->text(), QStringLiteral("Malee (Owner)\nNok (Cashier)"));
    retype(find<QDoubleSpinBox>(section, "users_discount_limit"), "20");
    retype(find<QSpinBox>(section, "users_idle_minutes"), "3");
    MessageBox::setNextAnswer(MessageBox::Ok);
    click(find<QPushButton>(section, "users_save_limits"));
    QCOMPARE(shop.store().settings().load().discount_limit, 20.0);
    QCOMPARE(shop.store().settings().load().idle_lock_minutes, 3);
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
    const int audit_index = tabs->count() - 1;
    QVERIFY(!tabs->isTabVisible(audit_index));

    click(find<QPushButton>(&window, "switch_user"));
    till.sign_in(QStringLiteral("Malee"), OWNER_PIN);
    QTRY_VERIFY(!till.lock_screen()->isVisible());
    click(find<QPushButton>(&window, "nav_reports"));
    QVERIFY(tabs->isTabVisible(audit_index));
    QCOMPARE(tabs->tabText(audit_index), QStringLiteral("Audit log"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(audit_index).center());
    auto* audit = find<DataTableView>(&window, "audit_table");
    QVERIFY(audit->isVisible());
    // Newest first, in words, with who did it.
    QCOMPARE(cell(audit, 0, 2), QStringLiteral("Signed in"));
    QCOMPARE(cell(audit, 0, 1), QStringLiteral("Malee"));
    QVERIFY(column(audit, 2).contains(QStringLiteral("Owner PIN set")));
    QCOMPARE(audit->editTriggers(), QAbstractItemView::NoEditTriggers);
}

KESTROVA_TEST_MAIN(TestAccessGui)
#include "test_access_gui.moc"
