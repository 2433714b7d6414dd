#pragma once
// The preview of products from a spreadsheet: every row of the file with its fate, and
// nothing stored until the owner confirms; then every accepted row in one unit of work.

#include "core/data/product_import.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kestrova {

class DataTableView;
class ImportRowsModel;
struct ShopContext;

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(ShopContext& shop, ProductImport preview, QWidget* parent = nullptr);

signals:
    void imported(int count);

private:
    void _build_ui();
    void _confirm();

    ShopContext& _shop;
    ProductImport _preview;
    QLabel* _import_summary = nullptr;
    DataTableView* _import_table = nullptr;
    ImportRowsModel* _model = nullptr;
    QPushButton* _import_confirm_btn = nullptr;
    QPushButton* _import_cancel_btn = nullptr;
};

} // namespace kestrova
