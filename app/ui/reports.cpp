#include "ui/reports.h"
#include "ui/fonts.h"

#include "core/console.h"
#include "core/money.h"
#include "core/translation.h"
#include "ui/row_buttons_delegate.h"
#include "ui/table_model.h"
#include "ui/table_setup.h"
#include "ui/transaction_detail_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrova {

namespace {

struct CategoryChoice {
    const char* key;
    const char* stored;
};

// Offered in this order; the store keeps the English word whatever the language.
const CategoryChoice CATEGORIES[] = {
    {"exp_cat_utilities", "Utilities"}, {"exp_cat_rent", "Rent"},           {"exp_cat_salary", "Salary"},
    {"exp_cat_inventory", "Inventory"}, {"exp_cat_marketing", "Marketing"}, {"exp_cat_others", "Others"},
};

const QColor VIEW_BLUE(0x34, 0x98, 0xdb);
const QColor DELETE_RED(0xe7, 0x4c, 0x3c);
const QString PROFIT_GREEN = QStringLiteral("#2ecc71");
const QString LOSS_RED = QStringLiteral("#e74c3c");


QLabel* bold_label(const QString& text, int point_size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sized_font(label->font(), point_size, true));
    return label;
}

QDateEdit* date_field(const QDate& start, int min_height, QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setCalendarPopup(true);
    field->setMinimumHeight(min_height);
    field->setDate(start);
    return field;
}

QString range_from(const QDateEdit* field)
{
    return field->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString range_to(const QDateEdit* field)
{
    return field->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

// A tab bar reads "&" as the mark of a shortcut letter; the titles mean the sign itself.
QString tab_title(const char* key)
{
    return t(QString::fromLatin1(key)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString without_colons(QString text)
{
    return text.remove(QLatin1Char(':'));
}

// The first run of characters without white space, leading white space skipped.
QStringView first_word(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    qsizetype end = start;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return text.mid(start, end - start);
}

void set_figure_colour(QLabel* label, double figure)
{
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;")
                             .arg(figure >= 0 ? PROFIT_GREEN : LOSS_RED));
}

QTableView* listing(TableModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    setup_data_table(view);
    return view;
}

} // namespace

// ---- card -------------------------------------------------------------------------

ReportCard::ReportCard(const QString& key, const QString& value, const QString& colour, QWidget* parent)
    : QFrame(parent)
    , title_key(key)
{
    setFrameShape(QFrame::StyledPanel);
    // Written for the frame type, so the two labels (frames as well) take the same
    // background, corners and coloured left border.
    setStyleSheet(QStringLiteral("QFrame { background: white; border-radius: 8px; border-left: 5px solid %1; }")
                      .arg(colour));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(16, 12, 16, 12);

    title_label = new QLabel(t(key), this);
    title_label->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px; font-weight: bold;"));
    layout->addWidget(title_label);

    value_label = new QLabel(value, this);
    value_label->setFont(sized_font(value_label->font(), 16, true));
    value_label->setStyleSheet(QStringLiteral("color: #2c3e50;"));
    layout->addWidget(value_label);
}

// ---- page ---------------------------------------------------------------------------

ReportsScreen::ReportsScreen(QWidget* parent)
    : QWidget(parent)
{
    _build_ui();
    refresh();
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void ReportsScreen::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(12, 12, 12, 12);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(8);
    bar->addWidget(bold_label(t(QStringLiteral("rep_from")), 10, this));
    date_from = date_field(QDate::currentDate().addDays(-7), 32, this);
    bar->addWidget(date_from);
    bar->addWidget(bold_label(t(QStringLiteral("rep_to")), 10, this));
    date_to = date_field(QDate::currentDate(), 32, this);
    bar->addWidget(date_to);
    refresh_button = new QPushButton(t(QStringLiteral("rep_refresh")), this);
    refresh_button->setMinimumHeight(32);
    bar->addWidget(refresh_button);
    bar->addStretch();
    layout->addLayout(bar);

    // Connected only now that the start dates are set, so setting them refreshed nothing.
    connect(date_from, &QDateEdit::dateChanged, this, [this] { _refresh_from_user(); });
    connect(date_to, &QDateEdit::dateChanged, this, [this] { _refresh_from_user(); });
    connect(refresh_button, &QPushButton::clicked, this, [this] { _refresh_from_user(); });

    tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    _build_profit_loss_tab();
    _build_expenses_tab();
}

ReportCard* ReportsScreen::_create_card(const QString& title_key, const QString& value, const QString& colour)
{
    return new ReportCard(title_key, value, colour, this);
}

void ReportsScreen::_build_profit_loss_tab()
{
    auto* tab = new QWidget(tabs);
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 8, 0, 0);

    const QString zero = baht_spaced(0.0);
    card_revenue = _create_card(QStringLiteral("rep_card_revenue"), zero, QStringLiteral("#2ecc71"));
    card_cogs = _create_card(QStringLiteral("rep_card_cogs"), zero, QStringLiteral("#e67e22"));
    card_gross = _create_card(QStringLiteral("rep_card_gross"), zero, QStringLiteral("#3498db"));
    card_extra_exp = _create_card(QStringLiteral("rep_card_shop_expenses"), zero, QStringLiteral("#e74c3c"));
    card_net = _create_card(QStringLiteral("rep_card_net_profit"), zero, QStringLiteral("#9b59b6"));
    card_tx_count = _create_card(QStringLiteral("rep_card_transactions"), QStringLiteral("0"), QStringLiteral("#7f8c8d"));

    auto* cards = new QGridLayout();
    cards->setHorizontalSpacing(12);
    cards->setVerticalSpacing(8);
    ReportCard* const order[] = {card_revenue, card_cogs, card_gross, card_extra_exp, card_net, card_tx_count};
    for (int i = 0; i < 6; ++i)
        cards->addWidget(order[i], i / 3, i % 3);
    layout->addLayout(cards);

    layout->addWidget(bold_label(t(QStringLiteral("rep_sales_history")), 11, tab));

    // Headers keep the language the page was built in.
    const bool english = stored_language_is_english();
    auto pick = [english](const char* en, const char* th) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(th);
    };
    sales_model = new TableModel(this);
    sales_model->set_headers({QStringLiteral("ID"), pick("Date/Time", "วันที่/เวลา"), pick("Subtotal", "ยอดรวมก่อนลด"),
                              t(QStringLiteral("pos_discount")), t(QStringLiteral("pos_tax")),
                              t(QStringLiteral("pos_total")), pick("Payment", "ช่องทางชำระ"),
                              t(QStringLiteral("inv_col_actions"))});
    sales_table = listing(sales_model, tab);
    sales_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    sales_buttons = new RowButtonsDelegate(this);
    sales_table->setItemDelegateForColumn(7, sales_buttons);
    connect(sales_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int) {
        if (row < 0 || row >= int(_sales.size()))
            return;
        // A copy: the dialog must not depend on rows a later refresh replaces.
        const TransactionRow tx = _sales[std::size_t(row)];
        try {
            _view_sales_details(tx);
        } catch (const std::exception& e) {
            console_failure(QStringLiteral("Reports"), QStringLiteral("Could not open sale %1").arg(tx.id), e);
        }
    });
    layout->addWidget(sales_table, 1);

    tabs->addTab(tab, tab_title("rep_tab_pl"));
}

