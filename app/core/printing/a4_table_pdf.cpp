/*
 * Lays out an A4Table on PDF pages at 300 dots per inch. PageDrawer first splits the rows into
 * pages using the PDF writer's own font metrics. It then draws each page with the same
 * measurements, so the two passes agree on where each page breaks. Row indexes run through the
 * table rows and then on into the totals. NewDocumentFile writes into a hidden temporary file in
 * the target folder and renames it on commit to the wanted name or the next free numbered one.
 */
#include "core/printing/a4_table_pdf.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace kestrova {

namespace {

constexpr int DPI = 300;
constexpr double MARGIN_MM = 12.0;
constexpr double PAD_MM = 1.2; // inside each cell

double mm(double millimetres)
{
    // There are 25.4 mm to an inch, so at 300 DPI the 12 mm margin is about 141.7 device units.
    return millimetres * DPI / 25.4;
}

QFont document_font(double points, bool bold = false)
{
    QFont font(thai_document_family());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Where each column starts and how wide it is, across the page's width.
struct Columns {
    std::vector<double> left;
    std::vector<double> width;
};

Columns lay_out(const A4Table& table, double full_width)
{
    // Widths {2, 1, 1} give a share of 4, so 3000 units split into 1500, 750 and 750. The floor of
    // 1 keeps an empty widths list from dividing by zero.
    const int share = std::max(1, std::accumulate(table.widths.begin(), table.widths.end(), 0));
    Columns columns;
    double x = 0.0;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        const double width
            = full_width * (std::size_t(i) < table.widths.size() ? table.widths[std::size_t(i)] : 1) / share;
        columns.left.push_back(x);
        columns.width.push_back(width);
        x += width;
    }
    return columns;
}

class PageDrawer {
public:
    PageDrawer(const A4Table& table, QPdfWriter& writer)
        : _table(table)
        , _writer(writer)
        , _body(document_font(8))
        , _bold(document_font(8, true))
    {
        // The writer's width and height are the area inside the margins, so the drawing origin is
        // the margin's corner.
        _area = QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        _columns = lay_out(table, _area.width());
    }

    // The pages the table takes: each a list of row indexes (the totals count after the rows).
    std::vector<std::vector<std::size_t>> paginate() const
    {
        std::vector<std::vector<std::size_t>> pages(1);
        // The first page starts below the heading and the column headings; later pages start below
        // the headings alone.
        double y = heading_height() + row_height(_table.columns, _bold);
        const std::size_t all = _table.rows.size() + _table.totals.size();
        for (std::size_t i = 0; i < all; ++i) {
            const double height = row_height(cells(i), i < _table.rows.size() ? _body : _bold);
            // A row opens a new page only when the current page already holds one. This way a row
            // taller than a page still goes on a page of its own instead of leaving an empty page
            // behind.
            if (y + height > body_bottom() && !pages.back().empty()) {
                pages.emplace_back();
                y = row_height(_table.columns, _bold);
            }
            pages.back().push_back(i);
            y += height;
        }
        return pages;
    }

    void draw(QPainter& painter, const std::vector<std::size_t>& rows, int page, int pages) const
    {
        double y = 0.0;
        if (page == 1)
            y = draw_heading(painter);
        // The column headings are drawn on every page with a light grey fill.
        y = draw_row(painter, y, _table.columns, _bold, QColor(0xe8, 0xec, 0xef));
        for (std::size_t i : rows) {
            // A black rule goes above the first totals row, on whichever page it falls.
            if (i == _table.rows.size()) {
                painter.setPen(QPen(Qt::black, mm(0.3)));
                painter.drawLine(QPointF(0, y), QPointF(_area.width(), y));
            }
            y = draw_row(painter, y, cells(i), i < _table.rows.size() ? _body : _bold, Qt::transparent);
        }
        if (_table.page_label) {
            painter.setFont(_body);
            painter.setPen(Qt::black);
            // The page label sits in the band below body_bottom and is aligned to the bottom
            // right.
            painter.drawText(QRectF(0, body_bottom(), _area.width(), _area.height() - body_bottom()),
                             Qt::AlignRight | Qt::AlignBottom, _table.page_label(page, pages));
        }
    }

private:
    const QStringList& cells(std::size_t i) const
    {
        return i < _table.rows.size() ? _table.rows[i] : _table.totals[i - _table.rows.size()];
    }

