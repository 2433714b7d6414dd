/*
 * Builds the inventory page and runs its actions. _read_rows reads products, all of them or those
 * matching the search, and then drops every category but the chosen one. _show_rows rebuilds the
 * model, the row buttons and the summary. refresh also rebuilds the category list, and calls made
 * by the user go through run_action so that a failure is reported. Row buttons open the edit form,
 * a stock adjustment or a delete. Forms are saved by _store_form, which reopens them after a
 * refusal, a conflicting change or a failure.
 */
#include "ui/catalogue/inventory_screen.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"

#include "core/shop_context.h"
#include "core/store/catalogue.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "core/unit_text.h"
#include "ui/access/permission_gate.h"
#include "ui/catalogue/inventory_model.h"
#include "ui/catalogue/packs_dialog.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/stock_dialog.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace kestrova {

namespace {

// Kept in the order of InventoryModel::Column: header_texts turns these eight keys into the eight
// headers before NB_COLUMNS, position by position.
const char* const HEADER_KEYS[] = {"inv_col_barcode", "inv_col_name",  "inv_col_category",  "inv_col_price",
                                   "inv_col_cost",    "inv_col_stock", "inv_col_min_stock", "inv_col_actions"};

// %1 takes each button's own colour.
const QString TOOLBAR_BUTTON_STYLE
    = QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 0px 12px; }");

QStringList header_texts()
{
    QStringList headers;
    for (const char* key : HEADER_KEYS)
        headers << t(QString::fromLatin1(key));
    return headers;
}

// Either language's "all" label means every category: after a switch the filter still
// shows the old label until the refresh rebuilds it.
bool is_all_label(const QString& text)
{
    // An empty text also counts as every category, as when the filter has no item selected.
    return text.isEmpty() || text == *catalogue_text(QStringLiteral("en"), QStringLiteral("inv_all_categories"))
        || text == *catalogue_text(QStringLiteral("th"), QStringLiteral("inv_all_categories"));
}

QPushButton* toolbar_button(const char* object_name, const QString& text, const char* colour, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(object_name));
    button->setMinimumHeight(36);
    button->setStyleSheet(TOOLBAR_BUTTON_STYLE.arg(QLatin1String(colour)));
    return button;
}

} // namespace

InventoryScreen::InventoryScreen(ShopContext& shop, QWidget* parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("inventory_screen"));
    _build_ui();
    // The first load goes through the reporting path, so a failing store is reported and leaves an
    // empty table rather than throwing out of the constructor.
    _refresh_from_user();
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void InventoryScreen::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 12, 12, 12);

    auto* toolbar = new QHBoxLayout();
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("search"));
    _search->setPlaceholderText(t(QStringLiteral("inv_search")));
    _search->setMinimumHeight(36);
    // Every keystroke reads the rows again. The category list is not rebuilt here.
    connect(_search, &QLineEdit::textChanged, this, [this] { _search_from_user(); });
    toolbar->addWidget(_search);

    _cat_filter = new QComboBox(this);
    _cat_filter->setObjectName(QStringLiteral("cat_filter"));
    _cat_filter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // This first item is the English label. is_all_label accepts it, and the refresh just below
    // replaces it with the translated one.
    _cat_filter->addItem(*catalogue_text(QStringLiteral("en"), QStringLiteral("inv_all_categories")));
    connect(_cat_filter, &QComboBox::currentTextChanged, this, [this] { _search_from_user(); });
    toolbar->addWidget(_cat_filter);

    // The toolbar buttons keep the language the page was built in.
    _add_btn = toolbar_button("add_btn", t(QStringLiteral("inv_add_btn")), "#27ae60", this);
    connect(_add_btn, &QPushButton::clicked, this, &InventoryScreen::_add_product);
    toolbar->addWidget(_add_btn);
    _low_stock_btn = toolbar_button("low_stock_btn", t(QStringLiteral("inv_low_stock_btn")), "#e67e22", this);
    connect(_low_stock_btn, &QPushButton::clicked, this, &InventoryScreen::_show_low_stock);
    toolbar->addWidget(_low_stock_btn);
    layout->addLayout(toolbar);

    _table = new DataTableView(this);
    _table->setObjectName(QStringLiteral("table"));
    _model = new InventoryModel(_table);
    _model->set_headers(header_texts());
    _table->setModel(_model);
    // The figures keep narrow columns, so that the name has room on a small screen too; wide
    // enough still for a weight ("12.500 kg") and a price per kilogram ("฿1,250.00/kg").
    QHeaderView* header = _table->horizontalHeader();
    // Only Name stretches; the other columns get the fixed widths below.
    header->setSectionResizeMode(InventoryModel::Name, QHeaderView::Stretch);
    const std::pair<int, int> widths[]
        = {{InventoryModel::Barcode, 100}, {InventoryModel::Category, 78}, {InventoryModel::Price, 88},
           {InventoryModel::Cost, 72},     {InventoryModel::Stock, 78},    {InventoryModel::MinStock, 74}};
    for (const auto& [column, width] : widths)
        header->resizeSection(column, width);
    _row_buttons = new RowButtonsDelegate(_table);
    // The delegate paints its buttons in the Actions column.
    _table->set_row_buttons(InventoryModel::Actions, _row_buttons);
    connect(_row_buttons, &RowButtonsDelegate::clicked, this, &InventoryScreen::_on_row_button);
    layout->addWidget(_table);

    _summary_lbl = new QLabel(this);
    _summary_lbl->setObjectName(QStringLiteral("summary_lbl"));
    _summary_lbl->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px;"));
    layout->addWidget(_summary_lbl);
}

