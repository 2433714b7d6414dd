#include "ui/sales/cart_model.h"

#include "core/money.h"
#include "core/sale/cart.h"
#include "core/translation.h"

namespace kestrova {

CartModel::CartModel(Cart& cart, QObject* parent)
    : QAbstractTableModel(parent)
    , _cart(cart)
{
}

void CartModel::set_headers(const QStringList& headers)
{
    _headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, NB_COLUMNS - 1);
}

void CartModel::reload()
{
    const int rows = _cart.size();
    if (rows == _rows + 1) {
        beginInsertRows({}, _rows, _rows);
        _rows = rows;
        endInsertRows();
    } else if (rows != _rows) {
        beginResetModel();
        _rows = rows;
        endResetModel();
        return;
    }
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, NB_COLUMNS - 1));
}

int CartModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _rows;
}

int CartModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NB_COLUMNS;
}

QVariant CartModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows)
        return {};
    const CartLine& line = _cart.line(index.row());
    if (role == Qt::EditRole && index.column() == Quantity)
        return int(line.quantity);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Item:
        return line.name;
    case Price:
        // A price the cashier changed says what the catalogue asks beside it.
        if (line.list_price)
            return t(QStringLiteral("pos_line_price_was"),
                     {{"price", baht(line.price)}, {"was", baht(*line.list_price)}});
        return baht(line.price);
    case Quantity:
        return int(line.quantity);
    case Total:
        return baht(line.subtotal());
    default:
        return {};
    }
}

bool CartModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != Quantity)
        return false;
    bool ok = false;
    const int quantity = value.toInt(&ok);
    if (!ok || !_cart.set_quantity(index.row(), quantity))
        return false;
    emit dataChanged(this->index(index.row(), Quantity), this->index(index.row(), Total));
    emit quantity_changed(index.row());
    return true;
}

QVariant CartModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _headers.size())
        return _headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CartModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Quantity)
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace kestrova
