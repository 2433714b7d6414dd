/*
 * Builds the breakdown tab: a chooser of five ways to group the range's sales, an hour chart above
 * a table, and a CSV export. One read is held as a shared_ptr to a const SalesBreakdown; the
 * chooser only changes which of its rows the model shows. read hits the store at once when the tab
 * is in front; otherwise it records the range and marks the page stale, and became_current reads
 * when the tab is shown.
 */
#include "ui/reports/breakdown_page.h"

#include "core/access/access.h"
#include "core/data/spreadsheet_export.h"
#include "core/shop_context.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/file_chooser.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/breakdown_model.h"
#include "ui/reports/report_widgets.h"
#include "ui/reports/revenue_chart.h"
#include "ui/widgets/data_table_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kestrova {

namespace {

// The ways in the order BreakdownBy names them, each with its words and its file's name.
const char* const WAYS[][2] = {{"breakdown_by_category", "category"},
                               {"breakdown_by_cashier", "cashier"},
                               {"breakdown_by_hour", "hour"},
                               {"breakdown_by_payment", "payment"},
                               {"breakdown_by_till", "till"}};

// Builds the chart around the bar set and axes the page keeps, so later updates change only their
// contents; adding them to the chart gives the chart ownership of them.
QChartView* hour_chart(QBarSet* bars, QBarCategoryAxis* hours, QValueAxis* money, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(QStringLiteral("breakdown_chart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(180);
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 2, 8, 2));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->hide();
    QFont title_font = chart->titleFont();
    title_font.setPointSize(9);
    title_font.setBold(true);
    chart->setTitleFont(title_font);
    bars->setColor(QColor(0x2e, 0xcc, 0x71));
    auto* series = new QBarSeries();
    series->append(bars);
    chart->addSeries(series);
    QStringList names;
    // There are twenty-four fixed categories, "00" to "23", and _show_hours matches its bars to
    // them by position alone.
    for (int hour = 0; hour < 24; ++hour)
        names << QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    hours->append(names);
    money->setLabelFormat(QStringLiteral("%.0f"));
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(hours), static_cast<QAbstractAxis*>(money)}) {
        QFont font = axis->labelsFont();
        font.setPointSize(8);
        axis->setLabelsFont(font);
    }
    chart->addAxis(hours, Qt::AlignBottom);
    chart->addAxis(money, Qt::AlignLeft);
    series->attachAxis(hours);
    series->attachAxis(money);
    view->setChart(chart);
    return view;
}

} // namespace

BreakdownPage::BreakdownPage(ShopContext& shop, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("breakdown_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 8, 0, 0);

    auto* bar = new QHBoxLayout();
    _by_label = bold_label(QString(), 10, this);
    bar->addWidget(_by_label);
    _by = new QComboBox(this);
    _by->setObjectName(QStringLiteral("breakdown_by"));
    _by->setMinimumHeight(32);
    // Each item's data is its index, which _chosen reads back; the texts are filled in by
    // retranslate.
    for (int way = 0; way < 5; ++way)
        _by->addItem(QString(), way);
    bar->addWidget(_by);
    bar->addStretch();
    _export_button = new QPushButton(this);
    _export_button->setObjectName(QStringLiteral("breakdown_export"));
    _export_button->setMinimumHeight(32);
    _export_button->setEnabled(false);
    bar->addWidget(_export_button);
    layout->addLayout(bar);

    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("breakdown_note"));
    _note->setWordWrap(true);
    _note->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    layout->addWidget(_note);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    _hour_bars = new QBarSet(QString());
    _hours = new QBarCategoryAxis();
    _money = new QValueAxis();
    _chart = hour_chart(_hour_bars, _hours, _money, split);
    split->addWidget(_chart);
    _table = new DataTableView(split);
    _table->setObjectName(QStringLiteral("breakdown_table"));
    _table->setMinimumHeight(110);
    _model = new BreakdownModel(_table);
    _table->setModel(_model);
    for (int column = BreakdownModel::Sales; column < BreakdownModel::NB_COLUMNS; ++column)
        _table->horizontalHeader()->resizeSection(column, column == BreakdownModel::Sales ? 90 : 150);
    _table->horizontalHeader()->setSectionResizeMode(BreakdownModel::Group, QHeaderView::Stretch);
    split->addWidget(_table);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    // Changing the way redraws from the breakdown already held, with no store read.
    connect(_by, &QComboBox::currentIndexChanged, this, [this] { _show_chosen(); });
    connect(_export_button, &QPushButton::clicked, this, [this] { _export(); });
    retranslate();
    // No breakdown exists yet, so this shows an empty table and sets the chart's visibility for
    // the first way.
    _show_chosen();
}

QString BreakdownPage::title() const
{
    return t(QStringLiteral("rep_tab_breakdown"));
}

std::function<void()> BreakdownPage::read(const QDate& from, const QDate& to)
{
    // With another tab in front, the closure only stores the range and marks the page stale;
    // nothing is read.
    if (!_in_front())
        return [this, from, to] {
            _from = from;
            _to = to;
            _stale = true;
        };
    // In front, the read happens before the closure exists, so a failing read throws out of read
    // with the page untouched.
    auto breakdown = std::make_shared<const SalesBreakdown>(SalesBreakdown::read(_shop.store, from, to));
    return [this, breakdown] { _show(breakdown); };
}

void BreakdownPage::became_current()
{
    if (!_stale)
        return;
    // Nothing of another range stays on the tab: it is empty until this one is read.
    _show(nullptr);
    // If the read throws, _stale stays true, because _show(nullptr) leaves it set, and the tab
    // reads again the next time it is shown.
    run_action(this, QStringLiteral("Reports"), QStringLiteral("breakdown_failed"), [this] {
        _show(std::make_shared<const SalesBreakdown>(SalesBreakdown::read(_shop.store, _from, _to)));
    });
}

