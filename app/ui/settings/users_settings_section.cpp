/*
 * Builds two alternate panels, one to create the first owner while access is off and one to manage
 * users, PINs and limits once it is on, and _show_state picks which is visible from
 * _shop.access.enabled(). The limits travel with the page's ShopSettings through load_settings and
 * save_settings. The user buttons instead call _shop.access at once, inside run_action or act, and
 * emit users_changed when a user is created or added. Every labelled row is recorded in _labels
 * during _build_ui so that retranslate can refill its text later.
 */
#include "ui/settings/users_settings_section.h"

#include "core/access/access.h"
#include "core/access/pin_hash.h"
#include "core/money.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/store/user_book.h"
#include "core/translation.h"
#include "ui/access/approval_dialog.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// The echo mode masks the PIN and the length caps typing at 8 characters. The digits hint only
// steers an on-screen keyboard and does not stop other characters, so whether the PIN is valid is
// decided by PinHash::valid_pin in _pins_ok.
QLineEdit* pin_field(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(8);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

QPushButton* button(const char* name, QWidget* parent)
{
    auto* made = new QPushButton(parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setMinimumHeight(32);
    return made;
}

} // namespace

UsersSettingsSection::UsersSettingsSection(ShopContext& shop, QWidget* parent)
    : SettingsSection(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("users_box"));
    _build_ui();
}

void UsersSettingsSection::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("users_note"));
    _note->setWordWrap(true);
    layout->addWidget(_note);

    // The label is created empty and gets its text only from retranslate through the stored key. A
    // row added without this helper is never translated. The keys passed are string literals, so
    // the stored pointers stay valid for the section's life.
    auto add = [this](QFormLayout* form, const char* key, QWidget* field) {
        auto* label = new QLabel(form->parentWidget());
        form->addRow(label, field);
        _labels.emplace_back(label, key);
    };

    _first_owner = new QWidget(this);
    auto* owner_form = new QFormLayout(_first_owner);
    owner_form->setContentsMargins(0, 0, 0, 0);
    _owner_name = new QLineEdit(_first_owner);
    _owner_name->setObjectName(QStringLiteral("users_owner_name"));
    _owner_pin = pin_field("users_owner_pin", _first_owner);
    _owner_pin_again = pin_field("users_owner_pin_again", _first_owner);
    _create_btn = button("users_create_owner", _first_owner);
    add(owner_form, "users_name", _owner_name);
    add(owner_form, "users_pin", _owner_pin);
    add(owner_form, "users_pin_again", _owner_pin_again);
    // An empty label puts the button in the field column with no caption, and it stays out of
    // _labels.
    owner_form->addRow(QString(), _create_btn);
    layout->addWidget(_first_owner);

    _managed = new QWidget(this);
    auto* managed = new QFormLayout(_managed);
    managed->setContentsMargins(0, 0, 0, 0);
    _users_list = new QLabel(_managed);
    _users_list->setObjectName(QStringLiteral("users_list"));
    _users_list->setWordWrap(true);
    add(managed, "users_list", _users_list);

    _new_name = new QLineEdit(_managed);
    _new_name->setObjectName(QStringLiteral("users_new_name"));
    _new_role = new QComboBox(_managed);
    _new_role->setObjectName(QStringLiteral("users_new_role"));
    _new_pin = pin_field("users_new_pin", _managed);
    _new_pin_again = pin_field("users_new_pin_again", _managed);
    _add_btn = button("users_add", _managed);
    add(managed, "users_name", _new_name);
    add(managed, "users_role", _new_role);
    add(managed, "users_pin", _new_pin);
    add(managed, "users_pin_again", _new_pin_again);
    managed->addRow(QString(), _add_btn);

    _pin_user = new QComboBox(_managed);
    _pin_user->setObjectName(QStringLiteral("users_pin_user"));
    _current_pin = pin_field("users_current_pin", _managed);
    _changed_pin = pin_field("users_changed_pin", _managed);
    _changed_pin_again = pin_field("users_changed_pin_again", _managed);
    _change_btn = button("users_change_pin", _managed);
    add(managed, "users_user", _pin_user);
    add(managed, "users_current_pin", _current_pin);
    // This reuses the "users_new_pin" key, so this label reads the same as the PIN label in the
    // add-user rows.
    add(managed, "users_new_pin", _changed_pin);
    add(managed, "users_pin_again", _changed_pin_again);
    managed->addRow(QString(), _change_btn);

    _discount_limit = new QDoubleSpinBox(_managed);
    _discount_limit->setObjectName(QStringLiteral("users_discount_limit"));
    // The range is 0 to 1,000,000 baht in whole satang. The same bounds apply to the line price
    // limit below.
    _discount_limit->setRange(0, 1000000);
    _discount_limit->setDecimals(2);
    _discount_limit->setPrefix(QStringLiteral("฿ "));
    _line_price_limit = new QDoubleSpinBox(_managed);
    _line_price_limit->setObjectName(QStringLiteral("users_line_price_limit"));
    _line_price_limit->setRange(0, 1000000);
    _line_price_limit->setDecimals(2);
    _line_price_limit->setPrefix(QStringLiteral("฿ "));
    _idle_minutes = new QSpinBox(_managed);
    _idle_minutes->setObjectName(QStringLiteral("users_idle_minutes"));
    // A value of 0 shows the special text "users_never", which retranslate sets.
    _idle_minutes->setRange(0, 240);
    add(managed, "users_discount_limit", _discount_limit);
    add(managed, "users_line_price_limit", _line_price_limit);
    add(managed, "users_idle_lock", _idle_minutes);
    layout->addWidget(_managed);

    connect(_create_btn, &QPushButton::clicked, this, &UsersSettingsSection::_create_owner);
    connect(_add_btn, &QPushButton::clicked, this, &UsersSettingsSection::_add_user);
    connect(_change_btn, &QPushButton::clicked, this, &UsersSettingsSection::_change_pin);
    // Clearing and refilling the combo in _show_state fires this signal too. So the current-PIN
    // row is re-evaluated whenever the chosen user changes or the list is rebuilt.
    connect(_pin_user, &QComboBox::currentIndexChanged, this, &UsersSettingsSection::_show_current_pin);
    // Fills every text once the widgets exist, and refreshes the user list when access is already
    // on.
    retranslate();
}

