#pragma once
// The sales page: find products (search field, results, quick grid), ring them up in
// the cart, take the payment and store the sale. The cart and its amounts are the
// core's; this page shows and edits them.

#include "core/access/actor.h"
#include "core/display/customer_display.h"
#include "core/sale/cart.h"
#include "core/sale/checkout.h"
#include "core/sale/payment_type.h"
#include "core/store/records.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QDialog;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrova {

class CartModel;
class DataTableView;
class PaymentDialog;
class PermissionRefused;
class ReturnCounter;
class RowButtonsDelegate;
class ScanGate;
class SearchResultsModel;
class ShiftBar;
class SlipAlreadyUsed;
struct PrintResult;
struct SaleAmounts;
struct ShopContext;
struct ShopSettings;

class POSScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int QUICK_PRODUCTS = 20;

    explicit POSScreen(ShopContext& shop, QWidget* parent = nullptr);
    ~POSScreen() override;

    // Sets every text of the page in the current language; a language listener.
    void retranslate_ui();

    // The sale being rung up.
    const Cart& cart() const { return _cart; }

    // Reads the quick buttons' products again (the store was replaced by a backup).
    void show_products_again() { _load_quick_products(); }

    // What the customer is shown of the sale, for the displays that face them.
    CustomerDisplay& customer_display() { return _customer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _build_ui();
    QVBoxLayout* _build_search_column();
    QVBoxLayout* _build_cart_column();
    std::pair<QLabel*, QLabel*> _total_row(QVBoxLayout* layout, const QString& object_name, bool big = false);

    void _on_search_changed(const QString& text);
    void _on_search_enter();
    void _do_search(const QString& query);
    void _add_from_search(int row);
    void _hide_results();
    void _load_quick_products();

    // One piece of `product`, or with `pack`, one pack of it.
    void add_to_cart(const ProductRow& product, const std::optional<PackRow>& pack = std::nullopt);
    void _refresh_cart();
    // Marks the cart line `row` and scrolls it into view: the one just added or changed.
    void _show_line(int row);
    // A label scale's code: its product's weighed line added, or the cashier told why not.
    // False for a code that is no scale code, which is looked up as any barcode.
    bool _take_scale_code(const QString& code);
    // Goods sold by the kilogram found without a weight: the cashier types it.
    void _ask_weight(const ProductRow& product);
    void _add_weighed(const ProductRow& product, Quantity weight, std::optional<double> label_price);
    int _amount_column_width(int row, int column) const;
    void _fit_amount_columns();
    void _widen_amount_columns(int row);
    void _remove_item(int index);
    void _update_totals();
    // The VAT settings the page's totals are worked with: read when the page is shown and
    // when a sale starts, never once per scan.
    void _read_vat_settings();
    void _set_discount();
    // The price of the cart line chosen (the one marked), typed in a small dialog; a cut
    // above the cashier's limit is the owner's to approve, for that line alone.
    void _change_line_price();
    void _change_line_price_of(int row);
    // Sells line `row` at `price`, asking the owner first when the cut needs it; `then`
    // once the line has its price.
    void _sell_line_at(int row, double price, std::function<void()> then);
    // The same payment stored again once the owner has approved, with the payment's dialog
    // if it is still open (null when the payment had none).
    using PayAgain = std::function<void(QDialog* payment_dialog)>;
    // A discount or a line's price the store refused at payment: the owner approves it on the
    // spot, then `again`. False when the refusal is not one the owner answers here.
    bool _ask_owner_at_payment(const PermissionRefused& refusal, const ShopSettings& settings, QDialog* payment_dialog,
                               const PayAgain& again);
    // A line refused for its price: false when no line of the cart is one to approve.
    bool _approve_line_price_at_payment(const ShopSettings& settings, QDialog* payment_dialog, const PayAgain& again);
    void _clear_cart();

    // Hold and recall: the cart put aside with an optional note, and a held one taken back
    // into an empty cart. Neither moves stock; each is the signed-in user's, on the record.
    void _hold_cart();
    void _show_held_carts();
    // Goods taken back without a receipt: the button beside Hold and Held, and its counter.
    void _add_return_button();
    void _recall(std::int64_t id, QDialog* list);
    void _discard(std::int64_t id, QDialog* list);
    // The held-carts button says how many this till holds.
    void _count_held();

    void on_barcode(const QString& code);
    // A scan that came while a dialog was open: the dialog says so, and the code waits
    // until the dialog has closed.
    void _scanned_in_dialog(const QString& code, QWidget* dialog);
    void _deliver_waiting_scans();
    void _check_slips_with_store(PaymentDialog* dialog);
    bool _slip_scanned(const QString& code, QWidget* dialog);
    static std::optional<PromptPaySlip> _slip_of(QDialog* payment_dialog);
    void _slip_refused_by_store(const SlipAlreadyUsed& used, QDialog* payment_dialog);
    void _add_from_quick_button(const ProductRow& snapshot);

    // What happened to the last thing the cashier did, on the page itself: a box would
    // swallow the next scan.
    void _show_notice(const QString& text);
    void _show_sale_banner(const CompletedSale& sale, const QString& extra);
    void _sale_started();
    void _show_last_sale_line();

    // The receipt and the drawer, as the settings ask, once a sale is stored; the outcome
    // comes later and never holds up the next sale.
    void _print_after_sale(const CompletedSale& sale, const ShopSettings& settings);
    void _open_drawer();
    void _on_printed(const PrintResult& result);
    void _show_backup_warning();

    // A discount above the cashier's limit that the owner has not approved for the cart as
    // it stands: said under the totals, for the owner to approve at payment.
    void _show_discount_state();

    void _checkout(PaymentType payment);
    // Stores the sale, then closes `payment_dialog` (when there is one). When it cannot be
    // stored, the cashier is told why and nothing changes; a discount the owner must
    // approve again is asked for on the spot, and the sale is stored once approved.
    void _complete_sale(PaymentType payment, const SaleAmounts& amounts, double received, const ShopSettings& settings,
                        QDialog* payment_dialog);
    // Whether the cart may be paid now: not empty, and within a shift where the till keeps
    // them (the first sale asks to open one, then `again`).
    bool _ready_to_pay(const std::function<void()>& again);
    // The settings and amounts a payment asks for, as the page then shows them; nothing, and
    // the cashier told why, while the VAT rate cannot be read or the sale is too large.
    std::optional<std::pair<ShopSettings, SaleAmounts>> _amounts_to_pay();
    // The cart paid in parts (see SplitPaymentDialog); one part covering it all is an
    // ordinary sale of that way.
    void _checkout_in_parts();
    // Says why a sale was not stored (or that it may have been), on the status line and in a box.
    void _tell_sale_not_saved(const std::exception& e);
    void _complete_sale_in_parts(const Tenders& parts, const SaleAmounts& amounts, const ShopSettings& settings,
                                 QDialog* payment_dialog);
    // The owner's prompt for the cart's discount at payment; the sale goes on once approved.
    void _approve_discount_at_payment(const ShopSettings& settings, QDialog* payment_dialog, const PayAgain& again);

    ShopContext& _shop;
    Cart _cart;
    CustomerDisplay _customer;
    std::unique_ptr<ShopSettings> _vat_settings;
    ScanGate* _gate = nullptr;
    QStringList _waiting_scans;
    std::optional<CompletedSale> _last_sale;
    bool _banner_fresh = false;
    QPointer<QWidget> _waiting_on;
    std::map<std::uint64_t, std::int64_t> _print_jobs; // job -> its sale (0: the drawer alone)

    QLineEdit* _search_input = nullptr;
    DataTableView* _search_results = nullptr;
    SearchResultsModel* _results_model = nullptr;
    QLabel* _quick_lbl = nullptr;
    QWidget* _quick_grid_widget = nullptr;
    QGridLayout* _quick_grid = nullptr;
    ShiftBar* _shift_bar = nullptr;
    QLabel* _sale_banner = nullptr;
    QLabel* _page_notice = nullptr;
    QLabel* _backup_warning = nullptr;
    QLabel* _cart_lbl = nullptr;
    DataTableView* _cart_table = nullptr;
    CartModel* _cart_model = nullptr;
    int _cart_rows_fitted = 0; // the cart's lines when its amount columns were last fitted
    RowButtonsDelegate* _remove_buttons = nullptr;
    QLabel* _lbl_subtotal = nullptr;
    QLabel* _lbl_discount = nullptr;
    QLabel* _lbl_vat = nullptr;
    QLabel* _lbl_total = nullptr;
    QLabel* _discount_note = nullptr;
    QLabel* _row_subtotal_lbl = nullptr;
    QLabel* _row_discount_lbl = nullptr;
    QLabel* _row_vat_lbl = nullptr;
    QLabel* _row_total_lbl = nullptr;
    QPushButton* _line_price_btn = nullptr;
    QPushButton* _disc_btn = nullptr;
    QPushButton* _btn_cash = nullptr;
    QPushButton* _btn_qr = nullptr;
    QPushButton* _btn_split = nullptr;
    QPushButton* _btn_clear = nullptr;
    QPushButton* _btn_drawer = nullptr;
    QPushButton* _btn_hold = nullptr;
    QPushButton* _btn_held = nullptr;
    QPushButton* _btn_return = nullptr; // goods taken back without a receipt
    ReturnCounter* _returns = nullptr;
};

} // namespace kestrova
