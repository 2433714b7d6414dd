#include "core/database.h"
#include "core/translation.h"
#include "support/modal.h"
#include "support/store_fixture.h"
#include "ui/reports.h"
#include "ui/row_buttons_delegate.h"
#include "ui/table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace kestrova;
using kestrova::testing::BoxSeen;
using kestrova::testing::TempStore;

namespace {

const QDate DAY(2024, 6, 30);

// A page showing the last days of June 2024, on its expense tab, laid out as on screen.
struct ExpensePage {
    ReportsScreen screen;

    ExpensePage()
    {
        screen.date_from->setDate(QDate(2024, 6, 1));
        screen.date_to->setDate(DAY);
        screen.tabs->setCurrentIndex(1);
        screen.resize(1100, 680);
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen))
            qFatal("The reports page was not shown");
    }

    void fill(int category, const QString& amount, const QString& note)
    {
        screen.exp_category->setCurrentIndex(category);
        screen.exp_amount->setFocus();
        QTest::keyClick(screen.exp_amount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(screen.exp_amount, amount);
        screen.exp_note->setFocus();
        QTest::keyClick(screen.exp_note, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(screen.exp_note, note);
    }

    void save() { QTest::mouseClick(screen.exp_save_button, Qt::LeftButton); }

    void click_delete(int row)
    {
        QTableView* view = screen.expenses_table;
        const QModelIndex index = view->model()->index(row, 5);
        const QPoint point = screen.expense_buttons->button_rect(view->visualRect(index), 0).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    QString cell(int row, int column) const
    {
        return screen.expenses_model->index(row, column).data().toString();
    }
};

void add_expense_at(const TempStore& store, const QString& date, double amount, const QString& category)
{
    store.exec(QStringLiteral("INSERT INTO expenses (date, category, amount, note) VALUES ('%1', '%2', %3, NULL)")
                   .arg(date, category)
                   .arg(amount, 0, 'g', 17));
}

void add_sale_at(const TempStore& store, const QString& date, double total)
{
    store.exec(QStringLiteral("INSERT INTO transactions (date, subtotal, total, payment_type)"
                              " VALUES ('%1', %2, %2, 'cash')")
                   .arg(date)
                   .arg(total, 0, 'g', 17));
}

// Makes every write to `expenses` fail the way a store that refuses it would.
void make_expenses_read_only(const TempStore& store)
{
    store.exec(QStringLiteral("CREATE TRIGGER no_insert BEFORE INSERT ON expenses"
                              " BEGIN SELECT RAISE(ABORT, 'expenses are read-only'); END"));
    store.exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON expenses"
                              " BEGIN SELECT RAISE(ABORT, 'expenses are read-only'); END"));
}

} // namespace

class TestExpenseBook : public QObject {
    Q_OBJECT
private slots:
    void save_stores_chosen_day_at_current_time_data();
    void save_stores_chosen_day_at_current_time();
    void zero_amount_is_refused();
    void same_day_expenses_newest_first();
    void category_shown_by_first_word_data();
    void category_shown_by_first_word();
    void delete_asks_first_data();
    void delete_asks_first();
    void store_failure_keeps_the_form();
    void form_follows_build_language_data();
    void form_follows_build_language();
};

void TestExpenseBook::save_stores_chosen_day_at_current_time_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("typed_amount");
    QTest::addColumn<QString>("typed_note");
    QTest::addColumn<QString>("stored_category");
    QTest::addColumn<double>("stored_amount");
    QTest::addColumn<QString>("stored_note");
    QTest::addColumn<QString>("shown_category");
    QTest::addColumn<QString>("shown_amount");

    QTest::newRow("rent on the chosen day") << DAY << 1 << "150" << "June rent" << "Rent" << 150.0 << "June rent"
                                            << "Rent (ค่าเช่าสถานที่)" << "฿ 150.00";
    QTest::newRow("blank note stored empty") << QDate(2024, 6, 1) << 0 << "12.75" << "   " << "Utilities" << 12.75
                                             << "" << "Utilities (ค่าน้ำ-ค่าไฟ)" << "฿ 12.75";
    QTest::newRow("note trimmed, large amount")
        << DAY << 5 << "1234567.5" << "  new shelves " << "Others" << 1234567.5 << "new shelves"
        << "Others (รายจ่ายอื่น ๆ)" << "฿ 1,234,567.50";
    QTest::newRow("day outside the range") << QDate(2024, 7, 1) << 2 << "900" << "" << "Salary" << 900.0 << ""
                                           << "" << "";
}

