/*
 * Runs the reports page: a date range above a profit-and-loss tab (six figure cards and the sales
 * history) and an expenses tab (a form that adds an expense, and a list of the expenses in the
 * range). A change of either date, the refresh button and a language change all end in refresh.
 * refresh reads sales, cost of goods and expenses for the whole days of the range before it writes
 * anything to the cards or tables. Row buttons open a sale's details, where it can be reprinted,
 * or delete an expense after a confirmation. Print results come back later and are matched to this
 * page's jobs.
 */
#include "ui/reports.h"

#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/receipt.h"
#include "core/shop_settings.h"
#include "core/shop_context.h"
#include "core/store/expense_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/data_table_view.h"
#include "ui/expenses_model.h"
#include "ui/fonts.h"
#include "ui/message_box.h"
#include "ui/row_buttons_delegate.h"
#include "ui/sales_history_model.h"
#include "ui/transaction_detail_dialog.h"
#include "ui/user_action.h"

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
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace kestrova {

namespace {

const QColor VIEW_BLUE(0x34, 0x98, 0xdb);
const QColor DELETE_RED(0xe7, 0x4c, 0x3c);

// Makes a bold label at the given point size; its parent owns it.
QLabel* bold_label(const QString& text, int point_size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sized_font(label->font(), point_size, true));
    return label;
}

// A date field with a calendar popup, given its start date before any handler is connected to it.
QDateEdit* date_field(const char* object_name, const QDate& start, int min_height, QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setObjectName(QString::fromLatin1(object_name));
    field->setCalendarPopup(true);
    field->setMinimumHeight(min_height);
    field->setDate(start);
    return field;
}

// The from day gets " 00:00:00" and the to day " 23:59:59", so both end days are included in full,
// in the same text form the expense dates take; a from date later than the to date is passed on
// unchanged.
DateRange whole_days(const QDateEdit* from, const QDateEdit* to)
{
    return {from->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
            to->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
}

// A tab bar reads "&" as the mark of a shortcut letter; the titles mean the sign itself.
QString tab_title(const char* key)
{
    // Example: a title "P&L" becomes "P&&L", which the tab then shows as "P&L".
    return t(QString::fromLatin1(key)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Form labels end in a colon, and the same keys used as column headers drop it: "Amount:" becomes
// "Amount".
QString without_colons(QString text)
{
    return text.remove(QLatin1Char(':'));
}

// Styling shared by the row buttons; only the text and colour differ between the view and delete
// buttons.
RowButton row_button(const QString& text, const QColor& colour)
{
    RowButton button;
    button.text = text;
    button.max_width = 60;
    button.background = colour;
    button.foreground = Qt::white;
    button.radius = 4;
    button.horizontal_padding = 8;
    return button;
}

} // namespace

// ---- card -------------------------------------------------------------------------

ReportCard::ReportCard(const QString& title_key, const QString& colour, QWidget* parent)
    : QFrame(parent)
    , _title_key(title_key)
{
    // The object name is the title key, so the style sheet below can select this card alone by
    // #name.
    setObjectName(title_key);
    setFrameShape(QFrame::StyledPanel);
    // Written for this card alone: a rule for every frame would reach the two labels
    // inside (frames as well) and draw a bar beside each of them too.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 8px; border-left: 5px solid %2; }")
                      .arg(title_key, colour));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(16, 12, 16, 12);

    // The key is kept in _title_key so relabel can fetch the text again after a language change.
    _title = new QLabel(t(title_key), this);
    _title->setObjectName(QStringLiteral("title"));
    _title->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px; font-weight: bold;"));
    layout->addWidget(_title);

    _value = new QLabel(this);
    _value->setObjectName(QStringLiteral("value"));
    _value->setFont(sized_font(_value->font(), 16, true));
    _value->setStyleSheet(QStringLiteral("color: #2c3e50;"));
    layout->addWidget(_value);
}

void ReportCard::relabel()
{
    _title->setText(t(_title_key));
}

void ReportCard::set_value(const QString& text)
{
    _value->setText(text);
}

// This replaces the value's whole style sheet, so size and weight are restated here; zero counts
// as a gain and shows green.
void ReportCard::set_signed_value(const QString& text, double figure)
{
    _value->setText(text);
    _value->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;")
                              .arg(figure >= 0 ? QStringLiteral("#2ecc71") : QStringLiteral("#e74c3c")));
}

// ---- page ---------------------------------------------------------------------------

ReportsScreen::ReportsScreen(ShopContext& shop, QWidget* parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("reports_screen"));
    _build_ui();
    // Reads the default range once, before the printer and language listeners are attached.
    _refresh_from_user();
    // Results may also come from jobs this page did not start; _on_printed keeps only its own.
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &ReportsScreen::_on_printed);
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
    // The default range runs from seven days ago through today, with both end days whole.
    date_from = date_field("date_from", QDate::currentDate().addDays(-7), 32, this);
    bar->addWidget(date_from);
    bar->addWidget(bold_label(t(QStringLiteral("rep_to")), 10, this));
    date_to = date_field("date_to", QDate::currentDate(), 32, this);
    bar->addWidget(date_to);
    auto* refresh_button = new QPushButton(t(QStringLiteral("rep_refresh")), this);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    refresh_button->setMinimumHeight(32);
    bar->addWidget(refresh_button);
    bar->addStretch();
    layout->addLayout(bar);

    // Connected only now that the start dates are set, so setting them refreshed nothing.
    connect(date_from, &QDateEdit::dateChanged, this, [this] { _refresh_from_user(); });
    connect(date_to, &QDateEdit::dateChanged, this, [this] { _refresh_from_user(); });
    // Only the button passes true as the box flag for run_action; date changes use the default.
    connect(refresh_button, &QPushButton::clicked, this, [this] { _refresh_from_user(true); });

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(tabs);
    _build_profit_loss_tab();
    _build_expenses_tab();
}

