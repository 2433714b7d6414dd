#pragma once
// The best products of the range, by revenue and by gross profit. They are read when the
// tab is looked at: a page left on another tab does not read them with every refresh.

#include "ui/reports/report_page.h"

namespace kestrova {

class BestProductsChart;
struct ShopContext;

class BestProductsPage : public ReportPage {
    Q_OBJECT
public:
    explicit BestProductsPage(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;
    void show_profit_figures(bool shown) override;
    void became_current() override;

private:
    ShopContext& _shop;
    QDate _from;
    QDate _to;
    bool _stale = true;
    BestProductsChart* _best_by_revenue = nullptr;
    BestProductsChart* _best_by_gross = nullptr;
};

} // namespace kestrova
