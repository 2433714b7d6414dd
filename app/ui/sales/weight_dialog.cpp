/*
 * Asks for a weight in kilograms. _check runs on every edit: it enables Add only while the text
 * reads as a weight, and it explains text that does not. Both the Add button and Enter lead to
 * _enter, which emits weight_entered only for a readable weight. _enter never closes the dialog;
 * Cancel rejects it.
 */
#include "ui/sales/weight_dialog.h"

#include "core/translation.h"
#include "core/unit_text.h"
#include "ui/widgets/click_only_button.h"
#include "ui/widgets/fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

WeightDialog::WeightDialog(const QString& product_name, const QString& price_per_kg, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("weight_dialog"));
    setWindowTitle(t(QStringLiteral("weight_title")));
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(product_name, this);
    heading->setObjectName(QStringLiteral("weight_product"));
    heading->setFont(sized_font(heading->font(), 14, true));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(t(QStringLiteral("weight_price"), {{"price", price_per_kg}}), this));
    layout->addWidget(new QLabel(t(weight_key(QStringLiteral("weight_prompt"))), this));
    _weight = new QLineEdit(this);
    _weight->setObjectName(QStringLiteral("weight_input"));
    _weight->setMaxLength(12);
    _weight->setMinimumHeight(36);
    _weight->setFont(sized_font(_weight->font(), 16, true));
    layout->addWidget(_weight);
    _problem = new QLabel(this);
    _problem->setObjectName(QStringLiteral("weight_problem"));
    _problem->setStyleSheet(QStringLiteral("color: #c0392b;"));
    _problem->setWordWrap(true);
    layout->addWidget(_problem);

    auto* cancel = click_only_button(QStringLiteral("weight_cancel"), t(QStringLiteral("btn_cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _add = click_only_button(QStringLiteral("weight_add"), t(QStringLiteral("weight_add")), this);
    connect(_add, &QPushButton::clicked, this, &WeightDialog::_enter);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(cancel);
    buttons->addWidget(_add);
    layout->addLayout(buttons);

    connect(_weight, &QLineEdit::textChanged, this, &WeightDialog::_check);
    // The weight typed and Enter adds it, as at the sales page's field; text that is no
    // weight (a barcode scanned here by mistake) adds nothing.
    connect(_weight, &QLineEdit::returnPressed, this, &WeightDialog::_enter);
    // Run once before any typing, so Add starts disabled on the empty field.
    _check();
    _weight->setFocus();
}

std::optional<Quantity> WeightDialog::weight() const
{
    // Read as a kilogram quantity in thousandths: "1.235" gives 1235, and text that does not read
    // gives nothing.
    const std::optional<std::int64_t> grams = read_typed(_weight->text(), SaleUnit::Kilogram);
    return grams ? Quantity::of_thousandths(*grams) : std::nullopt;
}

void WeightDialog::_check()
{
    const bool typed = !_weight->text().trimmed().isEmpty();
    _add->setEnabled(weight().has_value());
    // An empty field shows no problem but still leaves Add off. Only text that fails to read gets
    // the message.
    _problem->setText(typed && !weight() ? t(weight_key(QStringLiteral("weight_invalid"))) : QString());
}

void WeightDialog::_enter()
{
    // Enter on unreadable text, such as a scanned barcode, emits nothing.
    if (const std::optional<Quantity> typed = weight())
        emit weight_entered(*typed);
}

} // namespace kestrova
