#include "ui/reports/reports_screen.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/books.h"
#include "core/books/full_tax_invoices.h"
#include "core/books/reprints.h"
#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/checkout.h"
#include "core/sale/payment_type.h"
#include "core/sale/receipt.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/audit_book.h"
#include "core/store/expense_book.h"
#include "core/store/invoice_book.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/audit_model.h"
#include "ui/reports/best_products_chart.h"
#include "ui/reports/expenses_model.h"
#include "ui/reports/full_tax_invoice_dialog.h"
#include "ui/reports/refund_dialog.h"
#include "ui/reports/revenue_chart.h"
#include "ui/reports/sales_history_model.h"
#include "ui/reports/transaction_detail_dialog.h"
#include "ui/reports/z_reports_tab.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/row_buttons_delegate.h"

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
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace kestrova {

namespace {

const QColor VIEW_BLUE(0x34, 0x98, 0xdb);
const QColor DELETE_RED(0xe7, 0x4c, 0x3c);

QLabel* bold_label(const QString& text, int point_size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sized_font(label->font(), point_size, true));
    return label;
}

QDateEdit* date_field(const char* object_name, const QDate& start, int min_height, QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setObjectName(QString::fromLatin1(object_name));
    field->setCalendarPopup(true);
    field->setMinimumHeight(min_height);
    field->setDate(start);
    return field;
}

// Sets a date the page moves by itself: no refresh, and not taken for a person's choice.
bool move_date(QDateEdit* field, const QDate& date)
{
    if (field->date() == date)
        return false;
    const QSignalBlocker quiet(field);
    field->setDate(date);
    return true;
}

QString method_text(const QString& stored)
{
    return t(is_cash_code(stored) ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

// What a person is told of a refund the store would not make.
QString refused_text(const RefundRefused& refused)
{
    switch (refused.why) {
    case RefundRefused::Why::MoreThanLeft:
        return t(QStringLiteral("refund_more_than_left"),
                 {{"left", QString::number(refused.left())},
                  {"product", refused.product},
                  {"sold", QString::number(refused.sold)},
                  {"refunded", QString::number(refused.refunded)},
                  {"asked", QString::number(refused.asked)}});
    case RefundRefused::Why::NoReason:
        return t(QStringLiteral("refund_no_reason"));
    case RefundRefused::Why::NothingToRefund:
        return t(QStringLiteral("refund_nothing"));
    default:
        return t(QStringLiteral("refund_failed")) + QLatin1Char('\n') + QString::fromUtf8(refused.what());
    }
}

// What a person is told of a full tax invoice the store would not issue.
QString invoice_refused_text(const InvoiceRefused& refused)
{
    switch (refused.why) {
    case InvoiceRefused::Why::NoVat:
        return t(QStringLiteral("fti_no_vat"));
    case InvoiceRefused::Why::NothingLeft:
        return t(QStringLiteral("fti_nothing_left"));
    case InvoiceRefused::Why::AlreadyIssued:
        return t(QStringLiteral("fti_already"), {{"number", full_invoice_number(refused.invoice_no)}});
    case InvoiceRefused::Why::SellerParticulars:
    case InvoiceRefused::Why::BuyerParticulars: {
        QStringList lines;
        if (refused.why == InvoiceRefused::Why::SellerParticulars)
            lines << t(QStringLiteral("fti_shop_not_ready"));
        for (const QString& key : refused.faults)
            lines << QStringLiteral("• ") + t(key);
        return lines.join(QLatin1Char('\n'));
    }
    default:
        return t(QStringLiteral("fti_failed")) + QLatin1Char('\n') + QString::fromUtf8(refused.what());
    }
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

ReportCard::ReportCard(const QString& title_key, const QString& colour, QWidget* parent, int value_points)
    : QFrame(parent)
    , _title_key(title_key)
{
    setObjectName(title_key);
    setFrameShape(QFrame::StyledPanel);
    // Written for this card alone: a rule for every frame would reach the two labels
    // inside (frames as well) and draw a bar beside each of them too.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 8px; border-left: 5px solid %2; }")
                      .arg(title_key, colour));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(12, 6, 12, 6);

    _title = new QLabel(t(title_key), this);
    _title->setObjectName(QStringLiteral("title"));
    _title->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px; font-weight: bold;"));
    // Four cards to a row in the narrowest window: a long title takes two lines.
    _title->setWordWrap(true);
    layout->addWidget(_title);
    // The values of a row of cards line up, whatever the length of their titles.
    layout->addStretch();

    _value = new QLabel(this);
    _value->setObjectName(QStringLiteral("value"));
    _value->setFont(sized_font(_value->font(), value_points, true));
    _value->setStyleSheet(QStringLiteral("color: #2c3e50;"));
    layout->addWidget(_value);

    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("note"));
    _note->setStyleSheet(QStringLiteral("color: #e67e22; font-size: 10px;"));
    _note->hide();
    layout->addWidget(_note);
}

void ReportCard::relabel()
{
    _title->setText(t(_title_key));
}

void ReportCard::set_value(const QString& text)
{
    _value->setText(text);
}

void ReportCard::set_note(const QString& text, const QString& tip)
{
    _note->setText(text);
    _note->setToolTip(tip);
    _note->setVisible(!text.isEmpty());
}

void ReportCard::set_signed_value(const QString& text, double figure)
{
    _value->setText(text);
    _value->setStyleSheet(
        QStringLiteral("color: %1;").arg(figure >= 0 ? QStringLiteral("#2ecc71") : QStringLiteral("#e74c3c")));
}

// ---- page ---------------------------------------------------------------------------

ReportsScreen::ReportsScreen(ShopContext& shop, QWidget* parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("reports_screen"));
    _build_ui();
    _refresh_from_user();
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &ReportsScreen::_on_printed);
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void ReportsScreen::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 12, 12, 12);
    _build_range_bar(layout);

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(_tabs);
    _build_profit_loss_tab();
    _build_expenses_tab();
    _build_best_products_tab();
    _build_audit_tab();
    _z_tab = new ZReportsTab(_shop, _tabs);
    // Before the audit log, which stays the last tab, the owner's alone.
    _tabs->insertTab(_tabs->indexOf(_audit_tab), _z_tab, tab_title("rep_tab_z"));
    // The best products are read when their tab is looked at.
    connect(_tabs, &QTabWidget::currentChanged, this, [this] {
        if (_tabs->currentWidget() == _best_tab && _best_products_stale)
            _refresh_best_products();
    });
}

