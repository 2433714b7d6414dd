/*
 * Shows and edits the low-stock alert count as a spin box. The count goes into the page's shared
 * ShopSettings through save_settings and is stored by the page's Save.
 */
#include "ui/settings/stock_settings_section.h"

#include "core/console.h"
#include "core/shop_settings.h"
#include "core/translation.h"

#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace kestrova {

StockSettingsSection::StockSettingsSection(QWidget* parent)
    : SettingsSection(parent)
{
    setObjectName(QStringLiteral("inv_box"));
    auto* form = new QFormLayout(this);
    _low_stock_alert = new QSpinBox(this);
    _low_stock_alert->setObjectName(key_name(Setting::LowStockAlert));
    // The spin box stops at 9999, so a larger stored count is clamped when shown.
    _low_stock_alert->setRange(0, 9999);
    _label = new QLabel(this);
    form->addRow(_label, _low_stock_alert);
    retranslate();
}

QString StockSettingsSection::title() const
{
    return t(QStringLiteral("set_inventory"));
}

void StockSettingsSection::load_settings(const ShopSettings& settings)
{
    std::optional<long long> alert = settings.low_stock_alert();
    // An unreadable stored value shows the default instead, and the raw text is logged beside the
    // default's text.
    if (!alert) {
        const ShopSettings defaults = ShopSettings::defaults();
        alert = defaults.low_stock_alert();
        console_line(
            QStringLiteral("[Settings] Unreadable setting %1 \"%2\": showing %3")
                .arg(key_name(Setting::LowStockAlert), settings.low_stock_alert_text, defaults.low_stock_alert_text));
    }
    // Clamped to the spin box's range before narrowing to int: a stored 12000 shows as 9999 and -5
    // shows as 0, and saving then writes the clamped value.
    _low_stock_alert->setValue(
        int(std::clamp<long long>(*alert, _low_stock_alert->minimum(), _low_stock_alert->maximum())));
}

void StockSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.set_low_stock_alert(_low_stock_alert->value());
}

void StockSettingsSection::retranslate()
{
    setTitle(title());
    _label->setText(t(QStringLiteral("set_low_stock")));
    _low_stock_alert->setSuffix(t(QStringLiteral("set_units")));
}

} // namespace kestrova
