#pragma once
// The settings page: a list of categories (the shop, payment, stock, tax invoices, the
// printer, shifts, users, the shop's data, this till, its customer displays) beside the
// one category chosen. The categories' settings are saved together by the one Save, in
// one unit of work; the language and the backup folder are stored the moment they are
// chosen, and the users, the backups, the till and its customer displays by their own
// buttons.

#include "core/shop_settings.h"

#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kestrova {

class SettingsSection;
struct ShopContext;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(ShopContext& shop, QWidget* parent = nullptr);

    void retranslate_ui();

signals:
    // A backup replaced the whole store.
    void store_replaced();
    // PINs were turned on, the users changed, or the settings that rule them were saved.
    void users_changed();

private:
    void _build_ui();
    void _load();
    void _save();
    // Shows the section holding `field` and puts the cursor there.
    void _point_at(SettingsSection* section, QWidget* field);

    ShopContext& _shop;
    ShopSettings _loaded; // as the page was filled, so that only what changed is written
    QLabel* _title_lbl = nullptr;
    QListWidget* _categories = nullptr;
    QStackedWidget* _pages = nullptr;
    std::vector<SettingsSection*> _sections;
    QPushButton* _save_btn = nullptr;
};

} // namespace kestrova