void ReportsScreen::_build_expenses_tab()
{
    auto* tab = new QWidget(tabs);
    auto* layout = new QHBoxLayout(tab);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 8, 0, 0);

    auto* box = new QGroupBox(t(QStringLiteral("rep_add_expense_box")), tab);
    box->setFixedWidth(300);
    auto* form = new QFormLayout(box);
    form->setSpacing(10);
    form->setContentsMargins(12, 16, 12, 12);

    exp_date = date_field(QDate::currentDate(), 28, box);
    form->addRow(t(QStringLiteral("rep_form_date")), exp_date);

    exp_category = new QComboBox(box);
    exp_category->setMinimumHeight(28);
    for (const CategoryChoice& choice : CATEGORIES)
        exp_category->addItem(t(QString::fromLatin1(choice.key)), QString::fromLatin1(choice.stored));
    form->addRow(t(QStringLiteral("rep_form_category")), exp_category);

    exp_amount = new QDoubleSpinBox(box);
    exp_amount->setMinimumHeight(28);
    exp_amount->setRange(0, 9999999);
    exp_amount->setDecimals(2);
    exp_amount->setPrefix(QStringLiteral("฿ "));
    form->addRow(t(QStringLiteral("rep_form_amount")), exp_amount);

    const bool english = stored_language_is_english();
    exp_note = new QLineEdit(box);
    exp_note->setMinimumHeight(28);
    exp_note->setPlaceholderText(english ? QStringLiteral("e.g. Electricity bill")
                                         : QStringLiteral("เช่น ค่าไฟประจำเดือนมิถุนายน"));
    form->addRow(t(QStringLiteral("rep_form_note")), exp_note);

    exp_save_button = new QPushButton(t(QStringLiteral("rep_btn_save_expense")), box);
    exp_save_button->setMinimumHeight(36);
    exp_save_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #e74c3c; color: white; font-weight: bold; border-radius: 6px; }"
        " QPushButton:hover { background: #c0392b; }"));
    connect(exp_save_button, &QPushButton::clicked, this, [this] { _save_new_expense(); });
    form->addRow(exp_save_button);
    layout->addWidget(box);

    auto* listing_layout = new QVBoxLayout();
    listing_layout->setSpacing(8);
    listing_layout->addWidget(bold_label(t(QStringLiteral("rep_recorded_expenses")), 11, tab));
    expenses_model = new TableModel(this);
    expenses_model->set_headers({QStringLiteral("ID"),
                                 english ? QStringLiteral("Date") : QStringLiteral("วันที่"),
                                 without_colons(t(QStringLiteral("rep_form_category"))),
                                 without_colons(t(QStringLiteral("rep_form_amount"))),
                                 without_colons(t(QStringLiteral("rep_form_note"))),
                                 t(QStringLiteral("inv_col_actions"))});
    expenses_table = listing(expenses_model, tab);
    expenses_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    expense_buttons = new RowButtonsDelegate(this);
    expenses_table->setItemDelegateForColumn(5, expense_buttons);
    connect(expense_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int) {
        if (row >= 0 && row < int(_expenses.size()))
            _delete_expense(_expenses[std::size_t(row)].id);
    });
    listing_layout->addWidget(expenses_table, 1);
    layout->addLayout(listing_layout, 1);

    tabs->addTab(tab, tab_title("rep_tab_expenses"));
}