void ReportsScreen::_build_range_bar(QVBoxLayout* layout)
{
    auto* bar = new QHBoxLayout();
    bar->setSpacing(8);
    const QDate today = _today();
    bar->addWidget(bold_label(t(QStringLiteral("rep_from")), 10, this));
    _date_from = date_field("date_from", today.addDays(-7), 32, this);
    bar->addWidget(_date_from);
    bar->addWidget(bold_label(t(QStringLiteral("rep_to")), 10, this));
    _date_to = date_field("date_to", today, 32, this);
    bar->addWidget(_date_to);
    const std::pair<const char*, Preset> presets[]
        = {{"rep_today", Preset::Today}, {"rep_this_week", Preset::ThisWeek}, {"rep_this_month", Preset::ThisMonth}};
    const char* const names[] = {"range_today", "range_week", "range_month"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(t(QString::fromLatin1(presets[i].first)), this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setMinimumHeight(32);
        const Preset preset = presets[i].second;
        connect(button, &QPushButton::clicked, this, [this, preset] { _choose_preset(preset); });
        bar->addWidget(button);
    }
    auto* refresh_button = new QPushButton(t(QStringLiteral("rep_refresh")), this);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    refresh_button->setMinimumHeight(32);
    bar->addWidget(refresh_button);
    bar->addStretch();
    // A cashier sees the sales totals; the rest once an owner approves.
    _show_profit = new QPushButton(t(QStringLiteral("rep_show_profit")), this);
    _show_profit->setObjectName(QStringLiteral("show_profit"));
    _show_profit->setMinimumHeight(32);
    _show_profit->hide();
    connect(_show_profit, &QPushButton::clicked, this, [this] {
        with_permission(this, _shop.access, Permission::ProfitFigures, [this] {
            _profit_approved = true;
            _show_figures_allowed();
        });
    });
    bar->addWidget(_show_profit);
    layout->addLayout(bar);

    // Connected only now that the start dates are set, so setting them refreshed nothing.
    // A date a person types is theirs: the page no longer moves it with the day.
    connect(_date_from, &QDateEdit::dateChanged, this, [this] {
        _preset = Preset::None;
        _refresh_from_user();
    });
    connect(_date_to, &QDateEdit::dateChanged, this, [this] {
        _preset = Preset::None;
        _to_typed = true;
        _refresh_from_user();
    });
    connect(refresh_button, &QPushButton::clicked, this, [this] { _refresh_from_user(true); });
}

void ReportsScreen::_build_profit_loss_tab()
{
    auto* tab = new QWidget(_tabs);
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 8, 0, 0);

    _card_revenue = new ReportCard(QStringLiteral("rep_card_revenue"), QStringLiteral("#2ecc71"), this);
    _card_vat = new ReportCard(QStringLiteral("rep_card_vat"), QStringLiteral("#1abc9c"), this);
    _card_cogs = new ReportCard(QStringLiteral("rep_card_cogs"), QStringLiteral("#e67e22"), this);
    _card_gross = new ReportCard(QStringLiteral("rep_card_gross"), QStringLiteral("#3498db"), this);
    _card_extra_exp = new ReportCard(QStringLiteral("rep_card_shop_expenses"), QStringLiteral("#e74c3c"), this);
    _card_net = new ReportCard(QStringLiteral("rep_card_net_profit"), QStringLiteral("#9b59b6"), this);
    _card_tx_count = new ReportCard(QStringLiteral("rep_card_transactions"), QStringLiteral("#7f8c8d"), this);
    _card_money_in = new ReportCard(QStringLiteral("rep_card_money_in"), QStringLiteral("#16a085"), this, 10);

    auto* cards = _cards = new QGridLayout();
    cards->setHorizontalSpacing(8);
    cards->setVerticalSpacing(8);
    ReportCard* const order[] = {_card_revenue,   _card_vat, _card_cogs,     _card_gross,
                                 _card_extra_exp, _card_net, _card_tx_count, _card_money_in};
    for (int i = 0; i < 8; ++i) {
        cards->addWidget(order[i], i / 4, i % 4);
        cards->setColumnStretch(i % 4, 1);
    }
    layout->addLayout(cards);

    // The chart above the sales it sums; the person moves the line between them.
    auto* split = new QSplitter(Qt::Vertical, tab);
    split->setObjectName(QStringLiteral("chart_split"));
    split->setChildrenCollapsible(false);
    _revenue_chart = new RevenueChart(split);
    split->addWidget(_revenue_chart);

    auto* history = new QWidget(split);
    auto* history_layout = new QVBoxLayout(history);
    history_layout->setContentsMargins(0, 4, 0, 0);
    history_layout->setSpacing(4);
    history_layout->addWidget(bold_label(t(QStringLiteral("rep_sales_history")), 11, history));

    // Headers keep the language the page was built in.
    _sales_table = new DataTableView(history);
    _sales_table->setObjectName(QStringLiteral("sales_table"));
    _sales_table->setMinimumHeight(110);
    _sales_model = new SalesHistoryModel(_sales_table);
    _sales_model->set_headers({t(QStringLiteral("rep_col_id")), t(QStringLiteral("rep_col_datetime")),
                               t(QStringLiteral("rep_col_subtotal")), t(QStringLiteral("pos_discount")),
                               t(QStringLiteral("rep_col_vat")), t(QStringLiteral("pos_total")),
                               t(QStringLiteral("rep_col_payment")), t(QStringLiteral("rep_col_refunded")),
                               t(QStringLiteral("inv_col_actions"))});
    _sales_table->setModel(_sales_model);
    // Nine columns in the narrowest window: each as wide as its usual figures, the date
    // and time taking what is left.
    const std::pair<SalesHistoryModel::Column, int> widths[]
        = {{SalesHistoryModel::Id, 44},       {SalesHistoryModel::Subtotal, 100}, {SalesHistoryModel::Discount, 66},
           {SalesHistoryModel::Tax, 62},      {SalesHistoryModel::Total, 92},     {SalesHistoryModel::Payment, 80},
           {SalesHistoryModel::Refunded, 98}, {SalesHistoryModel::Actions, 72}};
    for (const auto& [column, width] : widths)
        _sales_table->horizontalHeader()->resizeSection(column, width);
    _sales_table->horizontalHeader()->setSectionResizeMode(SalesHistoryModel::DateTime, QHeaderView::Stretch);
    _sales_buttons = new RowButtonsDelegate(_sales_table);
    _sales_table->set_row_buttons(SalesHistoryModel::Actions, _sales_buttons);
    connect(_sales_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int) {
        if (_sales_model->has_row(row))
            _view_sales_details(_sales_model->row(row));
    });
    history_layout->addWidget(_sales_table, 1);
    split->addWidget(history);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({170, 230});
    layout->addWidget(split, 1);

    _tabs->addTab(tab, tab_title("rep_tab_pl"));
}

