#pragma once
// What the till shows while nobody is signed in (PINs on): the users to choose from, the
// PIN pad, and the way back in for an owner who forgot the PIN (the recovery code).

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace kestrova {

class PinPad;
struct ShopContext;

class LockScreen : public QWidget {
    Q_OBJECT
public:
    explicit LockScreen(ShopContext& shop, QWidget* parent = nullptr);

    // Reads the users again and makes the pad ready for a PIN.
    void reload();
    void retranslate_ui();

signals:
    void signed_in();

private:
    void _try(const QString& pin);
    void _forgot();

    ShopContext& _shop;
    QLabel* _title = nullptr;
    QLabel* _choose = nullptr;
    QListWidget* _users = nullptr;
    PinPad* _pad = nullptr;
    QPushButton* _forgot_btn = nullptr;
};

} // namespace kestrova
