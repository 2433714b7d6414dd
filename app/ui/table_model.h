#pragma once
// A read-only table model over rows that the screen keeps itself. Cells are made on
// demand, so a listing of 100,000 sales costs only the rows in view.

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

namespace kestrova {

class TableModel : public QAbstractTableModel {
public:
    // Returns the cell's value for a role (Qt::DisplayRole, Qt::BackgroundRole, ...),
    // or an invalid QVariant.
    using CellFunction = std::function<QVariant(int row, int column, int role)>;

    explicit TableModel(QObject* parent = nullptr);

    void set_headers(const QStringList& headers);
    const QStringList& headers() const { return _headers; }
    // Replaces every row at once.
    void set_rows(int row_count, CellFunction cell);
    // Tells the views that row `row` changed; the cell function already gives the new values.
    void row_changed(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList _headers;
    int _row_count = 0;
    CellFunction _cell;
};

} // namespace kestrova