void ReportsScreen::_build_profit_loss_tab()
{
    auto* tab = new QWidget(tabs);
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 8, 0, 0);

    card_revenue = new ReportCard(QStringLiteral("rep_card_revenue"), QStringLiteral("#2ecc71"), this);
    card_cogs = new ReportCard(QStringLiteral("rep_card_cogs"), QStringLiteral("#e67e22"), this);
    card_gross = new ReportCard(QStringLiteral("rep_card_gross"), QStringLiteral("#3498db"), this);
    card_extra_exp = new ReportCard(QStringLiteral("rep_card_shop_expenses"), QStringLiteral("#e74c3c"), this);
    card_net = new ReportCard(QStringLiteral("rep_card_net_profit"), QStringLiteral("#9b59b6"), this);
    card_tx_count = new ReportCard(QStringLiteral("rep_card_transactions"), QStringLiteral("#7f8c8d"), this);

    auto* cards = new QGridLayout();
    cards->setHorizontalSpacing(12);
    cards->setVerticalSpacing(8);
    // Cards fill a grid three wide, row by row: index 4, card_net, lands at row 1, column 1.
    ReportCard* const order[] = {card_revenue, card_cogs, card_gross, card_extra_exp, card_net, card_tx_count};
    for (int i = 0; i < 6; ++i)
        cards->addWidget(order[i], i / 3, i % 3);
    layout->addLayout(cards);

    layout->addWidget(bold_label(t(QStringLiteral("rep_sales_history")), 11, tab));

    // Headers keep the language the page was built in.
    sales_table = new DataTableView(tab);
    sales_table->setObjectName(QStringLiteral("sales_table"));
    sales_model = new SalesHistoryModel(sales_table);
    sales_model->set_headers({t(QStringLiteral("rep_col_id")), t(QStringLiteral("rep_col_datetime")),
                              t(QStringLiteral("rep_col_subtotal")), t(QStringLiteral("pos_discount")),
                              t(QStringLiteral("pos_tax")), t(QStringLiteral("pos_total")),
                              t(QStringLiteral("rep_col_payment")), t(QStringLiteral("inv_col_actions"))});
    sales_table->setModel(sales_model);
    sales_table->horizontalHeader()->setSectionResizeMode(SalesHistoryModel::DateTime, QHeaderView::Stretch);
    sales_buttons = new RowButtonsDelegate(sales_table);
    sales_table->set_row_buttons(SalesHistoryModel::Actions, sales_buttons);
    // The row is checked with has_row before the model's row is read.
    connect(sales_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int) {
        if (sales_model->has_row(row))
            _view_sales_details(sales_model->row(row));
    });
    layout->addWidget(sales_table, 1);

    // Added first, so it is tab index 0 for retranslate_ui.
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

    exp_date = date_field("exp_date", QDate::currentDate(), 28, box);
    form->addRow(t(QStringLiteral("rep_form_date")), exp_date);

    exp_category = new QComboBox(box);
    exp_category->setObjectName(QStringLiteral("exp_category"));
    exp_category->setMinimumHeight(28);
    for (const auto& [key, stored] : ExpensesModel::categories())
        exp_category->addItem(t(QString::fromLatin1(key)), QString::fromLatin1(stored));
    form->addRow(t(QStringLiteral("rep_form_category")), exp_category);

    exp_amount = new QDoubleSpinBox(box);
    exp_amount->setObjectName(QStringLiteral("exp_amount"));
    exp_amount->setMinimumHeight(28);
    exp_amount->setRange(0, 9999999);
    exp_amount->setDecimals(2);
    exp_amount->setPrefix(QStringLiteral("฿ "));
    form->addRow(t(QStringLiteral("rep_form_amount")), exp_amount);

    exp_note = new QLineEdit(box);
    exp_note->setObjectName(QStringLiteral("exp_note"));
    exp_note->setMinimumHeight(28);
    exp_note->setPlaceholderText(t(QStringLiteral("rep_note_placeholder")));
    form->addRow(t(QStringLiteral("rep_form_note")), exp_note);

    auto* save_button = new QPushButton(t(QStringLiteral("rep_btn_save_expense")), box);
    save_button->setObjectName(QStringLiteral("exp_save_button"));
    save_button->setMinimumHeight(36);
    save_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #e74c3c; color: white; font-weight: bold; border-radius: 6px; }"
        " QPushButton:hover { background: #c0392b; }"));
    connect(save_button, &QPushButton::clicked, this, [this] { _save_new_expense(); });
    form->addRow(save_button);
    layout->addWidget(box);

    auto* listing_layout = new QVBoxLayout();
    listing_layout->setSpacing(8);
    listing_layout->addWidget(bold_label(t(QStringLiteral("rep_recorded_expenses")), 11, tab));
    expenses_table = new DataTableView(tab);
    expenses_table->setObjectName(QStringLiteral("expenses_table"));
    expenses_model = new ExpensesModel(expenses_table);
    expenses_model->set_headers({t(QStringLiteral("rep_col_id")), t(QStringLiteral("rep_col_date")),
                                 without_colons(t(QStringLiteral("rep_form_category"))),
                                 without_colons(t(QStringLiteral("rep_form_amount"))),
                                 without_colons(t(QStringLiteral("rep_form_note"))), t(QStringLiteral("inv_col_actions"))});
    expenses_table->setModel(expenses_model);
    expenses_table->horizontalHeader()->setSectionResizeMode(ExpensesModel::Note, QHeaderView::Stretch);
    expense_buttons = new RowButtonsDelegate(expenses_table);
    expenses_table->set_row_buttons(ExpensesModel::Actions, expense_buttons);
    connect(expense_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int) {
        if (expenses_model->has_row(row))
            _delete_expense(expenses_model->row(row).id);
    });
    listing_layout->addWidget(expenses_table, 1);
    layout->addLayout(listing_layout, 1);

    // Added second, so it is tab index 1 for retranslate_ui.
    tabs->addTab(tab, tab_title("rep_tab_expenses"));
}

