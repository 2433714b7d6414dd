#pragma once
// The sales page: find products (search field, results, quick grid), ring them up in
// the cart, take the payment and store the sale.

#include "core/database.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace kestrova {

class BarcodeScannerInput;

// One line of the cart. Name and price are captured when the line is made; later
// changes in the catalogue do not reach a sale already being rung up.
struct CartItem {
    std::int64_t product_id = 0;
    std::optional<QString> barcode;
    QString name;
    double price = 0.0;
    std::int64_t quantity = 1;

    double subtotal() const { return price * double(quantity); }
};

// The figures of one checkout, worked out before the payment is taken.
struct SaleAmounts {
    double subtotal = 0.0;
    double discount = 0.0;
    double payable = 0.0;
    double tax = 0.0;
    double total = 0.0;
};

// A sale that is in the store. `receipt_error` is set when its file could not be written.
struct RecordedSale {
    std::int64_t tx_id = 0;
    QString payment_type;
    double total = 0.0;
    double change_given = 0.0;
    std::optional<QString> receipt_error;
};

class POSScreen : public QWidget {
    Q_OBJECT
public:
    // The quantity box's range; a line counts no further.
    static constexpr int MAX_QUANTITY = 999;
    static constexpr int QUICK_PRODUCTS = 20;

    explicit POSScreen(QWidget* parent = nullptr);

    void retranslate_ui();

    void _on_search_changed(const QString& text);
    void _on_search_enter();
    void _do_search(const QString& query);
    void _add_from_search();
    void _load_quick_products();

    void add_to_cart(const ProductRow& product);
    void _refresh_cart();
    void _update_qty(int index, int quantity);
    void _remove_item(int index);
    void _update_totals();
    void _set_discount();
    void _clear_cart();

    void on_barcode(const QString& code);

    void _checkout(const QString& payment_type);
    // The amounts of a checkout of the current cart with these settings. Throws when
    // the stored VAT rate is not a number.
    SaleAmounts _sale_amounts(const SettingsMap& settings) const;
    // Everything after the payment was taken: store, receipt, confirmation, reset.
    void _complete_sale(const QString& payment_type, const SaleAmounts& amounts, double received);
    // Stores the sale and writes its receipt. Nothing when the sale could not be stored
    // (the cashier has been told; cart and discount are untouched).
    std::optional<RecordedSale> _record_sale(const QString& payment_type, const SaleAmounts& amounts,
                                             double received);
    void _confirm_sale(const RecordedSale& sale);
    void _reset_after_sale();

    double _cart_subtotal() const;

    std::vector<CartItem> cart;
    double discount = 0.0;
    BarcodeScannerInput* scanner = nullptr;

    QLineEdit* search_input = nullptr;
    QPushButton* search_clear_btn = nullptr;
    QTableWidget* search_results = nullptr;
    QLabel* quick_lbl = nullptr;
    QWidget* quick_grid_widget = nullptr;
    QGridLayout* quick_grid = nullptr;
    QLabel* cart_lbl = nullptr;
    QTableWidget* cart_table = nullptr;
    QLabel* lbl_subtotal = nullptr;
    QLabel* lbl_discount = nullptr;
    QLabel* lbl_total = nullptr;
    QLabel* _row_subtotal_lbl = nullptr;
    QLabel* _row_discount_lbl = nullptr;
    QLabel* _row_total_lbl = nullptr;
    QPushButton* disc_btn = nullptr;
    QPushButton* btn_cash = nullptr;
    QPushButton* btn_qr = nullptr;
    QPushButton* btn_clear = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _build_ui();
    // Adds one totals row; returns its value label and its title label.
    std::pair<QLabel*, QLabel*> _total_row(QVBoxLayout* layout, const QString& title, bool big = false);

    // The snapshots behind the result rows, by row.
    std::vector<ProductRow> _result_rows;
};

} // namespace kestrova
