#pragma once

#include "core/store/records.h"

#include <QMainWindow>

#include <optional>

#include <array>
#include <vector>

class QApplication;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace kestrova {

class POSScreen;
class InventoryScreen;
class LockScreen;
class ReportsScreen;
class SettingsScreen;
struct ShopContext;

// The one top-level window: a dark sidebar of four navigation buttons beside the page stack.
// With PINs on it starts at the PIN pad, shows who is signed in under the buttons with a
// "Switch user" button, and locks itself after the idle minutes the owner set.
//
// The lock leaves nothing behind it to be confirmed by whoever comes next: every dialog and
// popup open is closed as its Cancel would close it, and one that opens while the till is
// locked (a box that a closed dialog's ending brings up) is closed as it shows; only the
// lock screen's own stay. The one who locked finds the pages as they left them (the cart
// stays); anyone else starts with the pages new.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ShopContext& shop, QWidget* parent = nullptr);

    void retranslate_ui();
    // Signs the user out, closes every dialog and popup, and shows the PIN pad (PINs on only).
    void lock();
    bool locked() const { return _locked; }
    // How long an idle "minute" is; tests shorten it instead of waiting.
    void set_minute_length(int milliseconds) { _minute_ms = milliseconds; }

    // Where the window sits on this computer's screens is this computer's, not the shop's:
    // kept in the user's own settings file of this computer, never in the store.
    static QString place_file();
    // Shows the window where it was last closed on this computer, as `file` remembers it,
    // or maximized the first time; remembers it there again when it closes.
    void show_in_place(const QString& file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _build_ui();
    void _navigate(int index);
    void _show_page(int index);
    void _on_signed_in();
    void _show_user();
    void _show_locked(bool locked);
    LockScreen* _lock_screen_built();
    // The page of sidebar button `index`, built the first time it is asked for.
    QWidget* _page(int index, bool* built_now);
    // Drops every page built, with whatever was typed on it; each is built again when shown.
    void _forget_pages();
    void _close_everything_open();
    // A window of this till that the lock closes: not the lock screen's own, nor another
    // main window's.
    bool _closed_by_lock(QWidget* window) const;

    ShopContext& _shop;
    QString _place_file;
    std::vector<QPushButton*> _nav_buttons;
    QStackedWidget* _stack = nullptr;
    POSScreen* _pos_screen = nullptr;
    InventoryScreen* _inventory_screen = nullptr;
    ReportsScreen* _reports_screen = nullptr;
    SettingsScreen* _settings_screen = nullptr;
    std::array<QWidget*, 4> _pages{};
    int _current = 0;
    QWidget* _sidebar = nullptr;
    LockScreen* _lock_screen = nullptr; // built when the till first locks
    QVBoxLayout* _content = nullptr;
    QLabel* _user_label = nullptr;
    QPushButton* _switch_btn = nullptr;
    QTimer* _idle = nullptr;
    int _minute_ms = 60 * 1000;
    bool _locked = false;
    std::optional<std::int64_t> _last_user; // who was signed in when the till last locked
};

// The application's look, set once on the application object: the global style sheet
// and the default font of 12 pixels.
QString global_style_sheet();
void apply_global_look(QApplication& app);

} // namespace kestrova
