#include "ui/catalogue/product_dialog.h"

#include "core/money.h"
#include "core/store/catalogue.h"
#include "core/translation.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/named_widget.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kestrova {

namespace {

constexpr int FIELD_LIMIT = 999999;

int clamped(std::int64_t value, const QSpinBox* box)
{
    return int(std::clamp<std::int64_t>(value, box->minimum(), box->maximum()));
}

} // namespace

void show_barcode_taken(QWidget* parent, const QString& barcode, const ProductRow& holder)
{
    const QString key
        = holder.active == 0 ? QStringLiteral("prod_barcode_taken_deleted") : QStringLiteral("prod_barcode_taken");
    MessageBox::warning(parent, t(QStringLiteral("prod_barcode_taken_title")),
                        t(key, {{"barcode", barcode}, {"name", holder.name}}));
}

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
    auto* form = new QFormLayout();

    _barcode = make_named<QLineEdit>("barcode", this);
    _barcode->setMaxLength(MAX_BARCODE_LENGTH);
    // The owner scans a product's code straight into its field; the scanner's closing Enter
    // goes on to the name instead of saving a half-filled form.
    _barcode->setProperty("accepts_scans", true);
    _name = make_named<QLineEdit>("name", this);
    _name->setMaxLength(MAX_NAME_LENGTH);
    _barcode->installEventFilter(this);
    _category = make_named<QLineEdit>("category", this);
    _category->setMaxLength(MAX_CATEGORY_LENGTH);
    // Any amount the store may hold shows as it is, so that an edit never moves it.
    _price = make_named<QDoubleSpinBox>("price", this);
    _price->setRange(0, MAX_AMOUNT);
    _price->setDecimals(2);
    _cost = make_named<QDoubleSpinBox>("cost", this);
    _cost->setRange(0, MAX_AMOUNT);
    _cost->setDecimals(2);
    _stock = make_named<QSpinBox>("stock", this);
    if (_product) {
        // The stock as it stands, every figure of it (negative stock is a real state: sold
        // before it was counted in); it moves only through an adjustment.
        _stock->setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
        _stock->setReadOnly(true);
        _stock->setButtonSymbols(QAbstractSpinBox::NoButtons);
        _stock->setFocusPolicy(Qt::NoFocus);
        // Looks like what it is: a figure to read, not a field to type in.
        _stock->setStyleSheet(QStringLiteral("QSpinBox { background: palette(window); }"));
        _adjust_stock = make_named<QPushButton>("stock_adjust_btn", this);
        _adjust_stock->setText(t(QStringLiteral("prod_adjust_stock_btn")));
        _adjust_stock->setAutoDefault(false);
        connect(_adjust_stock, &QPushButton::clicked, this, &ProductDialog::adjust_stock_requested);
        _packs = make_named<QPushButton>("packs_btn", this);
        _packs->setText(t(QStringLiteral("packs_button")));
        _packs->setAutoDefault(false);
        connect(_packs, &QPushButton::clicked, this, &ProductDialog::packs_requested);
    } else {
        _stock->setRange(0, FIELD_LIMIT);
    }
    _min_stock = make_named<QSpinBox>("min_stock", this);
    _min_stock->setRange(0, 9999);
    _min_stock->setValue(5);

    form->addRow(t(QStringLiteral("inv_col_barcode")) + QStringLiteral(":"), _barcode);
    form->addRow(t(QStringLiteral("inv_col_name")) + QStringLiteral(" *:"), _name);
    form->addRow(t(QStringLiteral("inv_col_category")) + QStringLiteral(":"), _category);
    form->addRow(t(QStringLiteral("inv_col_price")) + QStringLiteral(" (฿):"), _price);
    if (_show_costs)
        form->addRow(t(QStringLiteral("inv_col_cost")) + QStringLiteral(" (฿):"), _cost);
    else
        _cost->hide();
    if (_product) {
        auto* stock_row = new QHBoxLayout();
        stock_row->addWidget(_stock, 1);
        stock_row->addWidget(_adjust_stock);
        stock_row->addWidget(_packs);
        form->addRow(t(QStringLiteral("inv_col_stock")) + QStringLiteral(":"), stock_row);
    } else {
        form->addRow(t(QStringLiteral("prod_opening_stock")) + QStringLiteral(":"), _stock);
    }
    form->addRow(t(QStringLiteral("inv_col_min_stock")) + QStringLiteral(":"), _min_stock);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok_btn"));
    buttons->button(QDialogButtonBox::Cancel)->setText(t(QStringLiteral("btn_cancel")));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel_btn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ProductDialog::_validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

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
    _barcode->setText(p.barcode.value_or(QString()));
    _name->setText(p.name);
    _category->setText(p.category);
    _price->setValue(p.price);
    // Not even held where it is not shown.
    _cost->setValue(_show_costs ? p.cost : 0.0);
    _stock->setValue(clamped(p.stock, _stock));
    _min_stock->setValue(clamped(p.min_stock.value_or(5), _min_stock));
}

void ProductDialog::reload(const ProductRow& now)
{
    _product = now;
    _populate(now);
}

void ProductDialog::show_stock(std::int64_t stock)
{
    if (_product)
        _product->stock = stock;
    _stock->setValue(clamped(stock, _stock));
}

void ProductDialog::_validate()
{
    if (_name->text().trimmed().isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("msg_required")), t(QStringLiteral("msg_required")));
        return;
    }
    const QString code = _barcode->text().trimmed();
    if (!code.isEmpty()) {
        // The store would refuse the product anyway; saying so here keeps the form open.
        // A lookup that fails is met again by the save that follows, which reports it.
        std::optional<ProductRow> holder;
        run_action(
            this, QStringLiteral("Inventory"), QStringLiteral("inv_barcode_lookup_failed"),
            [&] { holder = _catalogue.get_product_by_barcode_any(code); }, false);
        if (holder && (!_product || holder->id != _product->id)) {
            show_barcode_taken(this, code, *holder);
            _barcode->setFocus();
            _barcode->selectAll();
            return;
        }
    }
    accept();
}

ProductData ProductDialog::get_data() const
{
    ProductData data;
    const QString code = _barcode->text().trimmed();
    if (!code.isEmpty())
        data.barcode = code;
    data.name = _name->text().trimmed();
    const QString cat = _category->text().trimmed();
    data.category = cat.isEmpty() ? QStringLiteral("General") : cat;
    data.price = _price->value();
    data.cost = _show_costs ? _cost->value() : 0.0;
    data.stock = _product ? 0 : _stock->value();
    data.min_stock = _min_stock->value();
    data.image_path = _product ? _product->image_path : std::nullopt;
    return data;
}

ProductEdit ProductDialog::get_edit() const
{
    ProductEdit edit = _product ? ProductEdit::of(*_product) : ProductEdit();
    const ProductData data = get_data();
    edit.barcode = data.barcode;
    edit.name = data.name;
    edit.category = data.category;
    edit.price = data.price;
    // One who may not see the cost sends none: the stored cost stays as it is.
    edit.cost = _show_costs ? std::optional<double>(_cost->value()) : std::nullopt;
    edit.min_stock = data.min_stock;
    return edit;
}

} // namespace kestrova
