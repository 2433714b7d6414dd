/*
 * Puts the two best-product charts side by side and reads them only when needed. read records the
 * range and marks the page stale. became_current does the store read when the tab is shown and the
 * figures are stale. Hiding profit figures hides only the gross-profit chart.
 */
#include "ui/reports/best_products_page.h"

#include "core/books/books.h"
#include "core/shop_context.h"
#include "core/translation.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/best_products_chart.h"

#include <QHBoxLayout>

namespace kestrova {

BestProductsPage::BestProductsPage(ShopContext& shop, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("best_products_tab"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 8, 0, 0);
    _best_by_revenue = new BestProductsChart(BestProductsChart::Measure::Revenue, this);
    _best_by_gross = new BestProductsChart(BestProductsChart::Measure::GrossProfit, this);
    layout->addWidget(_best_by_revenue, 1);
    layout->addWidget(_best_by_gross, 1);
}

QString BestProductsPage::title() const
{
    return t(QStringLiteral("rep_tab_best"));
}

std::function<void()> BestProductsPage::read(const QDate& from, const QDate& to)
{
    // The closure touches no store, so applying it cannot fail; the read itself waits for
    // became_current.
    return [this, from, to] {
        _from = from;
        _to = to;
        _stale = true;
    };
}

void BestProductsPage::retranslate()
{
    _best_by_revenue->retranslate();
    _best_by_gross->retranslate();
}

void BestProductsPage::show_profit_figures(bool shown)
{
    _best_by_gross->setVisible(shown);
}

void BestProductsPage::became_current()
{
    if (!_stale)
        return;
    run_action(
        this, QStringLiteral("Reports"), QStringLiteral("rep_best_failed"),
        [this] {
            const BestProducts best = BestProducts::read(_shop.store, _from, _to);
            _best_by_revenue->show_products(best.by_revenue);
            _best_by_gross->show_products(best.by_gross);
            // _stale clears only after both charts are filled, so if the read throws, the next
            // showing of the tab tries again.
            _stale = false;
        },
        false);
}

} // namespace kestrova
