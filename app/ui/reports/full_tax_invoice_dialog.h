#pragma once
// The buyer's particulars for a sale's full tax invoice: name, address, and the tax ID
// and branch of a buyer registered for VAT. It says what is missing before anything is
// issued; confirmed, it hands the buyer to whoever opened it and stays open until the
// invoice is issued, so a refused one can be corrected.

#include "core/store/records.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestrova {

class FullTaxInvoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit FullTaxInvoiceDialog(const TransactionRow& sale, QWidget* parent = nullptr);

    Buyer buyer() const;
    // Whether the person asked for the invoice on A4 as a PDF file as well, once issued.
    bool wants_a4() const;

signals:
    void confirmed(const kestrova::Buyer& buyer);

private:
    void _confirm();

    QLineEdit* _name = nullptr;
    QPlainTextEdit* _address = nullptr;
    QLineEdit* _tax_id = nullptr;
    QLineEdit* _branch = nullptr;
    QLabel* _faults = nullptr;
    QCheckBox* _a4 = nullptr;
};

} // namespace kestrova
