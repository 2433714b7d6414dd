/*
 * Runs the till's sale page: a left column for finding products by search, scan or quick button,
 * and a right column holding the cart, its totals and the checkout buttons. Every way of picking a
 * product ends in add_to_cart, which edits the cart vector and redraws through _refresh_cart and
 * _update_totals; cart and discount are the only sale state. Checkout reads the settings, works
 * out the amounts and runs a blocking PaymentDialog, then saves the sale, writes a receipt,
 * reports and resets. The cart is cleared only after the sale is stored, so a failed save leaves
 * everything in place for another try.
 */
#include "ui/pos_screen.h"
#include "ui/fonts.h"

#include "core/barcode.h"
#include "core/console.h"
#include "core/money.h"
#include "core/receipt.h"
#include "core/translation.h"
#include "ui/payment_dialog.h"
#include "ui/table_setup.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace kestrova {

namespace {

// Shared by every quick button; the hover and pressed states darken the background.
const char* const QUICK_BUTTON_STYLE = R"(
QPushButton {
    background: #ecf0f1;
    border: 1px solid #bdc3c7;
    border-radius: 8px;
    font-size: 11px;
    padding: 4px;
}
QPushButton:hover { background: #d5dbdb; }
QPushButton:pressed { background: #aab7b8; }
)";

// The remove button shows only a red bold cross, with no frame or background.
const char* const REMOVE_BUTTON_STYLE = "QPushButton { color: #e74c3c; font-weight: bold; border: none; background: transparent; }";

// Each call makes a new item; the table that receives it through setItem takes ownership.
QTableWidgetItem* text_item(const QString& text)
{
    return new QTableWidgetItem(text);
}

// Reuses the cell's item when there is one, so redrawing a long cart rewrites text rather than
// making new items.
void set_cell_text(QTableWidget* table, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, text_item(text));
}

} // namespace

