#pragma once
// Shifts: the unit of trust at a till. A shift opens with the float put in the drawer; each
// sale, refund and cash movement of the till belongs to the shift open on it when stored.
// The X report reads the open shift's figures at any time; closing takes the blind count,
// freezes the figures with the next Z report number in the shift's row, all in one unit,
// and from then on the store refuses to change that row.

#include "core/access/actor.h"
#include "core/books/cash_count.h"
#include "core/store/held_carts.h"
#include "core/store/records.h"
#include "core/store/sql_database.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

class Store;

// A shift's figures, worked out in one place for the X report, the close and the Z report.
// Money is rounded to the satang.
struct ShiftFigures {
    double opening_float = 0.0;
    std::int64_t sales_count = 0;
    double sales_total = 0.0; // VAT included
    double sales_tax = 0.0;
    double cash_sales = 0.0;
    double promptpay_sales = 0.0;
    std::int64_t refunds_count = 0;
    double refunds_total = 0.0;
    double refunds_tax = 0.0;
    double cash_refunds = 0.0;
    double promptpay_refunds = 0.0;
    double cash_in = 0.0;
    double cash_out = 0.0;
    // Goods taken back without a receipt (read from the returns themselves, open or closed).
    std::int64_t returns_count = 0;
    double returns_total = 0.0;
    double returns_tax = 0.0;
    double cash_returns = 0.0;
    double promptpay_returns = 0.0;

    double net_sales() const;
    double net_tax() const;
    // float + cash sales − cash refunds − cash returns + cash in − cash out
    double expected_cash() const;

    bool operator==(const ShiftFigures&) const = default;
};

struct ShiftRow {
    std::int64_t id = 0;
    QString till;
    std::optional<std::int64_t> user_id;
    QString user_name;
    QString opened_at;
    std::optional<QString> closed_at; // none while open
    QString closed_by_name;
    QString approved_by_name; // the owner who approved a difference on the spot
    std::optional<std::int64_t> z_number;
    ShiftFigures figures; // frozen at close; as they stand now while open
    std::optional<double> counted_cash;
    std::optional<CashCount> count;

    bool is_open() const { return !closed_at.has_value(); }
    // counted − expected: below 0 when the drawer is short.
    double difference() const;
};

enum class CashDirection { In, Out };

struct CashMovementRow {
    std::int64_t id = 0;
    std::int64_t shift_id = 0;
    QString at;
    CashDirection direction = CashDirection::In;
    double amount = 0.0;
    QString reason;
    QString user_name;
};

// The X report as it may be shown to whoever asked: blind (for a cashier without the owner's
// approval) it carries the shift's counts but none of its money, neither the expected cash
// nor the figures it is worked out from, so that the count at close stays blind.
struct XReport {
    ShiftRow shift; // every money figure 0 when blind
    std::vector<CashMovementRow> movements; // none when blind
    bool blind = false;
    // The till's carts still held: at close, each is a sale not yet made.
    std::vector<HeldCart> held;
};

// A shift operation the store will not do, with why for the person.
class ShiftRefused : public StoreError {
public:
    enum class Why {
        AlreadyOpen, // the till has an open shift
        NoOpenShift,
        BadAmount, // a float below 0, a movement of 0 or less, or no amount from 0 to MAX_AMOUNT
        NoReason, // cash taken out needs a reason
    };

    ShiftRefused(Why why, const QString& message)
        : StoreError(Kind::Refused, message.toStdString())
        , why(why)
    {
    }

    Why why;
};

class ShiftBook {
public:
    explicit ShiftBook(Store& store)
        : _store(store)
    {
    }

    // Whether this till has ever opened a shift: from then on its sales ask for an open one.
    bool till_uses_shifts();
    // The shift open on this till, with its figures as they stand, for the store's own use;
    // a person is shown them through x_report.
    std::optional<ShiftRow> open_shift();
    // The X report of the shift open on this till for `actor`: whole for whoever may see the
    // expected cash (Permission::ExpectedCash, an owner's approval used up), else blind.
    // None when no shift is open. Throws PermissionRefused (NotSignedIn) for nobody at a
    // till with PINs on.
    std::optional<XReport> x_report(const Actor& actor);
    // Opens a shift on this till with the float in the drawer (recorded in the audit log
    // with an actor). Throws ShiftRefused when one is open already or the float is wrong.
    ShiftRow open(double opening_float, const Actor& actor);
    // Cash put in or taken out of the drawer of the open shift. Cash taken out above the
    // owner's limit (the setting cash_out_limit, read in the movement's unit) needs the owner
    // (Permission::CashOutAboveLimit). Throws ShiftRefused, PermissionRefused.
    CashMovementRow move_cash(CashDirection direction, double amount, const QString& reason, const Actor& actor);
    std::vector<CashMovementRow> movements(std::int64_t shift_id);
    // The drawer opened with no sale, no refund and no cash movement: it needs the owner
    // (Permission::OpenDrawer) and is on the record, with the shift open on this till.
    // The screen pulses the drawer only once this returned.
    void open_drawer(const Actor& actor);
    // Closes the open shift with the drawer's count as one unit: its figures are frozen and
    // it takes the next Z number. `actor` carries the approving owner when there was one.
    // A count of more than MAX_AMOUNT is refused (ShiftRefused BadAmount).
    ShiftRow close(const CashCount& count, const Actor& actor);

    // The Z reports of every till, newest first.
    std::vector<ShiftRow> z_reports();
    std::optional<ShiftRow> z_report(std::int64_t z_number);

    // The closed shift of Z report `z_number` and its cash movements, read inside a unit of
    // work that is already open.
    static std::optional<ShiftRow> read_z_report(SqlDatabase& db, std::int64_t z_number);
    static std::vector<CashMovementRow> read_movements(SqlDatabase& db, std::int64_t shift_id);

    // The id of the shift open on `till` inside a unit of work that is already open, its
    // row locked until the unit ends so that it cannot close under a sale being stored.
    static std::optional<std::int64_t> open_shift_id(SqlDatabase& db, const QString& till);

private:
    static ShiftFigures read_figures(SqlDatabase& db, std::int64_t shift_id, double opening_float);
    static std::vector<ShiftRow> read_shifts(SqlDatabase& db, const QString& where,
                                             const std::vector<SqlValue>& values);

    Store& _store;
};

} // namespace kestrova