bool BreakdownPage::_in_front() const
{
    // A page not placed in a QStackedWidget counts as always in front.
    const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
    return !stack || stack->currentWidget() == this;
}

void BreakdownPage::_show(std::shared_ptr<const SalesBreakdown> breakdown)
{
    _breakdown = std::move(breakdown);
    if (_breakdown) {
        // Taking the range from the breakdown keeps _from and _to in step with what is on screen.
        _from = _breakdown->from;
        _to = _breakdown->to;
        _stale = false;
    }
    // A null breakdown empties the view and disables export, but leaves the range and _stale as
    // they were.
    _export_button->setEnabled(_breakdown != nullptr);
    _show_chosen();
}

BreakdownBy BreakdownPage::_chosen() const
{
    // The clamp to 0..4 keeps any item data inside the five rows of WAYS.
    return BreakdownBy(std::clamp(_by->currentData().toInt(), 0, 4));
}

void BreakdownPage::_show_chosen()
{
    const BreakdownBy by = _chosen();
    if (_breakdown)
        _model->show(*_breakdown, by);
    else
        _model->set_rows({});
    _set_headers();
    // Gross is hidden when profit figures are off or when the chosen way has no gross figure.
    _table->setColumnHidden(BreakdownModel::Gross, !_profit_shown || !SalesBreakdown::has_gross(by));
    // Twenty-four hours read faster as bars than as rows.
    _chart->setVisible(by == BreakdownBy::Hour);
    // The hour bars are refilled on every call, even while the chart is hidden, so switching to
    // Hour shows the current figures.
    _show_hours();
}

void BreakdownPage::_show_hours()
{
    QList<qreal> values;
    double high = 0.0;
    double low = 0.0; // an hour of refunds alone goes below the line
    if (_breakdown) {
        for (const BreakdownRow& row : _breakdown->by_hour) {
            // Revenue can be negative for refunds, and low never rises above 0, so the axis always
            // includes the baseline.
            values << row.revenue;
            high = std::max(high, row.revenue);
            low = std::min(low, row.revenue);
        }
    }
    _hour_bars->remove(0, _hour_bars->count());
    _hour_bars->append(values);
    // With high 500 and low -40 the range is -44 to 550 before nice numbers; with no positive hour
    // the top is 100.
    _money->setRange(low * 1.1, high > 0 ? high * 1.1 : 100.0);
    _money->applyNiceNumbers();
}

void BreakdownPage::_set_headers()
{
    // The first header names the chosen way, so it changes with the chooser.
    _model->set_headers({t(QString::fromLatin1(WAYS[int(_chosen())][0])), t(QStringLiteral("breakdown_col_sales")),
                         t(QStringLiteral("breakdown_col_revenue")), t(QStringLiteral("breakdown_col_vat")),
                         t(QStringLiteral("breakdown_col_gross"))});
}

void BreakdownPage::retranslate()
{
    _by_label->setText(t(QStringLiteral("breakdown_by")));
    for (int way = 0; way < 5; ++way)
        _by->setItemText(way, t(QString::fromLatin1(WAYS[way][0])));
    _export_button->setText(t(QStringLiteral("breakdown_export")));
    _note->setText(t(QStringLiteral("breakdown_note")));
    _chart->chart()->setLocale(chart_locale());
    _chart->chart()->setLocalizeNumbers(true);
    _chart->chart()->setTitle(t(QStringLiteral("breakdown_chart_title")));
    _hour_bars->setLabel(t(QStringLiteral("breakdown_col_revenue")));
    _set_headers();
    // The cells are told to redraw so that text built for the old language is formed again.
    _model->cells_changed();
}

void BreakdownPage::show_profit_figures(bool shown)
{
    _profit_shown = shown;
    // _profit_shown is kept so that a later change of way applies the same choice again.
    _table->setColumnHidden(BreakdownModel::Gross, !shown || !SalesBreakdown::has_gross(_chosen()));
}

void BreakdownPage::_export()
{
    if (!_breakdown)
        return;
    const BreakdownBy by = _chosen();
    // The export keeps its own copy of the pointer, so a refresh that replaces _breakdown while
    // access is asked for does not change what is written.
    const std::shared_ptr<const SalesBreakdown> breakdown = _breakdown;
    // The name is built from the way's file word and the range's ISO dates, as in
    // sales_by_hour_<from>_<to>.csv.
    const QString suggested = QStringLiteral("sales_by_%1_%2_%3.csv")
                                  .arg(QString::fromLatin1(WAYS[int(by)][1]), breakdown->from.toString(Qt::ISODate),
                                       breakdown->to.toString(Qt::ISODate));
    const QString file = FileChooser::save_file(this, t(QStringLiteral("export_choose_file")), suggested,
                                                t(QStringLiteral("file_filter_csv")));
    if (file.isEmpty())
        return;
    // Whether gross figures are included is fixed when the file is chosen, not when the write
    // runs.
    const bool with_gross = _profit_shown;
    // The figures leave the shop: a cashier's export runs once an owner's PIN approves it.
    act(this, _shop.access, {QStringLiteral("Export"), QStringLiteral("export_failed"), QString()},
        [this, breakdown, by, with_gross, file](const Actor& actor) {
            const int rows = SpreadsheetExport::breakdown(_shop.store, *breakdown, by, with_gross, file, actor);
            MessageBox::information(this, t(QStringLiteral("msg_success")),
                                    t(QStringLiteral("export_done"),
                                      {{"count", QString::number(rows)}, {"file", QDir::toNativeSeparators(file)}}));
        });
}

} // namespace kestrova
