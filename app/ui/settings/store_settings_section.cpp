/*
 * Shop details form. The four text fields are filled from the page's shared ShopSettings and
 * written back to it trimmed. The language combo box bypasses that path and stores its own setting
 * the moment it changes. load_settings sets the box to the interface's current language under a
 * signal blocker, so loading the page never triggers a store write. A language choice is stored
 * first and only then applied with set_lang; if storing fails, the box returns to the language
 * still in use.
 */
#include "ui/settings/store_settings_section.h"

#include "core/access/access.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/feedback/user_action.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kestrova {

namespace {

// Label keys in the row order the constructor builds: name, address, phone, footer, language.
// retranslate indexes this array by position, so the two must stay in step.
const char* const LABEL_KEYS[] = {"set_store_name", "set_address", "set_phone", "set_receipt_footer", "set_lang"};

QLineEdit* line(Setting setting, QWidget* parent)
{
    auto* made = new QLineEdit(parent);
    made->setObjectName(key_name(setting));
    return made;
}

} // namespace

StoreSettingsSection::StoreSettingsSection(ShopContext& shop, QWidget* parent)
    : SettingsSection(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("store_box"));
    auto* form = new QFormLayout(this);
    _store_name = line(Setting::StoreName, this);
    _store_address = line(Setting::StoreAddress, this);
    _store_phone = line(Setting::StorePhone, this);
    _receipt_footer = line(Setting::ReceiptFooter, this);
    _language = new QComboBox(this);
    _language->setObjectName(key_name(Setting::Language));
    _language->setMinimumHeight(28);
    // Each item's data is the language code used by findData, set_lang and the stored setting; the
    // text is only what the list shows.
    _language->addItem(QStringLiteral("ไทย (Thai)"), QStringLiteral("th"));
    _language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    for (QWidget* field :
         std::initializer_list<QWidget*>{_store_name, _store_address, _store_phone, _receipt_footer, _language}) {
        _labels.push_back(new QLabel(this));
        form->addRow(_labels.back(), field);
    }
    // Only the last label, the language row's, is right-aligned.
    _labels.back()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Connected after the items exist, so building the page never switches the language.
    connect(_language, &QComboBox::currentIndexChanged, this, &StoreSettingsSection::_choose_language);
    retranslate();
}

QString StoreSettingsSection::title() const
{
    return t(QStringLiteral("set_store_info"));
}

void StoreSettingsSection::load_settings(const ShopSettings& settings)
{
    _store_name->setText(settings.store_name);
    _store_address->setText(settings.store_address);
    _store_phone->setText(settings.store_phone);
    _receipt_footer->setText(settings.receipt_footer);
    // The language on screen, which is the one this person chose.
    const QSignalBlocker blocker(_language);
    // A code missing from the list leaves the box on whatever it showed before.
    const int index = _language->findData(get_lang());
    if (index >= 0)
        _language->setCurrentIndex(index);
}

void StoreSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.store_name = _store_name->text().trimmed();
    settings.store_address = _store_address->text().trimmed();
    settings.store_phone = _store_phone->text().trimmed();
    settings.receipt_footer = _receipt_footer->text().trimmed();
}

void StoreSettingsSection::retranslate()
{
    setTitle(title());
    for (std::size_t i = 0; i < _labels.size(); ++i)
        _labels[i]->setText(t(QString::fromLatin1(LABEL_KEYS[i])));
}

void StoreSettingsSection::_choose_language(int index)
{
    const QString code = _language->itemData(index).toString();
    if (code.isEmpty())
        return;
    const QString before = get_lang();
    // Stored first: a choice that cannot be stored is not made, and the combo box goes
    // back to the language still on screen.
    if (run_action(this, QStringLiteral("Settings"), QStringLiteral("set_lang_failed"), [&] {
            // The language is applied only when run_action reports the save done; otherwise
            // control falls through to restoring the box.
            _shop.store.settings().save({{key_name(Setting::Language), code}}, _shop.access.actor());
        })) {
        set_lang(code);
        return;
    }
    // Blocked so that moving the box back does not re-enter this slot and try to store the old
    // language.
    const QSignalBlocker blocker(_language);
    const int previous = _language->findData(before);
    if (previous >= 0)
        _language->setCurrentIndex(previous);
}

} // namespace kestrova
