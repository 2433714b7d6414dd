#pragma once
// The settings page's till: its name (recorded on its sales and refunds) and where its store
// is, this computer's file or the shop's PostgreSQL server, kept in the till's own
// store.ini and used from the next start; and, for a shop on one till's file, the move of
// the whole shop to an empty database on the server.

#include "ui/settings/settings_section.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrova {

struct ShopContext;
struct TillConfig;

class TillSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    TillSettingsSection(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    // Shows the till's configuration as its file holds it: the till's own, not the shop's,
    // and saved by its own button into that file.
    void load_settings(const ShopSettings& settings) override;
    void retranslate() override;

private:
    void _build_ui();
    void _load();
    TillConfig _config() const;
    void _show_engine();
    void _save();
    void _move();

    ShopContext& _shop;
    std::vector<QLabel*> _labels; // name, store, server, port, database, user, TLS
    QLineEdit* _till_name = nullptr;
    QComboBox* _store_engine = nullptr;
    QLineEdit* _server_host = nullptr;
    QSpinBox* _server_port = nullptr;
    QLineEdit* _server_database = nullptr;
    QLineEdit* _server_user = nullptr;
    QComboBox* _server_tls = nullptr;
    QLabel* _till_note = nullptr;
    QPushButton* _till_save_btn = nullptr;
    QPushButton* _move_btn = nullptr;
};

} // namespace kestrova
