#pragma once
// The ten products with the most revenue before VAT, or the most gross profit, over the
// chosen range and net of refunds: one bar each, the best at the top.

#include "core/books/books.h"

#include <QChartView>

#include <vector>

class QBarCategoryAxis;
class QBarSet;
class QHorizontalBarSeries;
class QValueAxis;

namespace kestrova {

class BestProductsChart : public QChartView {
    Q_OBJECT
public:
    enum class Measure { Revenue, GrossProfit };

    BestProductsChart(Measure measure, QWidget* parent = nullptr);

    // `products` best first, as BestProducts gives them.
    void show_products(const std::vector<BooksProduct>& products);
    void retranslate();

private:
    Measure _measure;
    QHorizontalBarSeries* _series = nullptr;
    QBarSet* _bars = nullptr;
    QBarCategoryAxis* _names = nullptr;
    QValueAxis* _money = nullptr;
};

} // namespace kestrova