void TestExpenseBook::save_stores_chosen_day_at_current_time()
{
    QFETCH(QDate, day);
    QFETCH(int, category);
    QFETCH(QString, typed_amount);
    QFETCH(QString, typed_note);
    QFETCH(QString, stored_category);
    QFETCH(double, stored_amount);
    QFETCH(QString, stored_note);
    QFETCH(QString, shown_category);
    QFETCH(QString, shown_amount);

    TempStore store;
    ExpensePage page;
    page.screen.current_time = [] { return QTime(14, 5, 9); };
    page.screen.exp_date->setDate(day);
    page.fill(category, typed_amount, typed_note);
    BoxSeen seen;
    testing::answer_box(QMessageBox::Ok, &seen);
    page.save();

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("สำเร็จ"));
    QCOMPARE(seen.text, QStringLiteral("สำเร็จ"));
    QCOMPARE(seen.icon, int(QMessageBox::Information));
    QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM expenses")), QStringLiteral("1"));
    QCOMPARE(store.scalar(QStringLiteral("SELECT date FROM expenses")),
             day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 14:05:09"));
    QCOMPARE(store.scalar(QStringLiteral("SELECT category FROM expenses")), stored_category);
    QCOMPARE(store.scalar(QStringLiteral("SELECT amount FROM expenses")).toDouble(), stored_amount);
    QCOMPARE(store.scalar(QStringLiteral("SELECT typeof(note) || ':' || note FROM expenses")),
             QStringLiteral("text:") + stored_note);

    // Amount and note are reset; the day and the category stay for the next entry.
    QCOMPARE(page.screen.exp_amount->value(), 0.0);
    QCOMPARE(page.screen.exp_note->text(), QString());
    QCOMPARE(page.screen.exp_date->date(), day);
    QCOMPARE(page.screen.exp_category->currentIndex(), category);

    const bool in_range = day <= DAY;
    QCOMPARE(page.screen.expenses_model->rowCount(), in_range ? 1 : 0);
    QCOMPARE(page.screen.card_extra_exp->value_label->text(), in_range ? shown_amount : QStringLiteral("฿ 0.00"));
    if (in_range) {
        QCOMPARE(page.cell(0, 1), day.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(page.cell(0, 2), shown_category);
        QCOMPARE(page.cell(0, 3), shown_amount);
        QCOMPARE(page.cell(0, 4), stored_note);
    }
}

void TestExpenseBook::zero_amount_is_refused()
{
    TempStore store;
    ExpensePage page;
    page.fill(3, "0", "stock from market");
    BoxSeen seen;
    testing::answer_box(QMessageBox::Ok, &seen);
    page.save();

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Error"));
    QCOMPARE(seen.text, QStringLiteral("Amount must be greater than zero."));
    QCOMPARE(seen.icon, int(QMessageBox::Warning));
    QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM expenses")), QStringLiteral("0"));
    QCOMPARE(page.screen.exp_note->text(), QStringLiteral("stock from market"));
    QCOMPARE(page.screen.exp_category->currentIndex(), 3);
}

void TestExpenseBook::same_day_expenses_newest_first()
{
    TempStore store;
    ExpensePage page;
    QTime now(9, 0, 0);
    page.screen.current_time = [&now] { return now; };
    page.screen.exp_date->setDate(QDate(2024, 6, 15));

    for (const auto& [time, note] : {std::pair{QTime(9, 0, 0), "morning ice"}, {QTime(17, 30, 0), "evening ice"}}) {
        now = time;
        page.fill(5, "20", QString::fromUtf8(note));
        testing::answer_box(QMessageBox::Ok);
        page.save();
    }

    QCOMPARE(page.screen.expenses_model->rowCount(), 2);
    QCOMPARE(page.cell(0, 4), QStringLiteral("evening ice"));
    QCOMPARE(page.cell(1, 4), QStringLiteral("morning ice"));
    QCOMPARE(page.screen.card_extra_exp->value_label->text(), QStringLiteral("฿ 40.00"));
}

void TestExpenseBook::category_shown_by_first_word_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("first word of ours") << "th" << "Salary advance" << "Salary (เงินเดือนพนักงาน)";
    QTest::newRow("leading blanks skipped") << "en" << "  Marketing  flyers" << "Marketing (ค่าโฆษณา)";
    QTest::newRow("longer word is not ours") << "th" << "Rental" << "Rental";
    QTest::newRow("lower case is not ours") << "en" << "utilities" << "utilities";
    QTest::newRow("empty") << "th" << "" << "";
    QTest::newRow("blanks only") << "th" << "   " << "   ";
    QTest::newRow("Thai word") << "th" << "ค่าน้ำ" << "ค่าน้ำ";
}

