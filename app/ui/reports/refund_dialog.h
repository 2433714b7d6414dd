#pragma once
// Choosing what of a sale comes back: units of each line (never more than the line has
// left), or the whole sale at once, with the reason and how the money goes back. It shows
// the money to hand back, worked out as the store will store it, and whether the refund
// will be stored as a void (the whole sale at once) or as a refund. Confirmed, it asks
// once more, then hands the request to whoever opened it.

#include "core/store/records.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrova {

class RefundDialog : public QDialog {
    Q_OBJECT
public:
    explicit RefundDialog(const RefundableSale& sale, QWidget* parent = nullptr);

    // The refund as chosen now: lines with at least one unit, the method and the reason.
    NewRefund request() const;

signals:
    // The person confirmed the refund; the dialog stays open until whoever stores it
    // closes it, so a refused refund can be corrected.
    void confirmed(const kestrova::NewRefund& request);

private:
    void _build_ui();
    QWidget* _lines_grid();
    void _take_all();
    void _update_amount();
    void _confirm();

    RefundableSale _sale;
    std::vector<QSpinBox*> _quantities; // one per line of the sale, in its order
    QComboBox* _method = nullptr;
    QLineEdit* _reason = nullptr;
    QLabel* _amount = nullptr;
    QLabel* _kind = nullptr;
};

} // namespace kestrova