void ReportsScreen::_build_best_products_tab()
{
    _best_tab = new QWidget(_tabs);
    auto* layout = new QHBoxLayout(_best_tab);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 8, 0, 0);
    _best_by_revenue = new BestProductsChart(BestProductsChart::Measure::Revenue, _best_tab);
    _best_by_gross = new BestProductsChart(BestProductsChart::Measure::GrossProfit, _best_tab);
    layout->addWidget(_best_by_revenue, 1);
    layout->addWidget(_best_by_gross, 1);
    _tabs->addTab(_best_tab, tab_title("rep_tab_best"));
}

void ReportsScreen::_build_expenses_tab()
{
    auto* tab = new QWidget(_tabs);
    auto* layout = new QHBoxLayout(tab);
    layout->setSpacing(12);
    layout->setContentsMargins(0, 8, 0, 0);

    auto* box = new QGroupBox(t(QStringLiteral("rep_add_expense_box")), tab);
    box->setFixedWidth(300);
    auto* form = new QFormLayout(box);
    form->setSpacing(10);
    form->setContentsMargins(12, 16, 12, 12);

    _exp_date = date_field("exp_date", _today(), 28, box);
    connect(_exp_date, &QDateEdit::dateChanged, this, [this] { _expense_date_typed = true; });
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

    // The book itself is the owner's: a cashier sees it only once an owner gives a PIN for it.
    auto* book_layout = new QVBoxLayout();
    _expenses_locked = new QWidget(tab);
    _expenses_locked->setObjectName(QStringLiteral("expenses_locked"));
    auto* locked_layout = new QVBoxLayout(_expenses_locked);
    auto* locked_text = new QLabel(t(QStringLiteral("exp_book_owners")), _expenses_locked);
    locked_text->setObjectName(QStringLiteral("expenses_locked_text"));
    locked_text->setWordWrap(true);
    locked_layout->addWidget(locked_text);
    _show_expenses = new QPushButton(t(QStringLiteral("exp_show_book")), _expenses_locked);
    _show_expenses->setObjectName(QStringLiteral("show_expenses"));
    _show_expenses->setMinimumHeight(32);
    connect(_show_expenses, &QPushButton::clicked, this, [this] {
        ask_owner(this, _shop.access, {Permission::Expenses}, QString(), [this](const Approval& approval) {
            run_action(this, QStringLiteral("Expenses"), QStringLiteral("rep_reload_failed"),
                       [&] { _show_expense_book(_shop.access.actor(approval)); });
        });
    });
    locked_layout->addWidget(_show_expenses, 0, Qt::AlignLeft);
    locked_layout->addStretch();
    book_layout->addWidget(_expenses_locked, 1);

    _expenses_listing = new QWidget(tab);
    _expenses_listing->setObjectName(QStringLiteral("expenses_listing"));
    auto* listing_layout = new QVBoxLayout(_expenses_listing);
    listing_layout->setContentsMargins(0, 0, 0, 0);
    listing_layout->setSpacing(8);
    listing_layout->addWidget(bold_label(t(QStringLiteral("rep_recorded_expenses")), 11, tab));
    _expenses_table = new DataTableView(tab);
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

    _tabs->addTab(tab, tab_title("rep_tab_expenses"));
}

