#pragma once
// A product's stock changed by hand: a signed change in the product's unit (whole pieces,
// or kilograms to the gram) and why (chosen from the usual reasons or typed). Confirmed with a change and a reason, it says so; a change of 0
// is no change. What was typed can be given back to ask again.

#include "core/sale/quantity.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLineEdit;

namespace kestrova {

class StockDialog : public QDialog {
    Q_OBJECT
public:
    // `change` in counting units: pieces, or grams of a product sold by the kilogram.
    StockDialog(const QString& product_name, SaleUnit unit, std::int64_t change = 0, const QString& reason = QString(),
                QWidget* parent = nullptr);

    // In counting units; nothing while the text is no change in the product's unit.
    std::optional<std::int64_t> change() const;
    QString reason() const;

signals:
    // OK with a change other than 0 and a reason.
    void confirmed(std::int64_t change, const QString& reason);

private:
    void _confirm();

    SaleUnit _unit;
    QLineEdit* _change = nullptr;
    QComboBox* _reason = nullptr;
};

} // namespace kestrova
