#include "support/forms.h"
#include "support/gui.h"
#include "support/test_main.h"
#include "support/test_shop.h"
#include "ui/feedback/message_box.h"
#include "ui/main_window.h"
#include "ui/reports/expenses_model.h"
#include "ui/reports/report_card.h"
#include "ui/reports/reports_screen.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QDate DAY(2024, 6, 30);
constexpr int NOTE = ExpensesModel::Note;
constexpr int DELETE = ExpensesModel::Actions;

const QString RENT = QStringLiteral("Rent (ค่าเช่าสถานที่)");
const QString UTILITIES = QStringLiteral("Utilities (ค่าน้ำ-ค่าไฟ)");
const QString SALARY = QStringLiteral("Salary (เงินเดือนพนักงาน)");
const QString INVENTORY = QStringLiteral("Inventory (ซื้อสินค้า/เข้าร้าน)");
const QString MARKETING = QStringLiteral("Marketing (ค่าโฆษณา)");
const QString OTHERS = QStringLiteral("Others (รายจ่ายอื่น ๆ)");

QDateTime at(const QTime& time)
{
    return QDateTime(QDate(2000, 1, 1), time);
}

void open_expense_tab(const QWidget* page)
{
    auto* tabs = find<QTabWidget>(page, "tabs");
    const int expenses = tabs->indexOf(find<QWidget>(page, "expenses_tab"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(expenses).center());
    QCOMPARE(tabs->currentIndex(), expenses);
}

// The reports page showing June 2024, on its expense tab, as on screen.
struct ExpensePage {
    ReportsScreen page;

    explicit ExpensePage(TestShop& shop)
        : page(shop.context())
    {
        show_page(&page);
        enter_date(field<QDateEdit>("date_from"), QDate(2024, 6, 1));
        enter_date(field<QDateEdit>("date_to"), DAY);
        open_expense_tab(&page);
    }

    template <typename T>
    T* field(const char* name) const
    {
        return find<T>(&page, QString::fromLatin1(name));
    }

    void fill(const QString& category, const QString& amount, const QString& note)
    {
        choose(field<QComboBox>("exp_category"), category);
        retype(field<QDoubleSpinBox>("exp_amount"), amount);
        retype(field<QLineEdit>("exp_note"), note);
    }

    // Saves, answering the box that follows.
    void save()
    {
        MessageBox::set_next_answer(MessageBox::Ok);
        click(field<QPushButton>("exp_save_button"));
    }

    DataTableView* table() const { return field<DataTableView>("expenses_table"); }
    int rows() const { return table()->model()->rowCount(); }

    QString card(const char* key) const
    {
        return find<QLabel>(find<ReportCard>(&page, QString::fromLatin1(key)), "value")->text();
    }
};

// Makes every write to `expenses` fail the way a store that refuses it would.
void refuse_expense_writes(TestShop& shop)
{
    shop.exec(
        "CREATE TRIGGER no_insert BEFORE INSERT ON expenses BEGIN SELECT RAISE(ABORT, 'expenses are read-only'); END");
    shop.exec(
        "CREATE TRIGGER no_delete BEFORE DELETE ON expenses BEGIN SELECT RAISE(ABORT, 'expenses are read-only'); END");
}

} // namespace

class TestExpenseBook : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void save_stores_chosen_day_at_current_time_data();
    void save_stores_chosen_day_at_current_time();
    void zero_amount_is_refused();
    void same_day_expenses_newest_first();
    void category_shown_by_first_word_data();
    void category_shown_by_first_word();
    void delete_asks_first_data();
    void delete_asks_first();
    void store_failure_keeps_the_form();
    void busy_store_keeps_the_form_until_it_is_free();
    void form_follows_build_language_data();
    void form_follows_build_language();

private:
    UnexpectedBoxes _stray_boxes; // a box nobody answered fails the test instead of hanging it
};

void TestExpenseBook::cleanup()
{
    MessageBox::set_next_answer(MessageBox::NoButton);
    QCOMPARE(_stray_boxes.seen, QStringList());
}

void TestExpenseBook::save_stores_chosen_day_at_current_time_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("typed_amount");
    QTest::addColumn<QString>("typed_note");
    QTest::addColumn<QString>("stored"); // category|amount|note as stored
    QTest::addColumn<QString>("shown_amount");

    QTest::newRow("rent on the chosen day") << DAY << RENT << "150"
                                            << "June rent"
                                            << "Rent|150.0|June rent"
                                            << "฿ 150.00";
    QTest::newRow("blank note stored empty") << QDate(2024, 6, 1) << UTILITIES << "12.75"
                                             << "   "
                                             << "Utilities|12.75|"
                                             << "฿ 12.75";
    QTest::newRow("note trimmed, large amount") << DAY << OTHERS << "1234567.5"
                                                << "  new shelves "
                                                << "Others|1234567.5|new shelves"
                                                << "฿ 1,234,567.50";
    QTest::newRow("day outside the range") << QDate(2024, 7, 1) << SALARY << "900"
                                           << ""
                                           << "Salary|900.0|"
                                           << "";
}