void InventoryScreen::refresh()
{
    // Every read comes first, so a failing store leaves the page as it was.
    std::vector<ProductRow> products = _read_rows();
    const std::vector<QString> categories = _shop.store.catalogue().get_categories();
    // The current choice is saved before the list is cleared, so that it can be chosen again.
    const QString chosen = _cat_filter->currentText();
    {
        // Without the blocker, clear and each addItem could fire currentTextChanged and run a
        // search for every item. Here the rows are shown once, at the end.
        const QSignalBlocker blocker(_cat_filter);
        _cat_filter->clear();
        _cat_filter->addItem(t(QStringLiteral("inv_all_categories")));
        for (const QString& category : categories)
            _cat_filter->addItem(category);
        // A category that no longer exists, or the previous language's "all" label, is not found.
        // Either one falls back to index 0, the "all" item.
        const int index = _cat_filter->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        _cat_filter->setCurrentIndex(index >= 0 ? index : 0);
    }
    _show_rows(std::move(products));
}

std::vector<ProductRow> InventoryScreen::_read_rows()
{
    Catalogue& catalogue = _shop.store.catalogue();
    const QString text = _search->text().trimmed();
    // Blank or whitespace-only text reads every product; anything else is searched.
    std::vector<ProductRow> products = text.isEmpty() ? catalogue.get_all_products() : catalogue.search_products(text);
    const QString chosen = _cat_filter->currentText();
    if (!is_all_label(chosen))
        std::erase_if(products, [&chosen](const ProductRow& p) { return p.category != chosen; });
    return products;
}

void InventoryScreen::_show_rows(std::vector<ProductRow> products)
{
    int low_count = 0;
    // Costs are the owner's: for anyone else the column is not there, nor its figures.
    const bool costs = _shows_costs();
    // Both are set: the model gives no cost figures, and the view hides the column.
    _model->set_show_costs(costs);
    _table->setColumnHidden(InventoryModel::Cost, !costs);
    _model->set_rows(InventoryModel::rows_of(std::move(products), &low_count));

    // The buttons are set again on every showing, so their labels follow the current language.
    _row_buttons->set_buttons(
        {RowButton{t(QStringLiteral("btn_edit")), 60, QColor(), Qt::white, 4, 12},
         RowButton{t(QStringLiteral("btn_stock")), 60, QColor(0x34, 0x98, 0xdb), Qt::white, 4, 12},
         RowButton{t(QStringLiteral("btn_delete")), 50, QColor(0xe7, 0x4c, 0x3c), Qt::white, 4, 12}},
        false);
    // The actions column is as wide as its three buttons, so none of them is cut off.
    const QRect last = _row_buttons->button_rect(QRect(0, 0, 1000, 30), DeleteButton);
    QHeaderView* header = _table->horizontalHeader();
    // The column ends 3 pixels past the right edge of the delete button, measured in a 1000-wide
    // cell, unless the header needs more. If that edge is at 190, the column is 193 wide.
    header->resizeSection(InventoryModel::Actions,
                          std::max(last.right() + 3, header->sectionSizeHint(InventoryModel::Actions)));
    // Repaints the viewport so that the delegate draws the new buttons.
    _table->viewport()->update();

    _summary_lbl->setText(t(QStringLiteral("inv_summary"),
                            {{"count", QString::number(_model->rowCount())}, {"low", QString::number(low_count)}}));
}

void InventoryScreen::_search_from_user()
{
    // A keystroke narrows the rows; the categories only change when products do.
    run_action(
        this, QStringLiteral("Inventory"), QStringLiteral("inv_reload_failed"), [this] { _show_rows(_read_rows()); },
        false);
}

void InventoryScreen::_refresh_from_user()
{
    run_action(
        this, QStringLiteral("Inventory"), QStringLiteral("inv_reload_failed"), [this] { refresh(); }, false);
}

