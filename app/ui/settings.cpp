/*
 * Builds the settings page, fills it from the stored settings, writes them back when Save is
 * pressed, and stores the interface language as soon as the combo changes. The constructor runs
 * _build_ui, then _load, then registers for the "retranslate_ui" event. _build_ui calls
 * retranslate_ui once, so every caption has its text before the page is first shown. Row labels
 * are collected into three vectors in the order their rows are added, and the key tables below are
 * read in that same order. A failed write is logged to the console and reported in a message box
 * whose text is chosen without reading any setting.
 */
#include "ui/settings.h"
#include "ui/fonts.h"

#include "core/console.h"
#include "core/database.h"
#include "core/money.h"
#include "core/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

namespace {

// Each key table runs parallel to its label vector: entry i gives the text for the i-th row added
// to that form. relabel indexes the table by the vector's size, so a table must have at least as
// many entries as its form has rows.
const char* const STORE_LABEL_KEYS[] = {"set_store_name", "set_address", "set_phone", "set_receipt_footer", "set_lang"};
// The VAT check box carries its own text; its row label stays empty.
const char* const PAY_LABEL_KEYS[] = {"set_promptpay_id", nullptr, "set_vat_rate"};
const char* const INV_LABEL_KEYS[] = {"set_low_stock"};

// Messages of our own, in the language on screen; they appear when the store may be failing,
// so they read no setting.
QString own_text(const QString& english, const QString& thai)
{
    // Any code other than "th" gets the English text, so "en", or an empty or unknown code, reads
    // in English.
    return get_lang() == QLatin1String("th") ? thai : english;
}

// The label is created empty and gets its text later from relabel. It is returned so that a caller
// can style one particular row, as the language row does.
QLabel* add_row(QFormLayout* form, QWidget* field, std::vector<QLabel*>& labels)
{
    auto* label = new QLabel(form->parentWidget());
    form->addRow(label, field);
    labels.push_back(label);
    return label;
}

// A null key leaves that label's text as it is, which is how the VAT row keeps its empty label.
void relabel(const std::vector<QLabel*>& labels, const char* const* keys)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (keys[i])
            labels[i]->setText(t(QString::fromLatin1(keys[i])));
    }
}

} // namespace

