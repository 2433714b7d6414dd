#include "ui/reports/reports_screen.h"

#include "core/access/access.h"
#include "core/shop_context.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/audit_page.h"
#include "ui/reports/best_products_page.h"
#include "ui/reports/breakdown_page.h"
#include "ui/reports/output_tax_page.h"
#include "ui/reports/expense_book_page.h"
#include "ui/reports/profit_loss_page.h"
#include "ui/reports/report_widgets.h"
#include "ui/reports/returns_page.h"
#include "ui/reports/sale_actions.h"
#include "ui/reports/z_reports_tab.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// A tab bar reads "&" as the mark of a shortcut letter; the titles mean the sign itself.
QString tab_title(const ReportPage* page)
{
    return page->title().replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

ReportsScreen::ReportsScreen(ShopContext& shop, QWidget* parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("reports_screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 12, 12, 12);
    _build_range_bar(layout);

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(_tabs);
    _add_pages();

    _refresh_from_user();
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void ReportsScreen::_add_pages()
{
    auto* profit_loss = new ProfitLossPage(_shop, _tabs);
    // The audit log stays the last tab, the owner's alone.
    _pages = {profit_loss,
              new ExpenseBookPage(
                  _shop, [this] { return _clock(); }, _tabs),
              new BestProductsPage(_shop, _tabs),
              new BreakdownPage(_shop, _tabs),
              new OutputTaxPage(_shop, _tabs),
              new ZReportsTab(_shop, _tabs),
              new ReturnsPage(_shop, _tabs),
              new AuditPage(_shop, _tabs)};
    for (ReportPage* page : _pages) {
        _tabs->addTab(page, tab_title(page));
        _tabs->setTabVisible(_tabs->indexOf(page), page->open_to_current_user());
        connect(page, &ReportPage::books_changed, this, [this] { _refresh_from_user(); });
    }

    _sale_actions = new SaleActions(_shop, this);
    connect(profit_loss, &ProfitLossPage::sale_opened, _sale_actions, &SaleActions::show_detail);
    connect(_sale_actions, &SaleActions::refund_made, this, &ReportsScreen::refund_made);
    connect(_sale_actions, &SaleActions::books_changed, this, [this] { _refresh_from_user(); });
    // A tab is read in full only when it is looked at, if it reads that way.
    connect(_tabs, &QTabWidget::currentChanged, this, [this] {
        if (ReportPage* page = _current_page())
            page->became_current();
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

ReportPage* ReportsScreen::_current_page() const
{
    return qobject_cast<ReportPage*>(_tabs->currentWidget());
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
    for (ReportPage* page : _pages)
        page->follow_today(today);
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

void ReportsScreen::refresh()
{
    _follow_today();
    _show_figures_allowed();
    // Every tab is read before any is shown: a failed read leaves the page as it was.
    std::vector<std::function<void()>> shows;
    for (ReportPage* page : _pages)
        shows.push_back(page->read(_date_from->date(), _date_to->date()));
    for (const std::function<void()>& show : shows)
        show();
    if (ReportPage* page = _current_page())
        page->became_current();
}

void ReportsScreen::_show_figures_allowed()
{
    const bool all = _profit_approved || _shop.access.may(Permission::ProfitFigures);
    for (ReportPage* page : _pages) {
        page->show_profit_figures(all);
        _tabs->setTabVisible(_tabs->indexOf(page), page->open_to_current_user());
    }
    _show_profit->setVisible(!all);
}

void ReportsScreen::forget_approval()
{
    _profit_approved = false;
    _show_figures_allowed();
}

void ReportsScreen::retranslate_ui()
{
    _refresh_from_user();
    for (ReportPage* page : _pages) {
        _tabs->setTabText(_tabs->indexOf(page), tab_title(page));
        page->retranslate();
    }
    _show_profit->setText(t(QStringLiteral("rep_show_profit")));
}

} // namespace kestrova
