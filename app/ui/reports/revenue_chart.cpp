#include "ui/reports/revenue_chart.h"

#include "core/translation.h"

#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {

const QColor REVENUE_GREEN(0x2e, 0xcc, 0x71);
const QColor GROSS_BLUE(0x34, 0x98, 0xdb);

constexpr qreal HALF_DAY_MS = 12.0 * 3600 * 1000;

qreal at_noon(const QDate& day)
{
    return qreal(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
}

QLineSeries* line(const QColor& colour)
{
    auto* series = new QLineSeries();
    QPen pen(colour);
    pen.setWidth(2);
    series->setPen(pen);
    series->setPointsVisible(true);
    return series;
}

} // namespace

QLocale chart_locale()
{
    return get_lang() == QLatin1String("th") ? QLocale(QLocale::Thai, QLocale::Thailand)
                                             : QLocale(QLocale::English, QLocale::UnitedKingdom);
}

RevenueChart::RevenueChart(QWidget* parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("revenue_chart"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(140);

    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 0, 6, 0));
    chart->setBackgroundRoundness(6);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // No title, and the legend beside the plot: the legend names both lines and the step,
    // and the plot keeps what height the page can give it.
    chart->legend()->setAlignment(Qt::AlignRight);
    QFont legend_font = chart->legend()->font();
    legend_font.setPointSize(8);
    chart->legend()->setFont(legend_font);

    _revenue = line(REVENUE_GREEN);
    _revenue->setObjectName(QStringLiteral("revenue"));
    _gross = line(GROSS_BLUE);
    _gross->setObjectName(QStringLiteral("gross"));
    chart->addSeries(_revenue);
    chart->addSeries(_gross);

    _time = new QCategoryAxis();
    _time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    _money = new QValueAxis();
    _money->setLabelFormat(QStringLiteral("%.0f"));
    _money->setTickCount(3);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(_time), static_cast<QAbstractAxis*>(_money)}) {
        QFont font = axis->labelsFont();
        font.setPointSize(8);
        axis->setLabelsFont(font);
    }
    chart->addAxis(_time, Qt::AlignBottom);
    chart->addAxis(_money, Qt::AlignLeft);
    for (QLineSeries* series : {_revenue, _gross}) {
        series->attachAxis(_time);
        series->attachAxis(_money);
    }
    setChart(chart);
    retranslate();
}

void RevenueChart::show_points(const std::vector<BooksPoint>& points, BooksStep step)
{
    _points = points;
    _step = step;
    QList<QPointF> revenue;
    QList<QPointF> gross;
    for (const BooksPoint& point : points) {
        revenue.append(QPointF(at_noon(point.start), point.revenue));
        gross.append(QPointF(at_noon(point.start), point.gross));
    }
    _revenue->replace(revenue);
    _gross->replace(gross);
    _fit_axes();
    retranslate();
}

void RevenueChart::_fit_axes()
{
    if (_points.empty()) {
        const qreal today = at_noon(QDate::currentDate());
        _time->setRange(today - HALF_DAY_MS, today + HALF_DAY_MS);
        _money->setRange(0, 100);
        return;
    }
    // Half a step of room at each end, so the first and last points are not on the frame.
    const qreal half_step = (_step == BooksStep::Day ? 1 : 30) * HALF_DAY_MS;
    _time->setRange(at_noon(_points.front().start) - half_step, at_noon(_points.back().start) + half_step);

    double low = 0.0;
    double high = 0.0;
    for (const BooksPoint& point : _points) {
        low = std::min({low, point.revenue, point.gross});
        high = std::max({high, point.revenue, point.gross});
    }
    if (high - low < 1.0)
        high = low + 100.0;
    _money->setRange(low, high);
    _money->applyNiceNumbers();
}

void RevenueChart::_label_days()
{
    for (const QString& label : _time->categoriesLabels())
        _time->remove(label);
    _time->setStartValue(_time->min());
    // Evenly spaced ticks would fall between days; each label sits on its own point
    // instead, every so many points so that at most eight are written.
    const std::size_t every = std::max<std::size_t>(1, (_points.size() + 7) / 8);
    const QLocale locale = chart_locale();
    const QString format = _step == BooksStep::Day ? QStringLiteral("d MMM") : QStringLiteral("MMM yyyy");
    for (std::size_t i = 0; i < _points.size(); i += every)
        _time->append(locale.toString(_points[i].start, format), at_noon(_points[i].start));
}

void RevenueChart::retranslate()
{
    QChart* chart = this->chart();
    chart->setLocale(chart_locale());
    chart->setLocalizeNumbers(true);
    const QString step
        = t(_step == BooksStep::Day ? QStringLiteral("rep_chart_per_day") : QStringLiteral("rep_chart_per_month"));
    _revenue->setName(t(QStringLiteral("rep_chart_revenue")) + QLatin1Char(' ') + step);
    _gross->setName(t(QStringLiteral("rep_chart_gross")) + QLatin1Char(' ') + step);
    _label_days();
}

} // namespace kestrova