QString UsersSettingsSection::title() const
{
    return t(QStringLiteral("users_box"));
}

// Also refreshes the panels, so each load reflects whether access has been turned on since.
void UsersSettingsSection::load_settings(const ShopSettings& settings)
{
    _discount_limit->setValue(settings.discount_limit);
    _line_price_limit->setValue(settings.line_price_limit);
    _idle_minutes->setValue(settings.idle_lock_minutes);
    _show_state();
}

void UsersSettingsSection::_show_state()
{
    const bool on = _shop.access.enabled();
    _note->setVisible(!on);
    _first_owner->setVisible(!on);
    _managed->setVisible(on);
    if (!on)
        return;
    QStringList lines;
    // The combo is emptied before the refill so users from an earlier call do not remain.
    _pin_user->clear();
    run_action(
        this, QStringLiteral("Users"), QStringLiteral("users_failed"),
        [&] {
            for (const UserRow& user : _shop.store.users().get_users()) {
                lines << QStringLiteral("%1 (%2)").arg(user.name, role_text(user.role));
                // The item data is the user's id as qint64. _changing_own_pin and _change_pin read
                // it back with toLongLong, so the id is compared rather than the name.
                _pin_user->addItem(user.name, QVariant::fromValue<qint64>(user.id));
            }
        },
        false);
    _users_list->setText(lines.join(QLatin1Char('\n')));
    // The refill may have changed the chosen user, so the current-PIN row is re-evaluated.
    _show_current_pin();
}

bool UsersSettingsSection::_changing_own_pin() const
{
    const std::optional<UserRow>& me = _shop.access.current();
    // This is false when nobody is signed in or the combo is empty. Example: the signed-in user
    // has id 3 and the chosen item carries 3, so the result is true and the current PIN is
    // required.
    return me && _pin_user->currentIndex() >= 0 && _pin_user->currentData().toLongLong() == me->id;
}

void UsersSettingsSection::_show_current_pin()
{
    // The static_cast holds because _build_ui gave _managed a QFormLayout. Hiding the row hides
    // its label as well. Clearing on every switch keeps a typed current PIN from being carried
    // over to another user.
    auto* form = static_cast<QFormLayout*>(_managed->layout());
    form->setRowVisible(_current_pin, _changing_own_pin());
    _current_pin->clear();
}

void UsersSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.discount_limit = _discount_limit->value();
    settings.line_price_limit = _line_price_limit->value();
    settings.idle_lock_minutes = _idle_minutes->value();
}

void UsersSettingsSection::retranslate()
{
    setTitle(title());
    _note->setText(t(QStringLiteral("users_off_note")));
    for (const auto& [label, key] : _labels)
        label->setText(t(QString::fromLatin1(key)));
    _create_btn->setText(t(QStringLiteral("users_create_owner")));
    _add_btn->setText(t(QStringLiteral("users_add")));
    _change_btn->setText(t(QStringLiteral("users_change_pin")));
    _idle_minutes->setSuffix(t(QStringLiteral("users_minutes")));
    _idle_minutes->setSpecialValueText(t(QStringLiteral("users_never")));
    // The chosen role is kept across the refill. On the first call the empty combo reports -1, and
    // std::max turns that into 0, which selects Cashier. The item data is int(Role), which
    // _add_user converts back.
    const int role = _new_role->currentIndex();
    _new_role->clear();
    _new_role->addItem(t(QStringLiteral("role_cashier")), int(Role::Cashier));
    _new_role->addItem(t(QStringLiteral("role_owner")), int(Role::Owner));
    _new_role->setCurrentIndex(std::max(role, 0));
    // The user list shows translated role names, so it is rebuilt in the new language.
    if (_shop.access.enabled())
        _show_state();
}

