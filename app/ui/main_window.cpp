#include "ui/main_window.h"

#include "core/console.h"

#include "core/access/access.h"
#include "core/sale/checkout.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/lock_screen.h"
#include "ui/access/permission_gate.h"
#include "ui/catalogue/inventory_screen.h"
#include "ui/display/customer_displays.h"
#include "ui/feedback/failure_feed.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/reports_screen.h"
#include "ui/sales/pos_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {

namespace {

const char* const NAV_KEYS[] = {"nav_sales", "nav_inventory", "nav_reports", "nav_settings"};

const char* const NAV_BUTTON_STYLE = R"(
QPushButton {
    color: #bdc3c7;
    background: transparent;
    border: none;
    border-radius: 8px;
    text-align: left;
    padding: 0px 12px;
}
QPushButton:hover { background: #34495e; color: white; }
QPushButton:checked { background: #3498db; color: white; }
)";

} // namespace

void apply_global_look(QApplication& app)
{
    // The 12-pixel default size goes on the application font rather than into the style
    // sheet: a style-sheet size would override every widget's own font, and the titles,
    // totals and big buttons that ask for 13 to 28 points would all shrink to 12 pixels.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
    app.setStyleSheet(global_style_sheet());
}

QString global_style_sheet()
{
    // The table rule names QTableView so that the long listings, which are views over
    // models, look like the small tables (QTableWidget is a QTableView).
    return QStringLiteral(R"(
QWidget {
    font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
}
QMainWindow { background: #ffffff; }
QGroupBox {
    font-weight: bold;
    border: 1px solid #e0e0e0;
    border-radius: 8px;
    margin-top: 8px;
    padding-top: 8px;
    background: #f8f9fa;
}
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QLineEdit {
    border: 1px solid #e0e0e0;
    border-radius: 6px;
    padding: 4px 8px;
    background: white;
}
QLineEdit:focus { border-color: #3498db; }
QPushButton {
    border: 1px solid #e0e0e0;
    border-radius: 6px;
    padding: 4px 12px;
    background: white;
}
QPushButton:hover { background: #f8f9fa; }
QTableView {
    border: 1px solid #e0e0e0;
    border-radius: 6px;
    gridline-color: #f0f0f0;
    background: white;
}
QHeaderView::section {
    background: #f8f9fa;
    border: none;
    padding: 6px;
    font-weight: bold;
}
QScrollBar:vertical { width: 8px; background: #f0f0f0; }
QScrollBar::handle:vertical { background: #bdc3c7; border-radius: 4px; }
)");
}

MainWindow::MainWindow(ShopContext& shop, QWidget* parent)
    : QMainWindow(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QStringLiteral("Kestrova"));
    // Fits a 1024 x 768 screen with a taskbar, what most counter PCs and touch monitors have.
    setMinimumSize(1000, 640);
    _build_ui();
    register_listener(this, QStringLiteral("retranslate_ui"), [this] { retranslate_ui(); });
    if (_shop.access.enabled())
        lock();
}

QString MainWindow::place_file()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .fileName();
}

void MainWindow::show_in_place(const QString& file)
{
    _place_file = file;
    const QByteArray place = QSettings(file, QSettings::IniFormat).value(QStringLiteral("window/place")).toByteArray();
    // A place on a screen that is gone is brought back onto one that is there.
    if (!place.isEmpty() && restoreGeometry(place))
        show();
    else
        showMaximized();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted() || _place_file.isEmpty())
        return;
    QSettings file(_place_file, QSettings::IniFormat);
    file.setValue(QStringLiteral("window/place"), saveGeometry());
    file.sync();
    // A file that cannot be written costs only the place: the window opens maximized.
    if (file.status() != QSettings::NoError)
        console_line(QStringLiteral("[Window] The window's place could not be kept in %1").arg(_place_file));
}

void MainWindow::_build_ui()
{
    auto* central = new QWidget(this);
    auto* root = new QHBoxLayout(central);
    root->setSpacing(0);
    root->setContentsMargins(0, 0, 0, 0);

    auto* sidebar = new QFrame(central);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(180);
    sidebar->setStyleSheet(QStringLiteral("background: #2c3e50;"));
    auto* side = new QVBoxLayout(sidebar);
    side->setSpacing(4);
    side->setContentsMargins(8, 16, 8, 16);

    auto* mark = new QLabel(t(QStringLiteral("app_mark")), sidebar);
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(sized_font(mark->font(), 16, true));
    mark->setStyleSheet(QStringLiteral("color: white;"));
    side->addWidget(mark);
    side->addSpacing(16);

    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(t(QString::fromLatin1(NAV_KEYS[i])), sidebar);
        button->setMinimumHeight(44);
        button->setFont(sized_font(button->font(), 11));
        button->setCheckable(true);
        // A sidebar button that kept the keyboard would swallow a scanner's keys.
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("nav_key", QString::fromLatin1(NAV_KEYS[i]));
        button->setObjectName(QString::fromLatin1(NAV_KEYS[i]));
        button->setStyleSheet(QString::fromLatin1(NAV_BUTTON_STYLE));
        connect(button, &QPushButton::clicked, this, [this, i] { _navigate(i); });
        side->addWidget(button);
        _nav_buttons.push_back(button);
    }
    side->addStretch();
    // Who is signed in, and the way to hand the till to someone else (PINs on only).
    _user_label = new QLabel(sidebar);
    _user_label->setObjectName(QStringLiteral("signed_in_user"));
    _user_label->setStyleSheet(QStringLiteral("color: white;"));
    _user_label->setWordWrap(true);
    _user_label->setFont(sized_font(_user_label->font(), 11, true));
    side->addWidget(_user_label);
    _switch_btn = new QPushButton(sidebar);
    _switch_btn->setObjectName(QStringLiteral("switch_user"));
    _switch_btn->setMinimumHeight(40);
    _switch_btn->setFocusPolicy(Qt::NoFocus);
    _switch_btn->setStyleSheet(QString::fromLatin1(NAV_BUTTON_STYLE));
    connect(_switch_btn, &QPushButton::clicked, this, &MainWindow::lock);
    side->addWidget(_switch_btn);
    _user_label->hide();
    _switch_btn->hide();
    root->addWidget(sidebar);
    _sidebar = sidebar;

    auto* content = new QVBoxLayout();
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(central);
    content->addWidget(_stack);
    _content = content;
    root->addLayout(content, 1);

    setCentralWidget(central);

    _idle = new QTimer(this);
    _idle->setObjectName(QStringLiteral("idle_timer"));
    _idle->setSingleShot(true);
    connect(_idle, &QTimer::timeout, this, &MainWindow::lock);
    qApp->installEventFilter(this);

    // The latest failure stays in view where a person looks, in the language on screen:
    // the program started from the menu has no console.
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("status_line"));
    status->setStyleSheet(QStringLiteral("QStatusBar { color: #c0392b; }"));
    setStatusBar(status);
    connect(&FailureFeed::instance(), &FailureFeed::reported, status,
            [status](const FailureNote& note) { status->showMessage(QStringLiteral("⚠  ") + note.text()); });
    _navigate(0);
}

QWidget* MainWindow::_page(int index, bool* built_now)
{
    *built_now = false;
    if (_pages[std::size_t(index)])
        return _pages[std::size_t(index)];
    // The counter opens at once: the back-office pages are built when first shown,
    // reading what they show then.
    QWidget* page = nullptr;
    switch (index) {
    case 0:
        page = _pos_screen = new POSScreen(_shop);
        new CustomerDisplays(_pos_screen->customer_display(), _shop.data_folder, this);
        break;
    case 1:
        page = _inventory_screen = new InventoryScreen(_shop);
        break;
    case 2:
        page = _reports_screen = new ReportsScreen(_shop);
        break;
    default:
        page = _settings_screen = new SettingsScreen(_shop);
        // A restored store has other products: the sales page's quick buttons show them.
        connect(_settings_screen, &SettingsScreen::store_replaced, this, [this] {
            if (_pos_screen)
                _pos_screen->show_products_again();
        });
        connect(_settings_screen, &SettingsScreen::users_changed, this, &MainWindow::_show_user);
        break;
    }
    _stack->addWidget(page);
    _pages[std::size_t(index)] = page;
    *built_now = true;
    return page;
}

void MainWindow::_navigate(int index)
{
    if (index != 3) {
        _show_page(index);
        return;
    }
    // The click checked the button; it stays on the page shown until an owner approves.
    for (int i = 0; i < int(_nav_buttons.size()); ++i)
        _nav_buttons[i]->setChecked(i == _current);
    with_permission(this, _shop.access, Permission::Settings, [this] { _show_page(3); });
}

void MainWindow::_show_page(int index)
{
    _current = index;
    for (int i = 0; i < int(_nav_buttons.size()); ++i)
        _nav_buttons[i]->setChecked(i == index);
    run_action(
        this, QStringLiteral("Navigate"), QStringLiteral("nav_reload_failed"),
        [this, index] {
            bool built_now = false;
            _stack->setCurrentWidget(_page(index, &built_now));
            if (index == 0) {
                QWidget* focused = QApplication::focusWidget();
                if (!focused || !_pos_screen->isAncestorOf(focused))
                    _pos_screen->setFocus();
            }
            // A page just built has just read its rows.
            if (built_now)
                return;
            if (index == 1)
                _inventory_screen->refresh();
            else if (index == 2)
                _reports_screen->refresh();
        },
        false);
}

void MainWindow::lock()
{
    _idle->stop();
    if (const std::optional<UserRow>& leaving = _shop.access.current())
        _last_user = leaving->id;
    _shop.access.sign_out();
    if (!_shop.access.enabled()) {
        _show_locked(false);
        return;
    }
    _locked = true;
    _close_everything_open();
    _show_locked(true);
    _lock_screen_built()->reload();
}

bool MainWindow::_closed_by_lock(QWidget* window) const
{
    for (QWidget* w = window; w; w = w->parentWidget()) {
        if (w == _lock_screen)
            return false;
        if (w == this)
            return true;
        if (qobject_cast<QMainWindow*>(w))
            return false;
    }
    return true;
}

void MainWindow::_close_everything_open()
{
    // The topmost first: a dialog opened from another is closed before the one below it.
    for (int left = 100; left > 0; --left) {
        QWidget* open = nullptr;
        const auto consider = [&](QWidget* window) {
            if (!open && window && window->isVisible() && _closed_by_lock(window))
                open = window;
        };
        consider(QApplication::activePopupWidget());
        consider(QApplication::activeModalWidget());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(window))
                consider(window);
        }
        if (!open)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
        // A window that will not close is at least out of reach.
        if (open->isVisible())
            open->hide();
    }
}

