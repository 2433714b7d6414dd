/*
 * Edits this computer's till configuration, which is read from and written to the data folder
 * rather than the shop's settings, so load_settings ignores its argument and rereads the file. The
 * section's own Save writes the whole form through act, with an actor. Move copies the shop's
 * store to the PostgreSQL server typed in the form, then rewrites the till file to point there
 * while keeping the saved till name. The engine combo box decides which server fields are editable
 * and whether Move can be pressed.
 */
#include "ui/settings/till_settings_section.h"

#include "core/access/access.h"
#include "core/data/till_config.h"
#include "core/shop_context.h"
#include "core/store/store.h"
#include "core/store/store_move.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/named_widget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>

namespace kestrova {

namespace {

// Label keys in the order _build_ui lays out the fields; retranslate pairs the two by index.
const char* const LABEL_KEYS[] = {"set_till_name",       "set_store_engine", "set_server_host", "set_server_port",
                                  "set_server_database", "set_server_user",  "set_server_tls"};

} // namespace

TillSettingsSection::TillSettingsSection(ShopContext& shop, QWidget* parent)
    : SettingsSection(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("till_box"));
    _build_ui();
    // Filled from the till file at once, without waiting for load_settings.
    _load();
}

void TillSettingsSection::_build_ui()
{
    auto* form = new QFormLayout(this);
    _till_name = make_named<QLineEdit>("till_name", this);
    // An empty name shows the computer's host name as a hint.
    _till_name->setPlaceholderText(QSysInfo::machineHostName());
    _store_engine = make_named<QComboBox>("store_engine", this);
    // Two blank items whose text retranslate fills in. Index 0 means SQLite and index 1 means
    // PostgreSQL, the mapping that _load, _config and _show_engine all rely on.
    _store_engine->addItems({QString(), QString()});
    _server_host = make_named<QLineEdit>("server_host", this);
    _server_port = make_named<QSpinBox>("server_port", this);
    // 1 to 65535, the range of TCP ports.
    _server_port->setRange(1, 65535);
    _server_database = make_named<QLineEdit>("server_database", this);
    _server_user = make_named<QLineEdit>("server_user", this);
    _server_tls = make_named<QComboBox>("server_tls", this);
    _server_tls->addItems(TillConfig::sslmodes());
    QWidget* fields[]
        = {_till_name, _store_engine, _server_host, _server_port, _server_database, _server_user, _server_tls};
    for (QWidget* widget : fields) {
        _labels.push_back(new QLabel(this));
        form->addRow(_labels.back(), widget);
    }
    _till_note = make_named<QLabel>("till_note", this);
    _till_note->setWordWrap(true);
    form->addRow(QString(), _till_note);
    _till_save_btn = make_named<QPushButton>("till_save_btn", this);
    _move_btn = make_named<QPushButton>("move_btn", this);
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_till_save_btn);
    row->addWidget(_move_btn);
    row->addStretch();
    form->addRow(QString(), buttons);

    // Changing the engine re-runs _show_engine, so the server fields follow the choice as it is
    // made.
    connect(_store_engine, &QComboBox::currentIndexChanged, this, &TillSettingsSection::_show_engine);
    connect(_till_save_btn, &QPushButton::clicked, this, &TillSettingsSection::_save);
    connect(_move_btn, &QPushButton::clicked, this, &TillSettingsSection::_move);
    retranslate();
}

QString TillSettingsSection::title() const
{
    return t(QStringLiteral("set_till"));
}

void TillSettingsSection::retranslate()
{
    setTitle(title());
    for (std::size_t i = 0; i < _labels.size(); ++i)
        _labels[i]->setText(t(QString::fromLatin1(LABEL_KEYS[i])));
    _store_engine->setItemText(0, t(QStringLiteral("set_engine_sqlite")));
    _store_engine->setItemText(1, t(QStringLiteral("set_engine_postgres")));
    _till_note->setText(t(QStringLiteral("set_till_note")));
    _till_save_btn->setText(t(QStringLiteral("set_till_save")));
    _move_btn->setText(t(QStringLiteral("set_move")));
}

