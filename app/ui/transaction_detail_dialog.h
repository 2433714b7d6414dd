#pragma once
// One stored sale's receipt, built again now from the sale, its lines and the current
// settings, in the fixed-width font of the paper receipt.

#include "core/database.h"

#include <QDialog>

#include <vector>

class QLabel;

namespace kestrova {

class TransactionDetailDialog : public QDialog {
    Q_OBJECT
public:
    TransactionDetailDialog(const TransactionRow& tx, const std::vector<TransactionItemRow>& items,
                            QWidget* parent = nullptr);

    TransactionRow tx;
    std::vector<TransactionItemRow> items;
    QLabel* receipt_label = nullptr;

private:
    void _build_ui();
};

} // namespace kestrova