    // Reserves 1.8 body lines at the foot for the page label; paginate and draw both stop rows
    // above it.
    double body_bottom() const { return _area.height() - QFontMetricsF(_body, &_writer).height() * 1.8; }

    double heading_height() const
    {
        // Must match draw_heading's sizes (1.4 lines for the title, 1.15 per particular, and 3
        // mm), or pagination would place rows where draw does not.
        double height = QFontMetricsF(document_font(14, true), &_writer).height() * 1.4;
        height += QFontMetricsF(document_font(9), &_writer).height() * 1.15 * double(_table.particulars.size());
        return height + mm(3);
    }

    double draw_heading(QPainter& painter) const
    {
        painter.setPen(Qt::black);
        const QFont title = document_font(14, true);
        painter.setFont(title);
        double y = 0.0;
        const double title_height = QFontMetricsF(title, &_writer).height() * 1.4;
        painter.drawText(QRectF(0, y, _area.width(), title_height), Qt::AlignHCenter | Qt::AlignTop, _table.title);
        if (!_table.mark.isEmpty()) {
            painter.setFont(document_font(11, true));
            // The mark shares the title's line, aligned to the right of it.
            painter.drawText(QRectF(0, y, _area.width(), title_height), Qt::AlignRight | Qt::AlignTop, _table.mark);
        }
        y += title_height;
        const QFont plain = document_font(9);
        const double line = QFontMetricsF(plain, &_writer).height() * 1.15;
        for (qsizetype i = 0; i < _table.particulars.size(); ++i) {
            // The first says who issues the document.
            painter.setFont(i == 0 ? document_font(9, true) : plain);
            painter.drawText(QRectF(0, y, _area.width(), line), Qt::AlignLeft | Qt::AlignTop, _table.particulars[i]);
            y += line;
        }
        return y + mm(3);
    }

    int flags(int column) const
    {
        // Column indexes listed in figures are aligned to the right; wrapping applies to every
        // column.
        return Qt::TextWordWrap | Qt::AlignTop | (_table.figures.count(column) ? Qt::AlignRight : Qt::AlignLeft);
    }

    double row_height(const QStringList& cells, const QFont& font) const
    {
        const QFontMetricsF metrics(font, &_writer);
        // At least one line high, so a row of empty cells still takes room.
        double height = metrics.height();
        for (qsizetype c = 0; c < cells.size() && std::size_t(c) < _columns.width.size(); ++c) {
            // The near-endless height leaves only the width to limit the text, so the bounding
            // height is the wrapped height.
            const QRectF room(0, 0, _columns.width[std::size_t(c)] - 2 * mm(PAD_MM), 1e7);
            height = std::max(height, metrics.boundingRect(room, flags(int(c)), cells[c]).height());
        }
        return height + 2 * mm(PAD_MM);
    }

    double draw_row(QPainter& painter, double y, const QStringList& cells, const QFont& font, const QColor& fill) const
    {
        const double height = row_height(cells, font);
        if (fill.alpha() > 0)
            painter.fillRect(QRectF(0, y, _area.width(), height), fill);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Cells beyond the number of columns are not drawn.
        for (qsizetype c = 0; c < cells.size() && std::size_t(c) < _columns.width.size(); ++c) {
            const QRectF cell(_columns.left[std::size_t(c)] + mm(PAD_MM), y + mm(PAD_MM),
                              _columns.width[std::size_t(c)] - 2 * mm(PAD_MM), height - 2 * mm(PAD_MM));
            painter.drawText(cell, flags(int(c)), cells[c]);
        }
        painter.setPen(QPen(QColor(0xb0, 0xb6, 0xbb), mm(0.15)));
        painter.drawLine(QPointF(0, y + height), QPointF(_area.width(), y + height));
        return y + height;
    }

    const A4Table& _table;
    QPdfWriter& _writer;
    QFont _body;
    QFont _bold;
    QRectF _area;
    Columns _columns;
};

} // namespace

