#include "ui/sales/pos_screen.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/console.h"
#include "core/data/backups.h"
#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/checkout.h"
#include "core/sale/promptpay.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/held_carts.h"
#include "core/store/packs.h"
#include "core/store/payment_slips.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "core/unit_text.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/held_carts_dialog.h"
#include "ui/sales/hold_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/quantity_delegate.h"
#include "ui/sales/return_dialog.h"
#include "ui/sales/scan_gate.h"
#include "ui/sales/search_results_model.h"
#include "ui/sales/split_payment_dialog.h"
#include "ui/sales/weight_dialog.h"
#include "ui/shifts/shift_bar.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/text_cell_delegate.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace kestrova {

namespace {

constexpr int AMOUNT_COLUMNS[] = {CartModel::Price, CartModel::Quantity, CartModel::Total};

// One rule for every quick button, set once on their grid: a style sheet per button
// would be parsed and polished twenty times at every rebuild.
const char* const QUICK_BUTTON_STYLE = R"(
QPushButton#quick_button {
    background: #ecf0f1;
    border: 1px solid #bdc3c7;
    border-radius: 8px;
    font-size: 11px;
    padding: 4px;
}
QPushButton#quick_button:hover { background: #d5dbdb; }
QPushButton#quick_button:pressed { background: #aab7b8; }
)";

QPushButton* payment_button(const QString& object_name, const char* colour, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(object_name);
    button->setMinimumHeight(52);
    button->setFont(sized_font(button->font(), 13, true));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; }").arg(QLatin1String(colour)));
    return button;
}

} // namespace

POSScreen::POSScreen(ShopContext& shop, QWidget* parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("pos_screen"));
    // The page itself takes the keyboard when nothing on it does, so that a scanner's
    // keys reach the page instead of a button of the sidebar.
    setFocusPolicy(Qt::StrongFocus);
    _build_ui();
    // A scan is a scan wherever the focus is: on the page (but for the search field, which
    // finds what is typed into it) and in any dialog that is open.
    _gate = new ScanGate(this, _search_input);
    connect(_gate, &ScanGate::scanned_on_page, this, &POSScreen::on_barcode);
    connect(_gate, &ScanGate::scanned_in_dialog, this, &POSScreen::_scanned_in_dialog);
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &POSScreen::_on_printed);
    _load_quick_products();
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