void TestExpenseBook::category_shown_by_first_word()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    TempStore store;
    set_setting(QStringLiteral("language"), language);
    add_expense_at(store, QStringLiteral("2024-06-10 08:00:00"), 10, stored);
    ExpensePage page;

    QCOMPARE(page.screen.expenses_model->rowCount(), 1);
    QCOMPARE(page.cell(0, 2), shown);
    QCOMPARE(page.cell(0, 4), QString());
}

void TestExpenseBook::delete_asks_first_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("shop_expenses");
    QTest::addColumn<QString>("net");

    QTest::newRow("No keeps it") << int(QMessageBox::No) << QStringList{"1", "2"} << "฿ 140.00" << "฿ 360.00";
    QTest::newRow("Yes removes it") << int(QMessageBox::Yes) << QStringList{"2"} << "฿ 40.00" << "฿ 460.00";
}

void TestExpenseBook::delete_asks_first()
{
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    QFETCH(QString, shop_expenses);
    QFETCH(QString, net);

    TempStore store;
    add_sale_at(store, QStringLiteral("2024-06-20 10:00:00"), 500);
    add_expense_at(store, QStringLiteral("2024-06-21 10:00:00"), 100, QStringLiteral("Rent"));
    add_expense_at(store, QStringLiteral("2024-06-22 10:00:00"), 40, QStringLiteral("Others"));
    ExpensePage page;
    QCOMPARE(page.cell(1, 0), QStringLiteral("1"));
    QCOMPARE(page.screen.card_net->value_label->text(), QStringLiteral("฿ 360.00"));

    BoxSeen seen;
    testing::answer_box(answer, &seen);
    page.click_delete(1);

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("ลบ"));
    QCOMPARE(seen.text, QStringLiteral("คุณแน่ใจหรือไม่ว่าต้องการลบรายการนี้?"));
    QCOMPARE(seen.icon, int(QMessageBox::Question));
    QStringList ids;
    for (const ExpenseRow& row : get_expenses())
        ids.prepend(QString::number(row.id));
    QCOMPARE(ids, remaining);
    QCOMPARE(page.screen.expenses_model->rowCount(), int(remaining.size()));
    QCOMPARE(page.screen.card_extra_exp->value_label->text(), shop_expenses);
    QCOMPARE(page.screen.card_net->value_label->text(), net);
}

