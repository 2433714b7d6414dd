/*
 * The Z reports page, built on the shared document list: the table's row buttons lead to view,
 * reprint and save-as-A4 here. The model is filled only by refresh, which replaces every row.
 * Viewing builds the report's lines from today's settings, the row and its cash movements, then
 * opens a dialog whose print button goes through the same reprint path as the row button.
 * Reprinting and saving both go through the access check and act as the returned actor.
 */
#include "ui/reports/z_reports_tab.h"

#include "core/books/a4_documents.h"
#include "core/books/reprints.h"
#include "core/books/shift_report.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/a4_save.h"
#include "ui/reports/z_reports_model.h"
#include "ui/shifts/shift_report_dialog.h"

#include <QDateTime>

namespace kestrova {

ZReportsTab::ZReportsTab(ShopContext& shop, QWidget* parent)
    : DocumentListPage(shop, QStringLiteral("shift_print_failed"), parent)
{
    setObjectName(QStringLiteral("z_reports_tab"));
    _model = new ZReportsModel(this);
    set_table(QStringLiteral("z_reports_table"), _model, ZReportsModel::Actions,
              {{ZReportsModel::Number, 50},
               {ZReportsModel::Closed, 135},
               {ZReportsModel::Till, 70},
               {ZReportsModel::NetSales, 80},
               {ZReportsModel::Expected, 80},
               {ZReportsModel::Counted, 80},
               {ZReportsModel::Difference, 75},
               {ZReportsModel::Actions, 250}},
              ZReportsModel::Cashier);
    retranslate();
}

QString ZReportsTab::title() const
{
    return t(QStringLiteral("rep_tab_z"));
}

// The dates are ignored, because every Z report is listed; the page runs the returned call later.
std::function<void()> ZReportsTab::read(const QDate&, const QDate&)
{
    return [this] { refresh(); };
}

void ZReportsTab::retranslate()
{
    // Given in Column order; the Actions column has an empty header.
    _model->set_headers({t(QStringLiteral("z_col_number")), t(QStringLiteral("z_col_closed")),
                         t(QStringLiteral("z_col_till")), t(QStringLiteral("z_col_cashier")),
                         t(QStringLiteral("z_col_net_sales")), t(QStringLiteral("z_col_expected")),
                         t(QStringLiteral("z_col_counted")), t(QStringLiteral("z_col_difference")), QString()});
    retranslate_buttons();
    _model->cells_changed();
}

void ZReportsTab::refresh()
{
    // A failed read keeps the rows already listed and reports under "shift_failed".
    run_action(
        this, QStringLiteral("Reports"), QStringLiteral("shift_failed"),
        [&] { _model->set_rows(_shop.store.shifts().z_reports()); }, false);
}

void ZReportsTab::reprint_row(int row)
{
    _reprint(_model->row(row));
}

void ZReportsTab::save_a4_row(int row)
{
    // A report with no number is saved as z_report_0.pdf and asked for as number 0.
    const std::int64_t z_number = _model->row(row).z_number.value_or(0);
    save_a4_document(this, _shop.access, QStringLiteral("z_report_%1.pdf").arg(z_number),
                     [this, z_number](const Actor& actor, const QString& file) {
                         // Settings are loaded when the file is saved, not when the row was
                         // listed.
                         return A4Documents(_shop.store).z_report(z_number, _shop.store.settings().load(), file, actor);
                     });
}

void ZReportsTab::view_row(int row)
{
    const ShiftRow& z = _model->row(row);
    run_action(this, QStringLiteral("Reports"), QStringLiteral("shift_failed"), [&] {
        // The current time is passed in as the time the report is shown.
        const std::vector<ReceiptLine> lines = shift_report_lines(
            _shop.store.settings().load(), z, _shop.store.shifts().movements(z.id), QDateTime::currentDateTime(), true);
        auto* dialog = new ShiftReportDialog(
            t(QStringLiteral("shift_z_title"), {{"number", QString::number(z.z_number.value_or(0))}}), lines, window());
        // The dialog is opened with open() and nothing else keeps it, so it frees itself when
        // closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The row is captured by value: a refresh while the dialog is open replaces the model's
        // rows, so a reference into the model would not outlive it.
        connect(dialog, &ShiftReportDialog::print_requested, this, [this, z] { _reprint(z); });
        dialog->open();
    });
}

void ZReportsTab::_reprint(const ShiftRow& z)
{
    const std::int64_t z_number = z.z_number.value_or(0);
    // Only the number is captured. A refused or failed action is reported under
    // "shift_print_failed".
    act(this, _shop.access, {QStringLiteral("Reports"), QStringLiteral("shift_print_failed"), QString()},
        [this, z_number](const Actor& actor) {
            const ShopSettings settings = _shop.store.settings().load();
            // The figures as frozen at close, marked as a copy, and the copy on the record.
            const std::vector<ReceiptLine> lines
                = Reprints(_shop.store).z_report(z_number, settings, actor, QDateTime::currentDateTime());
            // Printing happens only after Reprints has returned the lines, so the copy is on the
            // record before anything reaches the printer.
            print(settings.printer, lines);
        });
}

} // namespace kestrova