POSScreen::~POSScreen()
{
    // The cart's view reads the cart while it hides; the cart is a member and dies before
    // the base class closes the page, so the views go while the cart still exists.
    hide();
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void POSScreen::_build_ui()
{
    auto* root = new QHBoxLayout(this);
    root->setSpacing(12);
    root->setContentsMargins(12, 12, 12, 12);
    root->addLayout(_build_search_column(), 3);
    root->addLayout(_build_cart_column(), 2);
    retranslate_ui();
}

QVBoxLayout* POSScreen::_build_search_column()
{
    auto* left = new QVBoxLayout();
    left->setSpacing(8);

    auto* search_row = new QHBoxLayout();
    _search_input = new QLineEdit(this);
    _search_input->setObjectName(QStringLiteral("search_input"));
    _search_input->setMinimumHeight(44);
    _search_input->setFont(sized_font(_search_input->font(), 13));
    connect(_search_input, &QLineEdit::returnPressed, this, &POSScreen::_on_search_enter);
    connect(_search_input, &QLineEdit::textChanged, this, &POSScreen::_on_search_changed);
    search_row->addWidget(_search_input);
    auto* search_clear = new QPushButton(QStringLiteral("✕"), this);
    search_clear->setObjectName(QStringLiteral("search_clear"));
    search_clear->setFixedSize(44, 44);
    connect(search_clear, &QPushButton::clicked, _search_input, &QLineEdit::clear);
    search_row->addWidget(search_clear);
    left->addLayout(search_row);

    _shift_bar = new ShiftBar(_shop, this);
    left->addWidget(_shift_bar);

    _sale_banner = new QLabel(this);
    _sale_banner->setObjectName(QStringLiteral("sale_banner"));
    _sale_banner->setWordWrap(true);
    _sale_banner->hide();
    left->addWidget(_sale_banner);

    _page_notice = new QLabel(this);
    _page_notice->setObjectName(QStringLiteral("page_notice"));
    _page_notice->setWordWrap(true);
    _page_notice->setStyleSheet(QStringLiteral(
        "QLabel { background: #fdebd0; color: #873600; border-radius: 6px; padding: 6px; font-weight: bold; }"));
    _page_notice->hide();
    left->addWidget(_page_notice);

    _search_results = new DataTableView(this);
    _search_results->setObjectName(QStringLiteral("search_results"));
    _results_model = new SearchResultsModel(_search_results);
    _search_results->setModel(_results_model);
    _search_results->horizontalHeader()->setSectionResizeMode(SearchResultsModel::Name, QHeaderView::Stretch);
    _search_results->setMaximumHeight(200);
    _search_results->hide();
    // A double-click, or Enter on a row, adds that product.
    connect(_search_results, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { _add_from_search(index.row()); });
    left->addWidget(_search_results);

    _quick_lbl = new QLabel(this);
    _quick_lbl->setObjectName(QStringLiteral("quick_lbl"));
    _quick_lbl->setFont(sized_font(_quick_lbl->font(), 11, true));
    left->addWidget(_quick_lbl);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    _quick_grid_widget = new QWidget();
    _quick_grid_widget->setObjectName(QStringLiteral("quick_grid"));
    _quick_grid_widget->setStyleSheet(QString::fromLatin1(QUICK_BUTTON_STYLE));
    _quick_grid = new QGridLayout(_quick_grid_widget);
    _quick_grid->setSpacing(8);
    // Buttons keep their size and gather at the top, however few products there are.
    _quick_grid->setAlignment(Qt::AlignTop);
    scroll->setWidget(_quick_grid_widget);
    left->addWidget(scroll);

    // Below the products, where it is seen all day and moves nothing the cashier uses.
    _backup_warning = new QLabel(this);
    _backup_warning->setObjectName(QStringLiteral("backup_warning"));
    _backup_warning->setWordWrap(true);
    _backup_warning->setStyleSheet(QStringLiteral(
        "QLabel { background: #fadbd8; color: #922b21; border-radius: 6px; padding: 6px; font-weight: bold; }"));
    _backup_warning->hide();
    left->addWidget(_backup_warning);
    return left;
}

QVBoxLayout* POSScreen::_build_cart_column()
{
    // The cart's column holds the cart, its totals and the payment: the shift, the last
    // sale and the notices sit over the products, so that the cart keeps its lines.
    auto* right = new QVBoxLayout();
    right->setSpacing(6);

    _cart_lbl = new QLabel(this);
    _cart_lbl->setObjectName(QStringLiteral("cart_lbl"));
    _cart_lbl->setFont(sized_font(_cart_lbl->font(), 13, true));
    right->addWidget(_cart_lbl);

    _cart_table = new DataTableView(this);
    _cart_table->setObjectName(QStringLiteral("cart_table"));
    _cart_model = new CartModel(_cart, _cart_table);
    _cart_table->setModel(_cart_model);
    _cart_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    _cart_table->setItemDelegate(new TextCellDelegate(_cart_table));
    _cart_table->setItemDelegateForColumn(CartModel::Quantity, new QuantityDelegate(Cart::MAX_QUANTITY, _cart_table));
    _remove_buttons = new RowButtonsDelegate(_cart_table);
    RowButton remove;
    remove.text = QStringLiteral("✕");
    remove.max_width = 30;
    remove.foreground = QColor(0xe7, 0x4c, 0x3c);
    remove.flat = true;
    _remove_buttons->set_buttons({remove}, true);
    _cart_table->set_row_buttons(CartModel::Remove, _remove_buttons);
    connect(_remove_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int) { _remove_item(row); });
    connect(_cart_model, &CartModel::quantity_changed, this, [this](int row) {
        _update_totals();
        _show_line(row);
    });
    QHeaderView* header = _cart_table->horizontalHeader();
    header->setSectionResizeMode(CartModel::Item, QHeaderView::Stretch);
    // The right column is narrow: price, quantity and total take what they need, so
    // the remove button never slides out of view behind a scroll bar. They are fitted by
    // `_fit_amount_columns` and `_widen_amount_columns`, not by the header, which would
    // measure every line of the cart again on every scan.
    for (int column : AMOUNT_COLUMNS)
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->setSectionResizeMode(CartModel::Remove, QHeaderView::Fixed);
    _cart_table->setColumnWidth(CartModel::Remove, 36);
    // The line just added or changed is the one shown marked, even while the focus is
    // elsewhere (on the page, where the scanner's keys go): by the palette, which the cells'
    // painting reads whether the table is active or not.
    QPalette marked = _cart_table->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        marked.setColor(group, QPalette::Highlight, QColor(0xff, 0xf3, 0xc4));
        marked.setColor(group, QPalette::HighlightedText, QColor(0x1c, 0x28, 0x33));
    }
    _cart_table->setPalette(marked);
    right->addWidget(_cart_table, 1);

    auto* totals = new QFrame(this);
    totals->setFrameShape(QFrame::StyledPanel);
    auto* totals_layout = new QVBoxLayout(totals);
    totals_layout->setSpacing(2);
    totals_layout->setContentsMargins(10, 6, 10, 6);
    std::tie(_lbl_subtotal, _row_subtotal_lbl) = _total_row(totals_layout, QStringLiteral("lbl_subtotal"));
    std::tie(_lbl_discount, _row_discount_lbl) = _total_row(totals_layout, QStringLiteral("lbl_discount"));
    // Shown only while VAT is on: the payable amount below is what the customer pays.
    std::tie(_lbl_vat, _row_vat_lbl) = _total_row(totals_layout, QStringLiteral("lbl_vat"));
    _lbl_vat->hide();
    _row_vat_lbl->hide();
    auto* rule = new QFrame(totals);
    rule->setFrameShape(QFrame::HLine);
    totals_layout->addWidget(rule);
    std::tie(_lbl_total, _row_total_lbl) = _total_row(totals_layout, QStringLiteral("lbl_total"), true);
    _discount_note = new QLabel(totals);
    _discount_note->setObjectName(QStringLiteral("discount_note"));
    _discount_note->setWordWrap(true);
    _discount_note->setStyleSheet(QStringLiteral("QLabel { color: #873600; font-weight: bold; }"));
    _discount_note->hide();
    totals_layout->addWidget(_discount_note);
    right->addWidget(totals);

    // Two rows of buttons under the totals: the payments side by side, then the rest.
    auto* pay_row = new QHBoxLayout();
    _btn_cash = payment_button(QStringLiteral("btn_cash"), "#2ecc71", this);
    connect(_btn_cash, &QPushButton::clicked, this, [this] { _checkout(PaymentType::Cash); });
    pay_row->addWidget(_btn_cash, 1);

    _btn_qr = payment_button(QStringLiteral("btn_qr"), "#3498db", this);
    connect(_btn_qr, &QPushButton::clicked, this, [this] { _checkout(PaymentType::PromptPay); });
    pay_row->addWidget(_btn_qr, 1);
    // Beside the two ways, smaller: most sales are paid one way.
    _btn_split = payment_button(QStringLiteral("btn_split"), "#8e44ad", this);
    connect(_btn_split, &QPushButton::clicked, this, &POSScreen::_checkout_in_parts);
    pay_row->addWidget(_btn_split, 0);
    right->addLayout(pay_row);

    _disc_btn = new QPushButton(this);
    _disc_btn->setObjectName(QStringLiteral("disc_btn"));
    _disc_btn->setMinimumHeight(36);
    connect(_disc_btn, &QPushButton::clicked, this, &POSScreen::_set_discount);
    _line_price_btn = new QPushButton(this);
    _line_price_btn->setObjectName(QStringLiteral("line_price_btn"));
    _line_price_btn->setMinimumHeight(36);
    connect(_line_price_btn, &QPushButton::clicked, this, &POSScreen::_change_line_price);
    // A double-click on a line's price changes it, as one on its quantity changes that.
    connect(_cart_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == CartModel::Price)
            _change_line_price_of(index.row());
    });

    _btn_clear = new QPushButton(this);
    _btn_clear->setObjectName(QStringLiteral("btn_clear"));
    _btn_clear->setMinimumHeight(36);
    _btn_clear->setStyleSheet(QStringLiteral("QPushButton { background: #e74c3c; color: white; border-radius: 6px; }"));
    connect(_btn_clear, &QPushButton::clicked, this, &POSScreen::_clear_cart);

    _btn_drawer = new QPushButton(this);
    _btn_drawer->setObjectName(QStringLiteral("btn_drawer"));
    _btn_drawer->setMinimumHeight(36);
    connect(_btn_drawer, &QPushButton::clicked, this, &POSScreen::_open_drawer);
    // Clicked only: no key the scanner or a stray finger sends holds or recalls a cart.
    _btn_hold = new QPushButton(this);
    _btn_hold->setObjectName(QStringLiteral("btn_hold"));
    _btn_hold->setFocusPolicy(Qt::NoFocus);
    _btn_hold->setMinimumHeight(36);
    connect(_btn_hold, &QPushButton::clicked, this, &POSScreen::_hold_cart);
    _btn_held = new QPushButton(this);
    _btn_held->setObjectName(QStringLiteral("btn_held"));
    _btn_held->setFocusPolicy(Qt::NoFocus);
    _btn_held->setMinimumHeight(36);
    connect(_btn_held, &QPushButton::clicked, this, &POSScreen::_show_held_carts);
    _add_return_button();
    auto* hold_row = new QHBoxLayout();
    hold_row->addWidget(_btn_hold, 1);
    hold_row->addWidget(_btn_held, 1);
    hold_row->addWidget(_btn_return);
    right->addLayout(hold_row);

    auto* last_row = new QHBoxLayout();
    last_row->addWidget(_disc_btn, 1);
    last_row->addWidget(_line_price_btn, 1);
    last_row->addWidget(_btn_drawer, 1);
    last_row->addWidget(_btn_clear, 1);
    right->addLayout(last_row);
    return right;
}

std::pair<QLabel*, QLabel*> POSScreen::_total_row(QVBoxLayout* layout, const QString& object_name, bool big)
{
    auto* row = new QHBoxLayout();
    auto* title_lbl = new QLabel(this);
    title_lbl->setObjectName(object_name + QStringLiteral("_title"));
    auto* value_lbl = new QLabel(baht_spaced(0.0), this);
    value_lbl->setObjectName(object_name);
    if (big) {
        // What the cashier reads out to the customer: the largest text of the page.
        title_lbl->setFont(sized_font(title_lbl->font(), 16, true));
        value_lbl->setFont(sized_font(value_lbl->font(), 24, true));
        value_lbl->setStyleSheet(QStringLiteral("QLabel { color: #1e8449; }"));
    }
    row->addWidget(title_lbl);
    row->addStretch();
    row->addWidget(value_lbl);
    layout->addLayout(row);
    return {value_lbl, title_lbl};
}

