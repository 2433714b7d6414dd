#include "ui/reports/expense_book_page.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/books.h"
#include "core/money.h"
#include "core/shop_context.h"
#include "core/store/expense_book.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/expenses_model.h"
#include "ui/reports/report_widgets.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

ExpenseBookPage::ExpenseBookPage(ShopContext& shop, std::function<QDateTime()> clock, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
    , _clock(std::move(clock))
    // The range the reports page opens with, until its first read.
    , _range(whole_days(_clock().date().addDays(-7), _clock().date()))
{
    setObjectName(QStringLiteral("expenses_tab"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 8, 0, 0);
    _build_form(layout);
    _build_book(layout);
}

void ExpenseBookPage::_build_form(QHBoxLayout* layout)
{
    auto* box = new QGroupBox(t(QStringLiteral("rep_add_expense_box")), this);
    box->setFixedWidth(300);
    auto* form = new QFormLayout(box);
    form->setSpacing(10);
    form->setContentsMargins(12, 16, 12, 12);

    _exp_date = date_field("exp_date", _clock().date(), 28, box);
    connect(_exp_date, &QDateEdit::dateChanged, this, [this] { _date_typed = true; });
    form->addRow(t(QStringLiteral("rep_form_date")), _exp_date);

    _exp_category = new QComboBox(box);
    _exp_category->setObjectName(QStringLiteral("exp_category"));
    _exp_category->setMinimumHeight(28);
    for (const auto& [key, stored] : ExpensesModel::categories())
        _exp_category->addItem(t(QString::fromLatin1(key)), QString::fromLatin1(stored));
    form->addRow(t(QStringLiteral("rep_form_category")), _exp_category);

    _exp_amount = new QDoubleSpinBox(box);
    _exp_amount->setObjectName(QStringLiteral("exp_amount"));
    _exp_amount->setMinimumHeight(28);
    _exp_amount->setRange(0, MAX_AMOUNT);
    _exp_amount->setDecimals(2);
    _exp_amount->setToolTip(t(QStringLiteral("exp_amount_at_most"), {{"max", baht_spaced(MAX_AMOUNT)}}));
    _exp_amount->setPrefix(QStringLiteral("฿ "));
    form->addRow(t(QStringLiteral("rep_form_amount")), _exp_amount);

    _exp_note = new QLineEdit(box);
    _exp_note->setObjectName(QStringLiteral("exp_note"));
    _exp_note->setMinimumHeight(28);
    _exp_note->setPlaceholderText(t(QStringLiteral("rep_note_placeholder")));
    form->addRow(t(QStringLiteral("rep_form_note")), _exp_note);

    auto* save_button = new QPushButton(t(QStringLiteral("rep_btn_save_expense")), box);
    save_button->setObjectName(QStringLiteral("exp_save_button"));
    save_button->setMinimumHeight(36);
    save_button->setStyleSheet(
        QStringLiteral("QPushButton { background: #e74c3c; color: white; font-weight: bold; border-radius: 6px; }"
                       " QPushButton:hover { background: #c0392b; }"));
    connect(save_button, &QPushButton::clicked, this, [this] { _save_new_expense(_shop.access.actor()); });
    form->addRow(save_button);
    layout->addWidget(box);
}

void ExpenseBookPage::_build_book(QHBoxLayout* layout)
{
    auto* book_layout = new QVBoxLayout();
    _expenses_locked = new QWidget(this);
    _expenses_locked->setObjectName(QStringLiteral("expenses_locked"));
    auto* locked_layout = new QVBoxLayout(_expenses_locked);
    _expenses_locked_text = new QLabel(t(QStringLiteral("exp_book_owners")), _expenses_locked);
    _expenses_locked_text->setObjectName(QStringLiteral("expenses_locked_text"));
    _expenses_locked_text->setWordWrap(true);
    locked_layout->addWidget(_expenses_locked_text);
    _show_expenses = new QPushButton(t(QStringLiteral("exp_show_book")), _expenses_locked);
    _show_expenses->setObjectName(QStringLiteral("show_expenses"));
    _show_expenses->setMinimumHeight(32);
    connect(_show_expenses, &QPushButton::clicked, this, [this] {
        ask_owner(this, _shop.access, {Permission::Expenses}, QString(), [this](const Approval& approval) {
            run_action(this, QStringLiteral("Expenses"), QStringLiteral("rep_reload_failed"),
                       [&] { _show_book(_shop.access.actor(approval)); });
        });
    });
    locked_layout->addWidget(_show_expenses, 0, Qt::AlignLeft);
    locked_layout->addStretch();
    book_layout->addWidget(_expenses_locked, 1);

    _expenses_listing = new QWidget(this);
    _expenses_listing->setObjectName(QStringLiteral("expenses_listing"));
    auto* listing_layout = new QVBoxLayout(_expenses_listing);
    listing_layout->setContentsMargins(0, 0, 0, 0);
    listing_layout->setSpacing(8);
    listing_layout->addWidget(bold_label(t(QStringLiteral("rep_recorded_expenses")), 11, this));
    _expenses_table = new DataTableView(this);
    _expenses_table->setObjectName(QStringLiteral("expenses_table"));
    _expenses_model = new ExpensesModel(_expenses_table);
    _expenses_model->set_headers(
        {t(QStringLiteral("rep_col_id")), t(QStringLiteral("rep_col_date")),
         without_colons(t(QStringLiteral("rep_form_category"))), without_colons(t(QStringLiteral("rep_form_amount"))),
         without_colons(t(QStringLiteral("rep_form_note"))), t(QStringLiteral("inv_col_actions"))});
    _expenses_table->setModel(_expenses_model);
    _expenses_table->horizontalHeader()->setSectionResizeMode(ExpensesModel::Note, QHeaderView::Stretch);
    _expense_buttons = new RowButtonsDelegate(_expenses_table);
    _expenses_table->set_row_buttons(ExpensesModel::Actions, _expense_buttons);
    connect(_expense_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int) {
        if (!_expenses_model->has_row(row))
            return;
        const std::int64_t id = _expenses_model->row(row).id;
        if (MessageBox::question(this, t(QStringLiteral("btn_delete")), t(QStringLiteral("confirm_delete")))
            == MessageBox::Yes)
            _delete_expense(id, _shop.access.actor());
    });
    listing_layout->addWidget(_expenses_table, 1);
    book_layout->addWidget(_expenses_listing, 1);
    layout->addLayout(book_layout, 1);
}

QString ExpenseBookPage::title() const
{
    return t(QStringLiteral("rep_tab_expenses"));
}

std::function<void()> ExpenseBookPage::read(const QDate& from, const QDate& to)
{
    const DateRange range = whole_days(from, to);
    std::optional<std::vector<ExpenseRow>> rows;
    if (_shop.access.may(Permission::Expenses))
        rows = _shop.store.expenses().get_expenses(range, _shop.access.actor());
    return [this, range, rows = std::move(rows)] {
        _range = range;
        _expense_buttons->set_buttons({row_button(t(QStringLiteral("btn_delete")), DELETE_RED)}, true);
        _show_book(_shop.access.actor(), rows);
    };
}

void ExpenseBookPage::retranslate()
{
    _show_expenses->setText(t(QStringLiteral("exp_show_book")));
    _expenses_locked_text->setText(t(QStringLiteral("exp_book_owners")));
}

void ExpenseBookPage::follow_today(const QDate& today)
{
    if (!_date_typed)
        move_date(_exp_date, today);
}

void ExpenseBookPage::_show_book(const Actor& actor, std::optional<std::vector<ExpenseRow>> rows)
{
    // Read here with `actor` unless the refresh read them already: the store says who may.
    if (!rows && (actor.approval || _shop.access.may(Permission::Expenses)))
        rows = _shop.store.expenses().get_expenses(_range, actor);
    _expenses_model->set_rows(rows ? std::move(*rows) : std::vector<ExpenseRow>{});
    _expenses_listing->setVisible(rows.has_value());
    _expenses_locked->setVisible(!rows);
}

void ExpenseBookPage::_save_new_expense(const Actor& actor)
{
    const QString category = _exp_category->currentData().toString();
    const double amount = _exp_amount->value();
    const QString note = _exp_note->text().trimmed();
    const QString date = _exp_date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + _clock().time().toString(QStringLiteral("HH:mm:ss"));

    if (amount <= 0) {
        MessageBox::warning(this, t(QStringLiteral("exp_error_title")), t(QStringLiteral("exp_amount_required")));
        return;
    }
    try {
        _shop.store.expenses().add_expense(category, amount, note, date, actor);
    } catch (const PermissionRefused& refusal) {
        if (!ask_owner_for(refusal, this, _shop.access, [this](const Actor& approved) { _save_new_expense(approved); }))
            report_failure(this, QStringLiteral("Expenses"), QStringLiteral("exp_save_failed"), refusal);
        return;
    } catch (const std::exception& e) {
        // The form keeps what was typed, so the user can try again once the store is free.
        report_failure(this, QStringLiteral("Expenses"), QStringLiteral("exp_save_failed"), e, false);
        MessageBox::critical(this, t(QStringLiteral("exp_error_title")),
                             t(QStringLiteral("exp_not_saved"), {{"error", explain_failure(e)}}));
        return;
    }
    _exp_amount->setValue(0.0);
    _exp_note->clear();
    MessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("msg_success")));
    emit books_changed();
}

void ExpenseBookPage::_delete_expense(std::int64_t expense_id, const Actor& actor)
{
    try {
        _shop.store.expenses().delete_expense(expense_id, actor);
    } catch (const PermissionRefused& refusal) {
        if (!ask_owner_for(refusal, this, _shop.access,
                           [this, expense_id](const Actor& approved) { _delete_expense(expense_id, approved); }))
            report_failure(this, QStringLiteral("Expenses"), QStringLiteral("exp_delete_failed"), refusal);
        return;
    } catch (const std::exception& e) {
        report_failure(this, QStringLiteral("Expenses"), QStringLiteral("exp_delete_failed"), e, false);
        MessageBox::critical(this, t(QStringLiteral("exp_error_title")),
                             t(QStringLiteral("exp_not_deleted"), {{"error", explain_failure(e)}}));
        return;
    }
    emit books_changed();
}

} // namespace kestrova
