#include "ui/settings/tax_invoice_settings_section.h"

#include "core/shop_settings.h"
#include "core/translation.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kestrova {

namespace {

QLineEdit* digits_field(const char* name, int count, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(count);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    return field;
}

} // namespace

TaxInvoiceSettingsSection::TaxInvoiceSettingsSection(QWidget* parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("invoice_box"));
    auto* form = new QFormLayout(this);
    _tax_invoice_mode = new QCheckBox(this);
    _tax_invoice_mode->setObjectName(QStringLiteral("tax_invoice_mode"));
    _seller_tax_id = digits_field("seller_tax_id", 13, this);
    _seller_branch = digits_field("seller_branch", 5, this);
    _pos_registration = new QLineEdit(this);
    _pos_registration->setObjectName(QStringLiteral("pos_registration"));
    _pos_registration->setMaxLength(30);
    _invoice_note = new QLabel(this);
    _invoice_note->setObjectName(QStringLiteral("invoice_note"));
    _invoice_note->setWordWrap(true);
    _invoice_note->setStyleSheet(QStringLiteral("QLabel { color: #7f8c8d; }"));

    form->addRow(QString(), _tax_invoice_mode);
    for (QLineEdit* field : {_seller_tax_id, _seller_branch, _pos_registration}) {
        auto* label = new QLabel(this);
        form->addRow(label, field);
        _labels.push_back(label);
    }
    form->addRow(QString(), _invoice_note);
    retranslate_ui();
}

void TaxInvoiceSettingsSection::load(const ShopSettings& settings)
{
    _tax_invoice_mode->setChecked(settings.tax_invoice_mode);
    _seller_tax_id->setText(settings.seller_tax_id);
    _seller_branch->setText(settings.seller_branch);
    _pos_registration->setText(settings.pos_registration);
}

void TaxInvoiceSettingsSection::apply_to(ShopSettings& settings) const
{
    settings.tax_invoice_mode = _tax_invoice_mode->isChecked();
    settings.seller_tax_id = _seller_tax_id->text().trimmed();
    settings.seller_branch = _seller_branch->text().trimmed();
    settings.pos_registration = _pos_registration->text().trimmed();
}

void TaxInvoiceSettingsSection::retranslate_ui()
{
    setTitle(t(QStringLiteral("set_invoice_title")));
    _tax_invoice_mode->setText(t(QStringLiteral("set_invoice_mode")));
    const char* const keys[] = {"set_invoice_tax_id_label", "set_invoice_branch_label", "set_invoice_pos_reg_label"};
    for (std::size_t i = 0; i < _labels.size(); ++i)
        _labels[i]->setText(t(QString::fromLatin1(keys[i])));
    _invoice_note->setText(t(QStringLiteral("set_invoice_note")));
}

} // namespace kestrova