void POSScreen::retranslate_ui()
{
    _shift_bar->retranslate_ui();
    _search_input->setPlaceholderText(t(QStringLiteral("pos_search")));
    _results_model->set_headers(
        {t(QStringLiteral("inv_col_name")), t(QStringLiteral("inv_col_price")), t(QStringLiteral("inv_col_stock"))});
    _quick_lbl->setText(t(QStringLiteral("pos_quick_select")));
    _cart_lbl->setText(t(QStringLiteral("pos_cart")));
    _cart_model->set_headers({t(QStringLiteral("pos_col_item")), t(QStringLiteral("pos_col_price")),
                              t(QStringLiteral("pos_col_qty")), t(QStringLiteral("pos_col_total")), QString()});
    _fit_amount_columns();
    _row_subtotal_lbl->setText(t(QStringLiteral("pos_subtotal")));
    _row_discount_lbl->setText(t(QStringLiteral("pos_discount")));
    _row_total_lbl->setText(t(QStringLiteral("pos_payable")));
    _update_totals();
    _disc_btn->setText(t(QStringLiteral("pos_set_discount")));
    _line_price_btn->setText(t(QStringLiteral("pos_line_price")));
    _btn_cash->setText(QStringLiteral("💵  ") + t(QStringLiteral("pay_cash")) + t(QStringLiteral("pos_payment_word")));
    _btn_qr->setText(QStringLiteral("📱  ") + t(QStringLiteral("pay_promptpay")));
    _btn_split->setText(t(QStringLiteral("split_btn")));
    _btn_clear->setText(QStringLiteral("🗑  ") + t(QStringLiteral("pos_clear")));
    _btn_drawer->setText(t(QStringLiteral("pos_open_drawer")));
    _btn_hold->setText(QStringLiteral("⏸  ") + t(QStringLiteral("hold_button")));
    _count_held();
    _btn_return->setText(QStringLiteral("↩  ") + t(QStringLiteral("pos_return_button")));
    if (_backup_warning->isVisible())
        _show_backup_warning();
    if (_last_sale && !_banner_fresh)
        _show_last_sale_line();
}

// ---- finding products ----------------------------------------------------------

void POSScreen::_on_search_changed(const QString& text)
{
    // Blanks count: a single letter and a blank already narrow the list.
    if (text.size() >= 2)
        _do_search(text);
    else
        _search_results->hide();
}

void POSScreen::_on_search_enter()
{
    const QString text = _search_input->text().trimmed();
    if (text.isEmpty())
        return;
    run_action(
        this, QStringLiteral("POS"), QStringLiteral("pos_lookup_failed"),
        [&] {
            if (_take_scale_code(text)) {
                _search_input->clear();
                _hide_results();
                return;
            }
            const std::optional<BarcodeHit> hit = Packs(_shop.store).find_barcode(text);
            if (hit) {
                add_to_cart(hit->product, hit->pack);
                _search_input->clear();
                _hide_results();
            } else {
                _do_search(text);
            }
        },
        false);
}

void POSScreen::_do_search(const QString& query)
{
    run_action(
        this, QStringLiteral("POS"), QStringLiteral("pos_search_failed"),
        [&] {
            _results_model->set_rows(_shop.store.catalogue().search_products(query));
            _search_results->setVisible(_results_model->rowCount() > 0);
        },
        false);
}

void POSScreen::_add_from_search(int row)
{
    if (!_results_model->has_row(row))
        return;
    // A copy: clearing the field below hides the table, and the next search replaces the rows.
    const ProductRow product = _results_model->row(row);
    add_to_cart(product);
    _search_input->clear();
    _hide_results();
}

void POSScreen::_hide_results()
{
    _search_results->hide();
}