POSScreen::POSScreen(QWidget* parent)
    : QWidget(parent)
{
    // The page itself takes the keyboard when nothing on it does, so that a scanner's
    // keys reach the capture instead of a button of the sidebar.
    setFocusPolicy(Qt::StrongFocus);
    // The scanner is fed raw key presses by keyPressEvent and emits barcode_scanned, which
    // on_barcode handles.
    scanner = new BarcodeScannerInput(this);
    connect(scanner, &BarcodeScannerInput::barcode_scanned, this, &POSScreen::on_barcode);
    _build_ui();
    _load_quick_products();
    // Ties retranslate_ui to this listener name, so every text set there can be rewritten after
    // construction; _build_ui has already run it once.
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void POSScreen::_build_ui()
{
    auto* root = new QHBoxLayout(this);
    root->setSpacing(12);
    root->setContentsMargins(12, 12, 12, 12);

    // Left column: finding products.
    auto* left = new QVBoxLayout();
    left->setSpacing(8);

    auto* search_row = new QHBoxLayout();
    search_input = new QLineEdit(this);
    search_input->setMinimumHeight(44);
    search_input->setFont(sized_font(search_input->font(), 13));
    connect(search_input, &QLineEdit::returnPressed, this, &POSScreen::_on_search_enter);
    connect(search_input, &QLineEdit::textChanged, this, &POSScreen::_on_search_changed);
    search_row->addWidget(search_input);
    search_clear_btn = new QPushButton(QStringLiteral("✕"), this);
    search_clear_btn->setFixedSize(44, 44);
    connect(search_clear_btn, &QPushButton::clicked, search_input, &QLineEdit::clear);
    search_row->addWidget(search_clear_btn);
    left->addLayout(search_row);

    // Three columns, name, price and stock, filled by _do_search row for row with _result_rows;
    // the table stays hidden until a search finds something.
    search_results = new QTableWidget(0, 3, this);
    setup_data_table(search_results);
    search_results->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    search_results->setMaximumHeight(200);
    search_results->hide();
    // A double-click adds the current row; _add_from_search reads the selected row number, not the
    // clicked cell.
    connect(search_results, &QTableWidget::cellDoubleClicked, this, [this] { _add_from_search(); });
    left->addWidget(search_results);

    quick_lbl = new QLabel(this);
    quick_lbl->setFont(sized_font(quick_lbl->font(), 11, true));
    left->addWidget(quick_lbl);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent; setWidget hands it to the scroll area, which then owns it.
    quick_grid_widget = new QWidget();
    quick_grid = new QGridLayout(quick_grid_widget);
    quick_grid->setSpacing(8);
    // Buttons keep their size and gather at the top, however few products there are.
    quick_grid->setAlignment(Qt::AlignTop);
    scroll->setWidget(quick_grid_widget);
    left->addWidget(scroll);

    // Right column: the sale being rung up.
    auto* right = new QVBoxLayout();
    right->setSpacing(8);

    cart_lbl = new QLabel(this);
    cart_lbl->setFont(sized_font(cart_lbl->font(), 13, true));
    right->addWidget(cart_lbl);

    // Five columns: item, price, a quantity spin box, line total and a remove button. Columns 2
    // and 4 hold widgets, not items.
    cart_table = new QTableWidget(0, 5, this);
    setup_data_table(cart_table);
    cart_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The right column is narrow: price, quantity and total take what they need, so
    // the remove button never slides out of view behind a scroll bar.
    for (int column = 1; column <= 3; ++column)
        cart_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    cart_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Fixed);
    cart_table->setColumnWidth(4, 36);
    right->addWidget(cart_table);

    auto* totals = new QFrame(this);
    totals->setFrameShape(QFrame::StyledPanel);
    auto* totals_layout = new QVBoxLayout(totals);
    totals_layout->setSpacing(6);
    // _total_row returns the value label first and the title second, so the lbl_ fields get the
    // figures and the _row_ fields get the words that retranslate_ui rewrites.
    std::tie(lbl_subtotal, _row_subtotal_lbl) = _total_row(totals_layout, QString());
    std::tie(lbl_discount, _row_discount_lbl) = _total_row(totals_layout, QString());
    auto* rule = new QFrame(totals);
    rule->setFrameShape(QFrame::HLine);
    totals_layout->addWidget(rule);
    std::tie(lbl_total, _row_total_lbl) = _total_row(totals_layout, QString(), true);
    right->addWidget(totals);

    disc_btn = new QPushButton(this);
    connect(disc_btn, &QPushButton::clicked, this, &POSScreen::_set_discount);
    right->addWidget(disc_btn);

    btn_cash = new QPushButton(this);
    btn_cash->setMinimumHeight(52);
    btn_cash->setFont(sized_font(btn_cash->font(), 13, true));
    btn_cash->setStyleSheet(QStringLiteral("QPushButton { background: #2ecc71; color: white; border-radius: 8px; }"));
    connect(btn_cash, &QPushButton::clicked, this, [this] { _checkout(QStringLiteral("cash")); });
    right->addWidget(btn_cash);

    btn_qr = new QPushButton(this);
    btn_qr->setMinimumHeight(52);
    btn_qr->setFont(sized_font(btn_qr->font(), 13, true));
    btn_qr->setStyleSheet(QStringLiteral("QPushButton { background: #3498db; color: white; border-radius: 8px; }"));
    connect(btn_qr, &QPushButton::clicked, this, [this] { _checkout(QStringLiteral("promptpay")); });
    right->addWidget(btn_qr);

    btn_clear = new QPushButton(this);
    btn_clear->setMinimumHeight(36);
    btn_clear->setStyleSheet(QStringLiteral("QPushButton { background: #e74c3c; color: white; border-radius: 6px; }"));
    connect(btn_clear, &QPushButton::clicked, this, &POSScreen::_clear_cart);
    right->addWidget(btn_clear);

    // Stretch factors 3 and 2 give the search side about three fifths of the spare width.
    root->addLayout(left, 3);
    root->addLayout(right, 2);

    retranslate_ui();
}

