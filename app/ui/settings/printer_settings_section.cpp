#include "ui/settings/printer_settings_section.h"

#include "core/printing/device_channel.h"
#include "core/printing/receipt_printer.h"
#include "core/shop_settings.h"
#include "core/translation.h"
#include "ui/feedback/message_box.h"
#include "ui/widgets/named_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace kestrova {

namespace {

const char* const LABEL_KEYS[] = {"set_printer_kind", "set_printer_address",   "set_printer_baud", "set_printer_paper",
                                  "set_printer_mode", "set_printer_code_page", "set_drawer_pin"};
const PrinterKind KINDS[]
    = {PrinterKind::None, PrinterKind::Network, PrinterKind::Device, PrinterKind::Serial, PrinterKind::System};
const int PAPERS[] = {576, 512, 384};
const int BAUD_RATES[] = {9600, 19200, 38400, 57600, 115200};

void select_data(QComboBox* box, const QVariant& value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

PrinterSettingsSection::PrinterSettingsSection(ReceiptPrinter& printer, QWidget* parent)
    : SettingsSection(parent)
    , _printer(printer)
{
    setObjectName(QStringLiteral("printer_box"));
    _build_ui();
    connect(&_printer, &ReceiptPrinter::finished, this, &PrinterSettingsSection::_on_printed);
}

void PrinterSettingsSection::_build_ui()
{
    auto* form = new QFormLayout(this);
    _printer_kind = make_named<QComboBox>(key_name(Setting::PrinterKind), this);
    for (PrinterKind kind : KINDS)
        _printer_kind->addItem(QString(), printer_kind_code(kind));
    _printer_address = make_named<QLineEdit>(key_name(Setting::PrinterAddress), this);
    _printer_address_fault = make_named<QLabel>(QStringLiteral("printer_address_fault"), this);
    _printer_address_fault->setWordWrap(true);
    _printer_address_fault->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _printer_address_fault->setStyleSheet(QStringLiteral("QLabel { color: #c0392b; font-weight: bold; }"));
    _printer_address_fault->hide();
    _printer_baud = make_named<QComboBox>(QStringLiteral("printer_baud"), this);
    for (int rate : BAUD_RATES)
        _printer_baud->addItem(QString::number(rate), rate);
    _printer_paper = make_named<QComboBox>(QStringLiteral("printer_paper"), this);
    for (int dots : PAPERS)
        _printer_paper->addItem(QString(), dots);
    _printer_mode = make_named<QComboBox>(key_name(Setting::PrinterMode), this);
    _printer_mode->addItem(QString(), print_mode_code(PrintMode::Image));
    _printer_mode->addItem(QString(), print_mode_code(PrintMode::Text));
    _printer_code_page = make_named<QSpinBox>(key_name(Setting::PrinterCodePage), this);
    _printer_code_page->setRange(0, 255);
    _printer_code_page->setPrefix(QStringLiteral("ESC t ")); // the number as the printer's manual gives it
    _print_after_sale = make_named<QCheckBox>(key_name(Setting::PrintAfterSale), this);
    _drawer_on_cash_sale = make_named<QCheckBox>(key_name(Setting::DrawerOnCashSale), this);
    _drawer_pin = make_named<QComboBox>(key_name(Setting::DrawerPin), this);
    _drawer_pin->addItem(QString(), 2);
    _drawer_pin->addItem(QString(), 5);
    _test_print_btn = make_named<QPushButton>(QStringLiteral("test_print_btn"), this);
    _test_print_btn->setMinimumHeight(32);
    _test_print_btn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    QWidget* labelled[]
        = {_printer_kind, _printer_address, _printer_baud, _printer_paper, _printer_mode, _printer_code_page};
    for (QWidget* widget : labelled) {
        _labels.push_back(new QLabel(this));
        form->addRow(_labels.back(), widget);
        if (widget == _printer_address)
            form->addRow(QString(), _printer_address_fault);
    }
    form->addRow(QString(), _print_after_sale);
    form->addRow(QString(), _drawer_on_cash_sale);
    _labels.push_back(new QLabel(this));
    form->addRow(_labels.back(), _drawer_pin);
    form->addRow(QString(), _test_print_btn);

    connect(_printer_kind, &QComboBox::currentIndexChanged, this, &PrinterSettingsSection::_show_fields_of_kind);
    connect(_printer_mode, &QComboBox::currentIndexChanged, this, &PrinterSettingsSection::_show_fields_of_kind);
    connect(_test_print_btn, &QPushButton::clicked, this, &PrinterSettingsSection::_test_print);
    connect(_printer_address, &QLineEdit::textChanged, this, &PrinterSettingsSection::_show_fault);
    retranslate();
}

QString PrinterSettingsSection::title() const
{
    return t(QStringLiteral("set_printer"));
}

void PrinterSettingsSection::retranslate()
{
    setTitle(title());
    for (std::size_t i = 0; i < _labels.size(); ++i)
        _labels[i]->setText(t(QString::fromLatin1(LABEL_KEYS[i])));
    for (int i = 0; i < _printer_kind->count(); ++i)
        _printer_kind->setItemText(i, t(QStringLiteral("printer_kind_") + _printer_kind->itemData(i).toString()));
    for (int i = 0; i < _printer_paper->count(); ++i)
        _printer_paper->setItemText(i, t(QStringLiteral("printer_paper_%1").arg(_printer_paper->itemData(i).toInt())));
    for (int i = 0; i < _printer_mode->count(); ++i)
        _printer_mode->setItemText(i, t(QStringLiteral("printer_mode_") + _printer_mode->itemData(i).toString()));
    for (int i = 0; i < _drawer_pin->count(); ++i)
        _drawer_pin->setItemText(i, t(QStringLiteral("drawer_pin_%1").arg(_drawer_pin->itemData(i).toInt())));
    _print_after_sale->setText(t(QStringLiteral("set_print_after_sale")));
    _drawer_on_cash_sale->setText(t(QStringLiteral("set_drawer_on_cash")));
    _test_print_btn->setText(t(QStringLiteral("set_test_print")));
    _show_fields_of_kind();
}

void PrinterSettingsSection::_show_fields_of_kind()
{
    const PrinterKind kind = printer_kind_from_code(_printer_kind->currentData().toString());
    // Only what the chosen kind reads can be edited; the rest keeps its value for later.
    _printer_address->setEnabled(kind != PrinterKind::None);
    _printer_address->setPlaceholderText(
        kind == PrinterKind::None ? QString() : t(QStringLiteral("printer_hint_") + printer_kind_code(kind)));
    _printer_baud->setEnabled(kind == PrinterKind::Serial);
    _printer_code_page->setEnabled(print_mode_from_code(_printer_mode->currentData().toString()) == PrintMode::Text);
    _test_print_btn->setEnabled(kind != PrinterKind::None && _test_job == 0);
    _show_fault();
}

std::optional<QString> PrinterSettingsSection::fault() const
{
    const PrinterSettings p = values();
    if (p.kind != PrinterKind::Device || !device_printer_fault(p.address))
        return std::nullopt;
    return t(QStringLiteral("set_printer_not_device"), {{"path", p.where()}});
}

void PrinterSettingsSection::_show_fault()
{
    const std::optional<QString> why = fault();
    _printer_address_fault->setText(why.value_or(QString()));
    _printer_address_fault->setVisible(why.has_value());
}

QList<SettingsProblem> PrinterSettingsSection::problems(const ShopSettings&) const
{
    if (const std::optional<QString> why = fault())
        return {{*why, _printer_address}};
    return {};
}

void PrinterSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.printer = values();
}

void PrinterSettingsSection::load_settings(const ShopSettings& shop_settings)
{
    const PrinterSettings& settings = shop_settings.printer;
    select_data(_printer_kind, printer_kind_code(settings.kind));
    _printer_address->setText(settings.address);
    if (_printer_baud->findData(settings.baud_rate) < 0) // a rate set by hand stays as it is
        _printer_baud->addItem(QString::number(settings.baud_rate), settings.baud_rate);
    select_data(_printer_baud, settings.baud_rate);
    if (_printer_paper->findData(settings.paper_dots) < 0)
        _printer_paper->addItem(QStringLiteral("%1").arg(settings.paper_dots), settings.paper_dots);
    select_data(_printer_paper, settings.paper_dots);
    select_data(_printer_mode, print_mode_code(settings.mode));
    _printer_code_page->setValue(settings.code_page);
    _print_after_sale->setChecked(settings.print_after_sale);
    _drawer_on_cash_sale->setChecked(settings.drawer_on_cash_sale);
    select_data(_drawer_pin, settings.drawer_pin);
    _show_fields_of_kind();
}

PrinterSettings PrinterSettingsSection::values() const
{
    PrinterSettings p;
    p.kind = printer_kind_from_code(_printer_kind->currentData().toString());
    p.address = _printer_address->text().trimmed();
    p.baud_rate = _printer_baud->currentData().toInt();
    p.paper_dots = _printer_paper->currentData().toInt();
    p.mode = print_mode_from_code(_printer_mode->currentData().toString());
    p.code_page = _printer_code_page->value();
    p.print_after_sale = _print_after_sale->isChecked();
    p.drawer_on_cash_sale = _drawer_on_cash_sale->isChecked();
    p.drawer_pin = _drawer_pin->currentData().toInt();
    return p;
}

void PrinterSettingsSection::_test_print()
{
    if (const std::optional<QString> why = fault()) {
        MessageBox::warning(this, t(QStringLiteral("msg_error")), *why);
        return;
    }
    // What the form shows, saved or not: the owner tries an address before keeping it.
    _test_job = _printer.print_test_page(values());
    _show_fields_of_kind();
}

void PrinterSettingsSection::_on_printed(const PrintResult& result)
{
    if (result.job != _test_job)
        return;
    _test_job = 0;
    _show_fields_of_kind();
    if (result.ok)
        MessageBox::information(this, t(QStringLiteral("set_test_print")), t(QStringLiteral("set_test_print_done")));
    else
        MessageBox::warning(this, t(QStringLiteral("msg_error")),
                            t(QStringLiteral("set_test_print_failed")) + QLatin1Char('\n') + result.message);
}

} // namespace kestrova
