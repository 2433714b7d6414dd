/*
 * Tax invoice form: a mode check box, three particulars and a Buddhist era check box, all read
 * from and written into the page's shared ShopSettings. Before the page saves, problems asks the
 * settings about to be stored for their tax_invoice_faults. It turns any faults into a single
 * problem made of a heading line, one bulleted line per fault, and the field the cursor should go
 * to. The fault keys serve both as translation keys and as the test for which field to point at.
 */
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

// A digits-only line edit: the validator accepts nothing but 0 to 9, and the length cap stops
// typing at `count` characters. So the 13-character tax ID field takes 0105 but not 01-05, and an
// empty field still passes.
QLineEdit* digits_field(Setting setting, int count, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key_name(setting));
    field->setMaxLength(count);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    return field;
}

} // namespace

TaxInvoiceSettingsSection::TaxInvoiceSettingsSection(QWidget* parent)
    : SettingsSection(parent)
{
    setObjectName(QStringLiteral("invoice_box"));
    auto* form = new QFormLayout(this);
    _tax_invoice_mode = new QCheckBox(this);
    _tax_invoice_mode->setObjectName(key_name(Setting::TaxInvoiceMode));
    _seller_tax_id = digits_field(Setting::SellerTaxId, 13, this);
    _seller_branch = digits_field(Setting::SellerBranch, 5, this);
    _pos_registration = new QLineEdit(this);
    _pos_registration->setObjectName(key_name(Setting::PosRegistration));
    _pos_registration->setMaxLength(30);
    _invoice_note = new QLabel(this);
    _invoice_note->setObjectName(QStringLiteral("invoice_note"));
    _invoice_note->setWordWrap(true);
    _invoice_note->setStyleSheet(QStringLiteral("QLabel { color: #7f8c8d; }"));

    form->addRow(QString(), _tax_invoice_mode);
    // Labels are made in field order, so the key array in retranslate lines up with them by index.
    for (QLineEdit* field : {_seller_tax_id, _seller_branch, _pos_registration}) {
        auto* label = new QLabel(this);
        form->addRow(label, field);
        _labels.push_back(label);
    }
    form->addRow(QString(), _invoice_note);
    _buddhist_era = new QCheckBox(this);
    _buddhist_era->setObjectName(key_name(Setting::BuddhistEra));
    form->addRow(QString(), _buddhist_era);
    retranslate();
}

QString TaxInvoiceSettingsSection::title() const
{
    return t(QStringLiteral("set_invoice_title"));
}

void TaxInvoiceSettingsSection::load_settings(const ShopSettings& settings)
{
    _tax_invoice_mode->setChecked(settings.tax_invoice_mode);
    _seller_tax_id->setText(settings.seller_tax_id);
    _seller_branch->setText(settings.seller_branch);
    _pos_registration->setText(settings.pos_registration);
    _buddhist_era->setChecked(settings.buddhist_era);
}

QList<SettingsProblem> TaxInvoiceSettingsSection::problems(const ShopSettings& to_save) const
{
    // Faults are judged on the whole page as it would be stored, so values held by another
    // section, such as VAT, can produce one here.
    const QStringList faults = to_save.tax_invoice_faults();
    if (faults.isEmpty())
        return {};
    QStringList lines{t(QStringLiteral("set_invoice_faults"))};
    for (const QString& key : faults)
        lines << QStringLiteral("• ") + t(key);
    // The first particular of this section that is missing; the mode itself when only VAT is.
    QWidget* field = _tax_invoice_mode;
    // Checked in the form's order: with both the tax ID and the branch missing, the cursor goes to
    // the tax ID. When no listed key matches, it stays on the mode check box.
    if (faults.contains(QStringLiteral("set_invoice_tax_id")))
        field = _seller_tax_id;
    else if (faults.contains(QStringLiteral("set_invoice_branch")))
        field = _seller_branch;
    else if (faults.contains(QStringLiteral("set_invoice_pos_reg")))
        field = _pos_registration;
    // There is one problem however many faults there are, so the page shows them together.
    return {{lines.join(QLatin1Char('\n')), field}};
}

void TaxInvoiceSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.tax_invoice_mode = _tax_invoice_mode->isChecked();
    settings.seller_tax_id = _seller_tax_id->text().trimmed();
    settings.seller_branch = _seller_branch->text().trimmed();
    settings.pos_registration = _pos_registration->text().trimmed();
    settings.buddhist_era = _buddhist_era->isChecked();
}

void TaxInvoiceSettingsSection::retranslate()
{
    setTitle(title());
    _tax_invoice_mode->setText(t(QStringLiteral("set_invoice_mode")));
    const char* const keys[] = {"set_invoice_tax_id_label", "set_invoice_branch_label", "set_invoice_pos_reg_label"};
    for (std::size_t i = 0; i < _labels.size(); ++i)
        _labels[i]->setText(t(QString::fromLatin1(keys[i])));
    _invoice_note->setText(t(QStringLiteral("set_invoice_note")));
    _buddhist_era->setText(t(QStringLiteral("set_buddhist_era")));
}

} // namespace kestrova
