/*
 * Builds the printed lines of a shift's X and Z reports as ReceiptLine values, in the order they
 * print. shift_report_lines lays out the heading, the sales, refunds and returns totals, the split
 * by way of payment, and then the drawer: each cash movement, the expected cash and, once a count
 * is stored, the counted cash, the difference and the denominations counted. x_report_lines reuses
 * shift_report_lines for a full X report, or prints only the heading and counts when the report is
 * blind; either way the carts still held follow. Money that leaves is printed negated.
 */
#include "core/books/shift_report.h"

#include "core/money.h"
#include "core/shop_settings.h"
#include "core/translation.h"

namespace kestrova {

namespace {

// Pairs a label with an amount formatted as money; `strong` is passed on to the line's emphasis.
ReceiptLine money_line(const QString& label, double amount, bool strong = false)
{
    return ReceiptLine::left_right(label, format_money(amount), strong);
}

} // namespace

QString signed_money(double amount)
{
    // The rounding happens first so the sign follows what is shown. For example, 0.004 rounds to 0
    // and gets no plus, and 0.25 prints as "+0.25".
    const double rounded = round_to(amount, 2);
    if (rounded > 0)
        return QLatin1Char('+') + format_money(rounded);
    // A rounded amount equal to zero may be a negative zero, so plain 0.0 is passed instead.
    // Negative amounts are left to format_money.
    return format_money(rounded == 0 ? 0.0 : rounded);
}

namespace {

// The heading of a blind X report is the full report's heading without a Z title, copy mark or
// closing time.
void add_heading(std::vector<ReceiptLine>& lines, const ShopSettings& settings, const ShiftRow& shift,
                 const QDateTime& printed_at)
{
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(settings.store_name, true));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(t(QStringLiteral("shift_x_title")), true));
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_till")), shift.till));
    if (!shift.user_name.isEmpty())
        lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_cashier")), shift.user_name));
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_opened")), shift.opened_at));
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_printed_at")),
                                            printed_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
}

} // namespace

namespace {

// The carts still held, one line each: when, how many lines, the amount before VAT, the note.
void add_held_carts(std::vector<ReceiptLine>& lines, const std::vector<HeldCart>& held)
{
    if (held.empty())
        return;
    // The heading carries how many carts are held.
    lines.push_back(ReceiptLine::name(t(QStringLiteral("x_held_carts"), {{"count", QString::number(held.size())}})));
    for (const HeldCart& cart : held) {
        // The time is the five characters from position 11, which is the HH:mm part when held_at
        // is stamped as yyyy-MM-dd HH:mm:ss.
        QString left = t(QStringLiteral("x_held_cart"),
                         {{"time", cart.held_at.mid(11, 5)}, {"lines", QString::number(cart.lines.size())}});
        if (!cart.note.isEmpty())
            left += QStringLiteral(" ") + cart.note;
        lines.push_back(ReceiptLine::left_right(left, format_money(cart.payable())));
    }
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
}

// The returns without a receipt, where the refunds are: only for a shift that took any,
// so the report of a shop that takes none reads as it always has.
void add_returns_total(std::vector<ReceiptLine>& lines, const ShiftFigures& f)
{
    // Writing 0.0 minus the total, rather than negating it, gives +0.0 for a total of zero, never
    // -0.0.
    if (f.returns_count > 0)
        lines.push_back(money_line(t(QStringLiteral("shift_returns"), {{"count", QString::number(f.returns_count)}}),
                                   0.0 - f.returns_total));
}

// The cash and PromptPay parts of the returns go under the payment heading, and only when the
// shift took any returns.
void add_returns_by_payment(std::vector<ReceiptLine>& lines, const ShiftFigures& f)
{
    if (f.returns_count == 0)
        return;
    lines.push_back(money_line(t(QStringLiteral("shift_cash_returns")), 0.0 - f.cash_returns));
    lines.push_back(money_line(t(QStringLiteral("shift_promptpay_returns")), 0.0 - f.promptpay_returns));
}

// Under the drawer, only the cash part of the returns appears, beside the cash sales and cash
// refunds.
void add_returns_from_drawer(std::vector<ReceiptLine>& lines, const ShiftFigures& f)
{
    if (f.returns_count > 0)
        lines.push_back(money_line(t(QStringLiteral("shift_cash_returns")), 0.0 - f.cash_returns));
}

} // namespace

std::vector<ReceiptLine> x_report_lines(const ShopSettings& settings, const XReport& report,
                                        const QDateTime& printed_at)
{
    // A full X report is the shift report with reprint off, with the held carts added after its
    // closing rule.
    if (!report.blind) {
        std::vector<ReceiptLine> lines = shift_report_lines(settings, report.shift, report.movements, printed_at);
        add_held_carts(lines, report.held);
        return lines;
    }
    const ShiftFigures& f = report.shift.figures;
    std::vector<ReceiptLine> lines;
    add_heading(lines, settings, report.shift, printed_at);
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("x_blind_sales")), QString::number(f.sales_count)));
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("x_blind_refunds")), QString::number(f.refunds_count)));
    // Counts only, no money; the returns count appears only when nonzero, as on the full report.
    if (f.returns_count > 0)
        lines.push_back(
            ReceiptLine::left_right(t(QStringLiteral("x_blind_returns")), QString::number(f.returns_count)));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::text(t(QStringLiteral("x_blind_note"))));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    add_held_carts(lines, report.held);
    return lines;
}

