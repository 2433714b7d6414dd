/*
 * Draws one horizontal bar chart of products for a measure fixed at construction, revenue or gross
 * profit. The constructor builds the chart, its single bar set and two axes once. show_products
 * then refills the bars and category names in place, and retranslate sets the locale, title and
 * bar label again for the current language.
 */
#include "ui/reports/best_products_chart.h"

#include "core/translation.h"
#include "ui/reports/revenue_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace kestrova {

namespace {

// A product's name on the axis: cut to what fits beside the bars, and made unique (an
// axis shows one category once) by the product's number when two names are the same.
QString axis_name(const BooksProduct& product, const QStringList& taken)
{
    QString name = product.name.simplified();
    // Length is counted in code points, not UTF-16 units, so a surrogate pair is never split. A
    // 30-point name keeps 23 points plus the ellipsis, 24 in all.
    const std::u32string points = name.toStdU32String();
    if (points.size() > 24)
        name = QString::fromStdU32String(points.substr(0, 23)) + QStringLiteral("…");
    // taken holds the names of better products already placed, so a repeated "Tea" becomes "Tea
    // #12", using the product's id.
    if (name.isEmpty() || taken.contains(name))
        name += QStringLiteral(" #%1").arg(product.product_id);
    return name;
}

} // namespace

BestProductsChart::BestProductsChart(Measure measure, QWidget* parent)
    : QChartView(parent)
    , _measure(measure)
{
    setObjectName(measure == Measure::Revenue ? QStringLiteral("best_by_revenue") : QStringLiteral("best_by_gross"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(200);

    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 2, 8, 2));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->hide();
    QFont title_font = chart->titleFont();
    title_font.setPointSize(9);
    title_font.setBold(true);
    chart->setTitleFont(title_font);

    _bars = new QBarSet(QString());
    _bars->setColor(measure == Measure::Revenue ? QColor(0x2e, 0xcc, 0x71) : QColor(0x34, 0x98, 0xdb));
    _bars->setLabelColor(QColor(0x2c, 0x3e, 0x50));
    _series = new QHorizontalBarSeries();
    _series->append(_bars);
    _series->setLabelsVisible(true);
    _series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    _series->setLabelsFormat(QStringLiteral("@value"));
    // A high precision keeps a figure such as 1234567.5 from being cut to six significant digits
    // on its label.
    _series->setLabelsPrecision(12);
    chart->addSeries(_series);

    _names = new QBarCategoryAxis();
    _money = new QValueAxis();
    _money->setLabelFormat(QStringLiteral("%.0f"));
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(_names), static_cast<QAbstractAxis*>(_money)}) {
        QFont font = axis->labelsFont();
        font.setPointSize(8);
        axis->setLabelsFont(font);
    }
    chart->addAxis(_names, Qt::AlignLeft);
    chart->addAxis(_money, Qt::AlignBottom);
    _series->attachAxis(_names);
    _series->attachAxis(_money);
    setChart(chart);
    retranslate();
}

void BestProductsChart::show_products(const std::vector<BooksProduct>& products)
{
    // A horizontal bar chart draws its first category at the bottom: the best goes last.
    QStringList names;
    QList<qreal> values;
    double high = 0.0;
    for (const BooksProduct& product : products) {
        names.prepend(axis_name(product, names));
        const double value = _measure == Measure::Revenue ? product.revenue : product.gross();
        // Values are rounded to cents: 10.456 becomes 1045.6, then 1046, then 10.46.
        values.prepend(qRound64(value * 100.0) / 100.0);
        // high uses the unrounded value and starts at 0, so a list of only losses leaves it at 0.
        high = std::max(high, value);
    }
    // The bar set and axis are emptied and refilled rather than rebuilt, so the attached axes and
    // the colour stay.
    _bars->remove(0, _bars->count());
    _bars->append(values);
    _names->clear();
    _names->append(names);
    // Room beyond the longest bar for its figure.
    _money->setRange(0, high > 0 ? high * 1.25 : 100.0);
    _money->applyNiceNumbers();
}

void BestProductsChart::retranslate()
{
    // The locale comes from chart_locale and is set on every call, so labels follow it after a
    // language switch.
    chart()->setLocale(chart_locale());
    chart()->setLocalizeNumbers(true);
    chart()->setTitle(
        t(_measure == Measure::Revenue ? QStringLiteral("rep_best_revenue") : QStringLiteral("rep_best_gross")));
    _bars->setLabel(
        t(_measure == Measure::Revenue ? QStringLiteral("rep_chart_revenue") : QStringLiteral("rep_chart_gross")));
}

} // namespace kestrova