void InventoryScreen::retranslate_ui()
{
    _search->setPlaceholderText(t(QStringLiteral("inv_search")));
    _model->set_headers(header_texts());
    // The refresh rebuilds the "all" label, the row buttons and the summary in the new language.
    _refresh_from_user();
}

void InventoryScreen::_on_row_button(int row, int button)
{
    // The row may be gone if the rows were refreshed since the click.
    if (!_model->has_row(row))
        return;
    // A copy: the action refreshes the rows it came from.
    const ProductRow product = _model->row(row).product;
    switch (button) {
    case EditButton:
        _edit_product(product.id);
        break;
    case StockButton:
        // The stock dialog starts with no change and no reason, over this page.
        _adjust_stock(product, 0, QString(), this);
        break;
    case DeleteButton:
        // The version read with the row goes along, so that the store can tell whether the product
        // changed since it was shown.
        _delete_product(product.id, product.version);
        break;
    default:
        break;
    }
}

bool InventoryScreen::_shows_costs()
{
    return _shop.access.may(Permission::ViewCosts);
}

void InventoryScreen::_open_form(ProductDialog* dialog, StoreForm store)
{
    connect(dialog, &QDialog::finished, this, [this, dialog, store](int result) {
        // A form closed any way other than accepted is discarded. An accepted one is left to
        // _store_form, which deletes it or opens it again.
        if (result != QDialog::Accepted) {
            dialog->deleteLater();
            return;
        }
        // The save runs first as whoever is signed in now.
        _store_form(dialog, store, _shop.access.actor());
    });
    dialog->open();
}

void InventoryScreen::_store_form(ProductDialog* dialog, const StoreForm& store, const Actor& actor)
{
    // Open again once this close is over, with everything still typed in.
    const auto reopen = [dialog] { QMetaObject::invokeMethod(dialog, &QDialog::open, Qt::QueuedConnection); };
    try {
        store(actor);
    } catch (const PermissionRefused& refusal) {
        // The form waits behind the owner's prompt; cancelled, it opens again as it was.
        if (ask_owner_for(
                refusal, this, _shop.access,
                [this, dialog, store](const Actor& approved) { _store_form(dialog, store, approved); }, reopen))
            return;
        report_failure(this, QStringLiteral("Inventory"), QStringLiteral("inv_save_failed"), refusal);
        reopen();
        return;
    } catch (const ProductChanged& changed) {
        // Saving what this form read would undo the other change unseen.
        _refresh_from_user();
        // A product that is no longer active discards the form. Otherwise the form is reloaded
        // with the stored values and opened again.
        if (changed.now.active == 0) {
            MessageBox::warning(this, t(QStringLiteral("prod_changed_title")),
                                t(QStringLiteral("prod_deleted_elsewhere")));
            dialog->deleteLater();
            return;
        }
        MessageBox::warning(this, t(QStringLiteral("prod_changed_title")), t(QStringLiteral("prod_changed_elsewhere")));
        dialog->reload(changed.now);
        reopen();
        return;
    } catch (const std::exception& e) {
        // The barcode may have been taken since the form checked it.
        const std::optional<QString> barcode = dialog->get_data().barcode;
        // The lookup's own failure is swallowed, so that the original error is the one reported.
        std::optional<ProductRow> holder;
        if (barcode) {
            try {
                holder = _shop.store.catalogue().get_product_by_barcode_any(*barcode);
            } catch (const std::exception&) {
            }
        }
        // The barcode counts as taken only by another product: on an add, any holder; on an edit,
        // a holder with a different id.
        if (holder && (!dialog->product() || holder->id != dialog->product()->id)) {
            show_barcode_taken(this, *barcode, *holder);
        } else {
            report_failure(this, QStringLiteral("Inventory"), QStringLiteral("inv_save_failed"), e);
        }
        reopen();
        return;
    }
    // Reached only on a successful save.
    dialog->deleteLater();
    _refresh_from_user();
}

void InventoryScreen::_add_product()
{
    Catalogue& catalogue = _shop.store.catalogue();
    auto* dialog = new ProductDialog(catalogue, std::nullopt, _shows_costs(), this);
    // get_data is called when the save runs, so a retry stores what the form holds at that time.
    _open_form(dialog, [&catalogue, dialog](const Actor& actor) { catalogue.add_product(dialog->get_data(), actor); });
}

