#pragma once
// How every table that lists data looks and behaves: read-only, whole-row selection,
// alternating row colours, no row-number header.

class QAbstractItemView;
class QTableView;

namespace kestrova {

void setup_data_table(QAbstractItemView* view);
// The same for a QTableView, with the row height fixed so that long lists lay out at once.
void setup_data_table(QTableView* view);

} // namespace kestrova
