#pragma once
// The settings page's data: the backup folder (stored the moment it is chosen, like the
// language), how many backups are kept (saved with the page), the last good backup,
// "back up now" and "restore", the data and receipts folders with a button to open each,
// and the way to products from a spreadsheet and lists to one.

#include <QGroupBox>

#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;

namespace kestrova {

struct ShopContext;
struct ShopSettings;

class DataSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    DataSettingsSection(ShopContext& shop, QWidget* parent = nullptr);

    void load(const ShopSettings& settings);
    // The number of backups kept, as the page saves it.
    QString backup_keep_text() const;
    void retranslate_ui();

signals:
    // A backup replaced the whole store: every page shows what it holds now.
    void store_replaced();

private:
    void _build_ui();
    void _show_last_backup();
    void _choose_backup_folder();
    void _back_up_now();
    void _restore();
    void _open_folder(const QString& folder);
    void _import();
    void _export();

    ShopContext& _shop;
    std::vector<QLabel*> _labels; // backup folder, kept, last backup, data folder, receipts folder, spreadsheets
    QLabel* _backup_folder = nullptr;
    QPushButton* _backup_folder_btn = nullptr;
    QSpinBox* _backup_keep = nullptr;
    QLabel* _last_backup = nullptr;
    QPushButton* _backup_now_btn = nullptr;
    QPushButton* _restore_btn = nullptr;
    QLabel* _data_folder = nullptr;
    QPushButton* _open_data_folder_btn = nullptr;
    QLabel* _receipts_folder = nullptr;
    QPushButton* _open_receipts_folder_btn = nullptr;
    QPushButton* _import_btn = nullptr;
    QPushButton* _export_btn = nullptr;
};

} // namespace kestrova