std::pair<QLabel*, QLabel*> POSScreen::_total_row(QVBoxLayout* layout, const QString& title, bool big)
{
    auto* row = new QHBoxLayout();
    auto* title_lbl = new QLabel(title, this);
    auto* value_lbl = new QLabel(baht_spaced(0.0), this);
    if (big) {
        title_lbl->setFont(sized_font(title_lbl->font(), 16, true));
        value_lbl->setFont(sized_font(value_lbl->font(), 16, true));
    }
    row->addWidget(title_lbl);
    row->addStretch();
    row->addWidget(value_lbl);
    layout->addLayout(row);
    // Titles start empty here and are filled in by retranslate_ui.
    return {value_lbl, title_lbl};
}

void POSScreen::retranslate_ui()
{
    search_input->setPlaceholderText(t(QStringLiteral("pos_search")));
    search_results->setHorizontalHeaderLabels(
        {t(QStringLiteral("inv_col_name")), t(QStringLiteral("inv_col_price")), t(QStringLiteral("inv_col_stock"))});
    quick_lbl->setText(inline_text(QStringLiteral("Quick Select"), QStringLiteral("เลือกด่วน")));
    cart_lbl->setText(t(QStringLiteral("pos_cart")));
    cart_table->setHorizontalHeaderLabels({t(QStringLiteral("pos_col_item")), t(QStringLiteral("pos_col_price")),
                                           t(QStringLiteral("pos_col_qty")), t(QStringLiteral("pos_col_total")),
                                           QString()});
    _row_subtotal_lbl->setText(inline_text(QStringLiteral("Subtotal"), QStringLiteral("ยอดรวม")));
    _row_discount_lbl->setText(t(QStringLiteral("pos_discount")));
    _row_total_lbl->setText(t(QStringLiteral("pos_payable")));
    disc_btn->setText(inline_text(QStringLiteral("Set Discount"), QStringLiteral("ตั้งค่าส่วนลด")));
    // Only in English does the cash button gain the word Payment after the payment name.
    const QString payment_word = get_lang() == QLatin1String("en") ? QStringLiteral(" Payment") : QString();
    btn_cash->setText(QStringLiteral("💵  ") + t(QStringLiteral("pay_cash")) + payment_word);
    btn_qr->setText(QStringLiteral("📱  ") + t(QStringLiteral("pay_promptpay")));
    btn_clear->setText(QStringLiteral("🗑  ") + t(QStringLiteral("pos_clear")));
}

// ---- finding products ----------------------------------------------------------

void POSScreen::_on_search_changed(const QString& text)
{
    // Blanks count: a single letter and a blank already narrow the list.
    if (text.size() >= 2)
        _do_search(text);
    else
        search_results->hide();
}

void POSScreen::_on_search_enter()
{
    // Enter tries the whole trimmed text as a barcode first, so a scan typed into a focused search
    // field still adds the product at once.
    const QString text = search_input->text().trimmed();
    if (text.isEmpty())
        return;
    try {
        const std::optional<ProductRow> product = get_product_by_barcode(text);
        if (product) {
            add_to_cart(*product);
            search_input->clear();
            search_results->hide();
        } else {
            // When no product has that barcode, the text is treated as a search, whatever its
            // length.
            _do_search(text);
        }
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("POS"), QStringLiteral("Barcode lookup failed"), e);
    }
}

void POSScreen::_do_search(const QString& query)
{
    std::vector<ProductRow> rows;
    try {
        rows = search_products(query);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("POS"), QStringLiteral("Search failed"), e);
        // On failure the table keeps its previous rows, and _result_rows still matches them.
        return;
    }
    // _result_rows and the table rows are kept index for index; _add_from_search depends on it.
    _result_rows = std::move(rows);
    search_results->setRowCount(int(_result_rows.size()));
    for (int i = 0; i < int(_result_rows.size()); ++i) {
        const ProductRow& product = _result_rows[i];
        search_results->setItem(i, 0, text_item(product.name));
        search_results->setItem(i, 1, text_item(baht(product.price)));
        search_results->setItem(i, 2, text_item(QString::number(product.stock)));
    }
    // An empty result hides the table rather than showing headers alone.
    search_results->setVisible(!_result_rows.empty());
}