// ---- reading the range ----------------------------------------------------------------

bool ReportsScreen::_follow_today()
{
    const QDate today = _today();
    QDate from = _date_from->date();
    QDate to = _date_to->date();
    switch (_preset) {
    case Preset::LastWeek:
        from = today.addDays(-7);
        to = today;
        break;
    case Preset::Today:
        from = to = today;
        break;
    case Preset::ThisWeek:
        from = today.addDays(1 - today.dayOfWeek()); // from Monday
        to = today;
        break;
    case Preset::ThisMonth:
        from = QDate(today.year(), today.month(), 1);
        to = today;
        break;
    case Preset::None:
        if (!_to_typed)
            to = today;
        break;
    }
    if (!_expense_date_typed)
        move_date(_exp_date, today);
    const bool from_moved = move_date(_date_from, from);
    const bool to_moved = move_date(_date_to, to);
    return from_moved || to_moved;
}

void ReportsScreen::_choose_preset(Preset preset)
{
    _preset = preset;
    _to_typed = false;
    _refresh_from_user();
}

void ReportsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page left open past midnight, or shown again days later, shows today's sales.
    if (_follow_today())
        _refresh_from_user();
}

void ReportsScreen::_build_audit_tab()
{
    _audit_tab = new QWidget(_tabs);
    auto* layout = new QVBoxLayout(_audit_tab);
    layout->setContentsMargins(0, 8, 0, 0);
    _audit_table = new DataTableView(_audit_tab);
    _audit_table->setObjectName(QStringLiteral("audit_table"));
    _audit_model = new AuditModel(_audit_table);
    _audit_model->set_headers({t(QStringLiteral("audit_col_at")), t(QStringLiteral("audit_col_user")),
                               t(QStringLiteral("audit_col_action")), t(QStringLiteral("audit_col_detail")),
                               t(QStringLiteral("audit_col_approved"))});
    _audit_table->setModel(_audit_model);
    const std::pair<AuditModel::Column, int> widths[]
        = {{AuditModel::At, 140}, {AuditModel::User, 100}, {AuditModel::Action, 130}, {AuditModel::ApprovedBy, 100}};
    for (const auto& [column, width] : widths)
        _audit_table->horizontalHeader()->resizeSection(column, width);
    _audit_table->horizontalHeader()->setSectionResizeMode(AuditModel::Detail, QHeaderView::Stretch);
    layout->addWidget(_audit_table, 1);
    _tabs->addTab(_audit_tab, tab_title("rep_tab_audit"));
    _tabs->setTabVisible(_tabs->indexOf(_audit_tab), false);
}

