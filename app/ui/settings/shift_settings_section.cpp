#include "ui/settings/shift_settings_section.h"

#include "core/money.h"
#include "core/shop_settings.h"
#include "core/translation.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

namespace kestrova {

ShiftSettingsSection::ShiftSettingsSection(QWidget* parent)
    : SettingsSection(parent)
{
    setObjectName(QStringLiteral("shift_settings_box"));
    auto* form = new QFormLayout(this);
    _limit_label = new QLabel(this);
    _cash_out_limit = new QDoubleSpinBox(this);
    _cash_out_limit->setObjectName(key_name(Setting::CashOutLimit));
    _cash_out_limit->setRange(0, MAX_AMOUNT);
    _cash_out_limit->setDecimals(2);
    _cash_out_limit->setPrefix(QStringLiteral("฿ "));
    form->addRow(_limit_label, _cash_out_limit);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("cash_out_limit_note"));
    _note->setWordWrap(true);
    _note->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    form->addRow(QString(), _note);
    retranslate();
}

QString ShiftSettingsSection::title() const
{
    return t(QStringLiteral("shift_settings_box"));
}

void ShiftSettingsSection::load_settings(const ShopSettings& settings)
{
    _cash_out_limit->setValue(settings.cash_out_limit);
}

void ShiftSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.cash_out_limit = _cash_out_limit->value();
}

void ShiftSettingsSection::retranslate()
{
    setTitle(title());
    _limit_label->setText(t(QStringLiteral("shift_settings_cash_out_limit")));
    _note->setText(t(QStringLiteral("shift_settings_note")));
}

} // namespace kestrova
