/*
 * Builds a cash-out limit form with its own Save button, which stores that one setting at once
 * instead of waiting for the page's shared Save. The spin box is filled from loaded settings. On
 * Save its value is copied into a fresh ShopSettings and reduced to the stored form of the
 * cash_out_limit key alone. The write runs inside act with the shop's access, which hands the
 * lambda an Actor, and the success box shows only after the store's save returns.
 */
#include "ui/settings/shift_settings_section.h"

#include "core/money.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace kestrova {

ShiftSettingsSection::ShiftSettingsSection(ShopContext& shop, QWidget* parent)
    : QGroupBox(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("shift_settings_box"));
    auto* form = new QFormLayout(this);
    _limit_label = new QLabel(this);
    _cash_out_limit = new QDoubleSpinBox(this);
    _cash_out_limit->setObjectName(QStringLiteral("cash_out_limit"));
    // Zero to MAX_AMOUNT with two decimals, so the limit is held to hundredths.
    _cash_out_limit->setRange(0, MAX_AMOUNT);
    _cash_out_limit->setDecimals(2);
    _cash_out_limit->setPrefix(QStringLiteral("฿ "));
    form->addRow(_limit_label, _cash_out_limit);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("cash_out_limit_note"));
    _note->setWordWrap(true);
    _note->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    // An empty label puts the note, and the button below it, in the field column under the spin
    // box.
    form->addRow(QString(), _note);
    _save_btn = new QPushButton(this);
    _save_btn->setObjectName(QStringLiteral("cash_out_limit_save"));
    form->addRow(QString(), _save_btn);
    connect(_save_btn, &QPushButton::clicked, this, &ShiftSettingsSection::_save);
    retranslate_ui();
}

void ShiftSettingsSection::load(const ShopSettings& settings)
{
    _cash_out_limit->setValue(settings.cash_out_limit);
}

void ShiftSettingsSection::retranslate_ui()
{
    setTitle(t(QStringLiteral("shift_settings_box")));
    _limit_label->setText(t(QStringLiteral("shift_settings_cash_out_limit")));
    _note->setText(t(QStringLiteral("shift_settings_note")));
    _save_btn->setText(t(QStringLiteral("shift_settings_save")));
}

void ShiftSettingsSection::_save()
{
    ShopSettings values;
    values.cash_out_limit = _cash_out_limit->value();
    // The key list names cash_out_limit alone, and it is the only field of `values` set from the
    // form.
    const SettingsMap stored = values.stored_form({QStringLiteral("cash_out_limit")});
    act(this, _shop.access, {QStringLiteral("Settings"), QStringLiteral("set_save_failed"), QString()},
        [this, stored](const Actor& actor) {
            _shop.store.settings().save(stored, actor);
            MessageBox::information(this, t(QStringLiteral("shift_settings_box")),
                                    t(QStringLiteral("shift_settings_saved")));
        });
}

} // namespace kestrova
