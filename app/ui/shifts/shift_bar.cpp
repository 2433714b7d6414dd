/*
 * Shows whether the till has an open shift and offers the shift's actions: opening with a float,
 * cash in and out, the X report and the close. Every shift write goes through _store, which runs
 * it as the signed-in actor, retries it with an owner's approval when refused for permission, and
 * otherwise reports the failure over the dialog that asked for it. After each change refresh reads
 * the open shift again and shows only the buttons that fit it. Print and drawer jobs started here
 * are kept in _print_jobs, so that _on_printed reports failures only for this bar's own jobs.
 */
#include "ui/shifts/shift_bar.h"

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/shift_report.h"
#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/held_carts.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/shifts/cash_dialog.h"
#include "ui/shifts/close_shift_dialog.h"
#include "ui/shifts/shift_report_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kestrova {

namespace {

// Turns a shift refusal into the translated message shown to the person.
QString refused_text(const ShiftRefused& refused)
{
    switch (refused.why) {
    case ShiftRefused::Why::AlreadyOpen:
        return t(QStringLiteral("shift_already_open"));
    case ShiftRefused::Why::NoOpenShift:
        return t(QStringLiteral("shift_not_open"));
    case ShiftRefused::Why::BadAmount:
        return t(QStringLiteral("cash_amount_invalid"));
    case ShiftRefused::Why::NoReason:
        return t(QStringLiteral("cash_reason_required"));
    }
    // A reason the switch does not name falls back to the exception's own message.
    return QString::fromUtf8(refused.what());
}

QPushButton* bar_button(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // No button here becomes a default that Enter would press.
    button->setAutoDefault(false);
    button->setMinimumHeight(30);
    return button;
}

} // namespace

ShiftBar::ShiftBar(ShopContext& shop, QWidget* parent)
    : QFrame(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("shift_bar"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    _state = new QLabel(this);
    _state->setObjectName(QStringLiteral("shift_state"));
    _state->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(_state);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(4);
    _open = bar_button(QStringLiteral("btn_open_shift"), this);
    _cash_in = bar_button(QStringLiteral("btn_cash_in"), this);
    _cash_out = bar_button(QStringLiteral("btn_cash_out"), this);
    _x_report = bar_button(QStringLiteral("btn_x_report"), this);
    _close = bar_button(QStringLiteral("btn_close_shift"), this);
    for (QPushButton* button : {_open, _cash_in, _cash_out, _x_report, _close})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(_open, &QPushButton::clicked, this, [this] { _open_shift(); });
    connect(_cash_in, &QPushButton::clicked, this, [this] { _move_cash(CashDirection::In); });
    connect(_cash_out, &QPushButton::clicked, this, [this] { _move_cash(CashDirection::Out); });
    // The X report opens for whoever is signed in; an owner's fuller view is offered from inside
    // the report.
    connect(_x_report, &QPushButton::clicked, this, [this] { _show_x_report(_shop.access.actor()); });
    connect(_close, &QPushButton::clicked, this, &ShiftBar::_close_shift);
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &ShiftBar::_on_printed);
    // Sets the button texts and, through refresh, the first state of the label and buttons.
    retranslate_ui();
}

void ShiftBar::retranslate_ui()
{
    _open->setText(t(QStringLiteral("btn_open_shift")));
    _cash_in->setText(t(QStringLiteral("btn_cash_in")));
    _cash_out->setText(t(QStringLiteral("btn_cash_out")));
    _x_report->setText(t(QStringLiteral("btn_x_report")));
    _close->setText(t(QStringLiteral("btn_close_shift")));
    refresh();
}

void ShiftBar::refresh()
{
    // Stays empty when the store cannot be read, so the bar then looks as if no shift is open.
    std::optional<ShiftRow> open;
    // A store that cannot be read says so on the status line; the bar shows no shift.
    run_action(
        this, QStringLiteral("Shift"), QStringLiteral("shift_failed"),
        [&] { open = _shop.store.shifts().open_shift(); }, false);
    if (open) {
        // A shift with no user name is shown under its till.
        const QString name = open->user_name.isEmpty() ? open->till : open->user_name;
        // The time is five characters from position 11 of opened_at, the hours and minutes when it
        // is written as YYYY-MM-DD HH:MM:SS.
        _state->setText(t(QStringLiteral("shift_open_state"),
                          {{"id", QString::number(open->id)}, {"name", name}, {"time", open->opened_at.mid(11, 5)}}));
    } else {
        _state->setText(t(QStringLiteral("shift_none")));
    }
    // Open is offered only with no shift; the other four buttons only with one.
    _open->setVisible(!open);
    for (QPushButton* button : {_cash_in, _cash_out, _x_report, _close})
        button->setVisible(open.has_value());
}