// ---- reading the range ----------------------------------------------------------------

void ReportsScreen::refresh()
{
    // The bounds are rebuilt from the date fields on every refresh; nothing of the range is
    // cached.
    const DateRange range = whole_days(date_from, date_to);

    // Everything is read before anything is shown: a failed read leaves the page as it was.
    std::vector<TransactionRow> sales = _shop.store.sales().get_transactions(range);
    double revenue = 0.0;
    for (const TransactionRow& sale : sales)
        revenue += sale.total;
    const double cogs = _shop.store.sales().get_cogs(range);
    // Example: revenue 1000, cost of goods 600 and expenses 500 give a gross of 400 and a net of
    // -100, which shows red.
    const double gross = revenue - cogs;
    std::vector<ExpenseRow> expenses = _shop.store.expenses().get_expenses(range);
    double shop_expenses = 0.0;
    for (const ExpenseRow& expense : expenses)
        shop_expenses += expense.amount;
    const double net = gross - shop_expenses;

    card_revenue->set_value(baht_spaced(revenue));
    card_cogs->set_value(baht_spaced(cogs));
    card_gross->set_signed_value(baht_spaced(gross), gross);
    card_extra_exp->set_value(baht_spaced(shop_expenses));
    card_net->set_signed_value(baht_spaced(net), net);
    // The count covers the same sales rows that the history table receives.
    card_tx_count->set_value(QString::number(sales.size()));

    // The buttons are relabelled in the current language on each refresh, which is how they follow
    // a language change; the table headers keep the language they were built in.
    _relabel_row_buttons();
    // Moved in only after every read has succeeded; the vectors are not touched after the move.
    sales_model->set_rows(std::move(sales));
    expenses_model->set_rows(std::move(expenses));
}

