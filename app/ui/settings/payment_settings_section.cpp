#include "ui/settings/payment_settings_section.h"

#include "core/console.h"
#include "core/shop_settings.h"
#include "core/translation.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace kestrova {

PaymentSettingsSection::PaymentSettingsSection(QWidget* parent)
    : SettingsSection(parent)
{
    setObjectName(QStringLiteral("pay_box"));
    auto* form = new QFormLayout(this);
    _promptpay_id = new QLineEdit(this);
    _promptpay_id->setObjectName(key_name(Setting::PromptpayId));
    _tax_enabled = new QCheckBox(this);
    _tax_enabled->setObjectName(key_name(Setting::TaxEnabled));
    _prices_include_vat = new QCheckBox(this);
    _prices_include_vat->setObjectName(key_name(Setting::PricesIncludeVat));
    _tax_rate = new QDoubleSpinBox(this);
    _tax_rate->setObjectName(key_name(Setting::TaxRate));
    _tax_rate->setRange(0, 100);
    _tax_rate->setDecimals(2);
    _tax_rate->setSuffix(QStringLiteral(" %"));
    _tax_rate_warning = new QLabel(this);
    _tax_rate_warning->setObjectName(QStringLiteral("tax_rate_warning"));
    _tax_rate_warning->setWordWrap(true);
    _tax_rate_warning->setStyleSheet(QStringLiteral("QLabel { color: #c0392b; font-weight: bold; }"));
    _tax_rate_warning->hide();

    _labels.push_back(new QLabel(this));
    form->addRow(_labels.back(), _promptpay_id);
    // The check boxes carry their own text; their rows' labels stay empty.
    form->addRow(new QLabel(this), _tax_enabled);
    form->addRow(new QLabel(this), _prices_include_vat);
    _labels.push_back(new QLabel(this));
    form->addRow(_labels.back(), _tax_rate);
    form->addRow(QString(), _tax_rate_warning);
    // Typed by a person, even the same figure again: the spin box's own signals stay silent
    // when the value does not change.
    connect(_tax_rate->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [this] { _rate_typed = true; });
    retranslate();
}

QString PaymentSettingsSection::title() const
{
    return t(QStringLiteral("set_payment"));
}

void PaymentSettingsSection::load_settings(const ShopSettings& settings)
{
    _promptpay_id->setText(settings.promptpay_id);
    _tax_enabled->setChecked(settings.tax_enabled);
    _prices_include_vat->setChecked(settings.prices_include_vat);
    // A value the page cannot read must not keep the shop from opening: it shows the
    // default, and saving writes a readable value back.
    std::optional<double> rate = settings.tax_rate();
    _unreadable_rate.reset();
    if (!rate) {
        const ShopSettings defaults = ShopSettings::defaults();
        rate = defaults.tax_rate();
        console_line(QStringLiteral("[Settings] Unreadable setting %1 \"%2\": showing %3")
                         .arg(key_name(Setting::TaxRate), settings.tax_rate_text, defaults.tax_rate_text));
        // Checkout refuses to take money at a rate nobody can read: say where to mend it.
        _unreadable_rate = settings.tax_rate_text;
    }
    _tax_rate->setValue(*rate);
    _rate_typed = false;
    _show_rate_warning();
}

void PaymentSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.promptpay_id = _promptpay_id->text().trimmed();
    settings.tax_enabled = _tax_enabled->isChecked();
    settings.prices_include_vat = _prices_include_vat->isChecked();
    // A rate nobody touched keeps its stored text ("7" is not rewritten as "7.0"); one typed,
    // or one shown otherwise than stored (unreadable, or beyond the field's range), is
    // written in its shortest form.
    if (_rate_typed || settings.tax_rate() != std::optional<double>(_tax_rate->value()))
        settings.set_tax_rate(_tax_rate->value());
}

void PaymentSettingsSection::saved()
{
    _rate_typed = false;
    _unreadable_rate.reset();
    _show_rate_warning();
}

void PaymentSettingsSection::retranslate()
{
    setTitle(title());
    _labels[0]->setText(t(QStringLiteral("set_promptpay_id")));
    _labels[1]->setText(t(QStringLiteral("set_vat_rate")));
    _promptpay_id->setPlaceholderText(t(QStringLiteral("set_promptpay_placeholder")));
    _tax_enabled->setText(t(QStringLiteral("set_enable_vat")));
    _prices_include_vat->setText(t(QStringLiteral("set_prices_include_vat")));
    _show_rate_warning();
}

void PaymentSettingsSection::_show_rate_warning()
{
    _tax_rate_warning->setVisible(_unreadable_rate.has_value());
    if (_unreadable_rate)
        _tax_rate_warning->setText(
            QStringLiteral("⚠  ")
            + t(QStringLiteral("set_vat_unreadable"), {{"stored", *_unreadable_rate}, {"shown", _tax_rate->text()}}));
}

} // namespace kestrova
