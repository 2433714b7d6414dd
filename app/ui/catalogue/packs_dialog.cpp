/*
 * Lists one product's packs in a four-column table and edits them through a form under it.
 * Choosing a row copies that pack into the form; with no row chosen the form is blank, ready for a
 * new pack. Add, Save and Remove each read the form or the chosen row first, then pass a store
 * call to act() with the shop's access. The store call and a full _reload() run together, so the
 * table, _packs and the form are rebuilt after every stored change. _packs holds the rows in table
 * order, and row indexes are looked up in it.
 */
#include "ui/catalogue/packs_dialog.h"

#include "core/money.h"
#include "core/shop_context.h"
#include "core/store/catalogue.h"
#include "core/store/packs.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/named_widget.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kestrova {

// Builds the table, the form and the buttons, then calls _reload() so the dialog opens with the
// stored packs and an empty form.
PacksDialog::PacksDialog(ShopContext& shop, const ProductRow& product, QWidget* parent)
    : QDialog(parent)
    , _shop(shop)
    , _product(product)
{
    setObjectName(QStringLiteral("packs_dialog"));
    setWindowTitle(t(QStringLiteral("packs_title"), {{"name", product.name}}));
    setMinimumWidth(560);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(t(QStringLiteral("packs_intro"), {{"name", product.name}}), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // The four columns are barcode, pieces, price and label, in the same order that _reload()
    // fills the cells.
    _table = make_named<QTableWidget>("packs_table", this);
    _table->setColumnCount(4);
    _table->setHorizontalHeaderLabels({t(QStringLiteral("inv_col_barcode")), t(QStringLiteral("packs_col_pieces")),
                                       t(QStringLiteral("inv_col_price")), t(QStringLiteral("packs_col_label"))});
    // One whole row at a time can be chosen and cells cannot be edited in place, so every change
    // goes through the form below.
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    _table->setMinimumHeight(140);
    // Every change of selection, including a selection cleared, refills the form and sets which
    // buttons are enabled.
    connect(_table, &QTableWidget::itemSelectionChanged, this, &PacksDialog::_show_chosen);
    layout->addWidget(_table);

    auto* form = new QFormLayout();
    _barcode = make_named<QLineEdit>("pack_barcode", this);
    _barcode->setMaxLength(MAX_BARCODE_LENGTH);
    _pieces = make_named<QSpinBox>("pack_pieces", this);
    // The spin box takes int, so both limits are cast to int. It starts at the lowest count that
    // is allowed.
    _pieces->setRange(int(MIN_PACK_PIECES), int(MAX_PACK_PIECES));
    _price = make_named<QDoubleSpinBox>("pack_price", this);
    _price->setRange(0, MAX_AMOUNT);
    _price->setDecimals(2);
    _label = make_named<QLineEdit>("pack_label", this);
    _label->setMaxLength(MAX_PACK_LABEL_LENGTH);
    _label->setPlaceholderText(t(QStringLiteral("packs_label_hint")));
    form->addRow(t(QStringLiteral("inv_col_barcode")) + QStringLiteral(" *:"), _barcode);
    form->addRow(t(QStringLiteral("packs_col_pieces")) + QStringLiteral(" *:"), _pieces);
    form->addRow(t(QStringLiteral("inv_col_price")) + QStringLiteral(" (฿):"), _price);
    form->addRow(t(QStringLiteral("packs_col_label")) + QStringLiteral(":"), _label);
    layout->addLayout(form);

    auto* actions = new QHBoxLayout();
    _add_btn = make_named<QPushButton>("pack_add_btn", this);
    _add_btn->setText(t(QStringLiteral("packs_add")));
    _save_btn = make_named<QPushButton>("pack_save_btn", this);
    _save_btn->setText(t(QStringLiteral("packs_save")));
    _remove_btn = make_named<QPushButton>("pack_remove_btn", this);
    _remove_btn->setText(t(QStringLiteral("packs_remove")));
    // With auto-default off, Enter pressed in a form field never clicks Add, Save or Remove.
    for (QPushButton* button : {_add_btn, _save_btn, _remove_btn}) {
        button->setAutoDefault(false);
        actions->addWidget(button);
    }
    actions->addStretch(1);
    connect(_add_btn, &QPushButton::clicked, this, &PacksDialog::_add);
    connect(_save_btn, &QPushButton::clicked, this, &PacksDialog::_change);
    connect(_remove_btn, &QPushButton::clicked, this, &PacksDialog::_remove);
    layout->addLayout(actions);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(t(QStringLiteral("btn_close_window")));
    close->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("packs_close_btn"));
    close->button(QDialogButtonBox::Close)->setAutoDefault(false);
    // The Close button ends the dialog with accept(). Nothing waits to be saved here, because each
    // action has already gone to the store.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(close);

    _reload();
}