void TestExpenseBook::save_stores_chosen_day_at_current_time()
{
    QFETCH(QDate, day);
    QFETCH(QString, category);
    QFETCH(QString, typed_amount);
    QFETCH(QString, typed_note);
    QFETCH(QString, stored);
    QFETCH(QString, shown_amount);
    TestShop shop;
    ExpensePage form(shop);
    form.page.set_clock([] { return at(QTime(14, 5, 9)); });
    enter_date(form.field<QDateEdit>("exp_date"), day);
    form.fill(category, typed_amount, typed_note);
    const int boxes = MessageBox::last().count;

    form.save();

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("สำเร็จ"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("สำเร็จ"));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Information);
    QCOMPARE(shop.count("expenses"), 1);
    QCOMPARE(shop.scalar("SELECT date FROM expenses"), day.toString("yyyy-MM-dd") + " 14:05:09");
    QCOMPARE(shop.scalar("SELECT category || '|' || amount || '|' || note FROM expenses"), stored);
    QCOMPARE(shop.scalar("SELECT typeof(note) FROM expenses"), QStringLiteral("text"));

    // Amount and note are reset; the day and the category stay for the next entry.
    QCOMPARE(form.field<QDoubleSpinBox>("exp_amount")->value(), 0.0);
    QCOMPARE(form.field<QLineEdit>("exp_note")->text(), QString());
    QCOMPARE(form.field<QDateEdit>("exp_date")->date(), day);
    QCOMPARE(form.field<QComboBox>("exp_category")->currentText(), category);

    const bool in_range = day <= DAY;
    QCOMPARE(form.rows(), in_range ? 1 : 0);
    QCOMPARE(form.card("rep_card_shop_expenses"), in_range ? shown_amount : QStringLiteral("฿ 0.00"));
    if (in_range) {
        QStringList row;
        for (int c = 1; c <= NOTE; ++c)
            row << cell(form.table(), 0, c);
        QCOMPARE(row, (QStringList{day.toString("yyyy-MM-dd"), category, shown_amount, stored.section('|', 2)}));
    }
}

void TestExpenseBook::zero_amount_is_refused()
{
    TestShop shop;
    ExpensePage form(shop);
    form.fill(INVENTORY, "0", "stock from market");
    const int boxes = MessageBox::last().count;

    form.save();

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("Error"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("Amount must be greater than zero."));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Warning);
    QCOMPARE(shop.count("expenses"), 0);
    QCOMPARE(form.field<QLineEdit>("exp_note")->text(), QStringLiteral("stock from market"));
    QCOMPARE(form.field<QComboBox>("exp_category")->currentText(), INVENTORY);
}

void TestExpenseBook::same_day_expenses_newest_first()
{
    TestShop shop;
    ExpensePage form(shop);
    QTime now;
    form.page.set_clock([&now] { return at(now); });
    enter_date(form.field<QDateEdit>("exp_date"), QDate(2024, 6, 15));

    for (const auto& [time, note] : {std::pair{QTime(9, 0, 0), "morning ice"}, {QTime(17, 30, 0), "evening ice"}}) {
        now = time;
        form.fill(OTHERS, "20", QString::fromUtf8(note));
        form.save();
    }

    QCOMPARE(column(form.table(), NOTE), (QStringList{"evening ice", "morning ice"}));
    QCOMPARE(form.card("rep_card_shop_expenses"), QStringLiteral("฿ 40.00"));
}

void TestExpenseBook::category_shown_by_first_word_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("first word of ours") << "th"
                                        << "Salary advance" << SALARY;
    QTest::newRow("leading blanks skipped") << "en"
                                            << "  Marketing  flyers" << MARKETING;
    QTest::newRow("longer word is not ours") << "th"
                                             << "Rental"
                                             << "Rental";
    QTest::newRow("lower case is not ours") << "en"
                                            << "utilities"
                                            << "utilities";
    QTest::newRow("empty") << "th"
                           << ""
                           << "";
    QTest::newRow("blanks only") << "th"
                                 << "   "
                                 << "   ";
    QTest::newRow("Thai word") << "th"
                               << "ค่าน้ำ"
                               << "ค่าน้ำ";
}

