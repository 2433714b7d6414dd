#pragma once
// The profit-and-loss tab: the books of the range (revenue before VAT, VAT, cost of goods,
// profit, the drawer's cash and PromptPay, all net of refunds), a chart of them, and the
// sales of the range with what was refunded of each.

#include "ui/reports/report_page.h"

class QGridLayout;
class QVBoxLayout;

namespace kestrova {

class DataTableView;
class ReportCard;
class RevenueChart;
class RowButtonsDelegate;
class SalesHistoryModel;
struct ShopContext;
struct TransactionRow;

class ProfitLossPage : public ReportPage {
    Q_OBJECT
public:
    explicit ProfitLossPage(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;
    void show_profit_figures(bool shown) override;

signals:
    // A sale of the list was opened, to be shown with what can be done after it.
    void sale_opened(const kestrova::TransactionRow& sale);

private:
    void _build_cards(QVBoxLayout* layout);

    ShopContext& _shop;
    QGridLayout* _cards = nullptr;
    ReportCard* _card_revenue = nullptr;
    ReportCard* _card_vat = nullptr;
    ReportCard* _card_cogs = nullptr;
    ReportCard* _card_gross = nullptr;
    ReportCard* _card_extra_exp = nullptr;
    ReportCard* _card_net = nullptr;
    ReportCard* _card_tx_count = nullptr;
    ReportCard* _card_money_in = nullptr;
    RevenueChart* _revenue_chart = nullptr;
    DataTableView* _sales_table = nullptr;
    SalesHistoryModel* _sales_model = nullptr;
    RowButtonsDelegate* _sales_buttons = nullptr;
};

} // namespace kestrova