void POSScreen::_add_from_search()
{
    const int row = search_results->currentRow();
    // currentRow is -1 when nothing is selected; the bound check also covers a row number beyond
    // _result_rows.
    if (row < 0 || row >= int(_result_rows.size()))
        return;
    // A copy: clearing the field below hides the table, and the next search replaces the rows.
    const ProductRow product = _result_rows[row];
    add_to_cart(product);
    search_input->clear();
    search_results->hide();
}

void POSScreen::_load_quick_products()
{
    // A quick button may be the sender of the click that led here, so the old buttons
    // go when control is back in the event loop; out of the layout and out of sight now.
    for (int i = quick_grid->count() - 1; i >= 0; --i) {
        // takeAt from the end keeps the remaining indices valid. The layout item is deleted now,
        // and the widget later.
        QLayoutItem* item = quick_grid->takeAt(i);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    std::vector<ProductRow> products;
    try {
        // If loading fails, the grid stays empty rather than showing stale buttons.
        products = get_first_products(QUICK_PRODUCTS);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("POS"), QStringLiteral("Quick products not loaded"), e);
        return;
    }
    // The count is capped at QUICK_PRODUCTS even if more rows come back.
    const int count = std::min<int>(QUICK_PRODUCTS, int(products.size()));
    for (int idx = 0; idx < count; ++idx) {
        const ProductRow& product = products[idx];
        auto* button = new QPushButton(product.name + QStringLiteral("\n") + baht_whole(product.price),
                                       quick_grid_widget);
        button->setMinimumSize(100, 64);
        button->setStyleSheet(QString::fromLatin1(QUICK_BUTTON_STYLE));
        // The product is copied into the lambda, stock included, so a button adds the row as of
        // its last load; _reset_after_sale reloads the buttons after each sale.
        connect(button, &QPushButton::clicked, this, [this, product] { add_to_cart(product); });
        // Three buttons per row: the fifth product, idx 4, sits at row 1, column 1.
        quick_grid->addWidget(button, idx / 3, idx % 3);
    }
}

// ---- the cart --------------------------------------------------------------------

void POSScreen::add_to_cart(const ProductRow& product)
{
    // A product with no stock on record is refused outright, even one already in the cart, using
    // the stock in the row passed in.
    if (product.stock <= 0) {
        QMessageBox::warning(this, QStringLiteral("Out of Stock"), QStringLiteral("%1 is out of stock.").arg(product.name));
        return;
    }
    for (CartItem& line : cart) {
        if (line.product_id == product.id) {
            // Stock is not checked here: the shelf may hold more than the books say.
            if (line.quantity >= MAX_QUANTITY)
                return;
            // Reached only below MAX_QUANTITY; at the cap a further add returns without any
            // message.
            ++line.quantity;
            _refresh_cart();
            return;
        }
    }
    // A new line starts at quantity 1, with the name and price copied from the row at this moment.
    cart.push_back(CartItem{product.id, product.barcode, product.name, product.price, 1});
    _refresh_cart();
}

