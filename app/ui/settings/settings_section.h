#pragma once
// One category of the settings page. Every section has the same shape, so that the page
// composes them from one list: it fills each from the stored settings, asks each what is
// wrong before anything is stored, then has each write its fields into the settings the
// page saves in one unit of work.

#include <QGroupBox>

namespace kestrova {

struct ShopSettings;

// What keeps the page from being saved, and the field where it is mended.
struct SettingsProblem {
    QString text;
    QWidget* field = nullptr;
};

class SettingsSection : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    // The category's name in the page's list, in the shop's language.
    virtual QString title() const = 0;
    virtual void load_settings(const ShopSettings& settings) = 0;
    // What is wrong with `to_save` (the whole page as it would be stored) that this section
    // shows; nothing is saved while any section has a problem.
    virtual QList<SettingsProblem> problems(const ShopSettings& to_save) const;
    // Writes what the form shows into `settings`, trimmed; a section of actions writes nothing.
    virtual void save_settings(ShopSettings& settings) const;
    // Told once what the page wrote is stored.
    virtual void saved();
    virtual void retranslate() = 0;

signals:
    // A backup replaced the whole store: every page shows what it holds now.
    void store_replaced();
    // PINs were turned on, or a user was added.
    void users_changed();
};

} // namespace kestrova
