/*
 * Builds the add-or-edit product form, fills it from an existing product, checks it when OK is
 * pressed and hands its contents back as ProductData. The constructor builds the widgets and, for
 * an edit, fills them in. OK runs _validate instead of accepting at once, so a blank name or a
 * barcode held by another product leaves the dialog open with what was typed. get_data reads the
 * fields afterwards. show_barcode_taken and own_text give the duplicate-barcode warning in English
 * or Thai, chosen by the current language, with both texts written here.
 */
#include "ui/product_dialog.h"

#include "core/console.h"
#include "core/translation.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

namespace {

// Used for both signs, so the stock box can show and keep negative stock.
constexpr int STOCK_LIMIT = 999999;

// Clamps in 64 bits before narrowing to int, so a stored value beyond int's range lands on the
// box's limit: a stock of 5,000,000,000 shows as 999999.
int clamped(std::int64_t value, const QSpinBox* box)
{
    return int(std::clamp<std::int64_t>(value, box->minimum(), box->maximum()));
}

} // namespace

// Chooses one of two inline texts by the current language: "th" gives the Thai one, and any other
// language gets the English.
QString own_text(const QString& english, const QString& thai)
{
    return get_lang() == QLatin1String("th") ? thai : english;
}

// Uses a different text when the holder is deleted, because a deleted product still keeps its
// barcode.
void show_barcode_taken(QWidget* parent, const QString& barcode, const ProductRow& holder)
{
    // An active value of 0 means deleted; any other value counts as a live product here.
    const bool deleted = holder.active == 0;
    const QString text = deleted
        ? own_text(QStringLiteral("The barcode \"%1\" is already used by the deleted product \"%2\".\n"
                                  "A deleted product keeps its barcode. Change the barcode, or cancel."),
                   QStringLiteral("บาร์โค้ด \"%1\" ถูกใช้แล้วกับสินค้าที่ลบไปแล้ว \"%2\"\n"
                                  "สินค้าที่ลบแล้วยังคงใช้บาร์โค้ดนี้ กรุณาเปลี่ยนบาร์โค้ด หรือกดยกเลิก"))
        : own_text(QStringLiteral("The barcode \"%1\" is already used by the product \"%2\".\n"
                                  "Change the barcode, or cancel."),
                   QStringLiteral("บาร์โค้ด \"%1\" ถูกใช้แล้วกับสินค้า \"%2\"\n"
                                  "กรุณาเปลี่ยนบาร์โค้ด หรือกดยกเลิก"));
    QMessageBox::warning(parent, own_text(QStringLiteral("Barcode already used"), QStringLiteral("บาร์โค้ดซ้ำ")),
                         text.arg(barcode, holder.name));
}

ProductDialog::ProductDialog(std::optional<ProductRow> p, QWidget* parent)
    : QDialog(parent)
    , product(std::move(p))
{
    setWindowTitle(product ? t(QStringLiteral("inv_title_edit")) : t(QStringLiteral("inv_title_add")));
    setMinimumWidth(380);
    _build_ui();
    if (product)
        _populate(*product);
}

void ProductDialog::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();

    barcode = new QLineEdit(this);
    name = new QLineEdit(this);
    category = new QLineEdit(this);
    price = new QDoubleSpinBox(this);
    price->setRange(0, 999999);
    price->setDecimals(2);
    cost = new QDoubleSpinBox(this);
    cost->setRange(0, 999999);
    cost->setDecimals(2);
    // Negative stock is a real state (sold before it was counted in); an edit must keep it.
    stock = new QSpinBox(this);
    stock->setRange(-STOCK_LIMIT, STOCK_LIMIT);
    min_stock = new QSpinBox(this);
    min_stock->setRange(0, 9999);
    // A new product starts with a minimum stock of 5, and _populate falls back to the same 5 when
    // the stored row has none.
    min_stock->setValue(5);

    form->addRow(t(QStringLiteral("inv_col_barcode")) + QStringLiteral(":"), barcode);
    form->addRow(t(QStringLiteral("inv_col_name")) + QStringLiteral(" *:"), name);
    form->addRow(t(QStringLiteral("inv_col_category")) + QStringLiteral(":"), category);
    form->addRow(t(QStringLiteral("inv_col_price")) + QStringLiteral(" (฿):"), price);
    form->addRow(t(QStringLiteral("inv_col_cost")) + QStringLiteral(" (฿):"), cost);
    form->addRow(t(QStringLiteral("inv_col_stock")) + QStringLiteral(":"), stock);
    form->addRow(t(QStringLiteral("inv_col_min_stock")) + QStringLiteral(":"), min_stock);
    layout->addLayout(form);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    buttons->button(QDialogButtonBox::Cancel)->setText(t(QStringLiteral("btn_cancel")));
    // accepted goes to _validate, not to accept, so a failed check leaves the dialog open with its
    // input.
    connect(buttons, &QDialogButtonBox::accepted, this, &ProductDialog::_validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ProductDialog::_populate(const ProductRow& p)
{
    barcode->setText(p.barcode.value_or(QString()));
    name->setText(p.name);
    category->setText(p.category);
    price->setValue(p.price);
    cost->setValue(p.cost);
    stock->setValue(clamped(p.stock, stock));
    min_stock->setValue(clamped(p.min_stock.value_or(5), min_stock));
}

void ProductDialog::_validate()
{
    if (name->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, t(QStringLiteral("msg_required")), t(QStringLiteral("msg_required")));
        return;
    }
    const QString code = barcode->text().trimmed();
    if (!code.isEmpty()) {
        // The store would refuse the product anyway; saying so here keeps the form open.
        std::optional<ProductRow> holder;
        try {
            // If the lookup fails, holder stays empty, the check passes and the dialog accepts.
            holder = get_product_by_barcode_any(code);
        } catch (const std::exception& e) {
            // The save that follows meets the same failure and reports it.
            console_failure(QStringLiteral("Inventory"), QStringLiteral("Could not look up the barcode"), e);
        }
        // When editing, a match on the product's own id is its own barcode, not a clash; for a new
        // product, any holder is a clash.
        if (holder && (!product || holder->id != product->id)) {
            show_barcode_taken(this, code, *holder);
            barcode->setFocus();
            barcode->selectAll();
            return;
        }
    }
    accept();
}

ProductData ProductDialog::get_data() const
{
    ProductData data;
    const QString code = barcode->text().trimmed();
    if (!code.isEmpty())
        data.barcode = code;
    data.name = name->text().trimmed();
    const QString cat = category->text().trimmed();
    data.category = cat.isEmpty() ? QStringLiteral("General") : cat;
    data.price = price->value();
    data.cost = cost->value();
    data.stock = stock->value();
    data.min_stock = min_stock->value();
    // The form has no image field, so an edit carries over the product's image path and a new
    // product gets none.
    data.image_path = product ? product->image_path : std::nullopt;
    return data;
}

} // namespace kestrova
