/*
 * Gives views a read-only table whose column count is the header count and whose cells come from a
 * function the owner supplies. set_rows swaps the row count and cell function in one model reset;
 * row_changed only repaints one row, since the function already returns the new values.
 */
#include "ui/table_model.h"

namespace kestrova {

TableModel::TableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TableModel::set_headers(const QStringList& headers)
{
    // A different count means different columns, which needs a full reset; the same count only
    // needs the header texts repainted.
    const bool count_changed = headers.size() != _headers.size();
    if (count_changed)
        beginResetModel();
    _headers = headers;
    if (count_changed)
        endResetModel();
    else if (!_headers.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(_headers.size()) - 1);
}

void TableModel::set_rows(int row_count, CellFunction cell)
{
    beginResetModel();
    _row_count = row_count;
    _cell = std::move(cell);
    endResetModel();
}

void TableModel::row_changed(int row)
{
    // Out-of-range rows and a table with no columns are ignored.
    if (row >= 0 && row < _row_count && !_headers.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(_headers.size()) - 1));
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _row_count;
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_headers.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    // Without a cell function every cell is empty.
    if (!index.isValid() || !_cell || index.row() >= _row_count)
        return {};
    return _cell(index.row(), index.column(), role);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _headers.size())
        return _headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace kestrova
