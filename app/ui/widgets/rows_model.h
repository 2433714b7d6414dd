#pragma once
// The base of every listing: a read-only table model over rows the model holds. Each
// listing derives from it with its own column enum and says what a cell shows; cells are
// made when seen, so a listing of 100,000 sales costs only the rows in view.

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace kestrova {

template <typename Row>
class RowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(std::vector<Row> rows)
    {
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return _rows; }
    const Row& row(int index) const { return _rows.at(std::size_t(index)); }
    bool has_row(int index) const { return index >= 0 && index < int(_rows.size()); }

    void set_headers(const QStringList& headers)
    {
        _headers = headers;
        if (!_headers.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, int(_headers.size()) - 1);
    }
    const QStringList& headers() const { return _headers; }

    // Tells the views that every cell may show something new (a language switch).
    void cells_changed()
    {
        if (!_rows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !has_row(index.row()))
            return {};
        return cell(_rows[std::size_t(index.row())], index.column(), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _headers.size())
            return _headers.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

protected:
    // What the cell of `column` shows of `row` for `role`, or an invalid QVariant.
    virtual QVariant cell(const Row& row, int column, int role) const = 0;

    std::vector<Row> _rows;
    QStringList _headers;
};

} // namespace kestrova