// _build_ui must run before _load, because _load writes into the widgets that _build_ui creates.
SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent)
{
    _build_ui();
    _load();
    // Each time the "retranslate_ui" event is raised, the page re-reads every caption in the
    // current language.
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void SettingsScreen::_build_ui()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    title_lbl = new QLabel(this);
    title_lbl->setFont(sized_font(title_lbl->font(), 16, true));
    title_lbl->setContentsMargins(16, 16, 16, 8);
    root->addWidget(title_lbl);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable stretches the content to the scroll area's width, and the stretch added at
    // the end of the column keeps the groups at the top when the window is tall.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->setContentsMargins(16, 0, 16, 16);

    store_box = new QGroupBox(content);
    auto* store_form = new QFormLayout(store_box);
    store_name = new QLineEdit(store_box);
    store_address = new QLineEdit(store_box);
    store_phone = new QLineEdit(store_box);
    receipt_footer = new QLineEdit(store_box);
    language = new QComboBox(store_box);
    language->setMinimumHeight(28);
    // The item data is the language code: _load looks it up with findData(get_lang()), and
    // _on_lang_changed_realtime passes it to set_lang.
    language->addItem(QStringLiteral("ไทย (Thai)"), QStringLiteral("th"));
    language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    add_row(store_form, store_name, store_labels);
    add_row(store_form, store_address, store_labels);
    add_row(store_form, store_phone, store_labels);
    add_row(store_form, receipt_footer, store_labels);
    // Only the language row's label is kept in a member, so that it can be right-aligned.
    language_lbl = add_row(store_form, language, store_labels);
    language_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(store_box);

    pay_box = new QGroupBox(content);
    auto* pay_form = new QFormLayout(pay_box);
    promptpay_id = new QLineEdit(pay_box);
    promptpay_id->setPlaceholderText(QStringLiteral("Phone number or National ID"));
    tax_enabled = new QCheckBox(pay_box);
    tax_rate = new QDoubleSpinBox(pay_box);
    // The box accepts 0–100 with two decimals; a typed 7.256 is held as 7.26.
    tax_rate->setRange(0, 100);
    tax_rate->setDecimals(2);
    tax_rate->setSuffix(QStringLiteral(" %"));
    add_row(pay_form, promptpay_id, pay_labels);
    add_row(pay_form, tax_enabled, pay_labels);
    add_row(pay_form, tax_rate, pay_labels);
    column->addWidget(pay_box);

    inv_box = new QGroupBox(content);
    auto* inv_form = new QFormLayout(inv_box);
    low_stock_alert = new QSpinBox(inv_box);
    // The box accepts 0–9999, and _load clamps a stored value into this same range.
    low_stock_alert->setRange(0, 9999);
    add_row(inv_form, low_stock_alert, inv_labels);
    column->addWidget(inv_box);
    column->addStretch();

    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // Below the scroll area, so it stays in view however far the form scrolls.
    auto* save_row = new QVBoxLayout();
    save_row->setContentsMargins(12, 12, 12, 12);
    save_btn = new QPushButton(this);
    save_btn->setMinimumHeight(44);
    save_btn->setFont(sized_font(save_btn->font(), 12, true));
    save_btn->setStyleSheet(QStringLiteral(
        "QPushButton { background: #27ae60; color: white; border-radius: 8px; font-weight: bold; }"));
    connect(save_btn, &QPushButton::clicked, this, &SettingsScreen::_save);
    save_row->addWidget(save_btn);
    root->addLayout(save_row);

    // Connected after the items exist, so building the page never switches the language.
    connect(language, &QComboBox::currentIndexChanged, this, &SettingsScreen::_on_lang_changed_realtime);

    // One call here gives every widget its text before _load runs and before the first show.
    retranslate_ui();
}

void SettingsScreen::retranslate_ui()
{
    title_lbl->setText(t(QStringLiteral("set_title")));
    store_box->setTitle(t(QStringLiteral("set_store_info")));
    pay_box->setTitle(t(QStringLiteral("set_payment")));
    inv_box->setTitle(t(QStringLiteral("set_inventory")));
    relabel(store_labels, STORE_LABEL_KEYS);
    relabel(pay_labels, PAY_LABEL_KEYS);
    relabel(inv_labels, INV_LABEL_KEYS);
    tax_enabled->setText(t(QStringLiteral("set_enable_vat")));
    low_stock_alert->setSuffix(t(QStringLiteral("set_units")));
    save_btn->setText(t(QStringLiteral("set_save_btn")));
}

