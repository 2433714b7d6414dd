#pragma once
// The range's sales taken apart by category, cashier, hour of the day, way of payment or
// till (SalesBreakdown): a table of the chosen way, a bar chart by hour, and the shown way
// written to a CSV file for the accountant. Gross profit is shown only to whom may see it.
// A year taken apart five ways costs more to read than the rest of the page: the tab is read
// with the page while it is the one in front, else once it is looked at.

#include "core/books/sales_breakdown.h"
#include "ui/reports/report_page.h"

#include <memory>

class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QValueAxis;

namespace kestrova {

class BreakdownModel;
class DataTableView;
struct ShopContext;

class BreakdownPage : public ReportPage {
    Q_OBJECT
public:
    explicit BreakdownPage(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;
    void show_profit_figures(bool shown) override;
    void became_current() override;

private:
    bool _in_front() const;
    void _show(std::shared_ptr<const SalesBreakdown> breakdown);
    BreakdownBy _chosen() const;
    void _show_chosen();
    void _show_hours();
    void _set_headers();
    void _export();

    ShopContext& _shop;
    std::shared_ptr<const SalesBreakdown> _breakdown;
    QDate _from;
    QDate _to;
    bool _stale = false; // the range changed while the tab was behind
    bool _profit_shown = false;
    QLabel* _by_label = nullptr;
    QComboBox* _by = nullptr;
    QPushButton* _export_button = nullptr;
    QLabel* _note = nullptr;
    QChartView* _chart = nullptr;
    QBarSet* _hour_bars = nullptr;
    QBarCategoryAxis* _hours = nullptr;
    QValueAxis* _money = nullptr;
    DataTableView* _table = nullptr;
    BreakdownModel* _model = nullptr;
};

} // namespace kestrova
