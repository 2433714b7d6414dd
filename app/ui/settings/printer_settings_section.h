#pragma once
// The settings page's receipt printer and cash drawer: where the printer is, its paper and
// how it is sent the receipt, whether it prints after every sale and opens the drawer on
// cash sales, and a test print of what the form shows (saved or not).

#include "core/printing/printer_settings.h"

#include <QGroupBox>

#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrova {

class ReceiptPrinter;
struct PrintResult;

class PrinterSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    PrinterSettingsSection(ReceiptPrinter& printer, QWidget* parent = nullptr);

    void load(const PrinterSettings& settings);
    PrinterSettings values() const;
    // Why the form's printer cannot be kept (a device that is an ordinary file), in the
    // shop's language, or nothing.
    std::optional<QString> fault() const;
    void retranslate_ui();

private:
    void _build_ui();
    void _show_fields_of_kind();
    void _show_fault();
    void _test_print();
    void _on_printed(const PrintResult& result);

    ReceiptPrinter& _printer;
    std::uint64_t _test_job = 0;
    std::vector<QLabel*> _labels; // kind, address, baud rate, paper, mode, code page, drawer pin
    QComboBox* _printer_kind = nullptr;
    QLineEdit* _printer_address = nullptr;
    QLabel* _printer_address_fault = nullptr;
    QComboBox* _printer_baud = nullptr;
    QComboBox* _printer_paper = nullptr;
    QComboBox* _printer_mode = nullptr;
    QSpinBox* _printer_code_page = nullptr;
    QCheckBox* _print_after_sale = nullptr;
    QCheckBox* _drawer_on_cash_sale = nullptr;
    QComboBox* _drawer_pin = nullptr;
    QPushButton* _test_print_btn = nullptr;
};

} // namespace kestrova
