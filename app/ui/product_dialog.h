#pragma once
// The form that adds a product or edits one. It keeps what the user typed until the
// product can be stored whole: a missing name or a barcode that another product holds
// leaves it open.

#include "core/database.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kestrova {

class ProductDialog : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of `product`, or adds a new product when there is none.
    explicit ProductDialog(std::optional<ProductRow> product = std::nullopt, QWidget* parent = nullptr);

    ProductData get_data() const;
    // OK: refuses a blank name or a barcode held by another product, else accepts.
    void _validate();

    std::optional<ProductRow> product;
    QLineEdit* barcode = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* category = nullptr;
    QDoubleSpinBox* price = nullptr;
    QDoubleSpinBox* cost = nullptr;
    QSpinBox* stock = nullptr;
    QSpinBox* min_stock = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void _build_ui();
    void _populate(const ProductRow& p);
};

// Tells the user that `barcode` already belongs to `holder`, naming it and whether it was deleted.
void show_barcode_taken(QWidget* parent, const QString& barcode, const ProductRow& holder);

// The text of a message of our own in the language on screen. These messages appear when the
// store may be failing, so they read no setting.
QString own_text(const QString& english, const QString& thai);

} // namespace kestrova
