/*
 * Runs the inventory page. The search box and category filter feed refresh(), which reads the
 * products, filters them and rebuilds the category list. It then flags the low-stock rows and
 * hands the model a callback, _cell, that builds each cell on demand from _rows and _low. Buttons
 * painted per row lead to edit, stock change and delete. Each writes to the store and then reloads
 * through _refresh_from_user, which writes failures to the console instead of throwing. Failed
 * writes are shown in a box, and the edit and stock dialogs open again so the user can retry.
 */
#include "ui/inventory.h"

#include "core/console.h"
#include "core/money.h"
#include "core/translation.h"
#include "ui/product_dialog.h"
#include "ui/row_buttons_delegate.h"
#include "ui/table_model.h"
#include "ui/table_setup.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>


namespace kestrova {

namespace {

// Headers in column order. Index 7 must stay the actions column, to match ACTIONS_COLUMN and the
// cases in _cell.
const char* const HEADER_KEYS[] = {"inv_col_barcode", "inv_col_name",  "inv_col_category",  "inv_col_price",
                                   "inv_col_cost",    "inv_col_stock", "inv_col_min_stock", "inv_col_actions"};
constexpr int ACTIONS_COLUMN = 7;

// Both languages' "all" labels are kept, so a filter left on either one is read as no filter.
const QString ALL_ENGLISH = QStringLiteral("All Categories");
const QString ALL_THAI = QStringLiteral("ทุกหมวดหมู่");

const QString TOOLBAR_BUTTON_STYLE = QStringLiteral(
    "QPushButton { background: %1; color: white; border-radius: 6px; padding: 0px 12px; }");

// Headers in the current language, rebuilt on each language change.
QStringList header_texts()
{
    QStringList headers;
    for (const char* key : HEADER_KEYS)
        headers << t(QString::fromLatin1(key));
    return headers;
}

} // namespace

InventoryScreen::InventoryScreen(QWidget* parent)
    : QWidget(parent)
{
    _build_ui();
    refresh();
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void InventoryScreen::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 12, 12, 12);

    auto* toolbar = new QHBoxLayout();
    search = new QLineEdit(this);
    search->setPlaceholderText(t(QStringLiteral("inv_search")));
    search->setMinimumHeight(36);
    // Every keystroke runs refresh again, and a failure only reaches the console.
    connect(search, &QLineEdit::textChanged, this, [this] { _refresh_from_user(); });
    toolbar->addWidget(search);

    cat_filter = new QComboBox(this);
    // Starts with the English "all" label. The first refresh replaces it with the stored
    // language's label.
    cat_filter->addItem(ALL_ENGLISH);
    connect(cat_filter, &QComboBox::currentTextChanged, this, [this] { _refresh_from_user(); });
    toolbar->addWidget(cat_filter);

    // The toolbar buttons keep the language the page was built in.
    add_btn = new QPushButton(t(QStringLiteral("inv_add_btn")), this);
    add_btn->setMinimumHeight(36);
    add_btn->setStyleSheet(TOOLBAR_BUTTON_STYLE.arg(QStringLiteral("#27ae60")));
    connect(add_btn, &QPushButton::clicked, this, &InventoryScreen::_add_product);
    toolbar->addWidget(add_btn);

    low_stock_btn = new QPushButton(t(QStringLiteral("inv_low_stock_btn")), this);
    low_stock_btn->setMinimumHeight(36);
    low_stock_btn->setStyleSheet(TOOLBAR_BUTTON_STYLE.arg(QStringLiteral("#e67e22")));
    connect(low_stock_btn, &QPushButton::clicked, this, &InventoryScreen::_show_low_stock);
    toolbar->addWidget(low_stock_btn);
    layout->addLayout(toolbar);

    // Ten thousand products: a model whose cells are made when seen, and buttons painted
    // per row instead of three widgets per row.
    table = new QTableView(this);
    model = new TableModel(table);
    model->set_headers(header_texts());
    table->setModel(model);
    setup_data_table(table);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    row_buttons = new RowButtonsDelegate(table);
    // The delegate draws the buttons only in the actions column and reports each click as a row
    // and a button index.
    table->setItemDelegateForColumn(ACTIONS_COLUMN, row_buttons);
    connect(row_buttons, &RowButtonsDelegate::clicked, this, &InventoryScreen::_on_row_button);
    layout->addWidget(table);