// ---- reading the range ----------------------------------------------------------------

void ReportsScreen::refresh()
{
    const QString from = range_from(date_from);
    const QString to = range_to(date_to);

    // Everything is read before anything is shown: a failed read leaves the page as it was.
    std::vector<TransactionRow> sales = get_transactions(from, to);
    double revenue = 0.0;
    for (const TransactionRow& sale : sales)
        revenue += sale.total;
    const double cogs = get_cogs(from, to);
    const double gross = revenue - cogs;
    std::vector<ExpenseRow> expenses = get_expenses(from, to);
    double shop_expenses = 0.0;
    for (const ExpenseRow& expense : expenses)
        shop_expenses += expense.amount;
    const double net = gross - shop_expenses;
    const bool thai_payment_texts = get_setting(QStringLiteral("language"), QStringLiteral("th")) == QLatin1String("th");

    card_revenue->value_label->setText(baht_spaced(revenue));
    card_cogs->value_label->setText(baht_spaced(cogs));
    card_gross->value_label->setText(baht_spaced(gross));
    card_extra_exp->value_label->setText(baht_spaced(shop_expenses));
    card_net->value_label->setText(baht_spaced(net));
    card_tx_count->value_label->setText(QString::number(sales.size()));
    set_figure_colour(card_gross->value_label, gross);
    set_figure_colour(card_net->value_label, net);

    _sales = std::move(sales);
    _thai_payment_texts = thai_payment_texts;
    _fill_sales_table();

    _expenses = std::move(expenses);
    _fill_expenses_table();
}

void ReportsScreen::_refresh_from_user()
{
    try {
        refresh();
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Reports"), QStringLiteral("Could not reload the reports"), e);
    }
}

void ReportsScreen::_fill_sales_table()
{
    RowButton view;
    view.text = get_lang() == QLatin1String("th") ? QStringLiteral("ดู") : t(QStringLiteral("btn_view"));
    view.max_width = 60;
    view.background = VIEW_BLUE;
    view.foreground = Qt::white;
    view.radius = 4;
    view.horizontal_padding = 8;
    sales_buttons->set_buttons({view}, true);
    sales_model->set_rows(int(_sales.size()),
                          [this](int row, int column, int role) { return _sales_cell(row, column, role); });
}

