#pragma once
// Revenue before VAT and gross profit through the chosen range, one point per day, or per
// month once the range is longer than about three months; net of refunds, like the cards
// above it. Titles, legend and dates follow the interface language.

#include "core/books/books.h"

#include <QChartView>

#include <vector>

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace kestrova {

class RevenueChart : public QChartView {
    Q_OBJECT
public:
    explicit RevenueChart(QWidget* parent = nullptr);

    void show_points(const std::vector<BooksPoint>& points, BooksStep step);
    void retranslate();

private:
    void _fit_axes();
    // Dates under the points they belong to, in the language of the moment.
    void _label_days();

    std::vector<BooksPoint> _points;
    BooksStep _step = BooksStep::Day;
    QLineSeries* _revenue = nullptr;
    QLineSeries* _gross = nullptr;
    QCategoryAxis* _time = nullptr; // x: a point's time in ms, labelled with its day or month
    QValueAxis* _money = nullptr;
};

// The chart's locale: Thai month names in Thai, English ones otherwise; Latin digits both.
QLocale chart_locale();

} // namespace kestrova
