#pragma once
// The form that adds a product or edits one. It keeps what the user typed until the
// product can be stored whole: a missing name or a barcode that another product holds
// leaves it open.
//
// It never writes a stock figure: a new product's opening stock goes in through the stock
// ledger, and an edited product's stock is shown as it stands, with the way to adjust it.
// The cost is shown and sent only to one who may see costs.
//
// Stock figures are typed in the product's unit: whole pieces, or kilograms to the gram
// for a product sold by weight, and read back as counting units (pieces or grams).

#include "core/store/records.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace kestrova {

class Catalogue;

class ProductDialog : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of `product`, or adds a new product when there is none.
    ProductDialog(Catalogue& catalogue, std::optional<ProductRow> product = std::nullopt, bool show_costs = true,
                  QWidget* parent = nullptr);

    // A new product as the form holds it now.
    ProductData get_data() const;
    // The change of the edited product as the form holds it now, from the version it read.
    ProductEdit get_edit() const;
    const std::optional<ProductRow>& product() const { return _product; }

    // Shows the edited product as it is stored now, dropping what was typed.
    void reload(const ProductRow& now);
    // Shows the edited product's stock after a change of it.
    void show_stock(std::int64_t stock);

signals:
    // The edited product's stock is to be adjusted (through the ledger).
    void adjust_stock_requested();
    // The edited product's packs are to be listed and changed.
    void packs_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _build_ui();
    void _populate(const ProductRow& p);
    SaleUnit _unit() const;
    // The labels that name the unit follow the unit chosen.
    void _show_unit();
    // OK: refuses a blank name, a stock figure that is no count in the unit chosen or a
    // barcode held by another product, else accepts.
    void _validate();
    // Whether `field` holds a count in the unit chosen; if not, says so and puts the cursor there.
    bool _counted_ok(QLineEdit* field);
    bool _barcode_free();

    Catalogue& _catalogue;
    std::optional<ProductRow> _product;
    bool _show_costs = true;
    QLineEdit* _barcode = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _category = nullptr;
    QDoubleSpinBox* _price = nullptr;
    QDoubleSpinBox* _cost = nullptr;
    QComboBox* _unit_choice = nullptr;
    QLineEdit* _scale_code = nullptr;
    QLineEdit* _stock = nullptr;
    QPushButton* _adjust_stock = nullptr;
    QPushButton* _packs = nullptr;
    QLineEdit* _min_stock = nullptr;
    QFormLayout* _form = nullptr;
};

// Tells the user that `barcode` already belongs to `holder`, naming it and whether it was deleted.
void show_barcode_taken(QWidget* parent, const QString& barcode, const ProductRow& holder);

} // namespace kestrova