void TestExpenseBook::store_failure_keeps_the_form()
{
    TempStore store;
    add_expense_at(store, QStringLiteral("2024-06-21 10:00:00"), 100, QStringLiteral("Rent"));
    ExpensePage page;
    make_expenses_read_only(store);

    // Saving: the failure is told, and what was typed stays for another try.
    page.screen.exp_date->setDate(QDate(2024, 6, 29));
    page.fill(4, "250", "leaflets");
    BoxSeen failure;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[Expenses\\] .*save.*expenses are read-only")));
    testing::answer_box(QMessageBox::Ok, &failure);
    page.save();

    QVERIFY(failure.shown);
    QCOMPARE(failure.icon, int(QMessageBox::Critical));
    QVERIFY(failure.text.contains(QStringLiteral("expenses are read-only")));
    QCOMPARE(page.screen.exp_amount->value(), 250.0);
    QCOMPARE(page.screen.exp_note->text(), QStringLiteral("leaflets"));
    QCOMPARE(page.screen.exp_category->currentIndex(), 4);
    QCOMPARE(page.screen.exp_date->date(), QDate(2024, 6, 29));
    QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM expenses")), QStringLiteral("1"));

    // Deleting: confirmed, refused by the store, told; the row stays.
    BoxSeen question;
    BoxSeen refused;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^\\[Expenses\\] .*delete.*expenses are read-only")));
    testing::when_modal([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            widget->close();
            return;
        }
        question.shown = true;
        question.title = box->windowTitle();
        testing::answer_box(QMessageBox::Ok, &refused);
        box->button(QMessageBox::Yes)->click();
    });
    page.click_delete(0);

    QVERIFY(question.shown);
    QVERIFY(refused.shown);
    QCOMPARE(refused.icon, int(QMessageBox::Critical));
    QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM expenses")), QStringLiteral("1"));
    QCOMPARE(page.screen.expenses_model->rowCount(), 1);
    QCOMPARE(page.screen.card_extra_exp->value_label->text(), QStringLiteral("฿ 100.00"));
}

void TestExpenseBook::form_follows_build_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QStringList>("headers");

    QTest::newRow("English") << "en" << "e.g. Electricity bill"
                             << QStringList{"ID", "Date", "Category", "Amount", "Note", "Actions"};
    QTest::newRow("Thai") << "th" << "เช่น ค่าไฟประจำเดือนมิถุนายน"
                          << QStringList{"ID", "วันที่", "หมวดหมู่", "จำนวนเงิน", "หมายเหตุ", "ดำเนินการ"};
}

void TestExpenseBook::form_follows_build_language()
{
    QFETCH(QString, language);
    QFETCH(QString, placeholder);
    QFETCH(QStringList, headers);

    TempStore store;
    set_setting(QStringLiteral("language"), language);
    ExpensePage page;
    QCOMPARE(page.screen.exp_note->placeholderText(), placeholder);
    QStringList shown;
    for (int column = 0; column < page.screen.expenses_model->columnCount(); ++column)
        shown << page.screen.expenses_model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(shown, headers);
    QStringList stored;
    for (int i = 0; i < page.screen.exp_category->count(); ++i)
        stored << page.screen.exp_category->itemData(i).toString();
    QCOMPARE(stored, (QStringList{"Utilities", "Rent", "Salary", "Inventory", "Marketing", "Others"}));
    QCOMPARE(page.screen.exp_amount->prefix(), QStringLiteral("฿ "));
    QCOMPARE(page.screen.exp_amount->maximum(), 9999999.0);

    // After a switch only the tab title and the rows' buttons follow.
    const QString other = language == QLatin1String("en") ? QStringLiteral("th") : QStringLiteral("en");
    const QString save_text = page.screen.exp_save_button->text();
    set_lang(other);
    QCOMPARE(page.screen.tabs->tabText(1), t(QStringLiteral("rep_tab_expenses")));
    QCOMPARE(page.screen.expense_buttons->buttons()[0].text, t(QStringLiteral("btn_delete")));
    QCOMPARE(page.screen.exp_note->placeholderText(), placeholder);
    QCOMPARE(page.screen.exp_save_button->text(), save_text);
}

QTEST_MAIN(TestExpenseBook)
#include "test_expense_book.moc"