// The whole table is rebuilt from a fresh read. _packs is replaced only when of_product() returns,
// so a failed read leaves the list that was already held.
void PacksDialog::_reload()
{
    run_action(this, QStringLiteral("Inventory"), QStringLiteral("inv_read_failed"),
               [this] { _packs = Packs(_shop.store).of_product(_product.id); });
    _table->setRowCount(int(_packs.size()));
    for (int row = 0; row < int(_packs.size()); ++row) {
        const PackRow& pack = _packs[std::size_t(row)];
        // The cells follow the header order. Pieces go through QString::number and the price
        // through format_money.
        const QString cells[] = {pack.barcode, QString::number(pack.pieces), format_money(pack.price), pack.label};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The pieces and price columns are right-aligned so their digits line up.
            if (column == 1 || column == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            _table->setItem(row, column, item);
        }
    }
    // If nothing was selected, clearSelection() emits no selection change. The explicit
    // _show_chosen() call still clears the form and disables Save and Remove after every reload.
    _table->clearSelection();
    _show_chosen();
}

void PacksDialog::_show_chosen()
{
    // currentRow() can keep its value after the selection is cleared, so without a selection the
    // row is taken as -1 (none).
    const int row = _table->selectionModel()->hasSelection() ? _table->currentRow() : -1;
    // The bounds check keeps a row index that _packs does not cover from reaching the vector.
    const bool chosen = row >= 0 && row < int(_packs.size());
    _save_btn->setEnabled(chosen);
    _remove_btn->setEnabled(chosen);
    if (!chosen) {
        _barcode->clear();
        // A cleared form starts at the lowest allowed piece count and a price of 0.
        _pieces->setValue(int(MIN_PACK_PIECES));
        _price->setValue(0);
        _label->clear();
        return;
    }
    const PackRow& pack = _packs[std::size_t(row)];
    _barcode->setText(pack.barcode);
    _pieces->setValue(int(pack.pieces));
    _price->setValue(pack.price);
    _label->setText(pack.label);
}

PackData PacksDialog::_typed() const
{
    // Barcode and label are trimmed. Pieces and price are taken as the spin boxes hold them,
    // already within their ranges.
    return {_barcode->text().trimmed(), _pieces->value(), _price->value(), _label->text().trimmed()};
}

void PacksDialog::_add()
{
    // The form is copied before act() runs, and the lambda holds its own copy of that data.
    const PackData data = _typed();
    act(this, _shop.access, {QStringLiteral("Inventory"), QStringLiteral("packs_failed"), QString()},
        [this, data](const Actor& actor) {
            Packs(_shop.store).add(_product.id, data, actor);
            // _reload() runs only after add() returns. A refused add skips it, so what was typed
            // stays in the form.
            _reload();
        });
}

void PacksDialog::_change()
{
    // Save is enabled only while a row is chosen. This check still leaves the click alone if the
    // row and _packs do not agree.
    const int row = _table->currentRow();
    if (row < 0 || row >= int(_packs.size()))
        return;
    // The id is read now because _reload() inside the lambda replaces _packs.
    const std::int64_t id = _packs[std::size_t(row)].id;
    const PackData data = _typed();
    act(this, _shop.access, {QStringLiteral("Inventory"), QStringLiteral("packs_failed"), QString()},
        [this, id, data](const Actor& actor) {
            Packs(_shop.store).change(id, data, actor);
            _reload();
        });
}

void PacksDialog::_remove()
{
    const int row = _table->currentRow();
    if (row < 0 || row >= int(_packs.size()))
        return;
    // A copy is held, so its barcode and id stay usable after the modal question returns.
    const PackRow pack = _packs[std::size_t(row)];
    // Any answer other than Yes leaves the pack in place.
    if (MessageBox::question(this, t(QStringLiteral("packs_remove")),
                             t(QStringLiteral("packs_confirm_remove"), {{"barcode", pack.barcode}}))
        != MessageBox::Yes)
        return;
    act(this, _shop.access, {QStringLiteral("Inventory"), QStringLiteral("packs_failed"), QString()},
        [this, id = pack.id](const Actor& actor) {
            Packs(_shop.store).remove(id, actor);
            _reload();
        });
}

} // namespace kestrova
