#pragma once
// One stored sale's receipt, built again now from the sale, its lines and the current
// settings, in the fixed-width font of the paper receipt.

#include "core/store/records.h"

#include <QDialog>

#include <vector>

class QLabel;
class QScrollArea;

namespace kestrova {

struct ShopSettings;

class TransactionDetailDialog : public QDialog {
    Q_OBJECT
public:
    // Throws when the receipt cannot be built (a VAT rate nobody can read).
    TransactionDetailDialog(const ShopSettings& settings, const TransactionRow& tx,
                            const std::vector<TransactionItemRow>& items, QWidget* parent = nullptr);

signals:
    // The person asked for this sale's receipt on the printer again.
    void print_requested();

private:
    void _build_ui(const QString& receipt);
    void _fit_to_receipt(QScrollArea* scroll, QLabel* receipt_label);
};

} // namespace kestrova