bool ShiftBar::ready_to_sell(std::function<void()> then)
{
    // Stays false when the read fails, so a store error never holds up the sale here.
    bool asks = false;
    // When the shift cannot be read, the sale goes on and tells its own failure.
    run_action(
        this, QStringLiteral("Shift"), QStringLiteral("shift_failed"),
        [&] {
            ShiftBook& shifts = _shop.store.shifts();
            asks = shifts.till_uses_shifts() && !shifts.open_shift();
        },
        false);
    if (!asks)
        return true;
    // `then` runs only after the shift is really opened; a cancelled dialog never runs it.
    _open_shift(t(QStringLiteral("open_shift_needed")), std::move(then));
    return false;
}

void ShiftBar::_store(QWidget* dialog, std::function<void(const Actor&)> write, std::function<void()> done,
                      const Actor& actor)
{
    try {
        // On success `done` closes the dialog and refreshes, so the refresh below is skipped by
        // the return.
        write(actor);
        done();
        return;
    } catch (const PermissionRefused& refusal) {
        // `write` and `done` are copied into the callback so they outlive this call; the approved
        // actor replaces the signed-in one for the retry, which may itself be refused again.
        if (ask_owner_for(refusal, dialog, _shop.access, [this, dialog, write, done](const Actor& approved) {
                _store(dialog, write, done, approved);
            }))
            return;
        // Reached only when no owner approval is being asked for.
        report_failure(dialog, QStringLiteral("Shift"), QStringLiteral("shift_failed"), refusal);
    } catch (const ShiftRefused& refused) {
        // The store's refusal is logged quietly and told in its own words in the box below.
        report_failure(dialog, QStringLiteral("Shift"), QStringLiteral("shift_failed"), refused, false);
        MessageBox::warning(dialog, t(QStringLiteral("msg_error")), refused_text(refused));
    } catch (const std::exception& e) {
        report_failure(dialog, QStringLiteral("Shift"), QStringLiteral("shift_failed"), e);
    }
    // Any failure leaves the dialog open and brings the bar back in line with the store.
    refresh();
}

