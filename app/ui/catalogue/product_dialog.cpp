/*
 * Adds a product or edits one in a form, and lets the caller read the result back once the form is
 * accepted. The constructor builds the widgets, then fills them from the product if there is one.
 * Picking a unit relabels the price, cost and stock rows through _show_unit. OK runs _validate,
 * which checks the name, then the stock figures (read with read_typed in the chosen unit), then
 * asks the catalogue whether another product holds the barcode. Only then is the dialog accepted.
 * The caller then takes get_data() for a new product or get_edit() for an edited one. Buttons on
 * an edited product only emit signals; the caller changes stock and then calls show_stock() or
 * reload().
 */
#include "ui/catalogue/product_dialog.h"

#include "core/money.h"
#include "core/store/catalogue.h"
#include "core/translation.h"
#include "core/unit_text.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/named_widget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// What a stock field says in `unit`: a whole number of pieces, or kilograms to the gram.
QString unit_hint(SaleUnit unit)
{
    // A product sold by piece gets the whole-pieces hint. Any other unit gets the kilogram hint
    // key passed through weight_key.
    return t(unit == SaleUnit::Piece ? QStringLiteral("prod_bad_pieces") : weight_key(QStringLiteral("prod_bad_kilograms")));
}

// A piece label is returned as given. Any other unit adds the translated in-kilograms suffix.
QString with_unit(const QString& label, SaleUnit unit)
{
    return unit == SaleUnit::Piece ? label : label + t(weight_key(QStringLiteral("prod_in_kg")));
}

} // namespace

void show_barcode_taken(QWidget* parent, const QString& barcode, const ProductRow& holder)
{
    // A holder with active == 0 gets the message that names a deleted product.
    const QString key
        = holder.active == 0 ? QStringLiteral("prod_barcode_taken_deleted") : QStringLiteral("prod_barcode_taken");
    MessageBox::warning(parent, t(QStringLiteral("prod_barcode_taken_title")),
                        t(key, {{"barcode", barcode}, {"name", holder.name}}));
}

// _populate needs the widgets that _build_ui creates, so it runs second. It runs only when a
// product was given.
ProductDialog::ProductDialog(Catalogue& catalogue, std::optional<ProductRow> p, bool show_costs, QWidget* parent)
    : QDialog(parent)
    , _catalogue(catalogue)
    , _product(std::move(p))
    , _show_costs(show_costs)
{
    setObjectName(QStringLiteral("product_dialog"));
    setWindowTitle(_product ? t(QStringLiteral("inv_title_edit")) : t(QStringLiteral("inv_title_add")));
    setMinimumWidth(380);
    _build_ui();
    if (_product)
        _populate(*_product);
}

