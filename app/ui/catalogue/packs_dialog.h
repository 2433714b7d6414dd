#pragma once
// A product's packs, listed with their barcode, pieces and price, and added, changed and
// removed one at a time. Each change goes to the store at once, as the signed-in user,
// with the owner's PIN asked where the change needs it.

#include "core/sale/pack.h"
#include "core/store/records.h"

#include <QDialog>

#include <vector>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrova {

struct ShopContext;

class PacksDialog : public QDialog {
    Q_OBJECT

public:
    PacksDialog(ShopContext& shop, const ProductRow& product, QWidget* parent = nullptr);

    const std::vector<PackRow>& packs() const { return _packs; }

private:
    void _reload();
    // The chosen pack's fields into the form; none chosen clears them for a new one.
    void _show_chosen();
    PackData _typed() const;
    void _add();
    void _change();
    void _remove();

    ShopContext& _shop;
    ProductRow _product;
    std::vector<PackRow> _packs;
    QTableWidget* _table = nullptr;
    QLineEdit* _barcode = nullptr;
    QSpinBox* _pieces = nullptr;
    QDoubleSpinBox* _price = nullptr;
    QLineEdit* _label = nullptr;
    QPushButton* _add_btn = nullptr;
    QPushButton* _save_btn = nullptr;
    QPushButton* _remove_btn = nullptr;
};

} // namespace kestrova
