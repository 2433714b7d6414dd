#pragma once
// One return without a receipt as it was stored: who, where, how the money went back and
// why, its lines and its money, with a button that prints its receipt again as a copy.

#include "core/store/return_book.h"

#include <QDialog>

#include <vector>

namespace kestrova {

class ReturnDetailDialog : public QDialog {
    Q_OBJECT
public:
    ReturnDetailDialog(const ReturnRow& goods_back, std::vector<ReturnItemRow> lines, QWidget* parent = nullptr);

    std::int64_t return_id() const { return _return_id; }

signals:
    void reprint_requested();

private:
    std::int64_t _return_id = 0;
};

} // namespace kestrova