void TillSettingsSection::load_settings(const ShopSettings&)
{
    _load();
}

void TillSettingsSection::_load()
{
    const TillConfig config = TillConfig::read(_shop.data_folder);
    _till_name->setText(config.till_name);
    _store_engine->setCurrentIndex(config.engine == TillConfig::Engine::PostgreSQL ? 1 : 0);
    _server_host->setText(config.host);
    _server_port->setValue(config.port);
    _server_database->setText(config.database);
    _server_user->setText(config.user);
    // setCurrentText leaves this non-editable box unchanged when the saved mode is not one of
    // TillConfig::sslmodes().
    _server_tls->setCurrentText(config.sslmode);
    // Called directly because setCurrentIndex emits no change when the index read matches the one
    // already shown.
    _show_engine();
}

TillConfig TillSettingsSection::_config() const
{
    TillConfig config;
    config.till_name = _till_name->text().trimmed();
    config.engine = _store_engine->currentIndex() == 1 ? TillConfig::Engine::PostgreSQL : TillConfig::Engine::SQLite;
    config.host = _server_host->text().trimmed();
    config.port = _server_port->value();
    config.database = _server_database->text().trimmed();
    config.user = _server_user->text().trimmed();
    config.sslmode = _server_tls->currentText();
    return config;
}

void TillSettingsSection::_show_engine()
{
    const bool server = _store_engine->currentIndex() == 1;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{_server_host, _server_port, _server_database, _server_user, _server_tls})
        widget->setEnabled(server);
    // Only a shop whose store is this computer's file has anything to move.
    _move_btn->setVisible(_shop.store.dialect().name == QLatin1String("SQLite"));
    _move_btn->setEnabled(server);
}

void TillSettingsSection::_save()
{
    // The form is read before act, so the lambda holds a copy of what was shown when Save was
    // pressed.
    const TillConfig config = _config();
    act(this, _shop.access, {QStringLiteral("Till"), QStringLiteral("set_till_save_failed"), QString()},
        [this, config](const Actor& actor) {
            config.save(_shop.data_folder, _shop.store, actor);
            MessageBox::information(this, t(QStringLiteral("msg_success")), t(QStringLiteral("set_till_saved")));
        });
}

void TillSettingsSection::_move()
{
    // The till goes where the shop went; its name and the rest stay as saved.
    TillConfig config = TillConfig::read(_shop.data_folder);
    const TillConfig typed = _config();
    // Forced to PostgreSQL whatever the box shows; only the five server fields come from the form.
    config.engine = TillConfig::Engine::PostgreSQL;
    config.host = typed.host;
    config.port = typed.port;
    config.database = typed.database;
    config.user = typed.user;
    config.sslmode = typed.sslmode;
    const PostgresConfig target = config.postgres();
    // Nothing is copied unless the question is answered Yes; the question names the target through
    // describe().
    if (MessageBox::question(this, t(QStringLiteral("set_move")),
                             t(QStringLiteral("set_move_question"), {{"server", target.describe()}}))
        != MessageBox::Yes)
        return;
    const ActionNames names{QStringLiteral("Move"), QStringLiteral("set_move_failed"),
                            t(QStringLiteral("perm_move_store"))};
    act(this, _shop.access, names, [this, config, target](const Actor& actor) {
        // Counts for the done message: the transactions table's rows are reported as sales and the
        // products table's as products. Other returned tables are left out of the message.
        std::int64_t sales = 0;
        std::int64_t products = 0;
        for (const MovedTable& table : StoreMove::to_postgres(_shop.store.location(), target, actor)) {
            if (table.name == QLatin1String("transactions"))
                sales = table.rows;
            else if (table.name == QLatin1String("products"))
                products = table.rows;
        }
        // Recorded with the move, whose approval it was.
        config.write(_shop.data_folder);
        MessageBox::information(this, t(QStringLiteral("msg_success")),
                                t(QStringLiteral("set_move_done"),
                                  {{"server", target.describe()},
                                   {"sales", QString::number(sales)},
                                   {"products", QString::number(products)}}));
    });
}

} // namespace kestrova
