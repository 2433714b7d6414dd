/*
 * Stores the PromptPay slips that paid for sales, one row per reference, and finds a slip by its
 * reference or by the sale it paid. record runs inside the caller's unit of work, so the slip is
 * stored together with that sale. find and of_sale each open a read unit of their own. A reference
 * already stored throws SlipAlreadyUsed, which names the sale it paid before.
 */
#include "core/store/payment_slips.h"

#include "core/store/sql_database.h"
#include "core/store/store.h"

namespace kestrova {

namespace {

const QString SLIP_COLUMNS = QStringLiteral("bank_code, reference, transaction_id, till, scanned_at");

// `where` is spliced into the SQL as a column name, and the callers here pass only fixed names.
// Returns the first row found.
std::optional<StoredSlip> read_one(SqlDatabase& db, const QString& where, const SqlValue& value)
{
    const std::unique_ptr<SqlCursor> q
        = db.query(QStringLiteral("SELECT %1 FROM payment_slips WHERE %2 = ?").arg(SLIP_COLUMNS, where), {value});
    if (!q->next())
        return std::nullopt;
    return StoredSlip{q->text(0), q->text(1), q->int64(2), q->text(3), q->text(4)};
}

} // namespace

SlipAlreadyUsed::SlipAlreadyUsed(const QString& reference, std::int64_t sale_id)
    : StoreError(Kind::Refused,
                 QStringLiteral("The slip %1 already paid for receipt #%2").arg(reference).arg(sale_id).toStdString())
    , reference(reference)
    , sale_id(sale_id)
{
}

std::optional<StoredSlip> PaymentSlips::find(const QString& reference)
{
    return _store.read([&](SqlDatabase& db) { return read_one(db, QStringLiteral("reference"), reference); });
}

std::optional<StoredSlip> PaymentSlips::of_sale(std::int64_t sale_id)
{
    return _store.read([&](SqlDatabase& db) { return read_one(db, QStringLiteral("transaction_id"), sale_id); });
}

void PaymentSlips::record(SqlDatabase& db, const PromptPaySlip& slip, std::int64_t sale_id, const QString& till)
{
    // An invalid scan time becomes null, so COALESCE stores the database's current time instead.
    const SqlValue scanned_at = slip.scanned_at.isValid()
        ? SqlValue(slip.scanned_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        : SqlValue(SqlNull{});
    // A slip another till stores at the same moment holds this one back until it commits;
    // then nothing is inserted here, and the sale that slip paid is read below.
    const std::unique_ptr<SqlCursor> inserted = db.query(
        db.dialect().sql(QStringLiteral("INSERT INTO payment_slips (reference, bank_code, transaction_id, till,"
                                        " scanned_at) VALUES (?, ?, ?, ?, COALESCE(?, {now}))"
                                        " ON CONFLICT (reference) DO NOTHING RETURNING id")),
        {slip.reference, slip.bank_code, sale_id, till, scanned_at});
    // RETURNING yields a row only when the insert happened; a conflicting reference yields none.
    if (inserted->next())
        return;
    const std::optional<StoredSlip> earlier = read_one(db, QStringLiteral("reference"), slip.reference);
    // The sale id is 0 when the earlier row cannot be read.
    throw SlipAlreadyUsed(slip.reference, earlier ? earlier->sale_id : 0);
}

} // namespace kestrova
