#pragma once
// The inventory page: the active products with a search and a category filter, low-stock
// rows marked, and per row an edit form, a manual stock change and a soft delete.

#include "core/database.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kestrova {

class ProductDialog;
class RowButtonsDelegate;
class TableModel;

class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit InventoryScreen(QWidget* parent = nullptr);

    // Reads the store again and rebuilds the filter, the table and the summary.
    // Throws on a store failure, leaving the page as it was.
    void refresh();
    void retranslate_ui();

    void _add_product();
    void _edit_product(std::int64_t product_id);
    void _adjust_stock(std::int64_t product_id, const QString& product_name);
    void _delete_product(std::int64_t product_id);
    void _show_low_stock();

    // The row buttons, left to right.
    enum RowAction { EditButton = 0, StockButton = 1, DeleteButton = 2 };

    QLineEdit* search = nullptr;
    QComboBox* cat_filter = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* low_stock_btn = nullptr;
    QTableView* table = nullptr;
    TableModel* model = nullptr;
    RowButtonsDelegate* row_buttons = nullptr;
    QLabel* summary_lbl = nullptr;

    // What the last refresh shows, row by row.
    const std::vector<ProductRow>& shown_products() const { return _rows; }
    bool is_low(int row) const { return row >= 0 && row < int(_low.size()) && _low[row]; }

private:
    void _build_ui();
    // A refresh the user caused: a failure goes to the console and the page stays as it is.
    void _refresh_from_user();
    void _on_row_button(int row, int button);
    QVariant _cell(int row, int column, int role) const;
    // Runs the dialog until its product is stored or the user cancels; a refused save
    // shows why and opens the form again with everything in it.
    void _save_through(ProductDialog& dialog, const std::function<void(const ProductData&)>& store);
    void _tell_failure(const QString& english, const QString& thai, const std::exception& error);

    std::vector<ProductRow> _rows;
    std::vector<char> _low;
};

} // namespace kestrova