void POSScreen::_refresh_cart()
{
    // The row controls are bound to row indices, not to products, so a row that stays
    // keeps its quantity box and remove button and only shows its new line. Making every
    // control anew on each scan would cost more than a frame once the cart is long.
    cart_table->setRowCount(int(cart.size()));
    for (int i = 0; i < int(cart.size()); ++i) {
        const CartItem& line = cart[i];
        set_cell_text(cart_table, i, 0, line.name);
        set_cell_text(cart_table, i, 1, baht(line.price));

        if (auto* quantity = qobject_cast<QSpinBox*>(cart_table->cellWidget(i, 2))) {
            // Blocks valueChanged while the box is set to the new line's quantity, so a redraw
            // never writes back into the cart through _update_qty.
            const QSignalBlocker quiet(quantity);
            quantity->setValue(int(line.quantity));
        } else {
            quantity = new QSpinBox();
            quantity->setRange(1, MAX_QUANTITY);
            // Set before connecting, so building the table changes no line.
            quantity->setValue(int(line.quantity));
            // Bound to the row index i, not to a product; _update_qty checks the index against the
            // cart.
            connect(quantity, &QSpinBox::valueChanged, this, [this, i](int value) { _update_qty(i, value); });
            cart_table->setCellWidget(i, 2, quantity);
        }

        set_cell_text(cart_table, i, 3, baht(line.subtotal()));

        if (!cart_table->cellWidget(i, 4)) {
            auto* remove = new QPushButton(QStringLiteral("✕"));
            remove->setStyleSheet(QString::fromLatin1(REMOVE_BUTTON_STYLE));
            // Also bound to the row index: after a removal, the button in row i deletes whatever
            // line is now at i.
            connect(remove, &QPushButton::clicked, this, [this, i] { _remove_item(i); });
            cart_table->setCellWidget(i, 4, remove);
        }
    }
    // Totals are recomputed from the cart on every redraw.
    _update_totals();
}

void POSScreen::_update_qty(int index, int quantity)
{
    if (index < 0 || index >= int(cart.size()))
        return;
    // The spin box range keeps quantity between 1 and MAX_QUANTITY. Only the totals and this
    // line's total cell are redrawn, not the whole table.
    cart[index].quantity = quantity;
    _update_totals();
    cart_table->setItem(index, 3, text_item(baht(cart[index].subtotal())));
}

void POSScreen::_remove_item(int index)
{
    if (index < 0 || index >= int(cart.size()))
        return;
    // Erasing moves each later line up by one; _refresh_cart then redraws every remaining row.
    cart.erase(cart.begin() + index);
    _refresh_cart();
}

double POSScreen::_cart_subtotal() const
{
    double subtotal = 0.0;
    // Sums each line's subtotal; an empty cart gives 0.0.
    for (const CartItem& line : cart)
        subtotal += line.subtotal();
    return subtotal;
}

void POSScreen::_update_totals()
{
    const double subtotal = _cart_subtotal();
    // Payable never goes below zero: a subtotal of 100 with a discount of 120 shows 0.00. That can
    // happen when lines are removed after a discount was set.
    const double payable = std::max(0.0, subtotal - discount);
    lbl_subtotal->setText(baht_spaced(subtotal));
    lbl_discount->setText(baht_spaced(discount));
    lbl_total->setText(baht_spaced(payable));
}

void POSScreen::_set_discount()
{
    const double subtotal = _cart_subtotal();
    bool ok = false;
    // The input dialog limits the discount to the current subtotal, with two decimals, and starts
    // at the present discount.
    const double value = QInputDialog::getDouble(this, t(QStringLiteral("pos_discount")),
                                                 t(QStringLiteral("pos_discount")) + QStringLiteral(" (THB):"),
                                                 discount, 0.0, subtotal, 2, &ok);
    // A cancelled dialog leaves the discount as it was.
    if (!ok)
        return;
    discount = value;
    _update_totals();
}