void SettingsScreen::_load()
{
    // All settings are read once into a map. A missing key falls back to a default: empty text, a
    // "Thank you!" footer, VAT off, a rate of 7 and an alert of 5.
    const SettingsMap settings = get_all_settings();
    store_name->setText(setting_or(settings, QStringLiteral("store_name"), QString()));
    store_address->setText(setting_or(settings, QStringLiteral("store_address"), QString()));
    store_phone->setText(setting_or(settings, QStringLiteral("store_phone"), QString()));
    receipt_footer->setText(setting_or(settings, QStringLiteral("receipt_footer"), QStringLiteral("Thank you!")));
    promptpay_id->setText(setting_or(settings, QStringLiteral("promptpay_id"), QString()));
    // Only the exact text "1" checks the box; "true" or "01" leaves it unchecked.
    tax_enabled->setChecked(setting_or(settings, QStringLiteral("tax_enabled"), QStringLiteral("0")) == QLatin1String("1"));

    // A value the page cannot read must not keep the shop from opening: it shows the
    // default, and saving writes a readable value back.
    const QString rate_text = setting_or(settings, QStringLiteral("tax_rate"), QStringLiteral("7"));
    std::optional<double> rate = parse_decimal(rate_text);
    if (!rate) {
        console_line(QStringLiteral("[Settings] Unreadable setting tax_rate \"%1\": showing 7").arg(rate_text));
        rate = 7.0;
    }
    // QDoubleSpinBox::setValue clamps to the box's range, so a stored "150" shows 100.
    tax_rate->setValue(*rate);

    const QString alert_text = setting_or(settings, QStringLiteral("low_stock_alert"), QStringLiteral("5"));
    std::optional<long long> alert = parse_whole(alert_text);
    if (!alert) {
        console_line(QStringLiteral("[Settings] Unreadable setting low_stock_alert \"%1\": showing 5").arg(alert_text));
        alert = 5;
    }
    // The clamp is done in long long before the cast to int, so a stored "20000" shows 9999 and
    // "-3" shows 0, with no int overflow on the way.
    low_stock_alert->setValue(int(std::clamp<long long>(*alert, low_stock_alert->minimum(), low_stock_alert->maximum())));

    // The blocker silences currentIndexChanged until _load returns, so matching the stored
    // language never calls set_lang. An unlisted code gives an index of -1, and the combo then
    // keeps its current item.
    const QSignalBlocker blocker(language);
    const int index = language->findData(get_lang());
    if (index >= 0)
        language->setCurrentIndex(index);
}

void SettingsScreen::_tell_failure(const QString& english, const QString& thai, const std::exception& error)
{
    // The title and the first line both come from own_text; the exception's own text follows on a
    // new line.
    QMessageBox::warning(this, own_text(QStringLiteral("Error"), QStringLiteral("เกิดข้อผิดพลาด")),
                         own_text(english, thai) + QStringLiteral("\n") + QString::fromUtf8(error.what()));
}

void SettingsScreen::_save()
{
    // The eight writes run in order, so a throw partway through leaves the earlier keys written
    // and the later ones unchanged.
    try {
        set_setting(QStringLiteral("store_name"), store_name->text().trimmed());
        set_setting(QStringLiteral("store_address"), store_address->text().trimmed());
        set_setting(QStringLiteral("store_phone"), store_phone->text().trimmed());
        set_setting(QStringLiteral("receipt_footer"), receipt_footer->text().trimmed());
        set_setting(QStringLiteral("promptpay_id"), promptpay_id->text().trimmed());
        set_setting(QStringLiteral("tax_enabled"), tax_enabled->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // The rate is written through shortest_decimal, and _load reads it back with
        // parse_decimal.
        set_setting(QStringLiteral("tax_rate"), shortest_decimal(tax_rate->value()));
        set_setting(QStringLiteral("low_stock_alert"), QString::number(low_stock_alert->value()));
    } catch (const std::exception& e) {
        // The form keeps what was typed, so saving again needs no retyping.
        console_failure(QStringLiteral("Settings"), QStringLiteral("Could not save the settings"), e);
        _tell_failure(QStringLiteral("The settings could not be saved."), QStringLiteral("บันทึกตั้งค่าไม่สำเร็จ"), e);
        return;
    }
    // This line is reached only when all eight writes have returned without throwing.
    QMessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("msg_saved")));
}

void SettingsScreen::_on_lang_changed_realtime(int index)
{
    // itemData(-1), which is what a cleared combo reports, gives an invalid QVariant whose string
    // is empty, so the check below ignores it.
    const QString code = language->itemData(index).toString();
    if (code.isEmpty())
        return;
    try {
        set_lang(code);
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Settings"), QStringLiteral("Could not store the language"), e);
        _tell_failure(QStringLiteral("The language could not be stored."), QStringLiteral("บันทึกภาษาไม่สำเร็จ"), e);
    }
}

} // namespace kestrova