void MainWindow::_forget_pages()
{
    for (QWidget*& page : _pages) {
        if (!page)
            continue;
        // At once, not later: its scan gate and language listener must not outlive it by
        // a moment. Signing in runs no code of any page.
        _stack->removeWidget(page);
        delete page;
        page = nullptr;
    }
    _pos_screen = nullptr;
    _inventory_screen = nullptr;
    _reports_screen = nullptr;
    _settings_screen = nullptr;
}

LockScreen* MainWindow::_lock_screen_built()
{
    // While nobody is signed in, the PIN pad takes the whole window. A till without PINs
    // never shows it, so it is built when the till first locks, not at start.
    if (!_lock_screen) {
        _lock_screen = new LockScreen(_shop, centralWidget());
        connect(_lock_screen, &LockScreen::signed_in, this, &MainWindow::_on_signed_in);
        _content->addWidget(_lock_screen, 1);
    }
    return _lock_screen;
}

void MainWindow::_show_locked(bool locked)
{
    _sidebar->setVisible(!locked);
    _stack->setVisible(!locked);
    if (locked)
        _lock_screen_built()->show();
    else if (_lock_screen)
        _lock_screen->hide();
}

void MainWindow::_on_signed_in()
{
    _locked = false;
    _show_locked(false);
    // What the last one left on the pages (a cart, a search, a form half filled in) is
    // theirs: someone else starts with the pages new.
    const std::optional<UserRow>& user = _shop.access.current();
    if (_last_user && (!user || user->id != *_last_user))
        _forget_pages();
    // The next person starts at the counter, never on a page the last one opened.
    _show_page(0);
    if (_reports_screen)
        _reports_screen->forget_approval();
    _show_user();
}

