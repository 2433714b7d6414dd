#include "ui/reports/z_reports_tab.h"

#include "core/books/reprints.h"
#include "core/books/shift_report.h"
#include "core/printing/receipt_printer.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/z_reports_model.h"
#include "ui/shifts/shift_report_dialog.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QDateTime>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kestrova {

ZReportsTab::ZReportsTab(ShopContext& shop, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("z_reports_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    _table = new DataTableView(this);
    _table->setObjectName(QStringLiteral("z_reports_table"));
    _model = new ZReportsModel(_table);
    _table->setModel(_model);
    _buttons = new RowButtonsDelegate(_table);
    _table->set_row_buttons(ZReportsModel::Actions, _buttons);
    connect(_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int button) {
        if (!_model->has_row(row))
            return;
        if (button == 0)
            _show(_model->row(row));
        else
            _reprint(_model->row(row));
    });
    const std::pair<ZReportsModel::Column, int> widths[]
        = {{ZReportsModel::Number, 50},     {ZReportsModel::Closed, 135},  {ZReportsModel::Till, 70},
           {ZReportsModel::NetSales, 80},   {ZReportsModel::Expected, 80}, {ZReportsModel::Counted, 80},
           {ZReportsModel::Difference, 75}, {ZReportsModel::Actions, 150}};
    for (const auto& [column, width] : widths)
        _table->horizontalHeader()->resizeSection(column, width);
    _table->horizontalHeader()->setSectionResizeMode(ZReportsModel::Cashier, QHeaderView::Stretch);
    layout->addWidget(_table, 1);
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &ZReportsTab::_on_printed);
    retranslate();
}

QString ZReportsTab::title() const
{
    return t(QStringLiteral("rep_tab_z"));
}

std::function<void()> ZReportsTab::read(const QDate&, const QDate&)
{
    return [this] { refresh(); };
}

void ZReportsTab::retranslate()
{
    _model->set_headers({t(QStringLiteral("z_col_number")), t(QStringLiteral("z_col_closed")),
                         t(QStringLiteral("z_col_till")), t(QStringLiteral("z_col_cashier")),
                         t(QStringLiteral("z_col_net_sales")), t(QStringLiteral("z_col_expected")),
                         t(QStringLiteral("z_col_counted")), t(QStringLiteral("z_col_difference")), QString()});
    RowButton view;
    view.text = t(QStringLiteral("btn_view"));
    view.max_width = 80;
    view.background = QColor(0x34, 0x98, 0xdb);
    RowButton reprint;
    reprint.text = t(QStringLiteral("btn_reprint"));
    reprint.max_width = 70;
    reprint.background = QColor(0x7f, 0x8c, 0x8d);
    _buttons->set_buttons({view, reprint}, true);
    _model->cells_changed();
}

void ZReportsTab::refresh()
{
    run_action(
        this, QStringLiteral("Reports"), QStringLiteral("shift_failed"),
        [&] { _model->set_rows(_shop.store.shifts().z_reports()); }, false);
}

void ZReportsTab::_show(const ShiftRow& z)
{
    run_action(this, QStringLiteral("Reports"), QStringLiteral("shift_failed"), [&] {
        const std::vector<ReceiptLine> lines = shift_report_lines(
            _shop.store.settings().load(), z, _shop.store.shifts().movements(z.id), QDateTime::currentDateTime(), true);
        auto* dialog = new ShiftReportDialog(
            t(QStringLiteral("shift_z_title"), {{"number", QString::number(z.z_number.value_or(0))}}), lines, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &ShiftReportDialog::print_requested, this, [this, z] { _reprint(z); });
        dialog->open();
    });
}

void ZReportsTab::_reprint(const ShiftRow& z)
{
    const std::int64_t z_number = z.z_number.value_or(0);
    act(this, _shop.access, {QStringLiteral("Reports"), QStringLiteral("shift_print_failed"), QString()},
        [this, z_number](const Actor& actor) {
            const ShopSettings settings = _shop.store.settings().load();
            // The figures as frozen at close, marked as a copy, and the copy on the record.
            const std::vector<ReceiptLine> lines
                = Reprints(_shop.store).z_report(z_number, settings, actor, QDateTime::currentDateTime());
            _print_jobs.insert(_shop.printer.print_receipt(settings.printer, lines));
        });
}

void ZReportsTab::_on_printed(const PrintResult& result)
{
    if (!_print_jobs.erase(result.job) || result.ok)
        return;
    report_failure(this, QStringLiteral("Reports"), QStringLiteral("shift_print_failed"),
                   std::runtime_error(result.message.toStdString()));
}

} // namespace kestrova
