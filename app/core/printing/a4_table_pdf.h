#pragma once
// A table on A4 pages as a PDF, for documents handed to an accountant or an office: a title
// and the particulars under it on the first page, the column headings again at the top of
// every page, rows that wrap within their columns, totals after the last row and the page
// number at the foot of each page. Thai and Latin text alike, in a face that draws Thai.

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

class QIODevice;

namespace kestrova {

struct A4Table {
    QString title;
    QStringList particulars; // the lines under the title: who issues it (in bold), the period
    QStringList columns;
    std::vector<int> widths; // each column's share of the width
    std::set<int> figures; // the columns aligned to the right
    std::vector<QStringList> rows;
    std::vector<QStringList> totals; // in bold after the rows
    std::function<QString(int page, int pages)> page_label;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
};

// The installed family that draws Thai best for a printed page ("" where none draws Thai).
QString thai_document_family();

// Writes `table` as a PDF to `device` (open for writing); returns the number of pages.
int write_a4_table_pdf(const A4Table& table, QIODevice& device);

} // namespace kestrova