void ReportsScreen::_show_figures_allowed()
{
    const bool all = _profit_approved || _shop.access.may(Permission::ProfitFigures);
    for (QWidget* figure : std::initializer_list<QWidget*>{_revenue_chart, _best_by_gross})
        figure->setVisible(all);
    // The cards shown close up, four to a row, with no gaps where the hidden ones were.
    const std::pair<ReportCard*, bool> order[]
        = {{_card_revenue, true},  {_card_vat, true}, {_card_cogs, all},      {_card_gross, all},
           {_card_extra_exp, all}, {_card_net, all},  {_card_tx_count, true}, {_card_money_in, true}};
    for (const auto& [card, shown] : order)
        _cards->removeWidget(card);
    int place = 0;
    for (const auto& [card, shown] : order) {
        if (shown) {
            _cards->addWidget(card, place / 4, place % 4);
            ++place;
        }
        card->setVisible(shown);
    }
    _show_profit->setVisible(!all);
    // The record is the owner's to read.
    const std::optional<UserRow>& user = _shop.access.current();
    _tabs->setTabVisible(_tabs->indexOf(_audit_tab), user && user->role == Role::Owner);
}

DateRange ReportsScreen::report_range() const
{
    return whole_days(_date_from->date(), _date_to->date());
}

void ReportsScreen::_show_expense_book(const Actor& actor, std::optional<std::vector<ExpenseRow>> rows)
{
    // Read here with `actor` unless the refresh read them already: the store says who may.
    if (!rows && (actor.approval || _shop.access.may(Permission::Expenses)))
        rows = _shop.store.expenses().get_expenses(report_range(), actor);
    _expenses_model->set_rows(rows ? std::move(*rows) : std::vector<ExpenseRow>{});
    _expenses_listing->setVisible(rows.has_value());
    _expenses_locked->setVisible(!rows);
}

void ReportsScreen::forget_approval()
{
    _profit_approved = false;
    _show_figures_allowed();
}

void ReportsScreen::refresh()
{
    _follow_today();
    _show_figures_allowed();
    // Everything is read before anything is shown: a failed read leaves the page as it was.
    BooksReport report = BooksReport::read(_shop.store, _date_from->date(), _date_to->date());
    const BooksTotals& totals = report.totals;
    std::optional<std::vector<ExpenseRow>> expense_rows;
    if (_shop.access.may(Permission::Expenses))
        expense_rows = _shop.store.expenses().get_expenses(report_range(), _shop.access.actor());

    _card_revenue->set_value(baht_spaced(totals.revenue));
    _card_vat->set_value(baht_spaced(totals.vat));
    _card_cogs->set_value(baht_spaced(totals.cogs));
    _card_cogs->set_note(totals.lines_at_today_cost > 0 ? t(QStringLiteral("rep_cogs_note"),
                                                            {{"count", QString::number(totals.lines_at_today_cost)}})
                                                        : QString(),
                         t(QStringLiteral("rep_cogs_note_tip")));
    _card_gross->set_signed_value(baht_spaced(totals.gross()), totals.gross());
    _card_extra_exp->set_value(baht_spaced(totals.expenses));
    _card_net->set_signed_value(baht_spaced(totals.net()), totals.net());
    _card_tx_count->set_value(
        t(QStringLiteral("rep_count_value"),
          {{"sales", QString::number(totals.sales)}, {"refunds", QString::number(totals.refunds)}}));
    _card_money_in->set_value(t(QStringLiteral("rep_cash_line"), {{"amount", baht_spaced(totals.cash)}})
                              + QLatin1Char('\n')
                              + t(QStringLiteral("rep_promptpay_line"), {{"amount", baht_spaced(totals.promptpay)}}));
    _revenue_chart->show_points(report.points, report.step);

    _relabel_row_buttons();
    const DateRange range = whole_days(report.from, report.to);
    _sales_model->set_first_page(std::move(report.sales), BooksReport::SALES_PAGE, [this, range](const SaleKey& after) {
        std::optional<std::vector<TransactionRow>> page;
        run_action(
            this, QStringLiteral("Reports"), QStringLiteral("rep_more_sales_failed"),
            [&] { page = _shop.store.sales().get_transactions_page(range, after, BooksReport::SALES_PAGE); }, false);
        return page;
    });
    _show_expense_book(_shop.access.actor(), expense_rows);

    if (_tabs->isTabVisible(_tabs->indexOf(_audit_tab)))
        _audit_model->set_rows(_shop.store.audit().get_entries());
    _z_tab->refresh();

    _best_products_stale = true;
    if (_tabs->currentWidget() == _best_tab)
        _refresh_best_products();
}

