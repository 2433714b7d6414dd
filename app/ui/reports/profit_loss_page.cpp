#include "ui/reports/profit_loss_page.h"

#include "core/books/books.h"
#include "core/money.h"
#include "core/shop_context.h"
#include "core/store/sales_book.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/report_card.h"
#include "ui/reports/report_widgets.h"
#include "ui/reports/revenue_chart.h"
#include "ui/reports/sales_history_model.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

namespace kestrova {

ProfitLossPage::ProfitLossPage(ShopContext& shop, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("profit_loss_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 8, 0, 0);
    _build_cards(layout);

    // The chart above the sales it sums; the person moves the line between them.
    auto* split = new QSplitter(Qt::Vertical, this);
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
            emit sale_opened(_sales_model->row(row));
    });
    history_layout->addWidget(_sales_table, 1);
    split->addWidget(history);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({170, 230});
    layout->addWidget(split, 1);
}

void ProfitLossPage::_build_cards(QVBoxLayout* layout)
{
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
}

QString ProfitLossPage::title() const
{
    return t(QStringLiteral("rep_tab_pl"));
}

std::function<void()> ProfitLossPage::read(const QDate& from, const QDate& to)
{
    auto report = std::make_shared<BooksReport>(BooksReport::read(_shop.store, from, to));
    return [this, report] {
        const BooksTotals& totals = report->totals;
        _card_revenue->set_value(baht_spaced(totals.revenue));
        _card_vat->set_value(baht_spaced(totals.vat));
        _card_cogs->set_value(baht_spaced(totals.cogs));
        _card_cogs->set_note(
            totals.lines_at_today_cost > 0
                ? t(QStringLiteral("rep_cogs_note"), {{"count", QString::number(totals.lines_at_today_cost)}})
                : QString(),
            t(QStringLiteral("rep_cogs_note_tip")));
        _card_gross->set_signed_value(baht_spaced(totals.gross()), totals.gross());
        _card_extra_exp->set_value(baht_spaced(totals.expenses));
        _card_net->set_signed_value(baht_spaced(totals.net()), totals.net());
        _card_tx_count->set_value(
            t(QStringLiteral("rep_count_value"),
              {{"sales", QString::number(totals.sales)}, {"refunds", QString::number(totals.refunds)}}));
        _card_money_in->set_value(
            t(QStringLiteral("rep_cash_line"), {{"amount", baht_spaced(totals.cash)}}) + QLatin1Char('\n')
            + t(QStringLiteral("rep_promptpay_line"), {{"amount", baht_spaced(totals.promptpay)}}));
        _revenue_chart->show_points(report->points, report->step);

        _sales_buttons->set_buttons({row_button(t(QStringLiteral("rep_view")), VIEW_BLUE)}, true);
        const DateRange range = whole_days(report->from, report->to);
        _sales_model->set_first_page(
            std::move(report->sales), BooksReport::SALES_PAGE, [this, range](const SaleKey& after) {
                std::optional<std::vector<TransactionRow>> page;
                run_action(
                    this, QStringLiteral("Reports"), QStringLiteral("rep_more_sales_failed"),
                    [&] { page = _shop.store.sales().get_transactions_page(range, after, BooksReport::SALES_PAGE); },
                    false);
                return page;
            });
    };
}

void ProfitLossPage::retranslate()
{
    for (ReportCard* card : {_card_revenue, _card_vat, _card_cogs, _card_gross, _card_extra_exp, _card_net,
                             _card_tx_count, _card_money_in})
        card->relabel();
    _revenue_chart->retranslate();
}

void ProfitLossPage::show_profit_figures(bool all)
{
    _revenue_chart->setVisible(all);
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
}

} // namespace kestrova