void ReportsScreen::_relabel_row_buttons()
{
    sales_buttons->set_buttons({row_button(t(QStringLiteral("rep_view")), VIEW_BLUE)}, true);
    expense_buttons->set_buttons({row_button(t(QStringLiteral("btn_delete")), DELETE_RED)}, true);
}

// Wraps refresh so that a failed read is reported under "Reports" with the reload message; box is
// passed on to run_action.
void ReportsScreen::_refresh_from_user(bool box)
{
    run_action(this, QStringLiteral("Reports"), QStringLiteral("rep_reload_failed"), [this] { refresh(); }, box);
}

void ReportsScreen::_view_sales_details(const TransactionRow& tx)
{
    // Capturing by reference is enough inside the action, but the print connection copies tx
    // because the dialog outlives this call.
    run_action(this, QStringLiteral("Reports"), QStringLiteral("rep_open_failed"), [&] {
        const std::vector<TransactionItemRow> items = _shop.store.sales().get_transaction_items(tx.id);
        auto* dialog = new TransactionDetailDialog(_shop.store.settings().load(), tx, items, this);
        // open() returns at once, and WA_DeleteOnClose frees the dialog when it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &TransactionDetailDialog::print_requested, this, [this, tx] { _reprint(tx); });
        dialog->open();
    });
}