std::vector<ReceiptLine> shift_report_lines(const ShopSettings& settings, const ShiftRow& shift,
                                            const std::vector<CashMovementRow>& movements, const QDateTime& printed_at,
                                            bool reprint)
{
    const ShiftFigures& f = shift.figures;
    std::vector<ReceiptLine> lines;
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    lines.push_back(ReceiptLine::centred(settings.store_name, true));
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    // A shift with a Z number prints as that Z report; any other shift prints as an X report.
    if (shift.z_number)
        lines.push_back(ReceiptLine::centred(
            t(QStringLiteral("shift_z_title"), {{"number", QString::number(*shift.z_number)}}), true));
    else
        lines.push_back(ReceiptLine::centred(t(QStringLiteral("shift_x_title")), true));
    if (reprint)
        lines.push_back(copy_mark());
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_till")), shift.till));
    if (!shift.user_name.isEmpty())
        lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_cashier")), shift.user_name));
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_opened")), shift.opened_at));
    // The closing time is printed only for a closed shift.
    if (shift.closed_at)
        lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_closed")), *shift.closed_at));
    lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_printed_at")),
                                            printed_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(
        money_line(t(QStringLiteral("shift_sales"), {{"count", QString::number(f.sales_count)}}), f.sales_total));
    lines.push_back(money_line(t(QStringLiteral("shift_refunds"), {{"count", QString::number(f.refunds_count)}}),
                               0.0 - f.refunds_total));
    add_returns_total(lines, f);
    // The net sales and VAT come from ShiftFigures, which nets out refunds and returns.
    lines.push_back(money_line(t(QStringLiteral("shift_net_sales")), f.net_sales(), true));
    lines.push_back(money_line(t(QStringLiteral("shift_vat")), f.net_tax()));
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::name(t(QStringLiteral("shift_by_payment"))));
    lines.push_back(money_line(t(QStringLiteral("shift_cash_sales")), f.cash_sales));
    lines.push_back(money_line(t(QStringLiteral("shift_promptpay_sales")), f.promptpay_sales));
    lines.push_back(money_line(t(QStringLiteral("shift_cash_refunds")), 0.0 - f.cash_refunds));
    lines.push_back(money_line(t(QStringLiteral("shift_promptpay_refunds")), 0.0 - f.promptpay_refunds));
    add_returns_by_payment(lines, f);
    lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
    lines.push_back(ReceiptLine::name(t(QStringLiteral("shift_drawer"))));
    lines.push_back(money_line(t(QStringLiteral("shift_float")), f.opening_float));
    // Cash sales and refunds are repeated here so the drawer reads from float to expected cash on
    // its own.
    lines.push_back(money_line(t(QStringLiteral("shift_cash_sales")), f.cash_sales));
    lines.push_back(money_line(t(QStringLiteral("shift_cash_refunds")), 0.0 - f.cash_refunds));
    add_returns_from_drawer(lines, f);
    // Each movement is printed with its reason, money out negated, before the in and out totals.
    for (const CashMovementRow& movement : movements) {
        const bool in = movement.direction == CashDirection::In;
        lines.push_back(
            ReceiptLine::left_right((in ? t(QStringLiteral("shift_cash_in")) : t(QStringLiteral("shift_cash_out")))
                                        + QStringLiteral(": ") + movement.reason,
                                    format_money(in ? movement.amount : 0.0 - movement.amount)));
    }
    lines.push_back(money_line(t(QStringLiteral("shift_cash_in")), f.cash_in));
    lines.push_back(money_line(t(QStringLiteral("shift_cash_out")), 0.0 - f.cash_out));
    lines.push_back(money_line(t(QStringLiteral("shift_expected")), f.expected_cash(), true));
    // Counted cash and the difference appear only once the drawer has been counted.
    if (shift.counted_cash) {
        lines.push_back(money_line(t(QStringLiteral("shift_counted")), *shift.counted_cash, true));
        lines.push_back(
            ReceiptLine::left_right(t(QStringLiteral("shift_difference")), signed_money(shift.difference()), true));
        if (!shift.approved_by_name.isEmpty())
            lines.push_back(ReceiptLine::left_right(t(QStringLiteral("shift_approved_by")), shift.approved_by_name));
        if (shift.count) {
            lines.push_back(ReceiptLine::rule(QLatin1Char('-')));
            lines.push_back(ReceiptLine::name(t(QStringLiteral("shift_count"))));
            // Denominations with no pieces counted are skipped. The value is worked in integer
            // satang before dividing: 3 pieces of 10000 satang give 30000 / 100 = 300.00.
            for (std::size_t i = 0; i < DENOMINATIONS.size(); ++i) {
                const std::int64_t quantity = shift.count->quantity(i);
                if (quantity == 0)
                    continue;
                const Denomination& d = DENOMINATIONS[i];
                lines.push_back(
                    ReceiptLine::left_right(QStringLiteral("%1 x %2").arg(denomination_text(d)).arg(quantity),
                                            format_money(double(quantity * d.satang) / 100.0)));
            }
        }
    }
    lines.push_back(ReceiptLine::rule(QLatin1Char('=')));
    return lines;
}

} // namespace kestrova