void TestExpenseBook::category_shown_by_first_word()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    TestShop shop(language);
    shop.expense_at("2024-06-10 08:00:00", 10, stored);
    ExpensePage form(shop);

    QCOMPARE(form.rows(), 1);
    QCOMPARE(cell(form.table(), 0, 2), shown);
    QCOMPARE(cell(form.table(), 0, NOTE), QString());
}

void TestExpenseBook::delete_asks_first_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("shop_expenses");
    QTest::addColumn<QString>("net");

    QTest::newRow("No keeps it") << int(MessageBox::No) << "1,2"
                                 << "฿ 140.00"
                                 << "฿ 360.00";
    QTest::newRow("Yes removes it") << int(MessageBox::Yes) << "2"
                                    << "฿ 40.00"
                                    << "฿ 460.00";
}

void TestExpenseBook::delete_asks_first()
{
    QFETCH(int, answer);
    QFETCH(QString, remaining);
    QFETCH(QString, shop_expenses);
    QFETCH(QString, net);
    TestShop shop;
    shop.sale_at("2024-06-20 10:00:00", {{shop.add("Fan", 500), 1}});
    shop.expense_at("2024-06-21 10:00:00", 100, "Rent");
    shop.expense_at("2024-06-22 10:00:00", 40, "Others");
    ExpensePage form(shop);
    QCOMPARE(column(form.table(), 0), (QStringList{"2", "1"}));
    QCOMPARE(form.card("rep_card_net_profit"), QStringLiteral("฿ 360.00"));

    const int boxes = MessageBox::last().count;

    MessageBox::set_next_answer(MessageBox::Button(answer));
    click_row_button(form.table(), 1, DELETE);

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().title, QStringLiteral("ลบ"));
    QCOMPARE(MessageBox::last().text, QStringLiteral("คุณแน่ใจหรือไม่ว่าต้องการลบรายการนี้?"));
    QCOMPARE(MessageBox::last().icon, QMessageBox::Question);
    QCOMPARE(shop.scalar("SELECT group_concat(id) FROM (SELECT id FROM expenses ORDER BY id)"), remaining);
    QCOMPARE(form.rows(), int(remaining.count(',')) + 1);
    QCOMPARE(form.card("rep_card_shop_expenses"), shop_expenses);
    QCOMPARE(form.card("rep_card_net_profit"), net);
}

void TestExpenseBook::store_failure_keeps_the_form()
{
    TestShop shop;
    shop.expense_at("2024-06-21 10:00:00", 100, "Rent");
    ExpensePage form(shop);
    refuse_expense_writes(shop);

    // Saving: the failure is told, and what was typed stays for another try.
    enter_date(form.field<QDateEdit>("exp_date"), QDate(2024, 6, 29));
    form.fill(MARKETING, "250", "leaflets");
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^\\[Expenses\\] The expense could not be saved: .*expenses are read-only"));
    int boxes = MessageBox::last().count;
    form.save();

    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::last().title, QStringLiteral("Error"));
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("บันทึกรายจ่ายไม่สำเร็จ\n")),
             qPrintable(MessageBox::last().text));
    QVERIFY(MessageBox::last().text.contains("expenses are read-only"));
    QCOMPARE(form.field<QDoubleSpinBox>("exp_amount")->value(), 250.0);
    QCOMPARE(form.field<QLineEdit>("exp_note")->text(), QStringLiteral("leaflets"));
    QCOMPARE(form.field<QComboBox>("exp_category")->currentText(), MARKETING);
    QCOMPARE(form.field<QDateEdit>("exp_date")->date(), QDate(2024, 6, 29));
    QCOMPARE(shop.count("expenses"), 1);

    // Deleting: confirmed, refused by the store, told; the row stays.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^\\[Expenses\\] The expense could not be deleted: .*expenses are read-only"));
    boxes = MessageBox::last().count;
    MessageBox::set_next_answer(MessageBox::Yes);
    press_on_next_box(QMessageBox::Ok);
    click_row_button(form.table(), 0, DELETE);

    QCOMPARE(MessageBox::last().count, boxes + 2);
    QCOMPARE(MessageBox::last().icon, QMessageBox::Critical);
    QVERIFY2(MessageBox::last().text.startsWith(QStringLiteral("ลบรายจ่ายไม่สำเร็จ\n")),
             qPrintable(MessageBox::last().text));
    QVERIFY(MessageBox::last().text.contains("expenses are read-only"));
    QCOMPARE(shop.count("expenses"), 1);
    QCOMPARE(form.rows(), 1);
    QCOMPARE(form.card("rep_card_shop_expenses"), QStringLiteral("฿ 100.00"));
}

