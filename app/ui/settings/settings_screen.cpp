#include "ui/settings/settings_screen.h"

#include "core/access/access.h"
#include "core/console.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/settings/data_settings_section.h"
#include "ui/settings/printer_settings_section.h"
#include "ui/settings/shift_settings_section.h"
#include "ui/settings/tax_invoice_settings_section.h"
#include "ui/settings/till_settings_section.h"
#include "ui/settings/users_settings_section.h"
#include "ui/widgets/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

namespace {

const char* const STORE_LABEL_KEYS[] = {"set_store_name", "set_address", "set_phone", "set_receipt_footer", "set_lang"};
// The VAT check box carries its own text; its row label stays empty.
const char* const PAY_LABEL_KEYS[] = {"set_promptpay_id", nullptr, nullptr, "set_vat_rate"};
const char* const INV_LABEL_KEYS[] = {"set_low_stock"};

template <typename Field>
Field* field(const char* object_name, QWidget* parent)
{
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(object_name));
    return made;
}

QLabel* add_row(QFormLayout* form, QWidget* field, std::vector<QLabel*>& labels)
{
    auto* label = new QLabel(form->parentWidget());
    form->addRow(label, field);
    labels.push_back(label);
    return label;
}

void relabel(const std::vector<QLabel*>& labels, const char* const* keys)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (keys[i])
            labels[i]->setText(t(QString::fromLatin1(keys[i])));
    }
}

} // namespace

SettingsScreen::SettingsScreen(ShopContext& shop, QWidget* parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("settings_screen"));
    _build_ui();
    _load();
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void SettingsScreen::_build_ui()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    _title_lbl = field<QLabel>("title_lbl", this);
    _title_lbl->setFont(sized_font(_title_lbl->font(), 16, true));
    _title_lbl->setContentsMargins(16, 16, 16, 8);
    root->addWidget(_title_lbl);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->setContentsMargins(16, 0, 16, 16);

    _store_box = field<QGroupBox>("store_box", content);
    auto* store_form = new QFormLayout(_store_box);
    _store_name = field<QLineEdit>("store_name", _store_box);
    _store_address = field<QLineEdit>("store_address", _store_box);
    _store_phone = field<QLineEdit>("store_phone", _store_box);
    _receipt_footer = field<QLineEdit>("receipt_footer", _store_box);
    _language = field<QComboBox>("language", _store_box);
    _language->setMinimumHeight(28);
    _language->addItem(QStringLiteral("ไทย (Thai)"), QStringLiteral("th"));
    _language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    add_row(store_form, _store_name, store_labels);
    add_row(store_form, _store_address, store_labels);
    add_row(store_form, _store_phone, store_labels);
    add_row(store_form, _receipt_footer, store_labels);
    add_row(store_form, _language, store_labels)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(_store_box);

    _pay_box = field<QGroupBox>("pay_box", content);
    auto* pay_form = new QFormLayout(_pay_box);
    _promptpay_id = field<QLineEdit>("promptpay_id", _pay_box);
    _promptpay_id->setPlaceholderText(t(QStringLiteral("set_promptpay_placeholder")));
    _tax_enabled = field<QCheckBox>("tax_enabled", _pay_box);
    _prices_include_vat = field<QCheckBox>("prices_include_vat", _pay_box);
    _tax_rate = field<QDoubleSpinBox>("tax_rate", _pay_box);
    _tax_rate->setRange(0, 100);
    _tax_rate->setDecimals(2);
    _tax_rate->setSuffix(QStringLiteral(" %"));
    _tax_rate_warning = field<QLabel>("tax_rate_warning", _pay_box);
    _tax_rate_warning->setWordWrap(true);
    _tax_rate_warning->setStyleSheet(QStringLiteral("QLabel { color: #c0392b; font-weight: bold; }"));
    _tax_rate_warning->hide();
    add_row(pay_form, _promptpay_id, pay_labels);
    add_row(pay_form, _tax_enabled, pay_labels);
    add_row(pay_form, _prices_include_vat, pay_labels);
    add_row(pay_form, _tax_rate, pay_labels);
    pay_form->addRow(QString(), _tax_rate_warning);
    column->addWidget(_pay_box);

    _inv_box = field<QGroupBox>("inv_box", content);
    auto* inv_form = new QFormLayout(_inv_box);
    _low_stock_alert = field<QSpinBox>("low_stock_alert", _inv_box);
    _low_stock_alert->setRange(0, 9999);
    add_row(inv_form, _low_stock_alert, inv_labels);
    column->addWidget(_inv_box);

    _invoice_section = new TaxInvoiceSettingsSection(content);
    column->addWidget(_invoice_section);

    _printer_section = new PrinterSettingsSection(_shop.printer, content);
    column->addWidget(_printer_section);
    _data_section = new DataSettingsSection(_shop, content);
    // A restored store has its own settings: the page shows them.
    connect(_data_section, &DataSettingsSection::store_replaced, this, [this] {
        _load();
        emit store_replaced();
    });
    column->addWidget(_data_section);
    _till_section = new TillSettingsSection(_shop, content);
    column->addWidget(_till_section);
    _users_section = new UsersSettingsSection(_shop, content);
    connect(_users_section, &UsersSettingsSection::users_changed, this, &SettingsScreen::users_changed);
    column->addWidget(_users_section);
    _shift_section = new ShiftSettingsSection(_shop, content);
    column->addWidget(_shift_section);
    column->addStretch();

    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // Below the scroll area, so it stays in view however far the form scrolls.
    auto* save_row = new QVBoxLayout();
    save_row->setContentsMargins(12, 12, 12, 12);
    _save_btn = field<QPushButton>("save_btn", this);
    _save_btn->setMinimumHeight(44);
    _save_btn->setFont(sized_font(_save_btn->font(), 12, true));
    _save_btn->setStyleSheet(
        QStringLiteral("QPushButton { background: #27ae60; color: white; border-radius: 8px; font-weight: bold; }"));
    connect(_save_btn, &QPushButton::clicked, this, &SettingsScreen::_save);
    save_row->addWidget(_save_btn);
    root->addLayout(save_row);

    // Connected after the items exist, so building the page never switches the language.
    connect(_language, &QComboBox::currentIndexChanged, this, &SettingsScreen::_on_lang_changed_realtime);

    retranslate_ui();
}

