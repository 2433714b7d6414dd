/*
 * Shows the cart it was given as a five-column table and reads each line from the cart on every
 * `data` call. The only state kept is the headers and `_rows`, the line count the view was last
 * told of. `reload` brings `_rows` up to the cart's size, so it must follow every change made to
 * the cart from outside. `setData` is the one way back into the cart: it edits the quantity, then
 * signals the changed cells and `quantity_changed` so the page can work out the totals again.
 */
#include "ui/sales/cart_model.h"

#include "core/money.h"
#include "core/sale/cart.h"
#include "core/translation.h"
#include "core/unit_text.h"

namespace kestrova {

CartModel::CartModel(Cart& cart, QObject* parent)
    : QAbstractTableModel(parent)
    , _cart(cart)
{
}

void CartModel::set_headers(const QStringList& headers)
{
    _headers = headers;
    // `NB_COLUMNS - 1` is the last real column, Remove, so every header, the empty one included,
    // is read again.
    emit headerDataChanged(Qt::Horizontal, 0, NB_COLUMNS - 1);
}

void CartModel::reload()
{
    const int rows = _cart.size();
    // Example: the view knows 3 rows and the cart holds 4, so one row is inserted at index 3. It
    // then falls through, because lines already shown may have changed with it.
    if (rows == _rows + 1) {
        beginInsertRows({}, _rows, _rows);
        _rows = rows;
        endInsertRows();
    } else if (rows != _rows) {
        // Two lines more, fewer lines or an emptied cart reset the model. The return skips
        // `dataChanged`, since a reset already has the view read everything again.
        beginResetModel();
        _rows = rows;
        endResetModel();
        return;
    }
    // An empty cart has no cell to name: `index(-1, …)` would be invalid.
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
    // The row is checked against `_rows`, not the cart's size, so a line the view has not yet been
    // told of is never read.
    if (!index.isValid() || index.row() >= _rows)
        return {};
    const CartLine& line = _cart.line(index.row());
    // Answered for any column, before the role filter below.
    if (role == WeighedRole)
        return line.weighed;
    // A weight is edited as it is typed ("1.235" kilograms or "1235" grams), a count as a number.
    if (role == Qt::EditRole && index.column() == Quantity)
        return line.weighed ? QVariant(typed_form(line.quantity, SaleUnit::Kilogram)) : QVariant(int(line.quantity));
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
        return line.weighed ? price_per_unit(baht(line.price), SaleUnit::Kilogram) : baht(line.price);
    case Quantity:
        return line.weighed ? QVariant(shown_line_quantity(line.quantity, true)) : QVariant(int(line.quantity));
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
    if (index.row() >= _rows)
        return false;
    std::optional<std::int64_t> quantity;
    if (_cart.line(index.row()).weighed) {
        const std::optional<std::int64_t> grams = read_typed(value.toString(), SaleUnit::Kilogram);
        // Text the quantity type refuses leaves `quantity` empty, and the edit is refused.
        if (grams && kestrova::Quantity::of_thousandths(*grams))
            quantity = grams;
    } else {
        bool ok = false;
        // Text that is not a whole number fails `toInt`. Any range is left to `set_quantity`.
        const int count = value.toInt(&ok);
        if (ok)
            quantity = count;
    }
    // When the cart refuses the quantity, nothing is emitted and the cell keeps its old value.
    if (!quantity || !_cart.set_quantity(index.row(), *quantity))
        return false;
    // Quantity and Total are neighbouring columns, so this range repaints just those two cells of
    // the row.
    emit dataChanged(this->index(index.row(), Quantity), this->index(index.row(), Total));
    emit quantity_changed(index.row());
    return true;
}

QVariant CartModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections with no header text go to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _headers.size())
        return _headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CartModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the quantity cell opens an editor, to match `setData`, which refuses every other
    // column.
    if (index.column() == Quantity)
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace kestrova