QString thai_document_family()
{
    // Only families that support the Thai writing system are considered.
    const QStringList thai = QFontDatabase::families(QFontDatabase::Thai);
    // Sarabun is the face of Thai official documents; the TLWG faces read alike in print.
    for (const char* family : {"Sarabun", "TH Sarabun New", "Loma", "Garuda", "Tahoma", "Leelawadee UI"}) {
        if (thai.contains(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    }
    // Of the rest, a face made for text rather than for a typewriter or by hand.
    for (const QString& family : thai) {
        if (!family.contains(QLatin1String("Mono")) && !family.contains(QLatin1String("Typ"))
            && family != QLatin1String("Purisa"))
            return family;
    }
    // Falls back to the first Thai family when every other one was passed over, and returns empty
    // when none draws Thai.
    return thai.isEmpty() ? QString() : thai.front();
}

int write_a4_table_pdf(const A4Table& table, QIODevice& device)
{
    // The device must already be open for writing.
    QPdfWriter writer(&device);
    writer.setResolution(DPI);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), table.orientation,
                                     QMarginsF(MARGIN_MM, MARGIN_MM, MARGIN_MM, MARGIN_MM), QPageLayout::Millimeter));
    writer.setTitle(table.title);
    writer.setCreator(QStringLiteral("Kestrova"));
    // Built after the page layout is set, so the writer's size reflects the orientation and
    // margins.
    const PageDrawer drawer(table, writer);
    const std::vector<std::vector<std::size_t>> pages = drawer.paginate();
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        // The painter is begun once; each page after the first is opened with newPage before it is
        // drawn.
        if (page > 0)
            writer.newPage();
        drawer.draw(painter, pages[page], int(page) + 1, int(pages.size()));
    }
    // Ending the painter finishes the PDF on the device.
    painter.end();
    return int(pages.size());
}

NewDocumentFile::NewDocumentFile(const QString& wanted)
    : _wanted(wanted)
{
    const QFileInfo name(wanted);
    // For "/docs/report.pdf" this makes "/docs/.report-XXXXXX.part", with the Xs replaced by
    // QTemporaryFile. Being in the same folder, the later rename need not move data between file
    // systems.
    _file = std::make_unique<QTemporaryFile>(name.absolutePath() + QStringLiteral("/.") + name.completeBaseName()
                                             + QStringLiteral("-XXXXXX.part"));
    if (!_file->open())
        throw std::runtime_error("Cannot write " + wanted.toStdString() + ": " + _file->errorString().toStdString());
}

// The temporary file is removed on destruction unless commit cleared its auto-remove flag.
NewDocumentFile::~NewDocumentFile() = default;

QIODevice& NewDocumentFile::device()
{
    return *_file;
}

QString NewDocumentFile::commit()
{
    // Buffered bytes are written out before the file is renamed.
    if (!_file->flush())
        throw std::runtime_error("Cannot write " + _wanted.toStdString() + ": " + _file->errorString().toStdString());
    const QFileInfo name(_wanted);
    // Tries "report.pdf", then "report-2.pdf" up to "report-9999.pdf".
    for (int n = 1; n < 10000; ++n) {
        // Put together, not by arg(): a folder's name may hold "%1" of its own.
        const QString path = n == 1 ? name.absoluteFilePath()
                                    : name.absolutePath() + QLatin1Char('/') + name.completeBaseName()
                + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + name.suffix();
        // The rename itself refuses a name that is taken, also one taken a moment ago.
        if (QFileInfo::exists(path))
            continue;
        if (_file->rename(path)) {
            // Stops the committed document from being deleted when _file is destroyed.
            _file->setAutoRemove(false);
            return path;
        }
        // A failed rename whose name is still free is a real error. A name taken meanwhile moves
        // the loop on to the next number.
        if (!QFileInfo::exists(path))
            throw std::runtime_error("Cannot write " + path.toStdString() + ": " + _file->errorString().toStdString());
    }
    throw std::runtime_error("No free name beside " + _wanted.toStdString());
}

} // namespace kestrova