void POSScreen::_clear_cart()
{
    // An empty cart clears nothing and asks nothing.
    if (cart.empty())
        return;
    const auto answer = QMessageBox::question(this, t(QStringLiteral("pos_clear")), t(QStringLiteral("confirm_delete")),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    cart.clear();
    // The discount goes with the cart, so the next sale starts without one.
    discount = 0.0;
    _refresh_cart();
}

// ---- the scanner -------------------------------------------------------------------

void POSScreen::keyPressEvent(QKeyEvent* event)
{
    // With the search field focused the scanner types into it; its Enter finds the code.
    if (!search_input->hasFocus())
        scanner->key_pressed(event->text(), event->key());
    // The event still goes to QWidget, whose default handling marks it ignored so it can travel on
    // to the parent.
    QWidget::keyPressEvent(event);
}

void POSScreen::on_barcode(const QString& code)
{
    try {
        // A known barcode goes straight into the cart without touching the search field.
        const std::optional<ProductRow> product = get_product_by_barcode(code);
        if (product) {
            add_to_cart(*product);
            return;
        }
        // An unknown code lands in the search field and is searched at once. setText alone would
        // search only codes of two or more characters, through textChanged.
        search_input->setText(code);
        _do_search(code);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("POS"), QStringLiteral("Barcode lookup failed"), e);
    }
}

// ---- checkout ------------------------------------------------------------------------

SaleAmounts POSScreen::_sale_amounts(const SettingsMap& settings) const
{
    SaleAmounts amounts;
    amounts.subtotal = _cart_subtotal();
    amounts.discount = discount;
    // For example, a subtotal of 500 and a discount of 50 give a payable of 450; the clamp matches
    // _update_totals.
    amounts.payable = std::max(0.0, amounts.subtotal - discount);
    const QString rate_text = setting_or(settings, QStringLiteral("tax_rate"), QStringLiteral("7"));
    // tax_rate defaults to "7" when unset. Text that parse_decimal cannot read stops the checkout
    // with an error rather than charging no tax.
    const std::optional<double> rate = parse_decimal(rate_text);
    if (!rate)
        throw std::runtime_error(QStringLiteral("The VAT rate \"%1\" is not a number").arg(rate_text).toStdString());
    // VAT applies only when tax_enabled is exactly "1", and an unset value counts as off. With VAT
    // off, total equals payable: 450 in the example above.
    const bool vat_on = setting_or(settings, QStringLiteral("tax_enabled"), QStringLiteral("0")) == QLatin1String("1");
    amounts.tax = vat_on ? vat_amount(amounts.payable, *rate) : 0.0;
    // The customer is charged payable plus tax, and this total is what the payment dialog asks
    // for.
    amounts.total = amounts.payable + amounts.tax;
    return amounts;
}

void POSScreen::_checkout(const QString& payment_type)
{
    if (cart.empty()) {
        QMessageBox::information(this, t(QStringLiteral("pos_cart")),
                                 inline_text(QStringLiteral("Add items before checkout."),
                                             QStringLiteral("กรุณาเลือกสินค้าลงตะกร้าก่อน")));
        return;
    }
    SettingsMap settings;
    SaleAmounts amounts;
    try {
        // Settings are read afresh at each checkout, so a changed tax setting or PromptPay ID
        // applies to the next sale.
        settings = get_all_settings();
        amounts = _sale_amounts(settings);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Checkout"), QStringLiteral("Checkout stopped"), e);
        return;
    }

    // A dialog on the stack, run with exec(): control waits here until the cashier confirms or
    // cancels.
    PaymentDialog dialog(payment_type, amounts.total, settings, this);
    // Cancelling leaves the cart and the discount untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // received_amount is the confirmed amount for cash, and the total itself for PromptPay.
    _complete_sale(payment_type, amounts, dialog.received_amount);
}

void POSScreen::_complete_sale(const QString& payment_type, const SaleAmounts& amounts, double received)
{
    const std::optional<RecordedSale> sale = _record_sale(payment_type, amounts, received);
    // No stored sale: the error has already been shown, and the cart stays for another try.
    if (!sale)
        return;
    _confirm_sale(*sale);
    // The reset comes after the blocking message box, so the cart stays on screen until the
    // cashier dismisses the confirmation.
    _reset_after_sale();
}

