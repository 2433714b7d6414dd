#pragma once
// The till's shift on the sales page: whose shift is open since when, and what can be done
// with it: open one with its float, put cash in, take cash out with a reason, read the X
// report, and close it with a blind count, which prints the Z report.

#include "core/access/actor.h"
#include "core/sale/receipt_line.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <set>

class QLabel;
class QPushButton;

namespace kestrova {

class CloseShiftDialog;
enum class CashDirection;
struct PrintResult;
struct ShopContext;
struct ShiftRow;

class ShiftBar : public QFrame {
    Q_OBJECT
public:
    explicit ShiftBar(ShopContext& shop, QWidget* parent = nullptr);

    void retranslate_ui();
    // Reads the till's open shift again.
    void refresh();

    // Before a payment. A till that keeps shifts and has none open asks for one to be
    // opened, then runs `then`; returns false meanwhile. True: the sale may go on now.
    bool ready_to_sell(std::function<void()> then);

private:
    void _open_shift(const QString& note = QString(), std::function<void()> then = {});
    void _move_cash(CashDirection direction);
    // The X report as `actor` may see it (see ShiftBook::x_report).
    void _show_x_report(const Actor& actor);
    void _close_shift();
    // Runs a store write of the shift for `dialog`; a refusal or failure is told there and
    // the dialog keeps what was typed. True when it was stored.
    // Runs `write` as the one signed in, then `done`. A write the store refuses for want of an
    // owner runs again once an owner approves on the spot; any other failure is told over
    // `dialog`, which stays open with what was typed.
    void _show_closed(CloseShiftDialog* dialog, const ShiftRow& closed);
    void _store(QWidget* dialog, std::function<void(const Actor&)> write, std::function<void()> done,
                const Actor& actor);
    void _print(const std::vector<ReceiptLine>& lines);
    void _open_drawer();
    void _on_printed(const PrintResult& result);

    ShopContext& _shop;
    std::set<std::uint64_t> _print_jobs;
    QLabel* _state = nullptr;
    QPushButton* _open = nullptr;
    QPushButton* _cash_in = nullptr;
    QPushButton* _cash_out = nullptr;
    QPushButton* _x_report = nullptr;
    QPushButton* _close = nullptr;
};

} // namespace kestrova
