#pragma once
// The cart table: one row per cart line. The quantity is edited in place (a spin box
// painted by QuantityDelegate) and each row has a painted remove button.

#include <QAbstractTableModel>

namespace kestrova {

class Cart;

class CartModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Item, Price, Quantity, Total, Remove, NB_COLUMNS };
    // True on a weighed line: its quantity is a weight typed in kilograms, not a count stepped.
    static constexpr int WeighedRole = Qt::UserRole + 1;

    explicit CartModel(Cart& cart, QObject* parent = nullptr);

    void set_headers(const QStringList& headers);
    // The cart's lines changed in any way. A line added at the end is told to the view as one
    // new row, so that a scan does not lay out the whole cart again; any other change of the
    // number of lines resets the table.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A line's quantity was changed in the table.
    void quantity_changed(int row);

private:
    Cart& _cart;
    QStringList _headers;
    // The lines the view knows of: the cart may hold one more until `reload` tells it.
    int _rows = 0;
};

} // namespace kestrova