void POSScreen::_load_quick_products()
{
    // A quick button may be the sender of the click that led here, so the old buttons
    // go when control is back in the event loop; out of the layout and out of sight now.
    for (int i = _quick_grid->count() - 1; i >= 0; --i) {
        QLayoutItem* item = _quick_grid->takeAt(i);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    run_action(
        this, QStringLiteral("POS"), QStringLiteral("pos_quick_failed"),
        [&] {
            const std::vector<ProductRow> products = _shop.store.catalogue().get_first_products(QUICK_PRODUCTS);
            for (int idx = 0; idx < int(products.size()); ++idx) {
                const ProductRow& product = products[std::size_t(idx)];
                auto* button = new QPushButton(product.name + QStringLiteral("\n") + price_per_unit(baht_price(product.price), product.unit),
                                               _quick_grid_widget);
                button->setObjectName(QStringLiteral("quick_button"));
                button->setMinimumSize(100, 64);
                connect(button, &QPushButton::clicked, this, [this, product] { _add_from_quick_button(product); });
                _quick_grid->addWidget(button, idx / 3, idx % 3);
            }
        },
        false);
}

// ---- the cart --------------------------------------------------------------------

void POSScreen::add_to_cart(const ProductRow& product, const std::optional<PackRow>& pack)
{
    if (!pack && product.unit == SaleUnit::Kilogram) {
        _ask_weight(product);
        return;
    }
    if (_cart.empty())
        _read_vat_settings();
    const QString name = pack ? pack_line_name(product.name, pack->pieces, pack->label) : product.name;
    switch (pack ? _cart.add(product, *pack) : _cart.add(product)) {
    case Cart::AddResult::OutOfStock:
        _show_notice(t(QStringLiteral("pos_out_of_stock"), {{"name", name}}));
        return;
    case Cart::AddResult::AtLimit:
        _show_notice(
            t(QStringLiteral("pos_quantity_limit"), {{"name", name}, {"limit", QString::number(Cart::MAX_QUANTITY)}}));
        return;
    case Cart::AddResult::Added:
    case Cart::AddResult::Increased:
        _sale_started();
        _refresh_cart();
        for (int row = 0; row < _cart.size(); ++row) {
            const CartLine& line = _cart.line(row);
            if (line.product_id == product.id && line.pack_id == (pack ? std::optional(pack->id) : std::nullopt))
                _show_line(row);
        }
        return;
    }
}

bool POSScreen::_take_scale_code(const QString& code)
{
    if (_cart.empty() || !_vat_settings)
        _read_vat_settings();
    if (!_vat_settings)
        return false;
    std::optional<ScaleReading> reading;
    try {
        reading = decode_scale_barcode(code, _vat_settings->scale_layout);
    } catch (const ScaleCodeRefused& refused) {
        _show_notice(t(refused.text_key(), {{"code", code}}));
        return true;
    }
    if (!reading)
        return false;
    const std::optional<ProductRow> product = _shop.store.catalogue().get_product_by_scale_code(reading->item_code);
    if (!product) {
        _show_notice(t(QStringLiteral("pos_scale_unknown"), {{"code", code}, {"item", reading->item_code}}));
        return true;
    }
    if (product->unit != SaleUnit::Kilogram) {
        _show_notice(t(QStringLiteral("pos_scale_not_weighed"), {{"name", product->name}}));
        return true;
    }
    if (reading->weight) {
        _add_weighed(*product, *reading->weight, std::nullopt);
        return true;
    }
    const std::optional<Quantity> weight = weight_from_price(*reading->price, product->price);
    if (!weight) {
        _show_notice(t(QStringLiteral("pos_scale_no_weight"), {{"name", product->name}, {"code", code}}));
        return true;
    }
    _add_weighed(*product, *weight, reading->price);
    return true;
}

void POSScreen::_ask_weight(const ProductRow& product)
{
    auto* dialog = new WeightDialog(product.name, price_per_unit(baht(product.price), product.unit), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The box stays open with the weight typed until the line is in the cart.
    connect(dialog, &WeightDialog::weight_entered, this, [this, dialog, product](Quantity weight) {
        if (run_action(this, QStringLiteral("POS"), QStringLiteral("pos_lookup_failed"),
                       [&] { _add_weighed(product, weight, std::nullopt); }))
            dialog->accept();
    });
    dialog->open();
}

void POSScreen::_add_weighed(const ProductRow& product, Quantity weight, std::optional<double> label_price)
{
    if (_cart.empty())
        _read_vat_settings();
    if (_cart.add_weighed(product, weight, label_price) == Cart::AddResult::OutOfStock) {
        _show_notice(t(QStringLiteral("pos_out_of_stock"), {{"name", product.name}}));
        return;
    }
    _sale_started();
    _refresh_cart();
    _show_line(_cart.size() - 1);
}

void POSScreen::_show_line(int row)
{
    const QModelIndex index = _cart_model->index(row, CartModel::Item);
    if (!index.isValid())
        return;
    _widen_amount_columns(row);
    // Marked without moving the current cell: a quantity being typed stays where it is.
    _cart_table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The scroll range follows the new rows only once the table has laid them out, which it
    // does once, in the event loop, after the totals beside it have changed size: scrolled
    // then, the line lands wholly in view, not a half row short, and the whole table is not
    // laid out a second time on every scan.
    QTimer::singleShot(0, _cart_table, [table = _cart_table, line = QPersistentModelIndex(index)] {
        if (line.isValid())
            table->scrollTo(line);
    });
}

void POSScreen::_add_from_quick_button(const ProductRow& snapshot)
{
    // The button shows the name and price of when it was made; whether there is stock is
    // what the store says now, so a product restocked since is sold at once.
    run_action(this, QStringLiteral("POS"), QStringLiteral("pos_lookup_failed"), [&] {
        const std::optional<ProductRow> stored = _shop.store.catalogue().get_product_by_id(snapshot.id);
        if (!stored || stored->active != 1) {
            _show_notice(t(QStringLiteral("pos_no_longer_sold"), {{"name", snapshot.name}}));
            return;
        }
        ProductRow product = snapshot;
        product.stock = stored->stock;
        add_to_cart(product);
    });
}

void POSScreen::_show_notice(const QString& text)
{
    _page_notice->setText(QStringLiteral("⚠  ") + text);
    _page_notice->show();
}

void POSScreen::_sale_started()
{
    _page_notice->hide();
    // The banner of the sale just stored stays until the next sale starts; then it steps
    // back to one quiet line, so the change still in hand is never lost from sight (a
    // scan kept while the payment dialog was open starts the next sale at once).
    if (_last_sale && _banner_fresh) {
        _banner_fresh = false;
        _show_last_sale_line();
    }
}

void POSScreen::_show_last_sale_line()
{
    QString text = t(QStringLiteral("pos_last_sale"),
                     {{"id", QString::number(_last_sale->id)}, {"total", baht(_last_sale->total)}});
    if (_last_sale->payment == PaymentType::Cash)
        text += QStringLiteral("   ")
            + t(QStringLiteral("pos_last_sale_change"), {{"change", baht(_last_sale->change)}});
    _sale_banner->setStyleSheet(
        QStringLiteral("QLabel { background: #ecf0f1; color: #2c3e50; border-radius: 6px; padding: 4px 8px; }"));
    _sale_banner->setText(text);
    _sale_banner->show();
}

void POSScreen::_refresh_cart()
{
    _cart_model->reload();
    // A scan adds at most one line, which `_show_line` fits; lines gone or a held cart
    // come back are measured whole.
    const int rows = _cart.size();
    if (rows < _cart_rows_fitted || rows > _cart_rows_fitted + 1)
        _fit_amount_columns();
    _cart_rows_fitted = rows;
    _update_totals();
}

int POSScreen::_amount_column_width(int row, int column) const
{
    const int text = _cart_table->sizeHintForIndex(_cart_model->index(row, column)).width();
    return _cart_table->showGrid() ? text + 1 : text;
}

void POSScreen::_fit_amount_columns()
{
    QHeaderView* header = _cart_table->horizontalHeader();
    for (int column : AMOUNT_COLUMNS) {
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < _cart.size(); ++row)
            width = std::max(width, _amount_column_width(row, column));
        header->resizeSection(column, width);
    }
}

void POSScreen::_widen_amount_columns(int row)
{
    QHeaderView* header = _cart_table->horizontalHeader();
    for (int column : AMOUNT_COLUMNS) {
        const int width = _amount_column_width(row, column);
        if (width > header->sectionSize(column))
            header->resizeSection(column, width);
    }
}

void POSScreen::_remove_item(int index)
{
    if (_cart.remove(index))
        _refresh_cart();
}

void POSScreen::_read_vat_settings()
{
    run_action(
        this, QStringLiteral("POS"), QStringLiteral("pos_lookup_failed"),
        [&] { _vat_settings = std::make_unique<ShopSettings>(_shop.store.settings().load()); }, false);
}

void POSScreen::_update_totals()
{
    _lbl_subtotal->setText(baht_spaced(_cart.subtotal()));
    _lbl_discount->setText(baht_spaced(_cart.discount()));
    // The amount read out is the amount the payment asks for: worked by the checkout's own
    // rule. A rate nobody can read shows the amount before VAT; the payment says what to mend.
    std::optional<SaleAmounts> amounts;
    if (_vat_settings && _vat_settings->tax_enabled && _vat_settings->tax_rate())
        amounts = SaleAmounts::of(_cart, *_vat_settings);
    const bool vat = amounts.has_value();
    if (vat) {
        const QString rate = QString::number(*_vat_settings->tax_rate(), 'g', 6);
        _row_vat_lbl->setText(
            t(_vat_settings->prices_include_vat ? QStringLiteral("pos_vat_included") : QStringLiteral("pos_vat_added"),
              {{"rate", rate}}));
        _lbl_vat->setText(baht_spaced(amounts->tax));
    }
    _lbl_vat->setVisible(vat);
    _row_vat_lbl->setVisible(vat);
    _lbl_total->setText(baht_spaced(vat ? amounts->total : _cart.payable()));
    _show_discount_state();
    _customer.show_cart(
        _cart, vat ? amounts->total : _cart.payable(),
        vat ? std::optional<CustomerVat>({*_vat_settings->tax_rate(), _vat_settings->prices_include_vat, amounts->tax})
            : std::nullopt);
}

void POSScreen::_show_discount_state()
{
    bool needs_owner = false;
    double limit = 0.0;
    // Read only with a discount, which most sales have none of: a scan costs no settings read.
    if (_cart.discount() > 0 && !_cart.discount_approval() && !_shop.access.may(Permission::DiscountAboveLimit)) {
        run_action(
            this, QStringLiteral("Discount"), QStringLiteral("pos_lookup_failed"),
            [&] {
                limit = _shop.store.settings().load().discount_limit;
                needs_owner = round_to(_cart.discount(), 2) > round_to(limit, 2);
            },
            false);
    }
    if (needs_owner) {
        // An amount is never broken between the sign and its figures.
        const auto whole = [](double amount) { return baht_spaced(amount).replace(QLatin1Char(' '), QChar(0x00A0)); };
        _discount_note->setText(t(QStringLiteral("pos_discount_approve_again"),
                                  {{"discount", whole(_cart.discount())}, {"limit", whole(limit)}}));
    }
    _discount_note->setVisible(needs_owner);
}

void POSScreen::_set_discount()
{
    auto* input = new QInputDialog(this);
    input->setObjectName(QStringLiteral("discount_input"));
    input->setAttribute(Qt::WA_DeleteOnClose);
    input->setInputMode(QInputDialog::DoubleInput);
    input->setWindowTitle(t(QStringLiteral("pos_discount")));
    // Never more than the sale, nor than any amount may be: the box says how much at most.
    const double most = std::min(_cart.subtotal(), MAX_AMOUNT);
    input->setLabelText(t(QStringLiteral("pos_discount")) + QStringLiteral(" (THB):\n")
                        + t(QStringLiteral("pos_discount_at_most"), {{"max", baht_spaced(most)}}));
    input->setDoubleRange(0.0, most);
    input->setDoubleDecimals(2);
    input->setDoubleValue(_cart.discount());
    connect(input, &QInputDialog::doubleValueSelected, this, [this](double value) {
        // The approval is the cart's, for this discount on these lines (see Cart::discount_approval).
        const auto give = [this, value](std::optional<Approval> approval) {
            _cart.set_discount(value, std::move(approval));
            _update_totals();
        };
        if (_shop.access.may(Permission::DiscountAboveLimit)) {
            give(std::nullopt);
            return;
        }
        // A cashier gives up to the owner's limit alone; above it, the owner approves.
        double limit = 0.0;
        try {
            limit = _shop.store.settings().load().discount_limit;
        } catch (const std::exception& e) {
            report_failure(this, QStringLiteral("Discount"), QStringLiteral("pin_failed"), e, false);
        }
        if (value <= limit + 1e-9) {
            give(std::nullopt);
            return;
        }
        // The approval goes with the cart to its sale, which the store lets through once.
        ask_owner(this, _shop.access, {Permission::DiscountAboveLimit},
                  t(QStringLiteral("perm_discount"), {{"limit", baht_spaced(limit)}}), give);
    });
    input->open();
}

void POSScreen::_change_line_price()
{
    // The line marked is the one the cashier sees chosen: the last added or clicked.
    const QModelIndexList marked = _cart_table->selectionModel()->selectedRows();
    const QModelIndex line = marked.isEmpty() ? _cart_table->currentIndex() : marked.first();
    if (!line.isValid() || line.row() >= _cart.size()) {
        _show_notice(t(QStringLiteral("pos_line_price_pick")));
        return;
    }
    _change_line_price_of(line.row());
}

void POSScreen::_change_line_price_of(int row)
{
    if (row < 0 || row >= _cart.size())
        return;
    const CartLine& line = _cart.line(row);
    auto* input = new QInputDialog(this);
    input->setObjectName(QStringLiteral("line_price_input"));
    input->setAttribute(Qt::WA_DeleteOnClose);
    input->setInputMode(QInputDialog::DoubleInput);
    input->setWindowTitle(t(QStringLiteral("pos_line_price")));
    input->setLabelText(t(QStringLiteral("pos_line_price_label"),
                          {{"name", line.name}, {"price", baht_spaced(line.list_price.value_or(line.price))}}));
    // A price is never below 0 nor above the most any amount may be.
    input->setDoubleRange(0.0, MAX_AMOUNT);
    input->setDoubleDecimals(2);
    input->setDoubleValue(line.price);
    const std::int64_t product_id = line.product_id;
    connect(input, &QInputDialog::doubleValueSelected, this, [this, product_id](double price) {
        // The line is found again by its product: one line a product in a cart.
        for (int i = 0; i < _cart.size(); ++i) {
            if (_cart.line(i).product_id == product_id) {
                _sell_line_at(i, price, [this, i] {
                    _refresh_cart();
                    _show_line(i);
                });
                return;
            }
        }
    });
    input->open();
}

void POSScreen::_sell_line_at(int row, double price, std::function<void()> then)
{
    const CartLine& line = _cart.line(row);
    const double list_price = line.list_price.value_or(line.price);
    const double cut = price_cut(list_price, price, line.quantity, line.weighed);
    double limit = 0.0;
    if (!_shop.access.may(Permission::LinePriceAboveLimit)) {
        try {
            limit = _shop.store.settings().load().line_price_limit;
        } catch (const std::exception& e) {
            // The limit unread, the owner approves any cut; the store checks it again.
            report_failure(this, QStringLiteral("Line price"), QStringLiteral("pin_failed"), e, false);
        }
    }
    const auto sell = [this, row, price, then](std::optional<Approval> approval) {
        if (row < _cart.size() && _cart.set_price(row, price, std::move(approval)))
            then();
    };
    if (_shop.access.may(Permission::LinePriceAboveLimit) || round_to(cut, 2) <= round_to(limit, 2)) {
        sell(std::nullopt);
        return;
    }
    const QString what = t(QStringLiteral("perm_line_price_of"),
                           {{"quantity", shown_line_quantity(line.quantity, line.weighed)},
                            {"name", line.name},
                            {"price", baht_spaced(price)},
                            {"was", baht_spaced(list_price)},
                            {"cut", baht_spaced(cut)},
                            {"limit", baht_spaced(limit)}});
    // The approval goes with this line alone to its sale, which the store lets through once.
    ask_owner(this, _shop.access, {Permission::LinePriceAboveLimit}, what, sell);
}

bool POSScreen::_ask_owner_at_payment(const PermissionRefused& refusal, const ShopSettings& settings,
                                      QDialog* payment_dialog, const PayAgain& again)
{
    if (refusal.why != PermissionRefused::Why::NeedsOwner)
        return false;
    if (refusal.permissions == Permissions{Permission::DiscountAboveLimit}) {
        // The cart changed after the owner approved its discount, or nobody approved it:
        // the owner sees the discount as it stands now, before the money is taken.
        _approve_discount_at_payment(settings, payment_dialog, again);
        return true;
    }
    if (refusal.permissions == Permissions{Permission::LinePriceAboveLimit})
        return _approve_line_price_at_payment(settings, payment_dialog, again);
    return false;
}

bool POSScreen::_approve_line_price_at_payment(const ShopSettings& settings, QDialog* payment_dialog,
                                               const PayAgain& again)
{
    // The first line below its catalogue price as the store holds it, with no approval still
    // unused: its quantity changed after the owner approved it, a failed try used its
    // approval, it came back from a held cart, or the catalogue's price rose meanwhile.
    for (int row = 0; row < _cart.size(); ++row) {
        const CartLine& line = _cart.line(row);
        if (line.price_approval && !line.price_approval->used())
            continue;
        std::optional<ProductRow> product;
        try {
            product = _shop.store.catalogue().get_product_by_id(line.product_id);
        } catch (const std::exception&) {
            return false; // the sale's own failure is what the cashier is told
        }
        const double cut = price_cut(product ? product->price : 0.0, line.price, line.quantity, line.weighed);
        if (!product || round_to(cut, 2) <= 0)
            continue;
        const QString what = t(QStringLiteral("perm_line_price_of"),
                               {{"quantity", shown_line_quantity(line.quantity, line.weighed)},
                                {"name", line.name},
                                {"price", baht_spaced(line.price)},
                                {"was", baht_spaced(product->price)},
                                {"cut", baht_spaced(cut)},
                                {"limit", baht_spaced(settings.line_price_limit)}});
        const QPointer<QDialog> dialog = payment_dialog;
        const bool had_dialog = payment_dialog != nullptr;
        const std::int64_t product_id = line.product_id;
        ask_owner(payment_dialog ? static_cast<QWidget*>(payment_dialog) : this, _shop.access,
                  {Permission::LinePriceAboveLimit}, what,
                  [this, product_id, again, dialog, had_dialog](const Approval& approval) {
                      for (int i = 0; i < _cart.size(); ++i) {
                          // The same price, approved: nothing else of the cart changes.
                          if (_cart.line(i).product_id == product_id)
                              _cart.set_price(i, _cart.line(i).price, approval);
                      }
                      if (!had_dialog || dialog)
                          again(dialog);
                  });
        return true;
    }
    return false;
}

void POSScreen::_clear_cart()
{
    if (_cart.empty())
        return;
    if (MessageBox::question(this, t(QStringLiteral("pos_clear")), t(QStringLiteral("confirm_delete")))
        != MessageBox::Yes)
        return;
    _cart.clear();
    _page_notice->hide();
    _refresh_cart();
}

// ---- hold and recall -------------------------------------------------------------

void POSScreen::_hold_cart()
{
    if (_cart.empty()) {
        _show_notice(t(QStringLiteral("hold_empty")));
        return;
    }
    const QString summary
        = t(QStringLiteral("hold_summary"), {{"lines", QString::number(_cart.size())}, {"total", _lbl_total->text()}});
    auto* dialog = new HoldDialog(summary, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &HoldDialog::hold_confirmed, this, [this, dialog](const QString& note) {
        act(dialog, _shop.access, {QStringLiteral("Hold"), QStringLiteral("hold_failed"), QString()},
            [this, dialog, note](const Actor& actor) {
                HeldCarts(_shop.store).hold(_cart, note, actor);
                _cart.clear();
                _refresh_cart();
                dialog->accept();
                _show_notice(t(QStringLiteral("hold_done")));
                _count_held();
            });
    });
    dialog->open();
}

void POSScreen::_show_held_carts()
{
    std::vector<HeldCart> carts;
    bool read = false;
    run_action(this, QStringLiteral("Hold"), QStringLiteral("held_failed"), [&] {
        carts = HeldCarts(_shop.store).list();
        read = true;
    });
    if (!read)
        return;
    if (carts.empty()) {
        _show_notice(t(QStringLiteral("held_none")));
        _count_held();
        return;
    }
    auto* dialog = new HeldCartsDialog(carts, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &HeldCartsDialog::recall_requested, this, [this, dialog](std::int64_t id) { _recall(id, dialog); });
    connect(dialog, &HeldCartsDialog::discard_requested, this,
            [this, dialog](std::int64_t id) { _discard(id, dialog); });
    dialog->open();
}

void POSScreen::_recall(std::int64_t id, QDialog* list)
{
    // The cart in hand is never dropped nor mixed with another: it is sold or held first.
    if (!_cart.empty()) {
        MessageBox::information(list, t(QStringLiteral("held_title")), t(QStringLiteral("held_cart_in_hand")));
        return;
    }
    act(list, _shop.access, {QStringLiteral("Hold"), QStringLiteral("held_failed"), QString()},
        [this, id, list](const Actor& actor) {
            HeldCart held = HeldCarts(_shop.store).recall(id, actor);
            _read_vat_settings();
            _cart.restore(std::move(held.lines), held.discount);
            _sale_started();
            _refresh_cart();
            if (_cart.size() > 0)
                _show_line(_cart.size() - 1);
            list->accept();
            _count_held();
        });
}

void POSScreen::_discard(std::int64_t id, QDialog* list)
{
    if (MessageBox::question(list, t(QStringLiteral("held_discard")), t(QStringLiteral("held_discard_ask")))
        != MessageBox::Yes)
        return;
    act(list, _shop.access, {QStringLiteral("Hold"), QStringLiteral("held_failed"), QString()},
        [this, id, list](const Actor& actor) {
            HeldCarts(_shop.store).discard(id, actor);
            list->accept();
            _count_held();
        });
}

void POSScreen::_count_held()
{
    std::size_t held = 0;
    run_action(
        this, QStringLiteral("Hold"), QStringLiteral("held_failed"),
        [&] { held = HeldCarts(_shop.store).list().size(); }, false);
    _btn_held->setText(QStringLiteral("▶  ") + t(QStringLiteral("held_button"), {{"count", QString::number(held)}}));
}

// ---- the scanner -------------------------------------------------------------------

void POSScreen::on_barcode(const QString& code)
{
    run_action(
        this, QStringLiteral("POS"), QStringLiteral("pos_lookup_failed"),
        [&] {
            if (_take_scale_code(code))
                return;
            const std::optional<BarcodeHit> hit = Packs(_shop.store).find_barcode(code);
            if (hit) {
                add_to_cart(hit->product, hit->pack);
                return;
            }
            _search_input->setText(code);
            _do_search(code);
        },
        false);
}

void POSScreen::_add_return_button()
{
    _returns = new ReturnCounter(_shop, this);
    // Clicked only, as Hold: no key the scanner sends opens it.
    _btn_return = new QPushButton(this);
    _btn_return->setObjectName(QStringLiteral("btn_return"));
    _btn_return->setFocusPolicy(Qt::NoFocus);
    _btn_return->setMinimumHeight(36);
    connect(_btn_return, &QPushButton::clicked, _returns, &ReturnCounter::open);
}

void POSScreen::_scanned_in_dialog(const QString& code, QWidget* dialog)
{
    // Goods scanned back into a return are the return's, not the next sale's.
    if (auto* goods_back = qobject_cast<ReturnDialog*>(dialog)) {
        goods_back->scanned(code);
        return;
    }
    if (_slip_scanned(code, dialog))
        return;
    // Kept only for a cart in view: a dialog of another page closes onto that page.
    const bool kept = isVisible();
    if (kept)
        _waiting_scans << code;
    auto* hint = dialog->findChild<QLabel*>(QStringLiteral("scan_hint"));
    if (!hint) {
        hint = new QLabel(dialog);
        hint->setObjectName(QStringLiteral("scan_hint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral(
            "QLabel { background: #f39c12; color: white; font-weight: bold; border-radius: 6px; padding: 8px; }"));
    }
    const bool paying = qobject_cast<PaymentDialog*>(dialog) || qobject_cast<SplitPaymentDialog*>(dialog);
    const QString key = paying ? QStringLiteral("scan_finish_payment") : QStringLiteral("scan_close_dialog");
    hint->setText(kept ? t(key) + QLatin1Char('\n') + t(QStringLiteral("scan_kept"), {{"code", code}}) : t(key));
    hint->setFixedWidth(std::max(200, dialog->width() - 24));
    hint->adjustSize();
    hint->move((dialog->width() - hint->width()) / 2, 8);
    hint->raise();
    hint->show();
    QTimer::singleShot(4000, hint, &QLabel::hide);
    if (kept && _waiting_on != dialog) {
        _waiting_on = dialog;
        if (auto* closing = qobject_cast<QDialog*>(dialog))
            connect(closing, &QDialog::finished, this, [this] {
                // After the dialog's own outcome (a sale stored, the cart emptied).
                QTimer::singleShot(0, this, &POSScreen::_deliver_waiting_scans);
            });
    }
}

void POSScreen::_deliver_waiting_scans()
{
    if (auto* still_open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // Another dialog came up meanwhile: its closing delivers them.
        if (_waiting_on != still_open) {
            _waiting_on = still_open;
            connect(still_open, &QDialog::finished, this,
                    [this] { QTimer::singleShot(0, this, &POSScreen::_deliver_waiting_scans); });
        }
        return;
    }
    const QStringList codes = std::exchange(_waiting_scans, {});
    _waiting_on = nullptr;
    if (!isVisible()) {
        for (const QString& code : codes)
            console_line(QStringLiteral("[POS] A code scanned away from the sales page was not added: %1").arg(code));
        return;
    }
    for (const QString& code : codes)
        on_barcode(code);
}

// ---- the customer's transfer slip ----------------------------------------------------

void POSScreen::_check_slips_with_store(PaymentDialog* dialog)
{
    dialog->set_slip_check([this](const QString& reference) -> std::optional<std::int64_t> {
        if (const std::optional<StoredSlip> stored = PaymentSlips(_shop.store).find(reference))
            return stored->sale_id;
        return std::nullopt;
    });
}

bool POSScreen::_slip_scanned(const QString& code, QWidget* dialog)
{
    auto* payment = qobject_cast<PaymentDialog*>(dialog);
    return payment && payment->take_scan(code);
}

std::optional<PromptPaySlip> POSScreen::_slip_of(QDialog* payment_dialog)
{
    if (auto* payment = qobject_cast<PaymentDialog*>(payment_dialog))
        return payment->slip();
    return std::nullopt;
}

void POSScreen::_slip_refused_by_store(const SlipAlreadyUsed& used, QDialog* payment_dialog)
{
    // Another till stored a sale with the same slip a moment ago: nothing of this sale is
    // stored, and the dialog stays open to be confirmed without the slip.
    report_failure(this, QStringLiteral("Checkout"), QStringLiteral("pos_sale_failed"), used, false);
    if (auto* payment = qobject_cast<PaymentDialog*>(payment_dialog))
        payment->refuse_slip(used.sale_id);
}

// ---- checkout ------------------------------------------------------------------------

bool POSScreen::_ready_to_pay(const std::function<void()>& again)
{
    if (_cart.empty()) {
        MessageBox::information(this, t(QStringLiteral("pos_cart")), t(QStringLiteral("pos_empty_cart")));
        return false;
    }
    // A till that keeps shifts sells only within one: the first sale asks to open it, then goes on.
    return _shift_bar->ready_to_sell(again);
}

std::optional<std::pair<ShopSettings, SaleAmounts>> POSScreen::_amounts_to_pay()
{
    ShopSettings settings = _shop.store.settings().load();
    // What the payment asks is what the page shows.
    _vat_settings = std::make_unique<ShopSettings>(settings);
    _update_totals();
    if (!settings.tax_rate()) {
        // Nothing failed but the setting: what to mend, and where, comes first.
        const UnreadableVatRate unreadable(settings.tax_rate_text);
        report_failure(this, QStringLiteral("Checkout"), QStringLiteral("pos_checkout_stopped"), unreadable, false);
        MessageBox::warning(this, t(QStringLiteral("msg_error")), explain_failure(unreadable));
        return std::nullopt;
    }
    const SaleAmounts amounts = SaleAmounts::of(_cart, settings);
    if (!amount_in_range(amounts.subtotal) || !amount_in_range(amounts.total)) {
        MessageBox::warning(this, t(QStringLiteral("pos_cart")),
                            t(QStringLiteral("pos_sale_too_large"), {{"max", baht_spaced(MAX_AMOUNT)}}));
        return std::nullopt;
    }
    return std::make_pair(std::move(settings), amounts);
}

void POSScreen::_checkout(PaymentType payment)
{
    if (!_ready_to_pay([this, payment] { _checkout(payment); }))
        return;
    run_action(this, QStringLiteral("Checkout"), QStringLiteral("pos_checkout_stopped"), [&] {
        const auto to_pay = _amounts_to_pay();
        if (!to_pay)
            return;
        const ShopSettings& settings = to_pay->first;
        const SaleAmounts& amounts = to_pay->second;
        if (payment == PaymentType::PromptPay && format_2f(amounts.total) == QLatin1String("0.00")) {
            // Nothing to pay: a code without an amount would let the customer pay any sum.
            _complete_sale(payment, amounts, 0.0, settings, nullptr);
            return;
        }
        auto* dialog = new PaymentDialog(payment, amounts.total, settings, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (payment == PaymentType::PromptPay && !settings.promptpay_id.isEmpty()) {
            try {
                _customer.show_promptpay(build_payload(settings.promptpay_id, amounts.total), amounts.total);
            } catch (const std::invalid_argument&) {
                // The dialog tells the cashier what is wrong with the ID; the customer sees the cart.
            }
        }
        // A payment given up: the customer sees the cart again.
        connect(dialog, &QDialog::rejected, this, &POSScreen::_update_totals);
        _check_slips_with_store(dialog);
        connect(dialog, &PaymentDialog::payment_confirmed, this,
                [this, dialog, payment, amounts, settings](double received) {
                    // Closed only once the sale is stored: a failure keeps the amount typed.
                    _complete_sale(payment, amounts, received, settings, dialog);
                });
        dialog->open();
    });
}

void POSScreen::_checkout_in_parts()
{
    if (!_ready_to_pay([this] { _checkout_in_parts(); }))
        return;
    run_action(this, QStringLiteral("Checkout"), QStringLiteral("pos_checkout_stopped"), [&] {
        const auto to_pay = _amounts_to_pay();
        if (!to_pay)
            return;
        const ShopSettings& settings = to_pay->first;
        const SaleAmounts& amounts = to_pay->second;
        auto* dialog = new SplitPaymentDialog(amounts.total, settings, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The customer sees the code of the part being paid, and the cart between parts.
        connect(dialog, &SplitPaymentDialog::promptpay_shown, this,
                [this](const QString& payload, double amount) { _customer.show_promptpay(payload, amount); });
        connect(dialog, &SplitPaymentDialog::promptpay_done, this, &POSScreen::_update_totals);
        connect(dialog, &QDialog::rejected, this, &POSScreen::_update_totals);
        connect(dialog, &SplitPaymentDialog::parts_confirmed, this,
                [this, dialog, amounts, settings](const Tenders& parts) {
                    if (parts.size() == 1) {
                        const Tender& only = parts.front();
                        _complete_sale(only.method, amounts, only.received.value_or(amounts.total), settings, dialog);
                        return;
                    }
                    _complete_sale_in_parts(parts, amounts, settings, dialog);
                });
        dialog->open();
    });
}

void POSScreen::_tell_sale_not_saved(const std::exception& e)
{
    // A commit the store could not confirm may have stored the sale: the person is told so,
    // and the same cart taken again is stored once under its key.
    const auto* store_error = dynamic_cast<const StoreError*>(&e);
    const bool unconfirmed = store_error && store_error->commit_unconfirmed();
    report_failure(this, QStringLiteral("Checkout"),
                   unconfirmed ? QStringLiteral("pos_sale_unconfirmed_short") : QStringLiteral("pos_sale_failed"), e,
                   false);
    MessageBox::critical(
        this,
        t(unconfirmed ? QStringLiteral("pos_sale_unconfirmed_title") : QStringLiteral("pos_sale_not_saved_title")),
        t(unconfirmed ? QStringLiteral("pos_sale_unconfirmed") : QStringLiteral("pos_sale_not_saved"),
          {{"error", explain_failure(e)}}));
}

void POSScreen::_complete_sale_in_parts(const Tenders& parts, const SaleAmounts& amounts, const ShopSettings& settings,
                                        QDialog* payment_dialog)
{
    CompletedSale sale;
    try {
        sale = _shop.checkout.complete_in_parts(_cart, amounts, parts, settings, _shop.access.actor());
    } catch (const PermissionRefused& refusal) {
        // As for a sale paid one way: the owner approves, then the same parts are stored.
        const PayAgain again = [this, parts, amounts, settings](QDialog* dialog) {
            _complete_sale_in_parts(parts, amounts, settings, dialog);
        };
        if (!_ask_owner_at_payment(refusal, settings, payment_dialog, again))
            _tell_sale_not_saved(refusal);
        return;
    } catch (const std::exception& e) {
        _tell_sale_not_saved(e);
        return;
    }
    QString extra;
    if (sale.stored_before)
        extra = t(QStringLiteral("pos_sale_stored_before"));
    if (sale.receipt_name_taken)
        extra = t(QStringLiteral("doc_name_taken"), {{"taken", *sale.receipt_name_taken}, {"path", sale.receipt_path}});
    if (sale.receipt_error)
        extra = t(QStringLiteral("pos_receipt_not_written"), {{"error", *sale.receipt_error}});
    _cart.clear();
    _refresh_cart();
    // Paid in parts, the customer has handed over the whole total and the change, not only
    // the cash.
    _customer.show_thanks(sale.payment, sale.total, round_to(sale.total + sale.change, 2), sale.change);
    if (payment_dialog)
        payment_dialog->accept();
    _show_sale_banner(sale, extra);
    _load_quick_products();
    _print_after_sale(sale, settings);
}

void POSScreen::_approve_discount_at_payment(const ShopSettings& settings, QDialog* payment_dialog,
                                             const PayAgain& again)
{
    const QPointer<QDialog> dialog = payment_dialog;
    const bool had_dialog = payment_dialog != nullptr;
    const QString what = t(QStringLiteral("perm_discount_of"),
                           {{"discount", baht_spaced(_cart.discount())},
                            {"subtotal", baht_spaced(_cart.subtotal())},
                            {"limit", baht_spaced(settings.discount_limit)}});
    ask_owner(payment_dialog ? static_cast<QWidget*>(payment_dialog) : this, _shop.access,
              {Permission::DiscountAboveLimit}, what, [this, again, dialog, had_dialog](const Approval& approval) {
                  // Approved for the discount as it stands on the lines as they stand.
                  _cart.set_discount(_cart.discount(), approval);
                  _update_totals();
                  if (!had_dialog || dialog)
                      again(dialog);
              });
}

void POSScreen::_complete_sale(PaymentType payment, const SaleAmounts& amounts, double received,
                               const ShopSettings& settings, QDialog* payment_dialog)
{
    CompletedSale sale;
    try {
        sale = _shop.checkout.complete(_cart, amounts, payment, received, settings, _shop.access.actor(),
                                       _slip_of(payment_dialog));
    } catch (const SlipAlreadyUsed& used) {
        _slip_refused_by_store(used, payment_dialog);
        return;
    } catch (const PermissionRefused& refusal) {
        const PayAgain again = [this, payment, amounts, received, settings](QDialog* dialog) {
            _complete_sale(payment, amounts, received, settings, dialog);
        };
        if (!_ask_owner_at_payment(refusal, settings, payment_dialog, again))
            _tell_sale_not_saved(refusal);
        return;
    } catch (const std::exception& e) {
        // The cart, the discount and what was typed stay: the same sale can be taken again,
        // and is stored once under the cart's key even when the lost commit had stored it.
        _tell_sale_not_saved(e);
        return;
    }
    QString extra;
    if (payment == PaymentType::PromptPay && format_2f(sale.total) == QLatin1String("0.00"))
        extra = t(QStringLiteral("pos_free_sale_note"));
    if (sale.stored_before)
        extra = t(QStringLiteral("pos_sale_stored_before"));
    if (sale.receipt_name_taken)
        extra = t(QStringLiteral("doc_name_taken"), {{"taken", *sale.receipt_name_taken}, {"path", sale.receipt_path}});
    if (sale.receipt_error)
        extra = t(QStringLiteral("pos_receipt_not_written"), {{"error", *sale.receipt_error}});
    _cart.clear();
    _refresh_cart();
    _customer.show_thanks(sale.payment, sale.total, sale.received, sale.change);
    if (payment_dialog)
        payment_dialog->accept();
    _show_sale_banner(sale, extra);
    _load_quick_products();
    _print_after_sale(sale, settings);
}

void POSScreen::_show_sale_banner(const CompletedSale& sale, const QString& extra)
{
    QString text = t(QStringLiteral("pos_sale_saved"), {{"id", QString::number(sale.id)}, {"total", baht(sale.total)}});
    if (sale.payment == PaymentType::Cash)
        text += t(QStringLiteral("pos_sale_change"), {{"change", baht(sale.change)}});
    text.replace(QLatin1Char('\n'), QStringLiteral("   "));
    if (!extra.isEmpty())
        text += QLatin1Char('\n') + extra;
    const bool warn = sale.receipt_error.has_value() || sale.receipt_name_taken.has_value();
    _sale_banner->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 6px; padding: 8px;"
                       " font-weight: bold; font-size: 14px; }")
            .arg(warn ? QStringLiteral("#d35400") : QStringLiteral("#27ae60")));
    _sale_banner->setText(QStringLiteral("✓  ") + text);
    _sale_banner->show();
    _last_sale = sale;
    _banner_fresh = true;
    _page_notice->hide();
}

// ---- the receipt printer, the drawer and the backups -----------------------------------

void POSScreen::_print_after_sale(const CompletedSale& sale, const ShopSettings& settings)
{
    const std::uint64_t job
        = _shop.printer.after_sale(settings.printer, sale.receipt_lines, sale.payment == PaymentType::Cash);
    if (job)
        _print_jobs[job] = sale.id;
}

void POSScreen::_open_drawer()
{
    // Opened without a sale: the owner's to allow, and on the record before the drawer moves.
    // A till without a printer has no drawer to open: the printer says so, and nothing is recorded.
    act(this, _shop.access, {QStringLiteral("Drawer"), QStringLiteral("pos_drawer_failed"), QString()},
        [this](const Actor& actor) {
            const PrinterSettings printer = _shop.store.settings().load().printer;
            if (printer.kind != PrinterKind::None)
                _shop.store.shifts().open_drawer(actor);
            _print_jobs[_shop.printer.open_drawer(printer)] = 0;
        });
}

void POSScreen::_on_printed(const PrintResult& result)
{
    const auto found = _print_jobs.find(result.job);
    if (found == _print_jobs.end())
        return; // a job of another page (a reprint, a test page)
    const std::int64_t sale_id = found->second;
    _print_jobs.erase(found);
    if (result.ok)
        return;
    // On the page and the status line, never in a box: the next customer is already
    // being scanned, and the sale itself is stored.
    const std::runtime_error failure(result.message.toStdString());
    if (sale_id == 0) {
        report_failure(this, QStringLiteral("Drawer"), QStringLiteral("pos_drawer_failed"), failure, false);
        _show_notice(t(QStringLiteral("pos_drawer_not_opened"), {{"error", result.message}}));
    } else {
        report_failure(this, QStringLiteral("Printer"), QStringLiteral("pos_print_failed"), failure, false);
        _show_notice(t(QStringLiteral("pos_receipt_not_printed"),
                       {{"id", QString::number(sale_id)}, {"error", result.message}}));
    }
}

void POSScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _read_vat_settings();
    _update_totals();
    _count_held();
    _show_backup_warning();
    _shift_bar->refresh();
}

void POSScreen::_show_backup_warning()
{
    bool overdue = false;
    // A store that cannot be read says so on the status line; the page still sells.
    run_action(
        this, QStringLiteral("Backup"), QStringLiteral("pos_backup_unknown"),
        [&] { overdue = Backups(_shop.store).overdue(); }, false);
    _backup_warning->setText(
        t(QStringLiteral("pos_backup_overdue"), {{"days", QString::number(Backups::STALE_AFTER_DAYS)}}));
    _backup_warning->setVisible(overdue);
}

} // namespace kestrova
