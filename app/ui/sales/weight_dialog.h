#pragma once
// The weight of goods sold by the kilogram, typed by the cashier from a scale that prints
// no label or is not connected: kilograms to the gram ("1.235"). Nothing else is taken:
// a comma, a fourth decimal or a scanner's barcode leave the Add button off.

#include "core/sale/quantity.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class WeightDialog : public QDialog {
    Q_OBJECT
public:
    WeightDialog(const QString& product_name, const QString& price_per_kg, QWidget* parent = nullptr);

    // The weight as typed now; nothing while it is no weight a line can take.
    std::optional<Quantity> weight() const;

signals:
    void weight_entered(kestrova::Quantity weight);

private:
    void _check();
    void _enter();

    QLineEdit* _weight = nullptr;
    QLabel* _problem = nullptr;
    QPushButton* _add = nullptr;
};

} // namespace kestrova
