#include "ui/table_setup.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace kestrova {

void setup_data_table(QAbstractItemView* view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
}

void setup_data_table(QTableView* view)
{
    setup_data_table(static_cast<QAbstractItemView*>(view));
    view->verticalHeader()->setVisible(false);
    // Fixed heights: a view of 100,000 rows must not measure each row.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(34);
}

} // namespace kestrova