QVariant ReportsScreen::_sales_cell(int row, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const TransactionRow& sale = _sales[std::size_t(row)];
    switch (column) {
    case 0:
        return QString::number(sale.id);
    case 1:
        return sale.date;
    case 2:
        return baht_spaced(sale.subtotal);
    case 3:
        return baht_spaced(sale.discount);
    case 4:
        return baht_spaced(sale.tax);
    case 5:
        return baht_spaced(sale.total);
    case 6: {
        const QString payment = sale.payment_type.toUpper();
        if (_thai_payment_texts) {
            if (payment == QLatin1String("CASH"))
                return QStringLiteral("เงินสด");
            if (payment == QLatin1String("PROMPTPAY"))
                return QStringLiteral("พร้อมเพย์");
        }
        return payment;
    }
    default:
        return {};
    }
}

void ReportsScreen::_view_sales_details(const TransactionRow& tx)
{
    const std::vector<TransactionItemRow> items = get_transaction_items(tx.id);
    TransactionDetailDialog dialog(tx, items, this);
    dialog.exec();
}

void ReportsScreen::retranslate_ui()
{
    refresh();
    tabs->setTabText(0, tab_title("rep_tab_pl"));
    tabs->setTabText(1, tab_title("rep_tab_expenses"));
    for (ReportCard* card : {card_revenue, card_cogs, card_gross, card_extra_exp, card_net, card_tx_count})
        card->title_label->setText(t(card->title_key));
}

// ---- expense book -------------------------------------------------------------------

void ReportsScreen::_fill_expenses_table()
{
    _category_texts.clear();
    for (const CategoryChoice& choice : CATEGORIES)
        _category_texts.push_back(t(QString::fromLatin1(choice.key)));
    RowButton remove;
    remove.text = t(QStringLiteral("btn_delete"));
    remove.max_width = 60;
    remove.background = DELETE_RED;
    remove.foreground = Qt::white;
    remove.radius = 4;
    remove.horizontal_padding = 8;
    expense_buttons->set_buttons({remove}, true);
    expenses_model->set_rows(int(_expenses.size()),
                             [this](int row, int column, int role) { return _expense_cell(row, column, role); });
}

QVariant ReportsScreen::_expense_cell(int row, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const ExpenseRow& expense = _expenses[std::size_t(row)];
    switch (column) {
    case 0:
        return QString::number(expense.id);
    case 1:
        return expense.date.left(10);
    case 2: {
        // Categories this form did not write are still shown in the current language
        // when their first word names one of ours.
        const QStringView word = first_word(expense.category);
        if (!word.isEmpty()) {
            for (const QString& text : _category_texts) {
                if (text.startsWith(word))
                    return text;
            }
        }
        return expense.category;
    }
    case 3:
        return baht_spaced(expense.amount);
    case 4:
        return expense.note.value_or(QString());
    default:
        return {};
    }
}

void ReportsScreen::_save_new_expense()
{
    const QString category = exp_category->currentData().toString();
    const double amount = exp_amount->value();
    const QString note = exp_note->text().trimmed();
    const QString date = exp_date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                         + current_time().toString(QStringLiteral("HH:mm:ss"));

    if (amount <= 0) {
        QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("Amount must be greater than zero."));
        return;
    }
    try {
        add_expense(category, amount, note, date);
    } catch (const std::exception& e) {
        // The form keeps what was typed, so the user can try again once the store is free.
        console_failure(QStringLiteral("Expenses"), QStringLiteral("Could not save the expense"), e);
        QMessageBox::critical(this, QStringLiteral("Error"),
                              inline_text(QStringLiteral("The expense was not saved.\n%1"),
                                          QStringLiteral("บันทึกรายจ่ายไม่สำเร็จ\n%1"))
                                  .arg(QString::fromUtf8(e.what())));
        return;
    }
    exp_amount->setValue(0.0);
    exp_note->clear();
    QMessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("msg_success")));
    _refresh_from_user();
}

void ReportsScreen::_delete_expense(std::int64_t expense_id)
{
    const auto answer = QMessageBox::question(this, t(QStringLiteral("btn_delete")), t(QStringLiteral("confirm_delete")),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    try {
        delete_expense(expense_id);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Expenses"), QStringLiteral("Could not delete expense %1").arg(expense_id), e);
        QMessageBox::critical(this, QStringLiteral("Error"),
                              inline_text(QStringLiteral("The expense was not deleted.\n%1"),
                                          QStringLiteral("ลบรายจ่ายไม่สำเร็จ\n%1"))
                                  .arg(QString::fromUtf8(e.what())));
        return;
    }
    _refresh_from_user();
}

} // namespace kestrova