void ReportsScreen::_reprint(const TransactionRow& tx)
{
    run_action(this, QStringLiteral("Reports"), QStringLiteral("rep_print_failed"), [&] {
        const ShopSettings settings = _shop.store.settings().load();
        std::vector<ReceiptItem> items;
        for (const TransactionItemRow& item : _shop.store.sales().get_transaction_items(tx.id))
            items.push_back(ReceiptItem{item.name, item.quantity, item.unit_price, item.subtotal});
        // Stamped with the time of the sale, as the customer's first copy was.
        QDateTime when = QDateTime::fromString(tx.date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date that does not parse in that format falls back to now, so the receipt still
        // prints.
        if (!when.isValid())
            when = QDateTime::currentDateTime();
        // The printer gets the settings read just now, so a reprint goes to the current printer
        // configuration.
        _shop.printer.set_settings(settings.printer);
        // The job id is kept so _on_printed can tell this page's jobs apart.
        _print_jobs.insert(_shop.printer.print_receipt(receipt_lines(settings, ReceiptSale::from(tx), items, when)));
    });
}

void ReportsScreen::_on_printed(const PrintResult& result)
{
    // erase returns 0 for a job this page did not start; those results and successful ones are
    // ignored, and each of this page's jobs is forgotten once its result arrives.
    if (!_print_jobs.erase(result.job) || result.ok)
        return;
    report_failure(this, QStringLiteral("Reports"), QStringLiteral("rep_print_failed"),
                   std::runtime_error(result.message.toStdString()));
}

void ReportsScreen::retranslate_ui()
{
    // A refresh also relabels the row buttons; the tab titles and cards are relabelled here.
    _refresh_from_user();
    tabs->setTabText(0, tab_title("rep_tab_pl"));
    tabs->setTabText(1, tab_title("rep_tab_expenses"));
    for (ReportCard* card : {card_revenue, card_cogs, card_gross, card_extra_exp, card_net, card_tx_count})
        card->relabel();
}

// ---- expense book -------------------------------------------------------------------

void ReportsScreen::_save_new_expense()
{
    // currentData is the stored category value, not the translated text shown.
    const QString category = exp_category->currentData().toString();
    const double amount = exp_amount->value();
    const QString note = exp_note->text().trimmed();
    // The picked day is stamped with the current time of day, in the same "yyyy-MM-dd HH:mm:ss"
    // form as the range bounds.
    const QString date = exp_date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                         + _clock().time().toString(QStringLiteral("HH:mm:ss"));

    // A zero or negative amount never reaches the store; the form stays as it was.
    if (amount <= 0) {
        MessageBox::warning(this, t(QStringLiteral("exp_error_title")), t(QStringLiteral("exp_amount_required")));
        return;
    }
    try {
        _shop.store.expenses().add_expense(category, amount, note, date);
    } catch (const std::exception& e) {
        // The form keeps what was typed, so the user can try again once the store is free.
        report_failure(this, QStringLiteral("Expenses"), QStringLiteral("exp_save_failed"), e, false);
        // The failure goes to report_failure with false, and the user then sees a box with the
        // explained error.
        MessageBox::critical(this, t(QStringLiteral("exp_error_title")),
                             t(QStringLiteral("exp_not_saved"), {{"error", explain_failure(e)}}));
        return;
    }
    // Category and date stay as picked, so several expenses of one kind can be entered in a row.
    exp_amount->setValue(0.0);
    exp_note->clear();
    MessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("msg_success")));
    // Refreshes so the new expense shows up, provided its date falls inside the range.
    _refresh_from_user();
}

void ReportsScreen::_delete_expense(std::int64_t expense_id)
{
    // Any answer other than Yes cancels the deletion.
    if (MessageBox::question(this, t(QStringLiteral("btn_delete")), t(QStringLiteral("confirm_delete"))) != MessageBox::Yes)
        return;
    try {
        _shop.store.expenses().delete_expense(expense_id);
    } catch (const std::exception& e) {
        report_failure(this, QStringLiteral("Expenses"), QStringLiteral("exp_delete_failed"), e, false);
        MessageBox::critical(this, t(QStringLiteral("exp_error_title")),
                             t(QStringLiteral("exp_not_deleted"), {{"error", explain_failure(e)}}));
        return;
    }
    // Refreshes only after a successful delete; a failure leaves the list as it was.
    _refresh_from_user();
}

} // namespace kestrova