void ReportsScreen::_refresh_best_products()
{
    run_action(
        this, QStringLiteral("Reports"), QStringLiteral("rep_best_failed"),
        [this] {
            const BestProducts best = BestProducts::read(_shop.store, _date_from->date(), _date_to->date());
            _best_by_revenue->show_products(best.by_revenue);
            _best_by_gross->show_products(best.by_gross);
            _best_products_stale = false;
        },
        false);
}

void ReportsScreen::_relabel_row_buttons()
{
    _sales_buttons->set_buttons({row_button(t(QStringLiteral("rep_view")), VIEW_BLUE)}, true);
    _expense_buttons->set_buttons({row_button(t(QStringLiteral("btn_delete")), DELETE_RED)}, true);
}

void ReportsScreen::_refresh_from_user(bool box)
{
    if (run_action(
            this, QStringLiteral("Reports"), QStringLiteral("rep_reload_failed"), [this] { refresh(); }, box)) {
        _shown_from = _date_from->date();
        _shown_to = _date_to->date();
        return;
    }
    // The figures on the page are still those of the range last shown: the dates say so.
    if (_shown_from.isValid()) {
        move_date(_date_from, _shown_from);
        move_date(_date_to, _shown_to);
    }
}

void ReportsScreen::_view_sales_details(const TransactionRow& tx)
{
    run_action(this, QStringLiteral("Reports"), QStringLiteral("rep_open_failed"), [&] {
        // Read again: a refund made since the list was read shows in the dialog.
        const std::optional<TransactionRow> sale = _shop.store.sales().get_transaction(tx.id);
        const TransactionRow& shown = sale ? *sale : tx;
        const std::vector<TransactionItemRow> items = _shop.store.sales().get_transaction_items(tx.id);
        const std::vector<RefundRow> refunds = _shop.store.refunds().get_refunds_of_sale(tx.id);
        const std::optional<FullTaxInvoiceRow> invoice = _shop.store.invoices().full_invoice_of(tx.id);
        auto* dialog = new TransactionDetailDialog(_shop.store.settings().load(), shown, items, refunds,
                                                   invoice ? std::optional(invoice->invoice_no) : std::nullopt, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &TransactionDetailDialog::print_requested, this, [this, tx, dialog] { _reprint(tx, dialog); });
        connect(dialog, &TransactionDetailDialog::full_invoice_requested, this,
                [this, dialog](std::int64_t sale_id) { _full_invoice(sale_id, dialog); });
        connect(dialog, &TransactionDetailDialog::refund_requested, this,
                [this, dialog](std::int64_t sale_id) { _open_refund(sale_id, dialog); });
        dialog->open();
    });
}

void ReportsScreen::_reprint(const TransactionRow& tx, QWidget* over)
{
    const std::int64_t sale_id = tx.id;
    // The receipt as the customer got it (the sale's own time and VAT, as the detail shows),
    // marked as a copy and on the record; an abbreviated tax invoice's copy asks the owner.
    act(over, _shop.access, {QStringLiteral("Reports"), QStringLiteral("rep_print_failed"), QString()},
        [this, sale_id](const Actor& actor) {
            const ShopSettings settings = _shop.store.settings().load();
            const std::vector<ReceiptLine> lines = Reprints(_shop.store).receipt(sale_id, settings, actor);
            _shop.printer.set_settings(settings.printer);
            _print_jobs.insert(_shop.printer.print_receipt(lines));
        });
}

