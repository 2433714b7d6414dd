#pragma once
// The settings page's till: its name (recorded on its sales and refunds) and where its store
// is, this computer's file or the shop's PostgreSQL server, kept in the till's own
// store.ini and used from the next start; and, for a shop on one till's file, the move of
// the whole shop to an empty database on the server.

#include <QGroupBox>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrova {

struct ShopContext;
struct TillConfig;

class TillSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    TillSettingsSection(ShopContext& shop, QWidget* parent = nullptr);

    // Shows the till's configuration as its file holds it.
    void load();
    void retranslate_ui();

private:
    void _build_ui();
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
