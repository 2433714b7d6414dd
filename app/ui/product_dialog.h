#pragma once
// The form that adds a product or edits one. It keeps what the user typed until the
// product can be stored whole: a missing name or a barcode that another product holds
// leaves it open.

#include "core/store/records.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kestrova {

class Catalogue;

class ProductDialog : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of `product`, or adds a new product when there is none.
    ProductDialog(Catalogue& catalogue, std::optional<ProductRow> product = std::nullopt, QWidget* parent = nullptr);

    // The product as the form holds it now.
    ProductData get_data() const;
    const std::optional<ProductRow>& product() const { return _product; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _build_ui();
    void _populate(const ProductRow& p);
    // OK: refuses a blank name or a barcode held by another product, else accepts.
    void _validate();

    Catalogue& _catalogue;
    std::optional<ProductRow> _product;
    QLineEdit* _barcode = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _category = nullptr;
    QDoubleSpinBox* _price = nullptr;
    QDoubleSpinBox* _cost = nullptr;
    QSpinBox* _stock = nullptr;
    QSpinBox* _min_stock = nullptr;
};

// Tells the user that `barcode` already belongs to `holder`, naming it and whether it was deleted.
void show_barcode_taken(QWidget* parent, const QString& barcode, const ProductRow& holder);

} // namespace kestrova
