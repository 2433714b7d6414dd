#pragma once
// The settings page: store details, receipt footer, payment, VAT, the low-stock alert and
// the interface language. Values are written on save; the language the moment it is chosen.

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrova {

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    void retranslate_ui();
    void _load();
    void _save();
    void _on_lang_changed_realtime(int index);

    QLabel* title_lbl = nullptr;
    QGroupBox* store_box = nullptr;
    QGroupBox* pay_box = nullptr;
    QGroupBox* inv_box = nullptr;
    std::vector<QLabel*> store_labels;   // store name, address, phone, receipt footer, language
    std::vector<QLabel*> pay_labels;     // PromptPay ID, the VAT check box's empty label, VAT rate
    std::vector<QLabel*> inv_labels;     // low-stock alert
    QLabel* language_lbl = nullptr;

    QLineEdit* store_name = nullptr;
    QLineEdit* store_address = nullptr;
    QLineEdit* store_phone = nullptr;
    QLineEdit* receipt_footer = nullptr;
    QComboBox* language = nullptr;
    QLineEdit* promptpay_id = nullptr;
    QCheckBox* tax_enabled = nullptr;
    QDoubleSpinBox* tax_rate = nullptr;
    QSpinBox* low_stock_alert = nullptr;
    QPushButton* save_btn = nullptr;

private:
    void _build_ui();
    void _tell_failure(const QString& english, const QString& thai, const std::exception& error);
};

} // namespace kestrova
