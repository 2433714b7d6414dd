#pragma once

#include <QMainWindow>

#include <array>
#include <vector>

class QApplication;
class QPushButton;
class QStackedWidget;

namespace kestrova {

class POSScreen;
class InventoryScreen;
class ReportsScreen;
class SettingsScreen;
struct ShopContext;

// The one top-level window: a dark sidebar of four navigation buttons beside the page stack.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ShopContext& shop, QWidget* parent = nullptr);

    void retranslate_ui();

private:
    void _build_ui();
    void _navigate(int index);
    // The page of sidebar button `index`, built the first time it is asked for.
    QWidget* _page(int index, bool* built_now);

    ShopContext& _shop;
    std::vector<QPushButton*> nav_buttons;
    QStackedWidget* stack = nullptr;
    POSScreen* pos_screen = nullptr;
    InventoryScreen* inventory_screen = nullptr;
    ReportsScreen* reports_screen = nullptr;
    SettingsScreen* settings_screen = nullptr;
    std::array<QWidget*, 4> _pages{};
};

// The application's look, set once on the application object: the global style sheet
// and the default font of 12 pixels.
QString global_style_sheet();
void apply_global_look(QApplication& app);

} // namespace kestrova