void ShiftBar::_open_shift(const QString& note, std::function<void()> then)
{
    auto* dialog = new CashDialog(CashDialog::Purpose::OpeningFloat, note, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The opening float carries no reason, so the reason argument is ignored.
    connect(dialog, &CashDialog::confirmed, this, [this, dialog, then](double amount, const QString&) {
        _store(
            dialog, [this, amount](const Actor& actor) { _shop.store.shifts().open(amount, actor); },
            [this, dialog, then] {
                // Order: close the dialog, show the new shift, open the drawer for the float, then
                // go on with the waiting sale.
                dialog->accept();
                refresh();
                _open_drawer();
                if (then)
                    then();
            },
            _shop.access.actor());
    });
    dialog->open();
}

void ShiftBar::_move_cash(CashDirection direction)
{
    QString note;
    // The note is shown only to someone who lacks the right to take out more than the limit.
    if (direction == CashDirection::Out && !_shop.access.may(Permission::CashOutAboveLimit)) {
        // Said before the amount is typed; the store decides, with the limit it holds then.
        run_action(
            this, QStringLiteral("Shift"), QStringLiteral("shift_failed"),
            [&] {
                // If settings cannot be loaded the note stays empty and the dialog still opens.
                note = t(QStringLiteral("cash_out_limit_note"),
                         {{"limit", baht_spaced(_shop.store.settings().load().cash_out_limit)}});
            },
            false);
    }
    auto* dialog = new CashDialog(
        direction == CashDirection::In ? CashDialog::Purpose::CashIn : CashDialog::Purpose::CashOut, note, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CashDialog::confirmed, this, [this, dialog, direction](double amount, const QString& reason) {
        _store(
            dialog,
            [this, direction, amount, reason](const Actor& actor) {
                // The reason typed in the dialog is passed on with the amount.
                _shop.store.shifts().move_cash(direction, amount, reason, actor);
            },
            [this, dialog] {
                dialog->accept();
                refresh();
                _open_drawer();
            },
            _shop.access.actor());
    });
    dialog->open();
}

void ShiftBar::_show_x_report(const Actor& actor)
{
    run_action(this, QStringLiteral("Shift"), QStringLiteral("shift_failed"), [&] {
        // The store decides what of the shift this person may see: a cashier's X report is blind.
        const std::optional<XReport> report = _shop.store.shifts().x_report(actor);
        // No report means no open shift, so the bar was stale; it is refreshed before saying so.
        if (!report) {
            refresh();
            MessageBox::information(this, t(QStringLiteral("btn_x_report")), t(QStringLiteral("shift_not_open")));
            return;
        }
        const std::vector<ReceiptLine> lines
            = x_report_lines(_shop.store.settings().load(), *report, QDateTime::currentDateTime());
        auto* dialog = new ShiftReportDialog(t(QStringLiteral("btn_x_report")), lines, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The lines are copied into the slot so Print prints exactly the report on screen.
        connect(dialog, &ShiftReportDialog::print_requested, this, [this, lines] { _print(lines); });
        if (report->blind) {
            // The whole report once an owner gives a PIN for it, for this one look.
            dialog->add_button(QStringLiteral("x_owner_btn"), t(QStringLiteral("x_owner_button")), [this, dialog] {
                // The approval only asks for ExpectedCash; the dialog closes and a new report
                // opens for the approved actor, leaving the signed-in actor unchanged.
                ask_owner(dialog, _shop.access, {Permission::ExpectedCash}, QString(),
                          [this, dialog](const Approval& approval) {
                              dialog->accept();
                              _show_x_report(_shop.access.actor(approval));
                          });
            });
        }
        dialog->open();
    });
}

void ShiftBar::_close_shift()
{
    // Carts held and not sold are sales the shift did not make: said before the count.
    std::size_t held = 0;
    // When the held carts cannot be counted the close is not offered at all.
    if (!run_action(this, QStringLiteral("Shift"), QStringLiteral("held_failed"),
                    [&] { held = HeldCarts(_shop.store).list().size(); }))
        return;
    // With held carts the close goes on only after an explicit Yes.
    if (held > 0
        && MessageBox::question(this, t(QStringLiteral("btn_close_shift")),
                                t(QStringLiteral("shift_close_held"), {{"count", QString::number(held)}}))
            != MessageBox::Yes)
        return;
    auto* dialog = new CloseShiftDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Whatever way the dialog ends, the bar reads the shift again.
    connect(dialog, &QDialog::finished, this, &ShiftBar::refresh);
    connect(dialog, &CloseShiftDialog::count_confirmed, this, [this, dialog](const CashCount& count) {
        // The count is the cashier's alone: the store asks for an owner to approve the close
        // of a drawer that is short or over.
        auto closed = std::make_shared<std::optional<ShiftRow>>();
        _store(
            dialog, [this, count, closed](const Actor& actor) { *closed = _shop.store.shifts().close(count, actor); },
            [this, dialog, closed] { _show_closed(dialog, **closed); }, _shop.access.actor());
    });
    dialog->open();
}

void ShiftBar::_show_closed(CloseShiftDialog* dialog, const ShiftRow& closed)
{
    // The shift is closed by now, so the bar goes back to offering Open.
    refresh();
    std::vector<ReceiptLine> lines;
    bool printer = false;
    // A failure here leaves lines empty and printer false: the result is still shown, nothing
    // prints by itself and Print has nothing to print.
    run_action(
        dialog, QStringLiteral("Shift"), QStringLiteral("shift_print_failed"),
        [&] {
            const ShopSettings settings = _shop.store.settings().load();
            printer = settings.printer.kind != PrinterKind::None;
            lines = shift_report_lines(settings, closed, _shop.store.shifts().movements(closed.id),
                                       QDateTime::currentDateTime());
        },
        false);
    // The dialog stays open to show the closed shift instead of being accepted.
    dialog->show_result(closed);
    connect(dialog, &CloseShiftDialog::print_requested, this, [this, lines] { _print(lines); });
    // The Z report goes to the shop's printer by itself; without one it is shown only.
    if (printer && !lines.empty())
        _print(lines);
}

void ShiftBar::_print(const std::vector<ReceiptLine>& lines)
{
    run_action(this, QStringLiteral("Shift"), QStringLiteral("shift_print_failed"), [&] {
        // The job id is kept so that only this bar's print results are reported.
        _print_jobs.insert(_shop.printer.print_receipt(_shop.store.settings().load().printer, lines));
    });
}

void ShiftBar::_open_drawer()
{
    run_action(
        this, QStringLiteral("Drawer"), QStringLiteral("pos_drawer_failed"),
        [&] {
            const ShopSettings settings = _shop.store.settings().load();
            // The drawer opens only with a printer that is set to open it on cash.
            if (settings.printer.kind == PrinterKind::None || !settings.printer.drawer_on_cash_sale)
                return;
            // Recorded like a print job, so a drawer failure is reported the same way.
            _print_jobs.insert(_shop.printer.open_drawer(settings.printer));
        },
        false);
}

void ShiftBar::_on_printed(const PrintResult& result)
{
    // Results of jobs from elsewhere on the shared printer are ignored, and a successful one of
    // ours is only forgotten.
    if (!_print_jobs.erase(result.job) || result.ok)
        return;
    // Told on the status line only, with no box.
    report_failure(this, QStringLiteral("Printer"), QStringLiteral("shift_print_failed"),
                   std::runtime_error(result.message.toStdString()), false);
}

} // namespace kestrova