void MainWindow::_show_user()
{
    const std::optional<UserRow>& user = _shop.access.current();
    const bool on = _shop.access.enabled();
    _user_label->setVisible(on && user);
    _switch_btn->setVisible(on);
    if (user) {
        _user_label->setText(t(
            QStringLiteral("user_signed_in"),
            {{"name", user->name},
             {"role", t(user->role == Role::Owner ? QStringLiteral("role_owner") : QStringLiteral("role_cashier"))}}));
    }
    _switch_btn->setText(t(QStringLiteral("switch_user")));
    int minutes = 0;
    if (on) {
        try {
            minutes = _shop.store.settings().load().idle_lock_minutes;
        } catch (const std::exception&) {
            minutes = ShopSettings::defaults().idle_lock_minutes;
        }
    }
    if (minutes > 0) {
        _idle->setInterval(minutes * _minute_ms);
        _idle->start();
    } else {
        _idle->stop();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Behind the lock nothing opens: a dialog that shows now (the ending of one the lock
    // closed may bring up a box) is closed as it shows.
    if (_locked && event->type() == QEvent::Show) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && (qobject_cast<QDialog*>(window) || window->windowType() == Qt::Popup)
            && _closed_by_lock(window)) {
            if (auto* dialog = qobject_cast<QDialog*>(window))
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
    }
    // Any key or touch at the till counts as someone there.
    if (_idle->isActive()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            _idle->start();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::retranslate_ui()
{
    _show_user();
    if (const auto& latest = FailureFeed::instance().latest(); latest && !statusBar()->currentMessage().isEmpty())
        statusBar()->showMessage(QStringLiteral("⚠  ") + latest->text());
    for (QPushButton* button : _nav_buttons) {
        const QString key = button->property("nav_key").toString();
        if (!key.isEmpty())
            button->setText(t(key));
    }
}

} // namespace kestrova