void TestExpenseBook::busy_store_keeps_the_form_until_it_is_free()
{
    TestShop shop("en");
    ExpensePage form(shop);
    form.page.set_clock([] { return at(QTime(8, 0, 0)); });
    enter_date(form.field<QDateEdit>("exp_date"), DAY);
    form.fill(UTILITIES, "480", "water bill");

    // A second copy of the program is in the middle of a write for longer than the store waits.
    WriteLock other_copy(shop.db_file());
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Expenses\\] The expense could not be saved: database is locked"));
    const int boxes = MessageBox::last().count;
    form.save();
    QCOMPARE(MessageBox::last().count, boxes + 1);
    QCOMPARE(MessageBox::last().text,
             QStringLiteral("The expense was not saved.\nAnother program is using the shop's data;"
                            " try again in a moment.\ndatabase is locked"));
    QCOMPARE(form.field<QDoubleSpinBox>("exp_amount")->value(), 480.0);
    QCOMPARE(form.field<QLineEdit>("exp_note")->text(), QStringLiteral("water bill"));

    // Once the other copy is done, saving again stores the entry once.
    other_copy.release();
    form.save();
    QCOMPARE(MessageBox::last().title, QStringLiteral("Success"));
    QCOMPARE(shop.scalar("SELECT date || '|' || category || '|' || amount || '|' || note FROM expenses"),
             QStringLiteral("2024-06-30 08:00:00|Utilities|480.0|water bill"));
    QCOMPARE(column(form.table(), NOTE), QStringList{"water bill"});
}

void TestExpenseBook::form_follows_build_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("tab_after");
    QTest::addColumn<QString>("delete_after");

    QTest::newRow("English") << "en"
                             << "ไทย (Thai)"
                             << "e.g. Electricity bill"
                             << QStringList{"ID", "Date", "Category", "Amount", "Note", "Actions"} << "💸 บันทึกรายจ่ายร้าน"
                             << "ลบ";
    QTest::newRow("Thai") << "th"
                          << "English"
                          << "เช่น ค่าไฟประจำเดือนมิถุนายน"
                          << QStringList{"ID", "วันที่", "หมวดหมู่", "จำนวนเงิน", "หมายเหตุ", "ดำเนินการ"}
                          << "💸 Manage Expenses (บันทึกรายจ่าย)"
                          << "Delete";
}

void TestExpenseBook::form_follows_build_language()
{
    QFETCH(QString, language);
    QFETCH(QString, other);
    QFETCH(QString, placeholder);
    QFETCH(QStringList, headers);
    QFETCH(QString, tab_after);
    QFETCH(QString, delete_after);
    TestShop shop(language);
    MainWindow window(shop.context());
    window.show();
    click(find<QPushButton>(&window, "nav_reports"));
    const QWidget* page = find<QWidget>(&window, "reports_screen");
    open_expense_tab(page);

    auto* note = find<QLineEdit>(page, "exp_note");
    auto* table = find<DataTableView>(page, "expenses_table");
    auto* category = find<QComboBox>(page, "exp_category");
    auto* amount = find<QDoubleSpinBox>(page, "exp_amount");
    QCOMPARE(note->placeholderText(), placeholder);
    QStringList shown;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        shown << table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown, headers);
    QStringList offered, stored;
    for (int i = 0; i < category->count(); ++i) {
        offered << category->itemText(i);
        stored << category->itemData(i).toString();
    }
    QCOMPARE(offered, (QStringList{UTILITIES, RENT, SALARY, INVENTORY, MARKETING, OTHERS}));
    QCOMPARE(stored, (QStringList{"Utilities", "Rent", "Salary", "Inventory", "Marketing", "Others"}));
    QCOMPARE(amount->prefix(), QStringLiteral("฿ "));
    QCOMPARE(amount->maximum(), 10'000'000.0);
    const QString save_text = find<QPushButton>(page, "exp_save_button")->text();

    // After a switch only the tab title and the rows' buttons follow.
    click(find<QPushButton>(&window, "nav_settings"));
    choose(find<QComboBox>(&window, "language"), other);
    click(find<QPushButton>(&window, "nav_reports"));
    auto* tabs = find<QTabWidget>(page, "tabs");
    QCOMPARE(tabs->tabText(tabs->indexOf(find<QWidget>(page, "expenses_tab"))), tab_after);
    auto* buttons = qobject_cast<RowButtonsDelegate*>(table->itemDelegateForColumn(DELETE));
    QCOMPARE(buttons->buttons().at(0).text, delete_after);
    QCOMPARE(note->placeholderText(), placeholder);
    QCOMPARE(find<QPushButton>(page, "exp_save_button")->text(), save_text);
}

KESTROVA_TEST_MAIN(TestExpenseBook)
#include "test_expense_book.moc"