void ProductDialog::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    _form = new QFormLayout();
    auto* form = _form;

    _barcode = make_named<QLineEdit>("barcode", this);
    _barcode->setMaxLength(MAX_BARCODE_LENGTH);
    // The owner scans a product's code straight into its field; the scanner's closing Enter
    // goes on to the name instead of saving a half-filled form.
    _barcode->setProperty("accepts_scans", true);
    _name = make_named<QLineEdit>("name", this);
    _name->setMaxLength(MAX_NAME_LENGTH);
    // The filter is installed on the barcode field only, and eventFilter checks for that field
    // before doing anything.
    _barcode->installEventFilter(this);
    _category = make_named<QLineEdit>("category", this);
    _category->setMaxLength(MAX_CATEGORY_LENGTH);
    _unit_choice = make_named<QComboBox>("unit", this);
    for (const SaleUnit unit : {SaleUnit::Piece, SaleUnit::Kilogram})
        _unit_choice->addItem(unit_name(unit), unit_code(unit));
    // Only the digits a label scale prints: anything else could never be read back from a label.
    _scale_code = make_named<QLineEdit>("scale_code", this);
    _scale_code->setMaxLength(MAX_SCALE_CODE_LENGTH);
    // The pattern allows zero digits, so an empty scale code stays valid, and get_data() then
    // leaves it unset.
    _scale_code->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(MAX_SCALE_CODE_LENGTH)), _scale_code));
    // Any amount the store may hold shows as it is, so that an edit never moves it.
    _price = make_named<QDoubleSpinBox>("price", this);
    _price->setRange(0, MAX_AMOUNT);
    _price->setDecimals(2);
    _cost = make_named<QDoubleSpinBox>("cost", this);
    _cost->setRange(0, MAX_AMOUNT);
    _cost->setDecimals(2);
    _stock = make_named<QLineEdit>("stock", this);
    // Only an edited product gets the adjust and packs buttons. A new product's stock field can be
    // typed in and starts at 0.
    if (_product) {
        // The stock as it stands (negative stock is a real state: sold before it was counted
        // in); it moves only through an adjustment.
        _stock->setReadOnly(true);
        _stock->setFocusPolicy(Qt::NoFocus);
        // Looks like what it is: a figure to read, not a field to type in.
        _stock->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
        _adjust_stock = make_named<QPushButton>("stock_adjust_btn", this);
        _adjust_stock->setText(t(QStringLiteral("prod_adjust_stock_btn")));
        _adjust_stock->setAutoDefault(false);
        // Both clicks are only passed on as signals; this dialog changes neither stock nor packs.
        connect(_adjust_stock, &QPushButton::clicked, this, &ProductDialog::adjust_stock_requested);
        _packs = make_named<QPushButton>("packs_btn", this);
        _packs->setText(t(QStringLiteral("packs_button")));
        _packs->setAutoDefault(false);
        connect(_packs, &QPushButton::clicked, this, &ProductDialog::packs_requested);
    } else {
        _stock->setText(QStringLiteral("0"));
    }
    _min_stock = make_named<QLineEdit>("min_stock", this);
    // The starting minimum of 5 is replaced by _populate when a product is edited.
    _min_stock->setText(QStringLiteral("5"));

    form->addRow(t(QStringLiteral("inv_col_barcode")) + QStringLiteral(":"), _barcode);
    form->addRow(t(QStringLiteral("inv_col_name")) + QStringLiteral(" *:"), _name);
    form->addRow(t(QStringLiteral("inv_col_category")) + QStringLiteral(":"), _category);
    form->addRow(t(QStringLiteral("prod_unit")) + QStringLiteral(":"), _unit_choice);
    form->addRow(t(QStringLiteral("prod_scale_code")) + QStringLiteral(":"), _scale_code);
    // Each label's words follow the unit (see _show_unit); a row takes a label only with words.
    form->addRow(t(QStringLiteral("inv_col_price")), _price);
    // When costs are hidden the field gets no row, so _show_unit finds no label for it and skips
    // it.
    if (_show_costs)
        form->addRow(t(QStringLiteral("inv_col_cost")), _cost);
    else
        _cost->hide();
    // On an edited product the stock field sits inside a row layout, so labelForField(_stock)
    // finds no label. That is why _show_unit relabels the stock only on a new product.
    if (_product) {
        auto* stock_row = new QHBoxLayout();
        stock_row->addWidget(_stock, 1);
        stock_row->addWidget(_adjust_stock);
        stock_row->addWidget(_packs);
        form->addRow(t(QStringLiteral("inv_col_stock")) + QStringLiteral(":"), stock_row);
    } else {
        form->addRow(t(QStringLiteral("prod_opening_stock")), _stock);
    }
    form->addRow(t(QStringLiteral("inv_col_min_stock")), _min_stock);
    layout->addLayout(form);
    // This call labels the rows for the first unit in the list. The connection below is made
    // afterwards, so the unit that _populate sets later fires it and relabels again.
    _show_unit();
    connect(_unit_choice, &QComboBox::currentIndexChanged, this, [this] { _show_unit(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok_btn"));
    buttons->button(QDialogButtonBox::Cancel)->setText(t(QStringLiteral("btn_cancel")));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel_btn"));
    // OK goes to _validate instead of accept(), so a refused form stays open with what was typed.
    connect(buttons, &QDialogButtonBox::accepted, this, &ProductDialog::_validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

SaleUnit ProductDialog::_unit() const
{
    // The unit code is kept as item data. If no item is chosen or the code is unknown, the result
    // falls back to Piece.
    return sale_unit_of(_unit_choice->currentData().toString()).value_or(SaleUnit::Piece);
}

void ProductDialog::_show_unit()
{
    const SaleUnit unit = _unit();
    // Fields with no form label are left alone. These are the hidden cost and the stock field
    // inside its row layout.
    const auto relabel = [this](QWidget* field, const QString& text) {
        if (auto* label = qobject_cast<QLabel*>(_form->labelForField(field)))
            label->setText(text + QStringLiteral(":"));
    };
    const QString price_key = unit == SaleUnit::Piece ? QStringLiteral("inv_col_price") : QStringLiteral("prod_price_kg");
    relabel(_price, t(price_key) + QStringLiteral(" (฿)"));
    const QString cost_key = unit == SaleUnit::Piece ? QStringLiteral("inv_col_cost") : QStringLiteral("prod_cost_kg");
    relabel(_cost, t(cost_key) + QStringLiteral(" (฿)"));
    if (!_product)
        relabel(_stock, with_unit(t(QStringLiteral("prod_opening_stock")), unit));
    relabel(_min_stock, with_unit(t(QStringLiteral("inv_col_min_stock")), unit));
    _min_stock->setToolTip(unit_hint(unit));
    if (!_product)
        _stock->setToolTip(unit_hint(unit));
}

// Return or Enter in the barcode field moves to the name with its text selected. Returning true
// stops the key from reaching the dialog's default OK button. Every other event goes to the base
// class.
bool ProductDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _barcode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            _name->setFocus();
            _name->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProductDialog::_populate(const ProductRow& p)
{
    // A missing barcode or scale code shows as an empty field.
    _barcode->setText(p.barcode.value_or(QString()));
    _name->setText(p.name);
    _category->setText(p.category);
    // If findData does not find the unit's code, the index is -1 and _unit() falls back to Piece.
    _unit_choice->setCurrentIndex(_unit_choice->findData(unit_code(p.unit)));
    _scale_code->setText(p.scale_code.value_or(QString()));
    _price->setValue(p.price);
    // Not even held where it is not shown.
    _cost->setValue(_show_costs ? p.cost : 0.0);
    // The stock is a read-only figure shown with shown_quantity. The minimum goes through
    // typed_form so read_typed can read it back.
    _stock->setText(shown_quantity(p.stock, p.unit));
    // A missing minimum shows as 5 whole units converted to counting units, matching the 5 preset
    // on a new product.
    _min_stock->setText(typed_form(p.min_stock.value_or(5 * counts_per_unit(p.unit)), p.unit));
}

// The held row is replaced too, so a later get_edit() starts from this stored version.
void ProductDialog::reload(const ProductRow& now)
{
    _product = now;
    _populate(now);
}

// On the add form there is no stored stock to show, so nothing changes. Otherwise the held row is
// updated along with the field.
void ProductDialog::show_stock(std::int64_t stock)
{
    if (!_product)
        return;
    _product->stock = stock;
    _stock->setText(shown_quantity(stock, _product->unit));
}

// The checks run in order and the first one that fails stops the rest. The barcode lookup comes
// last, so it reaches the store only for an otherwise valid form.
void ProductDialog::_validate()
{
    if (_name->text().trimmed().isEmpty()) {
        // The same text serves as both title and message.
        MessageBox::warning(this, t(QStringLiteral("msg_required")), t(QStringLiteral("msg_required")));
        return;
    }
    if ((!_product && !_counted_ok(_stock)) || !_counted_ok(_min_stock) || !_barcode_free())
        return;
    accept();
}

bool ProductDialog::_counted_ok(QLineEdit* field)
{
    // read_typed gives an empty optional for text that is no count in the unit chosen now, read
    // when OK is pressed.
    if (read_typed(field->text(), _unit()))
        return true;
    MessageBox::warning(this, t(QStringLiteral("prod_bad_quantity_title")), unit_hint(_unit()));
    field->setFocus();
    field->selectAll();
    return false;
}

bool ProductDialog::_barcode_free()
{
    const QString code = _barcode->text().trimmed();
    // An empty barcode is allowed; the product is saved without one.
    if (code.isEmpty())
        return true;
    // The store would refuse the product anyway; saying so here keeps the form open.
    // A lookup that fails is met again by the save that follows, which reports it.
    std::optional<ProductRow> holder;
    run_action(
        this, QStringLiteral("Inventory"), QStringLiteral("inv_barcode_lookup_failed"),
        [&] { holder = _catalogue.get_product_by_barcode_any(code); }, false);
    // A barcode held by the product being edited is its own barcode, not a clash. On the add form
    // any holder is a clash, including one with active == 0, which the message names as deleted.
    if (holder && (!_product || holder->id != _product->id)) {
        show_barcode_taken(this, code, *holder);
        _barcode->setFocus();
        _barcode->selectAll();
        return false;
    }
    return true;
}

ProductData ProductDialog::get_data() const
{
    ProductData data;
    // An empty barcode or scale code is left unset instead of being stored as empty text.
    const QString code = _barcode->text().trimmed();
    if (!code.isEmpty())
        data.barcode = code;
    data.name = _name->text().trimmed();
    const QString cat = _category->text().trimmed();
    // A blank category becomes the literal "General", which is not translated.
    data.category = cat.isEmpty() ? QStringLiteral("General") : cat;
    data.unit = _unit();
    const QString scale_code = _scale_code->text().trimmed();
    if (!scale_code.isEmpty())
        data.scale_code = scale_code;
    data.price = _price->value();
    data.cost = _show_costs ? _cost->value() : 0.0;
    // Checked on OK; the form is read only once it was.
    data.stock = _product ? 0 : read_typed(_stock->text(), data.unit).value_or(0);
    data.min_stock = read_typed(_min_stock->text(), data.unit).value_or(0);
    // An edited product keeps its image path; a new one has none.
    data.image_path = _product ? _product->image_path : std::nullopt;
    return data;
}

ProductEdit ProductDialog::get_edit() const
{
    // The edit starts from the product as it was read, so anything the form does not show carries
    // over unchanged. Stock is not among the fields copied below.
    ProductEdit edit = _product ? ProductEdit::of(*_product) : ProductEdit();
    const ProductData data = get_data();
    edit.barcode = data.barcode;
    edit.name = data.name;
    edit.category = data.category;
    edit.unit = data.unit;
    edit.scale_code = data.scale_code;
    edit.price = data.price;
    // One who may not see the cost sends none: the stored cost stays as it is.
    edit.cost = _show_costs ? std::optional<double>(_cost->value()) : std::nullopt;
    edit.min_stock = data.min_stock;
    return edit;
}

} // namespace kestrova