// Only the first failing check is reported. Example: "12a4" fails valid_pin and gives "pin_bad"
// before the two fields are compared. Two valid but different PINs give "users_pins_differ".
bool UsersSettingsSection::_pins_ok(QLineEdit* pin, QLineEdit* again)
{
    QString why;
    if (!PinHash::valid_pin(pin->text()))
        why = t(QStringLiteral("pin_bad"));
    else if (pin->text() != again->text())
        why = t(QStringLiteral("users_pins_differ"));
    if (why.isEmpty())
        return true;
    MessageBox::warning(this, t(QStringLiteral("users_box")), why);
    return false;
}

void UsersSettingsSection::_create_owner()
{
    if (_owner_name->text().trimmed().isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("users_box")), t(QStringLiteral("users_name_needed")));
        return;
    }
    if (!_pins_ok(_owner_pin, _owner_pin_again))
        return;
    QString code;
    // On failure the fields stay filled for another try, and the code is only shown after
    // create_first_owner returned it.
    if (!run_action(this, QStringLiteral("Users"), QStringLiteral("users_failed"),
                    [&] { code = _shop.access.create_first_owner(_owner_name->text(), _owner_pin->text()); }))
        return;
    _owner_name->clear();
    _owner_pin->clear();
    _owner_pin_again->clear();
    // With access now on, this swaps in the managed panel and lists the new owner.
    _show_state();
    // Shown this once: only its hash is kept.
    MessageBox::information(this, t(QStringLiteral("recovery_title")),
                            t(QStringLiteral("recovery_shown"), {{"code", code}}));
    emit users_changed();
}

void UsersSettingsSection::_add_user()
{
    // The trimmed name is both checked and passed to add_user.
    const QString name = _new_name->text().trimmed();
    if (name.isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("users_box")), t(QStringLiteral("users_name_needed")));
        return;
    }
    if (!_pins_ok(_new_pin, _new_pin_again))
        return;
    const Role role = Role(_new_role->currentData().toInt());
    // Clearing, refreshing and reporting happen only inside the lambda. They run only if act
    // invokes it and add_user returns normally. The name and role are captured by value, while the
    // PIN is read from its field when the lambda runs.
    act(this, _shop.access, {QStringLiteral("Users"), QStringLiteral("users_failed"), QString()},
        [this, name, role](const Actor& actor) {
            _shop.access.add_user(name, role, _new_pin->text(), actor);
            _new_name->clear();
            _new_pin->clear();
            _new_pin_again->clear();
            _show_state();
            MessageBox::information(this, t(QStringLiteral("users_box")),
                                    t(QStringLiteral("users_added"), {{"name", name}}));
            emit users_changed();
        });
}

void UsersSettingsSection::_change_pin()
{
    // Nothing chosen returns silently. The new PIN is validated before the current PIN is looked
    // at.
    if (_pin_user->currentIndex() < 0 || !_pins_ok(_changed_pin, _changed_pin_again))
        return;
    // Only a change to the signed-in user's own PIN needs the current PIN. Anyone else's passes
    // nullopt and is left to access with the actor.
    const bool own = _changing_own_pin();
    if (own && _current_pin->text().isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("users_box")), t(QStringLiteral("users_current_pin_needed")));
        return;
    }
    const QString name = _pin_user->currentText();
    // The user id is taken at click time, so later combo changes do not redirect the change.
    const std::int64_t user_id = _pin_user->currentData().toLongLong();
    act(this, _shop.access, {QStringLiteral("Users"), QStringLiteral("users_failed"), QString()},
        [this, name, user_id, own](const Actor& actor) {
            try {
                _shop.access.change_pin(user_id, _changed_pin->text(), actor,
                                        own ? std::optional<QString>(_current_pin->text()) : std::nullopt);
            } catch (const AccessRefused& refused) {
                // The current PIN was wrong: said as the PIN pad says it, and typed again.
                _current_pin->clear();
                // Only AccessRefused is handled here. Any other exception propagates out of the
                // lambda to act, and the fields keep their text.
                MessageBox::warning(this, t(QStringLiteral("users_box")), refused_pin_text(refused));
                return;
            }
            // No list refresh and no users_changed here, since names and roles are unchanged.
            _current_pin->clear();
            _changed_pin->clear();
            _changed_pin_again->clear();
            MessageBox::information(this, t(QStringLiteral("users_box")),
                                    t(QStringLiteral("users_pin_changed"), {{"name", name}}));
        });
}

} // namespace kestrova
