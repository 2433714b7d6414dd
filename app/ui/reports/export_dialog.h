#pragma once
// Lists to a spreadsheet: the products, or the sales with their lines, the expenses, the
// refunds or the returns without a receipt of a range of dates, as a CSV file the owner chooses.

#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace kestrova {

struct ShopContext;

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    enum What { Products, Sales, Expenses, Refunds, Returns };

    explicit ExportDialog(ShopContext& shop, QWidget* parent = nullptr);

private:
    void _build_ui();
    void _kind_changed();
    void _export();

    ShopContext& _shop;
    std::vector<QLabel*> _labels; // what, from, to
    QComboBox* _export_kind = nullptr;
    QDateEdit* _export_from = nullptr;
    QDateEdit* _export_to = nullptr;
    QPushButton* _export_save_btn = nullptr;
    QPushButton* _export_close_btn = nullptr;
};

} // namespace kestrova