    summary_lbl = new QLabel(this);
    summary_lbl->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px;"));
    layout->addWidget(summary_lbl);
}

void InventoryScreen::refresh()
{
    // Every read comes first, so a failing store leaves the page as it was.
    const QString text = search->text().trimmed();
    // An empty search reads all products; any other text goes to the store's search.
    std::vector<ProductRow> products = text.isEmpty() ? get_all_products() : search_products(text);

    const bool english = stored_language_is_english();
    const QString all_label = english ? ALL_ENGLISH : ALL_THAI;
    // Taken before the combo box is rebuilt, so the user's choice survives the clear below.
    const QString chosen = cat_filter->currentText();
    // Either language's "all" label means every category: after a switch from Thai the
    // filter still shows the Thai label until this refresh rebuilds it.
    if (!chosen.isEmpty() && chosen != ALL_ENGLISH && chosen != ALL_THAI)
        std::erase_if(products, [&chosen](const ProductRow& p) { return p.category != chosen; });

    const std::vector<QString> categories = get_categories();

    {
        // Signals are blocked during the rebuild; otherwise clearing and refilling would emit
        // currentTextChanged and call refresh again from inside itself.
        const QSignalBlocker blocker(cat_filter);
        cat_filter->clear();
        cat_filter->addItem(all_label);
        for (const QString& category : categories)
            cat_filter->addItem(category);
        // A category that no longer exists, or the other language's "all" label, is not found, so
        // the selection falls back to index 0, the "all" entry.
        const int index = cat_filter->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        cat_filter->setCurrentIndex(index >= 0 ? index : 0);
    }

    // The rows just read carry what the low-stock selection tests (active, stock at or
    // below its own minimum, none without a minimum); a second scan of the catalogue per
    // keystroke would only repeat it.
    int low_count = 0;
    // _low runs parallel to _rows by index. Both are replaced before the model is told, so _cell
    // never sees them out of step.
    _low.assign(products.size(), 0);
    for (std::size_t i = 0; i < products.size(); ++i) {
        const ProductRow& p = products[i];
        // A product without a minimum is never low. With a minimum of 5, a stock of 3 or 5 is low
        // and a stock of 6 is not.
        if (p.active == 1 && p.min_stock && p.stock <= *p.min_stock) {
            _low[i] = 1;
            ++low_count;
        }
    }
    _rows = std::move(products);
    // The model keeps only the row count and this callback, and cells are made as the view asks
    // for them.
    model->set_rows(int(_rows.size()), [this](int row, int column, int role) { return _cell(row, column, role); });

    // The button texts are set on each refresh, so they follow a language change.
    row_buttons->set_buttons({RowButton{t(QStringLiteral("btn_edit")), 60, QColor(), Qt::white, 4, 12},
                              RowButton{t(QStringLiteral("btn_stock")), 60, QColor(0x34, 0x98, 0xdb), Qt::white, 4, 12},
                              RowButton{t(QStringLiteral("btn_delete")), 50, QColor(0xe7, 0x4c, 0x3c), Qt::white, 4, 12}},
                             false);
    // The actions column is as wide as its three buttons, so none of them is cut off.
    const QRect last = row_buttons->button_rect(QRect(0, 0, 1000, 30), DeleteButton);
    QHeaderView* header = table->horizontalHeader();
    // Measured on a 1000×30 cell: the delete button's right edge plus 3 pixels, unless the
    // header's own hint is wider.
    header->resizeSection(ACTIONS_COLUMN, std::max(last.right() + 3, header->sectionSizeHint(ACTIONS_COLUMN)));
    table->viewport()->update();

    const int count = int(_rows.size());
    summary_lbl->setText(english
                             ? QStringLiteral("%1 products  |  %2 low stock").arg(count).arg(low_count)
                             : QStringLiteral("สินค้าทั้งหมด %1 รายการ  |  สินค้าใกล้หมด %2 รายการ").arg(count).arg(low_count));
}

