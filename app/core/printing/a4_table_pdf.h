#pragma once
// A table on A4 pages as a PDF, for documents handed to an accountant or an office: a title
// and the particulars under it on the first page, the column headings again at the top of
// every page, rows that wrap within their columns, totals after the last row and the page
// number at the foot of each page. Thai and Latin text alike, in a face that draws Thai.

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QIODevice;
class QTemporaryFile;

namespace kestrova {

struct A4Table {
    QString title;
    QString mark; // in bold at the top right of the first page: "สำเนา / COPY" on a copy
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

// A document's file that is written whole beside the name asked for and then given that name,
// or, when a file has it, the next free one of name-2.pdf, name-3.pdf, ...: a document already
// there is never written over, and a file that is not committed never appears.
class NewDocumentFile {
public:
    // Throws std::runtime_error when the folder cannot be written.
    explicit NewDocumentFile(const QString& wanted);
    ~NewDocumentFile();

    QIODevice& device();
    // The file under its name, which is returned. Throws std::runtime_error.
    QString commit();

private:
    QString _wanted;
    std::unique_ptr<QTemporaryFile> _file;
};

} // namespace kestrova