std::optional<RecordedSale> POSScreen::_record_sale(const QString& payment_type, const SaleAmounts& amounts,
                                                    double received)
{
    const bool cash = payment_type == QLatin1String("cash");
    NewTransaction tx;
    tx.subtotal = amounts.subtotal;
    tx.discount = amounts.discount;
    tx.tax = amounts.tax;
    tx.total = amounts.total;
    tx.payment_type = payment_type;
    tx.received = received;
    // Change is worked out only for cash: received 500 against a total of 481.50 gives 18.50, and
    // PromptPay records 0.
    tx.change_given = cash ? std::max(0.0, received - amounts.total) : 0.0;

    std::vector<NewTransactionItem> items;
    std::vector<ReceiptItem> receipt_items;
    items.reserve(cart.size());
    receipt_items.reserve(cart.size());
    // Each cart line becomes one stored item and one receipt line, in cart order.
    for (const CartItem& line : cart) {
        items.push_back(NewTransactionItem{line.product_id, line.quantity, line.price, line.subtotal()});
        receipt_items.push_back(ReceiptItem{line.name, line.quantity, line.price, line.subtotal()});
    }

    RecordedSale sale;
    sale.payment_type = payment_type;
    sale.total = tx.total;
    sale.change_given = tx.change_given;
    try {
        // save_transaction returns the new sale's id, which is used for the receipt and the
        // messages.
        sale.tx_id = save_transaction(tx, items);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Checkout"), QStringLiteral("Sale not saved"), e);
        QMessageBox::critical(
            this, inline_text(QStringLiteral("Sale Not Saved"), QStringLiteral("บันทึกการขายไม่สำเร็จ")),
            inline_text(QStringLiteral("The sale was not saved: %1\nThe cart is unchanged; please try again."),
                        QStringLiteral("ยังไม่ได้บันทึกการขาย: %1\nสินค้าในตะกร้ายังอยู่ครบ กรุณาลองใหม่อีกครั้ง"))
                .arg(QString::fromUtf8(e.what())));
        // Returned before any receipt is built, so nothing refers to a sale that was not stored.
        return std::nullopt;
    }

    // The sale is stored from here on: a receipt that cannot be written must not keep
    // the cart, or the same sale would be rung up and stored a second time.
    try {
        // Building and saving the receipt sit in one try block, so a failure in either is reported
        // the same way.
        const QString text = build_receipt_text(ReceiptSale::from(tx, sale.tx_id), receipt_items);
        save_receipt_to_file(text, sale.tx_id);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Checkout"), QStringLiteral("Receipt of sale #%1 not written").arg(sale.tx_id), e);
        // Kept as text so _confirm_sale can add it to the message; the sale itself is still
        // returned.
        sale.receipt_error = QString::fromUtf8(e.what());
    }
    return sale;
}

void POSScreen::_confirm_sale(const RecordedSale& sale)
{
    // The change line appears only for cash sales.
    QString body = QStringLiteral("Sale #%1 saved!\nTotal: %2").arg(sale.tx_id).arg(baht(sale.total));
    if (sale.payment_type == QLatin1String("cash"))
        body += QStringLiteral("\nChange: %1").arg(baht(sale.change_given));
    const QString title = t(QStringLiteral("pos_checkout_success"));
    // With no receipt error this is a plain information box; otherwise the error is added and a
    // warning box is shown instead.
    if (!sale.receipt_error) {
        QMessageBox::information(this, title, body);
        return;
    }
    body += QStringLiteral("\n\n")
          + inline_text(QStringLiteral("The receipt file could not be written: %1\n"
                                       "The receipt can be rebuilt from the reports page."),
                        QStringLiteral("เขียนไฟล์ใบเสร็จไม่สำเร็จ: %1\n"
                                       "เปิดดูใบเสร็จนี้ได้อีกครั้งจากหน้ารายงาน"))
                .arg(*sale.receipt_error);
    QMessageBox::warning(this, title, body);
}

void POSScreen::_reset_after_sale()
{
    // Unlike _clear_cart, nothing is asked here, because the sale is already stored.
    cart.clear();
    discount = 0.0;
    _refresh_cart();
    // Quick buttons are rebuilt so that the stock copied into them reflects the sale.
    _load_quick_products();
}

} // namespace kestrova