QVariant InventoryScreen::_cell(int row, int column, int role) const
{
    const ProductRow& p = _rows[std::size_t(row)];
    if (role == Qt::BackgroundRole) {
        // Low rows are tinted in every column except the actions column, where the buttons are
        // drawn.
        if (column < ACTIONS_COLUMN && _low[std::size_t(row)])
            return QBrush(QColor(0xff, 0xf3, 0xcd));
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case 0:
        // A missing barcode shows as an empty cell, and so does a missing minimum below.
        return p.barcode.value_or(QString());
    case 1:
        return p.name;
    case 2:
        return p.category;
    case 3:
        return baht(p.price);
    case 4:
        return baht(p.cost);
    case 5:
        return QString::number(p.stock);
    case 6:
        return p.min_stock ? QString::number(*p.min_stock) : QString();
    default:
        return {};
    }
}

void InventoryScreen::_refresh_from_user()
{
    try {
        // Since refresh reads before it changes anything, a failed reload leaves the page as it
        // was and is only written to the console.
        refresh();
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Inventory"), QStringLiteral("Could not reload the products"), e);
    }
}

void InventoryScreen::retranslate_ui()
{
    search->setPlaceholderText(t(QStringLiteral("inv_search")));
    model->set_headers(header_texts());
    _refresh_from_user();
}

void InventoryScreen::_on_row_button(int row, int button)
{
    // Ignores a click on a row index outside the current rows.
    if (row < 0 || row >= int(_rows.size()))
        return;
    // Copies: the action refreshes the rows it came from.
    const std::int64_t id = _rows[std::size_t(row)].id;
    const QString name = _rows[std::size_t(row)].name;
    switch (button) {
    case EditButton:
        _edit_product(id);
        break;
    case StockButton:
        _adjust_stock(id, name);
        break;
    case DeleteButton:
        _delete_product(id);
        break;
    default:
        break;
    }
}

void InventoryScreen::_tell_failure(const QString& english, const QString& thai, const std::exception& error)
{
    QMessageBox::warning(this, own_text(QStringLiteral("Error"), QStringLiteral("เกิดข้อผิดพลาด")),
                         own_text(english, thai) + QStringLiteral("\n") + QString::fromUtf8(error.what()));
}

void InventoryScreen::_save_through(ProductDialog& dialog, const std::function<void(const ProductData&)>& store)
{
    // After each failed save the same dialog is shown again, until a save succeeds or the user
    // cancels.
    while (dialog.exec() == QDialog::Accepted) {
        const ProductData data = dialog.get_data();
        try {
            store(data);
        } catch (const std::exception& e) {
            console_failure(QStringLiteral("Inventory"), QStringLiteral("Could not save the product"), e);
            // The barcode may have been taken since the form checked it.
            std::optional<ProductRow> holder;
            // The barcode lookup is only a hint. If it fails too, the failure is ignored and the
            // general message is shown.
            if (data.barcode) {
                try {
                    holder = get_product_by_barcode_any(*data.barcode);
                } catch (const std::exception&) {
                }
            }
            // The barcode counts as taken only when another product holds it. When editing, the
            // product's own barcode is not a clash, and when adding, any holder is.
            if (holder && (!dialog.product || holder->id != dialog.product->id))
                show_barcode_taken(this, *data.barcode, *holder);
            else
                _tell_failure(QStringLiteral("The product could not be saved."),
                              QStringLiteral("บันทึกสินค้าไม่สำเร็จ"), e);
            continue;
        }
        _refresh_from_user();
        return;
    }
}

void InventoryScreen::_add_product()
{
    ProductDialog dialog(std::nullopt, this);
    // Adding and editing differ only in the store call passed here.
    _save_through(dialog, [](const ProductData& data) { add_product(data); });
}