void SettingsScreen::retranslate_ui()
{
    _title_lbl->setText(t(QStringLiteral("set_title")));
    _store_box->setTitle(t(QStringLiteral("set_store_info")));
    _pay_box->setTitle(t(QStringLiteral("set_payment")));
    _inv_box->setTitle(t(QStringLiteral("set_inventory")));
    relabel(store_labels, STORE_LABEL_KEYS);
    relabel(pay_labels, PAY_LABEL_KEYS);
    relabel(inv_labels, INV_LABEL_KEYS);
    _tax_enabled->setText(t(QStringLiteral("set_enable_vat")));
    _prices_include_vat->setText(t(QStringLiteral("set_prices_include_vat")));
    _low_stock_alert->setSuffix(t(QStringLiteral("set_units")));
    _save_btn->setText(t(QStringLiteral("set_save_btn")));
    _invoice_section->retranslate_ui();
    _printer_section->retranslate_ui();
    _data_section->retranslate_ui();
    _till_section->retranslate_ui();
    _users_section->retranslate_ui();
    _shift_section->retranslate_ui();
    _show_rate_warning();
}

void SettingsScreen::_show_rate_warning()
{
    _tax_rate_warning->setVisible(_unreadable_rate.has_value());
    if (_unreadable_rate)
        _tax_rate_warning->setText(
            QStringLiteral("⚠  ")
            + t(QStringLiteral("set_vat_unreadable"), {{"stored", *_unreadable_rate}, {"shown", _tax_rate->text()}}));
}

