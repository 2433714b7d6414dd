#include "ui/settings/settings_screen.h"

#include "core/access/access.h"
#include "core/shop_context.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/settings/customer_display_settings_section.h"
#include "ui/settings/data_settings_section.h"
#include "ui/settings/payment_settings_section.h"
#include "ui/settings/printer_settings_section.h"
#include "ui/settings/scale_settings_section.h"
#include "ui/settings/shift_settings_section.h"
#include "ui/settings/stock_settings_section.h"
#include "ui/settings/store_settings_section.h"
#include "ui/settings/tax_invoice_settings_section.h"
#include "ui/settings/till_settings_section.h"
#include "ui/settings/users_settings_section.h"
#include "ui/widgets/fonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

namespace {

// The page's categories, in the order of its list: a new section is added here and nowhere
// else on the page.
std::vector<SettingsSection*> make_sections(ShopContext& shop, QWidget* parent)
{
    return {
        new StoreSettingsSection(shop, parent),
        new PaymentSettingsSection(parent),
        new StockSettingsSection(parent),
        new ScaleSettingsSection(parent),
        new TaxInvoiceSettingsSection(parent),
        new PrinterSettingsSection(shop.printer, parent),
        new ShiftSettingsSection(parent),
        new UsersSettingsSection(shop, parent),
        new DataSettingsSection(shop, parent),
        new TillSettingsSection(shop, parent),
        new CustomerDisplaySettingsSection(shop, parent),
    };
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

    _title_lbl = new QLabel(this);
    _title_lbl->setObjectName(QStringLiteral("title_lbl"));
    _title_lbl->setFont(sized_font(_title_lbl->font(), 16, true));
    _title_lbl->setContentsMargins(16, 16, 16, 8);
    root->addWidget(_title_lbl);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(16);
    _categories = new QListWidget(this);
    _categories->setObjectName(QStringLiteral("settings_categories"));
    _categories->setFont(sized_font(_categories->font(), 12, false));
    _categories->setSpacing(2);
    _categories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _categories->setStyleSheet(
        QStringLiteral("QListWidget { border: 1px solid #d0d7de; border-radius: 6px; padding: 4px; }"
                       "QListWidget::item { padding: 8px 10px; border-radius: 4px; }"
                       "QListWidget::item:selected { background: #2980b9; color: white; }"));
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("settings_pages"));
    for (SettingsSection* section : make_sections(_shop, this)) {
        // Each category scrolls on its own: the users' or the data's is taller than a small screen.
        auto* scroll = new QScrollArea(_pages);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget(scroll);
        auto* column = new QVBoxLayout(content);
        // Room above the section's frame for its title, whose Thai marks rise above the line.
        column->setContentsMargins(0, 10, 8, 0);
        section->setParent(content);
        column->addWidget(section);
        column->addStretch();
        scroll->setWidget(content);
        _pages->addWidget(scroll);
        _categories->addItem(QString());
        _sections.push_back(section);
        // A restored store has its own settings: the page shows them.
        connect(section, &SettingsSection::store_replaced, this, [this] {
            _load();
            emit store_replaced();
        });
        connect(section, &SettingsSection::users_changed, this, &SettingsScreen::users_changed);
    }
    connect(_categories, &QListWidget::currentRowChanged, _pages, &QStackedWidget::setCurrentIndex);
    _categories->setCurrentRow(0);
    body->addWidget(_categories);
    body->addWidget(_pages, 1);
    root->addLayout(body, 1);

    // The one Save of the page, below every category, so it stays in view whichever is shown.
    auto* save_row = new QVBoxLayout();
    save_row->setContentsMargins(12, 12, 12, 12);
    _save_btn = new QPushButton(this);
    _save_btn->setObjectName(QStringLiteral("save_btn"));
    _save_btn->setMinimumHeight(44);
    _save_btn->setFont(sized_font(_save_btn->font(), 12, true));
    _save_btn->setStyleSheet(
        QStringLiteral("QPushButton { background: #27ae60; color: white; border-radius: 8px; font-weight: bold; }"));
    connect(_save_btn, &QPushButton::clicked, this, &SettingsScreen::_save);
    save_row->addWidget(_save_btn);
    root->addLayout(save_row);

    retranslate_ui();
}

void SettingsScreen::retranslate_ui()
{
    _title_lbl->setText(t(QStringLiteral("set_title")));
    for (std::size_t i = 0; i < _sections.size(); ++i) {
        _sections[i]->retranslate();
        _categories->item(int(i))->setText(_sections[i]->title());
    }
    // As wide as its longest name in the language on screen, never wider than a third.
    _categories->setFixedWidth(std::min(_categories->sizeHintForColumn(0) + 40, 320));
    _save_btn->setText(t(QStringLiteral("set_save_btn")));
}

void SettingsScreen::_load()
{
    _loaded = _shop.store.settings().load();
    for (SettingsSection* section : _sections)
        section->load_settings(_loaded);
}

void SettingsScreen::_point_at(SettingsSection* section, QWidget* field)
{
    for (std::size_t i = 0; i < _sections.size(); ++i) {
        if (_sections[i] == section)
            _categories->setCurrentRow(int(i));
    }
    if (field) {
        static_cast<QScrollArea*>(_pages->currentWidget())->ensureWidgetVisible(field);
        field->setFocus(Qt::OtherFocusReason);
    }
}

void SettingsScreen::_save()
{
    ShopSettings values = _loaded;
    for (const SettingsSection* section : _sections)
        section->save_settings(values);
    // Nothing is stored while a section, shown or not, says something is wrong: the page
    // shows that section and the field to mend.
    for (SettingsSection* section : _sections) {
        const QList<SettingsProblem> problems = section->problems(values);
        if (problems.isEmpty())
            continue;
        _point_at(section, problems.front().field);
        QStringList texts;
        for (const SettingsProblem& problem : problems)
            texts << problem.text;
        MessageBox::warning(this, t(QStringLiteral("msg_error")), texts.join(QLatin1Char('\n')));
        return;
    }
    // Only what differs from what the page was filled with: a setting changed meanwhile on
    // another till is not written back.
    SettingsMap changed;
    const SettingsMap before = _loaded.stored_form(settings_page_keys());
    for (const auto& [key, value] : values.stored_form(settings_page_keys())) {
        if (before.at(key) != value)
            changed[key] = value;
    }
    // One unit of work: all the changed values are stored, or none. The form keeps what was
    // typed either way, so saving again needs no retyping.
    act(this, _shop.access, {QStringLiteral("Settings"), QStringLiteral("set_save_failed"), QString()},
        [this, values, changed](const Actor& actor) {
            _shop.store.settings().save(changed, actor);
            _loaded = values;
            for (SettingsSection* section : _sections)
                section->saved();
            MessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("msg_saved")));
            // The idle minutes may have changed.
            emit users_changed();
        });
}

} // namespace kestrova