void InventoryScreen::_edit_product(std::int64_t product_id)
{
    std::optional<ProductRow> product;
    try {
        product = get_product_by_id(product_id);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Inventory"), QStringLiteral("Could not read the product"), e);
        _tell_failure(QStringLiteral("The product could not be read."), QStringLiteral("อ่านข้อมูลสินค้าไม่สำเร็จ"), e);
        return;
    }
    // A product deleted in the meantime is skipped without a message.
    if (!product)
        return;
    ProductDialog dialog(product, this);
    _save_through(dialog, [product_id](const ProductData& data) { update_product(product_id, data); });
}

void InventoryScreen::_adjust_stock(std::int64_t product_id, const QString& product_name)
{
    const QString title = t(QStringLiteral("inv_adjust_stock_title"));
    const QString label = t(QStringLiteral("inv_adjust_stock_msg")).replace(QStringLiteral("{name}"), product_name);
    int start = 0;
    for (;;) {
        bool ok = false;
        // Accepts -9999 to 9999 in steps of 1. Zero or Cancel changes nothing.
        const int change = QInputDialog::getInt(this, title, label, start, -9999, 9999, 1, &ok);
        if (!ok || change == 0)
            return;
        try {
            // Recorded with the reason "manual" and a fixed English note.
            adjust_stock(product_id, change, QStringLiteral("manual"), QStringLiteral("Manual adjustment"));
        } catch (const std::exception& e) {
            console_failure(QStringLiteral("Inventory"), QStringLiteral("Could not adjust the stock"), e);
            _tell_failure(QStringLiteral("The stock change could not be saved."),
                          QStringLiteral("บันทึกการปรับสต็อกไม่สำเร็จ"), e);
            // Ask again with the amount the user gave, to retry or cancel.
            start = change;
            continue;
        }
        _refresh_from_user();
        return;
    }
}

void InventoryScreen::_delete_product(std::int64_t product_id)
{
    const auto answer = QMessageBox::question(this, t(QStringLiteral("btn_delete")), t(QStringLiteral("confirm_delete")),
                                              QMessageBox::Yes | QMessageBox::No);
    // Only an explicit Yes deletes.
    if (answer != QMessageBox::Yes)
        return;
    try {
        delete_product(product_id);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Inventory"), QStringLiteral("Could not delete the product"), e);
        _tell_failure(QStringLiteral("The product could not be deleted."), QStringLiteral("ลบสินค้าไม่สำเร็จ"), e);
        return;
    }
    _refresh_from_user();
}

void InventoryScreen::_show_low_stock()
{
    std::vector<ProductRow> low;
    bool english = false;
    try {
        // The language is read inside the same try, so its failure is reported like that of the
        // product read.
        low = get_low_stock_products();
        english = stored_language_is_english();
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Inventory"), QStringLiteral("Could not read the low-stock products"), e);
        _tell_failure(QStringLiteral("The products could not be read."), QStringLiteral("อ่านข้อมูลสินค้าไม่สำเร็จ"), e);
        return;
    }
    if (low.empty()) {
        QMessageBox::information(this, english ? QStringLiteral("Low Stock") : QStringLiteral("สินค้าใกล้หมด"),
                                 english ? QStringLiteral("All products are adequately stocked!")
                                         : QStringLiteral("สินค้าทั้งหมดมีจำนวนเพียงพอ!"));
        return;
    }
    const int count = int(low.size());
    const QString title = english ? QStringLiteral("Low Stock (%1 items)").arg(count)
                                  : QStringLiteral("สินค้าใกล้หมด (%1 รายการ)").arg(count);
    QString text = english ? QStringLiteral("Low stock products:\n\n") : QStringLiteral("รายการสินค้าใกล้หมด:\n\n");
    // Each low product gets a line with its stock and minimum, and a missing minimum shows as 0.
    for (const ProductRow& p : low)
        text += QStringLiteral("  • %1: %2 left (min: %3)\n")
                    .arg(p.name, QString::number(p.stock), QString::number(p.min_stock.value_or(0)));
    QMessageBox::warning(this, title, text);
}

} // namespace kestrova