void SettingsScreen::_load()
{
    const ShopSettings settings = _shop.store.settings().load();
    _store_name->setText(settings.store_name);
    _store_address->setText(settings.store_address);
    _store_phone->setText(settings.store_phone);
    _receipt_footer->setText(settings.receipt_footer);
    _promptpay_id->setText(settings.promptpay_id);
    _tax_enabled->setChecked(settings.tax_enabled);
    _prices_include_vat->setChecked(settings.prices_include_vat);

    // A value the page cannot read must not keep the shop from opening: it shows the
    // default, and saving writes a readable value back.
    std::optional<double> rate = settings.tax_rate();
    if (!rate) {
        rate = ShopSettings::defaults().tax_rate();
        console_line(QStringLiteral("[Settings] Unreadable setting tax_rate \"%1\": showing %2")
                         .arg(settings.tax_rate_text, ShopSettings::defaults().tax_rate_text));
        // Checkout refuses to take money at a rate nobody can read: say where to mend it.
        _unreadable_rate = settings.tax_rate_text;
    }
    _tax_rate->setValue(*rate);
    _show_rate_warning();

    std::optional<long long> alert = settings.low_stock_alert();
    if (!alert) {
        alert = ShopSettings::defaults().low_stock_alert();
        console_line(QStringLiteral("[Settings] Unreadable setting low_stock_alert \"%1\": showing %2")
                         .arg(settings.low_stock_alert_text, ShopSettings::defaults().low_stock_alert_text));
    }
    _low_stock_alert->setValue(
        int(std::clamp<long long>(*alert, _low_stock_alert->minimum(), _low_stock_alert->maximum())));
    _invoice_section->load(settings);
    _printer_section->load(settings.printer);
    _data_section->load(settings);
    _users_section->load(settings);
    _shift_section->load(settings);

    const QSignalBlocker blocker(_language);
    const int index = _language->findData(get_lang());
    if (index >= 0)
        _language->setCurrentIndex(index);
}

void SettingsScreen::_save()
{
    ShopSettings values;
    values.store_name = _store_name->text().trimmed();
    values.store_address = _store_address->text().trimmed();
    values.store_phone = _store_phone->text().trimmed();
    values.receipt_footer = _receipt_footer->text().trimmed();
    values.promptpay_id = _promptpay_id->text().trimmed();
    values.tax_enabled = _tax_enabled->isChecked();
    values.prices_include_vat = _prices_include_vat->isChecked();
    values.set_tax_rate(_tax_rate->value());
    values.set_low_stock_alert(_low_stock_alert->value());
    _invoice_section->apply_to(values);
    values.printer = _printer_section->values();
    values.backup_keep_text = _data_section->backup_keep_text();
    // Receipts that claim to be tax invoices must carry every particular: nothing is saved
    // until they are complete.
    const QStringList faults = values.tax_invoice_faults();
    if (!faults.isEmpty()) {
        QStringList lines{t(QStringLiteral("set_invoice_faults"))};
        for (const QString& key : faults)
            lines << QStringLiteral("• ") + t(key);
        MessageBox::warning(this, t(QStringLiteral("msg_error")), lines.join(QLatin1Char('\n')));
        return;
    }
    // A printer device that would overwrite a file is never kept.
    if (const std::optional<QString> fault = _printer_section->fault()) {
        MessageBox::warning(this, t(QStringLiteral("msg_error")), *fault);
        return;
    }
    // One unit of work: all the page's values are stored, or none. The form keeps what
    // was typed either way, so saving again needs no retyping.
    act(this, _shop.access, {QStringLiteral("Settings"), QStringLiteral("set_save_failed"), QString()},
        [this, values](const Actor& actor) {
            _shop.store.settings().save(values.stored_form(settings_page_keys()), actor);
            _unreadable_rate.reset();
            _show_rate_warning();
            MessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("msg_saved")));
        });
}

void SettingsScreen::_on_lang_changed_realtime(int index)
{
    const QString code = _language->itemData(index).toString();
    if (code.isEmpty())
        return;
    const QString before = get_lang();
    // Stored first: a choice that cannot be stored is not made, and the combo box goes
    // back to the language still on screen.
    if (run_action(this, QStringLiteral("Settings"), QStringLiteral("set_lang_failed"), [&] {
            _shop.store.settings().save({{QStringLiteral("language"), code}}, _shop.access.actor());
        })) {
        set_lang(code);
        return;
    }
    const QSignalBlocker blocker(_language);
    const int previous = _language->findData(before);
    if (previous >= 0)
        _language->setCurrentIndex(previous);
}

} // namespace kestrova
