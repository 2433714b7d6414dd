#pragma once
// The inventory page: the active products with a search and a category filter, low-stock
// rows marked, and per row an edit form, a stock adjustment (through the ledger, with its
// reason) and a soft delete. Costs show only to one who may see them.

#include "core/access/actor.h"
#include "core/store/records.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

class DataTableView;
class InventoryModel;
class ProductDialog;
class RowButtonsDelegate;
struct ShopContext;

class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit InventoryScreen(ShopContext& shop, QWidget* parent = nullptr);

    // Reads the store again and rebuilds the filter, the table and the summary.
    // Throws on a store failure, leaving the page as it was.
    void refresh();
    void retranslate_ui();

    // The row buttons, left to right.
    enum RowAction { EditButton = 0, StockButton = 1, DeleteButton = 2 };

private:
    void _build_ui();
    // A refresh the user caused: a failure is reported and the page stays as it is.
    void _refresh_from_user();
    // A search or filter the user changed: the rows only.
    void _search_from_user();
    std::vector<ProductRow> _read_rows();
    void _show_rows(std::vector<ProductRow> products);
    void _on_row_button(int row, int button);
    void _add_product();
    void _edit_product(std::int64_t product_id);
    // Asks for the change and its reason over `parent` (the page, or the product's form),
    // starting from what was typed before; once stored, `done` runs.
    void _adjust_stock(const ProductRow& product, std::int64_t change, const QString& reason, QWidget* parent,
                       std::function<void()> done = {});
    void _delete_product(std::int64_t product_id, std::int64_t version);
    void _show_low_stock();
    // Whether the one signed in may see costs (everyone while PINs are off).
    bool _shows_costs();
    // Opens the form; once it is accepted, `store` saves what it holds as the one signed in.
    // A save the store refuses for want of an owner is stored once an owner approves; a
    // cancelled approval or a refused save opens the form again with everything in it. A
    // product changed meanwhile elsewhere is shown again as it is now.
    using StoreForm = std::function<void(const Actor& actor)>;
    void _open_form(ProductDialog* dialog, StoreForm store);
    void _store_form(ProductDialog* dialog, const StoreForm& store, const Actor& actor);

    ShopContext& _shop;
    QLineEdit* _search = nullptr;
    QComboBox* _cat_filter = nullptr;
    QPushButton* _add_btn = nullptr;
    QPushButton* _low_stock_btn = nullptr;
    DataTableView* _table = nullptr;
    InventoryModel* _model = nullptr;
    RowButtonsDelegate* _row_buttons = nullptr;
    QLabel* _summary_lbl = nullptr;
};

} // namespace kestrova
