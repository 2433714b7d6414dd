/*
 * Builds the sign-in screen: a list of users read from the store, a PIN pad beside it, and a link
 * to owner recovery. reload fills the list and selects the first user. Each PIN the pad sends is
 * tried with Access::sign_in for the selected user: success emits signed_in, and a refusal only
 * shows its reason on the pad. A successful recovery dialog emits the same signal. All texts are
 * set by retranslate_ui, which the constructor calls once and then registers as a language
 * listener.
 */
#include "ui/access/lock_screen.h"

#include "core/access/access.h"
#include "core/access/permission.h"
#include "core/shop_context.h"
#include "core/store/store.h"
#include "core/store/user_book.h"
#include "core/translation.h"
#include "ui/access/approval_dialog.h"
#include "ui/access/pin_pad.h"
#include "ui/access/recovery_dialog.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

LockScreen::LockScreen(ShopContext& shop, QWidget* parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("lock_screen"));
    // A plain widget paints a style-sheet background only when asked to.
    setAttribute(Qt::WA_StyledBackground, true);
    // The object-name selectors keep the dark background to this widget and the white text to the
    // labels inside it.
    setStyleSheet(QStringLiteral("#lock_screen { background: #2c3e50; } #lock_screen QLabel { color: white; }"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("lock_title"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setFont(sized_font(_title->font(), 18, true));
    outer->addWidget(_title);
    outer->addSpacing(12);

    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* left = new QVBoxLayout();
    _choose = new QLabel(this);
    _choose->setFont(sized_font(_choose->font(), 12, true));
    left->addWidget(_choose);
    _users = new QListWidget(this);
    _users->setObjectName(QStringLiteral("pin_users"));
    _users->setFixedWidth(260);
    _users->setMinimumHeight(300);
    _users->setFont(sized_font(_users->font(), 14));
    _users->setFocusPolicy(Qt::NoFocus); // the PIN pad keeps the keyboard
    _users->setStyleSheet(QStringLiteral("QListWidget { background: white; border-radius: 8px; }"
                                         " QListWidget::item { padding: 12px; }"
                                         " QListWidget::item:selected { background: #3498db; color: white; }"));
    left->addWidget(_users);
    row->addLayout(left);
    row->addSpacing(24);

    auto* right = new QVBoxLayout();
    auto* pad_frame = new QWidget(this);
    pad_frame->setStyleSheet(QStringLiteral("background: white; border-radius: 8px;"));
    auto* pad_layout = new QVBoxLayout(pad_frame);
    _pad = new PinPad(pad_frame);
    _pad->setStyleSheet(QString());
    pad_layout->addWidget(_pad);
    right->addWidget(pad_frame);
    _forgot_btn = new QPushButton(this);
    _forgot_btn->setObjectName(QStringLiteral("pin_forgot"));
    _forgot_btn->setFocusPolicy(Qt::NoFocus);
    _forgot_btn->setMinimumHeight(36);
    _forgot_btn->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                              " text-decoration: underline; }"));
    right->addWidget(_forgot_btn);
    row->addLayout(right);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();

    connect(_pad, &PinPad::entered, this, &LockScreen::_try);
    // Switching users empties the pad and its message, so digits typed for one user are never sent
    // for another; the pad also takes the keyboard back.
    connect(_users, &QListWidget::currentRowChanged, this, [this] {
        _pad->clear();
        _pad->set_message(QString());
        _pad->setFocus();
    });
    connect(_forgot_btn, &QPushButton::clicked, this, &LockScreen::_forgot);
    retranslate_ui();
    // Registered with this screen as the owner and under a fixed operation name, so the same
    // screen's relabelling is tied to this widget.
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
}

void LockScreen::reload()
{
    // Clears whatever the last session left on the pad before the list is refilled.
    _pad->clear();
    _pad->set_message(QString());
    _users->clear();
    // The store read runs inside run_action, which reports a failure itself; a failed read leaves
    // only the users added so far.
    run_action(
        this, QStringLiteral("Sign in"), QStringLiteral("pin_failed"),
        [&] {
            for (const UserRow& user : _shop.store.users().get_users()) {
                // Each item shows the name above the role, and keeps the user id under
                // Qt::UserRole for _try to read.
                auto* item = new QListWidgetItem(QStringLiteral("%1\n%2").arg(user.name, role_text(user.role)), _users);
                item->setData(Qt::UserRole, QVariant::fromValue<qint64>(user.id));
            }
        },
        false);
    // Going from no row to row 0 fires currentRowChanged, which clears the pad and gives it focus
    // once more.
    if (_users->count() > 0)
        _users->setCurrentRow(0);
    _pad->setFocus();
}

void LockScreen::retranslate_ui()
{
    _title->setText(t(QStringLiteral("pin_title")));
    _choose->setText(t(QStringLiteral("pin_choose_user")));
    _forgot_btn->setText(t(QStringLiteral("pin_forgot")));
    _pad->retranslate_ui();
}

void LockScreen::_try(const QString& pin)
{
    QListWidgetItem* item = _users->currentItem();
    // With no user selected (an empty list), the PIN is dropped without a message.
    if (!item)
        return;
    try {
        // The id stored on the selected item is the user signed in; a refusal arrives as
        // AccessRefused.
        _shop.access.sign_in(item->data(Qt::UserRole).toLongLong(), pin);
    } catch (const AccessRefused& refused) {
        _pad->set_message(refused_pin_text(refused));
        return;
    } catch (const std::exception& e) {
        report_failure(this, QStringLiteral("Sign in"), QStringLiteral("pin_failed"), e, false);
        _pad->set_message(t(QStringLiteral("pin_failed")));
        return;
    }
    // Any earlier refusal is cleared so it does not show the next time this screen appears.
    _pad->set_message(QString());
    emit signed_in();
}

void LockScreen::_forgot()
{
    // The dialog belongs to this screen and deletes itself when closed; open() shows it
    // window-modal and returns at once.
    auto* dialog = new RecoveryDialog(_shop.access, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A successful recovery counts as a sign-in for whoever listens to this screen.
    connect(dialog, &RecoveryDialog::recovered, this, &LockScreen::signed_in);
    dialog->open();
}

} // namespace kestrova
