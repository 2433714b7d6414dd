/*
 * Writes rows to the audit_log table and reads them back. record binds one insert into a unit of
 * work the caller already has open, add wraps that same insert in a write of its own, and
 * get_entries reads rows back inside a read, turning SQL NULLs into empty optionals or empty text.
 */
#include "core/store/audit_book.h"

#include "core/store/store.h"

namespace kestrova {

namespace {

// An absent id is stored as SQL NULL, never as 0.
SqlValue optional_id(const std::optional<std::int64_t>& id)
{
    return id ? SqlValue(*id) : SqlValue(SqlNull{});
}

// The name is stored whenever the id is present, even an empty name, or when it is non-empty
// without an id; only with neither is it NULL.
SqlValue optional_name(const std::optional<std::int64_t>& id, const QString& name)
{
    return id || !name.isEmpty() ? SqlValue(name) : SqlValue(SqlNull{});
}

} // namespace

void AuditBook::record(SqlDatabase& db, const Authorized& who, const QString& action, const QString& detail)
{
    db.execute(QStringLiteral("INSERT INTO audit_log (user_id, user_name, action, detail, approved_by_id,"
                              " approved_by_name, till) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {optional_id(who.user_id), optional_name(who.user_id, who.user_name), action, detail,
                optional_id(who.approved_by_id), optional_name(who.approved_by_id, who.approved_by_name),
                who.till.isEmpty() ? SqlValue(SqlNull{}) : SqlValue(who.till)});
}

void AuditBook::add(const Authorized& who, const QString& action, const QString& detail)
{
    _store.write([&](SqlDatabase& db) { record(db, who, action, detail); });
}

std::vector<AuditRow> AuditBook::get_entries(int limit)
{
    // Rows come highest id first, and `limit` is bound as a value, so the default of 1000 caps
    // what is read.
    return _store.read([&](SqlDatabase& db) {
        auto q = db.query(QStringLiteral("SELECT id, at, user_id, user_name, action, detail, approved_by_id,"
                                         " approved_by_name, till FROM audit_log ORDER BY id DESC LIMIT ?"),
                          {std::int64_t(limit)});
        std::vector<AuditRow> rows;
        while (q->next()) {
            AuditRow row;
            row.id = q->int64(0);
            row.at = q->text(1);
            // A NULL user_id or approved_by_id leaves the optional empty, while NULL names and a
            // NULL detail come back as empty strings.
            if (!q->is_null(2))
                row.user_id = q->int64(2);
            row.user_name = q->is_null(3) ? QString() : q->text(3);
            row.action = q->text(4);
            row.detail = q->is_null(5) ? QString() : q->text(5);
            if (!q->is_null(6))
                row.approved_by_id = q->int64(6);
            row.approved_by_name = q->is_null(7) ? QString() : q->text(7);
            row.till = q->optional_text(8);
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

} // namespace kestrova