void ReportsScreen::_on_printed(const PrintResult& result)
{
    if (!_print_jobs.erase(result.job) || result.ok)
        return;
    report_failure(this, QStringLiteral("Reports"), QStringLiteral("rep_print_failed"),
                   std::runtime_error(result.message.toStdString()));
}

void ReportsScreen::_print_refund(const CompletedRefund& done, const ShopSettings& settings)
{
    // Printed, and the drawer opened for cash going back, as the settings ask after a sale.
    _shop.printer.set_settings(settings.printer);
    const std::uint64_t job = _shop.printer.after_sale(done.receipt_lines, is_cash_code(done.refund.method));
    if (job)
        _print_jobs.insert(job);
}

void ReportsScreen::_full_invoice(std::int64_t sale_id, TransactionDetailDialog* detail)
{
    run_action(detail, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), [&] {
        const ShopSettings settings = _shop.store.settings().load();
        // A sale has one invoice: asked again, it is printed again as a copy, which the owner
        // allows and which is on the record.
        if (_shop.store.invoices().full_invoice_of(sale_id)) {
            act(detail, _shop.access, {QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), QString()},
                [this, sale_id, settings](const Actor& actor) {
                    FullTaxInvoices copies(_shop.store, _shop.checkout.receipts_base());
                    if (const std::optional<IssuedInvoice> copy = copies.copy_of(sale_id, settings, actor)) {
                        _shop.printer.set_settings(settings.printer);
                        _print_jobs.insert(_shop.printer.print_receipt(copy->lines));
                    }
                });
            return;
        }
        try {
            FullTaxInvoices::check_shop(settings);
        } catch (const InvoiceRefused& refused) {
            MessageBox::warning(detail, t(QStringLiteral("fti_refused_title")), invoice_refused_text(refused));
            return;
        }
        const std::optional<TransactionRow> sale = _shop.store.sales().get_transaction(sale_id);
        if (!sale)
            throw InvoiceRefused(InvoiceRefused::Why::NoSuchSale, QStringLiteral("There is no sale #%1").arg(sale_id));
        auto* dialog = new FullTaxInvoiceDialog(*sale, detail);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &FullTaxInvoiceDialog::confirmed, this, [this, sale_id, dialog, detail](const Buyer& buyer) {
            _issue_full_invoice(sale_id, buyer, dialog, detail);
        });
        dialog->open();
    });
}

void ReportsScreen::_issue_full_invoice(std::int64_t sale_id, const Buyer& buyer, FullTaxInvoiceDialog* dialog,
                                        TransactionDetailDialog* detail)
{
    IssuedInvoice issued;
    ShopSettings settings;
    try {
        settings = _shop.store.settings().load();
        FullTaxInvoices invoices(_shop.store, _shop.checkout.receipts_base());
        issued = invoices.issue(sale_id, buyer, settings, _shop.access.actor());
    } catch (const PermissionRefused& refusal) {
        report_failure(dialog, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), refusal);
        return;
    } catch (const InvoiceRefused& refused) {
        // Nothing was issued; the dialog keeps what was typed, to be corrected.
        report_failure(dialog, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), refused, false);
        MessageBox::warning(dialog, t(QStringLiteral("fti_refused_title")), invoice_refused_text(refused));
        return;
    } catch (const std::exception& e) {
        report_failure(dialog, QStringLiteral("Tax invoice"), QStringLiteral("fti_failed"), e);
        return;
    }
    if (!issued.lines.empty()) {
        _shop.printer.set_settings(settings.printer);
        _print_jobs.insert(_shop.printer.print_receipt(issued.lines));
    }
    dialog->accept();
    detail->accept();
    const QString number = full_invoice_number(issued.invoice.invoice_no);
    QString text = issued.file_error
        ? t(QStringLiteral("fti_done_no_file"),
            {{"number", number}, {"id", QString::number(sale_id)}, {"error", *issued.file_error}})
        : t(QStringLiteral("fti_done"), {{"number", number}, {"id", QString::number(sale_id)}, {"path", issued.path}});
    if (issued.file_name_taken)
        text += QStringLiteral("\n")
            + t(QStringLiteral("doc_name_taken"), {{"taken", *issued.file_name_taken}, {"path", issued.path}});
    MessageBox::information(this, t(QStringLiteral("fti_done_title")), text);
}