void InventoryScreen::_edit_product(std::int64_t product_id)
{
    Catalogue& catalogue = _shop.store.catalogue();
    std::optional<ProductRow> product;
    // Nothing opens if the read fails, which is reported, or if the product no longer exists.
    if (!run_action(this, QStringLiteral("Inventory"), QStringLiteral("inv_read_failed"),
                    [&] { product = catalogue.get_product_by_id(product_id); })
        || !product)
        return;
    auto* dialog = new ProductDialog(catalogue, product, _shows_costs(), this);
    connect(dialog, &ProductDialog::adjust_stock_requested, this, [this, dialog, product_id] {
        // The stock moves through the ledger at once; the form shows where it stands then.
        _adjust_stock(*dialog->product(), 0, QString(), dialog, [this, dialog, product_id] {
            run_action(dialog, QStringLiteral("Inventory"), QStringLiteral("inv_read_failed"), [&] {
                if (const auto now = _shop.store.catalogue().get_product_by_id(product_id))
                    dialog->show_stock(now->stock);
            });
        });
    });
    connect(dialog, &ProductDialog::packs_requested, this, [this, dialog] {
        // The packs dialog sits over the form and deletes itself when closed.
        auto* packs = new PacksDialog(_shop, *dialog->product(), dialog);
        packs->setAttribute(Qt::WA_DeleteOnClose);
        packs->open();
    });
    _open_form(dialog, [&catalogue, dialog, product_id](const Actor& actor) {
        // Saves the form's edit under the id it was opened for.
        catalogue.update_product(product_id, dialog->get_edit(), actor);
    });
}

void InventoryScreen::_adjust_stock(const ProductRow& product, std::int64_t change, const QString& reason,
                                    QWidget* parent, std::function<void()> done)
{
    auto* input = new StockDialog(product.name, product.unit, change, reason, parent);
    // Deleted on close. The confirmed lambda copies what it needs, so the retry can open a new
    // dialog.
    input->setAttribute(Qt::WA_DeleteOnClose);
    connect(input, &StockDialog::confirmed, this,
            [this, product, parent, done](std::int64_t change, const QString& reason) {
                act(
                    parent, _shop.access, {QStringLiteral("Inventory"), QStringLiteral("inv_adjust_failed"), QString()},
                    [this, id = product.id, change, reason, done](const Actor& actor) {
                        // The adjustment is recorded with the kind "adjust" and the typed reason.
                        // The page then refreshes, and only after that does done run.
                        _shop.store.catalogue().adjust_stock(id, change, QStringLiteral("adjust"), reason, actor);
                        _refresh_from_user();
                        if (done)
                            done();
                    },
                    {},
                    // Asked again with what was typed, to retry or cancel.
                    [this, product, change, reason, parent, done] {
                        _adjust_stock(product, change, reason, parent, done);
                    });
            });
    input->open();
}

void InventoryScreen::_delete_product(std::int64_t product_id, std::int64_t version)
{
    // Any answer other than Yes leaves the product as it is.
    if (MessageBox::question(this, t(QStringLiteral("btn_delete")), t(QStringLiteral("confirm_delete")))
        != MessageBox::Yes)
        return;
    act(this, _shop.access, {QStringLiteral("Inventory"), QStringLiteral("inv_delete_failed"), QString()},
        [this, product_id, version](const Actor& actor) {
            try {
                // The product is deleted only if its version still matches the one read with the
                // row.
                _shop.store.catalogue().delete_product(product_id, actor, version);
            } catch (const ProductChanged& changed) {
                // What was confirmed is no longer what is stored: the row shows it again as
                // it is, to be deleted or not.
                _refresh_from_user();
                MessageBox::warning(this, t(QStringLiteral("prod_changed_title")),
                                    t(changed.now.active == 0 ? QStringLiteral("prod_deleted_elsewhere")
                                                              : QStringLiteral("prod_changed_elsewhere")));
                return;
            }
            // Reached only after a successful delete.
            _refresh_from_user();
        });
}

void InventoryScreen::_show_low_stock()
{
    std::vector<ProductRow> low;
    if (!run_action(this, QStringLiteral("Inventory"), QStringLiteral("inv_products_read_failed"),
                    [&] { low = _shop.store.catalogue().get_low_stock_products(); }))
        return;
    if (low.empty()) {
        MessageBox::information(this, t(QStringLiteral("inv_low_title")), t(QStringLiteral("inv_low_none")));
        return;
    }
    QString text = t(QStringLiteral("inv_low_list"));
    for (const ProductRow& p : low)
        text += t(
            QStringLiteral("inv_low_line"),
            {{"name", p.name}, {"stock", shown_quantity(p.stock, p.unit)}, {"min", shown_quantity(p.min_stock.value_or(0), p.unit)}});
    // The title carries the number of low products, and the text has one line per product.
    MessageBox::warning(this, t(QStringLiteral("inv_low_title_count"), {{"count", QString::number(low.size())}}), text);
}

} // namespace kestrova