void ReportsScreen::_open_refund(std::int64_t sale_id, TransactionDetailDialog* detail)
{
    // The owner is asked before the lines are chosen; the approval serves this one refund.
    const auto open = [this, sale_id, detail](std::optional<Approval> approval) {
        run_action(detail, QStringLiteral("Refund"), QStringLiteral("refund_failed"), [&] {
            auto* dialog = new RefundDialog(_shop.store.refunds().get_refundable(sale_id), detail);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &RefundDialog::confirmed, this, [this, dialog, detail, approval](const NewRefund& request) {
                _make_refund(request, dialog, detail, _shop.access.actor(approval));
            });
            dialog->open();
        });
    };
    if (_shop.access.may(Permission::Refund))
        open(std::nullopt);
    else
        ask_owner(detail, _shop.access, {Permission::Refund}, QString(), open);
}

void ReportsScreen::_make_refund(const NewRefund& request, RefundDialog* dialog, TransactionDetailDialog* detail,
                                 const Actor& actor)
{
    CompletedRefund done;
    ShopSettings settings;
    try {
        settings = _shop.store.settings().load();
        Refunds refunds(_shop.store, _shop.checkout.receipts_base());
        done = refunds.refund(request, settings, actor);
    } catch (const PermissionRefused& refusal) {
        if (!ask_owner_for(refusal, dialog, _shop.access, [this, request, dialog, detail](const Actor& approved) {
                _make_refund(request, dialog, detail, approved);
            }))
            report_failure(dialog, QStringLiteral("Refund"), QStringLiteral("refund_failed"), refusal);
        return;
    } catch (const RefundRefused& refused) {
        // Nothing was stored; the dialog keeps what was chosen, to be corrected.
        report_failure(dialog, QStringLiteral("Refund"), QStringLiteral("refund_failed"), refused, false);
        MessageBox::warning(dialog, t(QStringLiteral("refund_refused_title")), refused_text(refused));
        return;
    } catch (const std::exception& e) {
        report_failure(dialog, QStringLiteral("Refund"), QStringLiteral("refund_failed"), e);
        return;
    }
    emit refund_made(done);
    _print_refund(done, settings);
    dialog->accept();
    detail->accept();

    const RefundRow& refund = done.refund;
    const QString kind = t(refund.is_void ? QStringLiteral("rep_kind_void") : QStringLiteral("rep_kind_refund"));
    QString text = done.receipt_error ? t(QStringLiteral("refund_done_no_receipt"),
                                          {{"kind", kind},
                                           {"id", QString::number(refund.id)},
                                           {"total", baht_spaced(refund.total)},
                                           {"method", method_text(refund.method)},
                                           {"error", *done.receipt_error}})
                                      : t(QStringLiteral("refund_done"),
                                          {{"kind", kind},
                                           {"id", QString::number(refund.id)},
                                           {"total", baht_spaced(refund.total)},
                                           {"method", method_text(refund.method)},
                                           {"path", done.receipt_path}});
    if (done.receipt_name_taken)
        text += QStringLiteral("\n")
            + t(QStringLiteral("doc_name_taken"), {{"taken", *done.receipt_name_taken}, {"path", done.receipt_path}});
    MessageBox::information(this, t(QStringLiteral("refund_done_title")), text);
    _refresh_from_user();
}

void ReportsScreen::retranslate_ui()
{
    _refresh_from_user();
    _tabs->setTabText(0, tab_title("rep_tab_pl"));
    _tabs->setTabText(1, tab_title("rep_tab_expenses"));
    _tabs->setTabText(2, tab_title("rep_tab_best"));
    _tabs->setTabText(_tabs->indexOf(_audit_tab), tab_title("rep_tab_audit"));
    _tabs->setTabText(_tabs->indexOf(_z_tab), tab_title("rep_tab_z"));
    _z_tab->retranslate_ui();
    _show_profit->setText(t(QStringLiteral("rep_show_profit")));
    _show_expenses->setText(t(QStringLiteral("exp_show_book")));
    _expenses_locked->findChild<QLabel*>(QStringLiteral("expenses_locked_text"))
        ->setText(t(QStringLiteral("exp_book_owners")));
    for (ReportCard* card : {_card_revenue, _card_vat, _card_cogs, _card_gross, _card_extra_exp, _card_net,
                             _card_tx_count, _card_money_in})
        card->relabel();
    _revenue_chart->retranslate();
    _best_by_revenue->retranslate();
    _best_by_gross->retranslate();
}

// ---- expense book -------------------------------------------------------------------

void ReportsScreen::_save_new_expense(const Actor& actor)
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
    _refresh_from_user();
}

void ReportsScreen::_delete_expense(std::int64_t expense_id, const Actor& actor)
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
    _refresh_from_user();
}

} // namespace kestrova
