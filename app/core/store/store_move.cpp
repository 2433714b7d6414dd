#include "core/store/store_move.h"

#include "core/access/authorize.h"
#include "core/store/audit_book.h"
#include "core/store/schema.h"
#include "core/store/sqlite_database.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrova {

namespace {

// In an order that respects the references: a row's parents are copied before it.
const char* const TABLES[] = {"schema_version",    "settings",          "users",
                              "recovery_codes",    "products",          "shifts",
                              "transactions",      "transaction_items", "stock_logs",
                              "expenses",          "refunds",           "refund_items",
                              "cash_movements",    "audit_log",         "document_numbers",
                              "full_tax_invoices", "held_carts",        "held_cart_lines",
                              "payment_slips",     "sale_tenders",      "refund_tenders",
                              "returns",           "return_items"};
constexpr int ROWS_PER_INSERT = 200;

enum class ColumnType { Integer, Real, Text };

struct Column {
    QString name;
    ColumnType type;
};

// The target's columns that the file also has (a store of an older shape may lack some).
std::vector<Column> shared_columns(SqlDatabase& source, SqlDatabase& target, const QString& table)
{
    QStringList in_source;
    auto source_columns = source.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (source_columns->next())
        in_source << source_columns->text(0);
    std::vector<Column> columns;
    auto q = target.query(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns"
                                         " WHERE table_schema = current_schema() AND table_name = ?"
                                         " ORDER BY ordinal_position"),
                          {table});
    while (q->next()) {
        const QString name = q->text(0);
        if (!in_source.contains(name))
            continue;
        const QString type = q->text(1);
        columns.push_back({name,
                           type == QLatin1String("bigint") || type == QLatin1String("integer") ? ColumnType::Integer
                               : type == QLatin1String("double precision")                     ? ColumnType::Real
                                                                                               : ColumnType::Text});
    }
    return columns;
}

QString column_list(const std::vector<Column>& columns)
{
    QStringList names;
    for (const Column& column : columns)
        names << column.name;
    return names.join(QStringLiteral(", "));
}

// The money of a table: the sum of its real columns, written so both engines read it alike.
QString money_sum(const std::vector<Column>& columns)
{
    QStringList terms;
    for (const Column& column : columns) {
        if (column.type == ColumnType::Real)
            terms << QStringLiteral("COALESCE(SUM(%1), 0)").arg(column.name);
    }
    return terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" + "));
}

void insert_rows(SqlDatabase& target, const QString& table, const std::vector<Column>& columns,
                 std::vector<SqlValue>& values, int rows)
{
    if (rows == 0)
        return;
    QStringList tuples;
    const QString one = QStringLiteral("(")
        + QStringList(int(columns.size()), QStringLiteral("?")).join(QStringLiteral(", ")) + QStringLiteral(")");
    for (int i = 0; i < rows; ++i)
        tuples << one;
    target.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                       .arg(table, column_list(columns), tuples.join(QStringLiteral(", "))),
                   values);
    values.clear();
}

MovedTable copy_table(SqlDatabase& source, SqlDatabase& target, const QString& table)
{
    const std::vector<Column> columns = shared_columns(source, target, table);
    auto rows = source.query(QStringLiteral("SELECT %1 FROM %2").arg(column_list(columns), table));
    std::vector<SqlValue> values;
    int pending = 0;
    while (rows->next()) {
        for (int i = 0; i < int(columns.size()); ++i) {
            if (rows->is_null(i))
                values.emplace_back(SqlNull{});
            else if (columns[i].type == ColumnType::Integer)
                values.emplace_back(rows->int64(i));
            else if (columns[i].type == ColumnType::Real)
                values.emplace_back(rows->real(i));
            else
                values.emplace_back(rows->text(i));
        }
        if (++pending == ROWS_PER_INSERT) {
            insert_rows(target, table, columns, values, pending);
            pending = 0;
        }
    }
    insert_rows(target, table, columns, values, pending);

    // Rows inserted with their ids leave the identity where it was: new rows go on after
    // the highest id the file ever gave, a deleted row's included, so no number is used twice.
    const bool has_id
        = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.name == QLatin1String("id"); });
    if (has_id) {
        const std::int64_t highest = std::max(
            source.scalar_int(QStringLiteral("SELECT MAX(id) FROM %1").arg(table)).value_or(0),
            source.scalar_int(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table}).value_or(0));
        target.query(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), ?, false)"), {table, highest + 1});
    }

    // The check: the same rows and the same money on both sides.
    const QString check = QStringLiteral("SELECT COUNT(*), %1 FROM %2").arg(money_sum(columns), table);
    auto before = source.query(check);
    auto after = target.query(check);
    before->next();
    after->next();
    MovedTable moved{table, before->int64(0), before->real(1)};
    const std::int64_t rows_after = after->int64(0);
    const double money_after = after->real(1);
    if (rows_after != moved.rows || std::fabs(money_after - moved.money) > 0.005 + 1e-9 * std::fabs(moved.money)) {
        throw StoreError(
            StoreError::Kind::Other,
            QStringLiteral(
                "The copy of %1 does not add up: %2 rows and %3 in money in the file, %4 and %5 on the server;"
                " nothing was stored on the server")
                .arg(table)
                .arg(moved.rows)
                .arg(moved.money, 0, 'f', 2)
                .arg(rows_after)
                .arg(money_after, 0, 'f', 2)
                .toStdString());
    }
    return moved;
}

} // namespace

Permissions StoreMove::needs()
{
    return {Permission::Backups, Permission::Settings};
}

std::vector<MovedTable> StoreMove::to_postgres(const QString& sqlite_file, const PostgresConfig& target_config,
                                               const Actor& actor)
{
    auto source = SqliteDatabase::open(sqlite_file, SqliteDatabase::Mode::MustExist);
    migrate(*source);

    // The file is read as it stands at one moment: its write lock is held until the move
    // is recorded in it, so a sale that another copy of the program stores meanwhile waits
    // for the end, rather than being stored where the server never sees it.
    UnitOfWork reading(*source);
    const Authorized who = authorize(*source, actor, needs());
    auto target = PostgresDatabase::open(target_config);
    UnitOfWork writing(*target);
    const std::int64_t tables = target
                                    ->scalar_int(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                                                                " WHERE table_schema = current_schema()"))
                                    .value_or(0);
    if (tables > 0) {
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("The database %1 is not empty (%2 tables): a shop is moved only into an empty database")
                .arg(target_config.describe())
                .arg(tables)
                .toStdString());
    }
    migrate_within(*target);
    // The file's own settings and versions take the place of the new store's.
    target->execute(QStringLiteral("DELETE FROM settings"), {});
    target->execute(QStringLiteral("DELETE FROM schema_version"), {});
    // The counters of numbered documents go on from the file's: a fresh series would give
    // numbers the shop has already printed.
    target->execute(QStringLiteral("DELETE FROM document_numbers"), {});
    std::vector<MovedTable> moved;
    for (const char* table : TABLES)
        moved.push_back(copy_table(*source, *target, QString::fromLatin1(table)));
    const QString detail = QStringLiteral("to %1 (user %2, sslmode %3)")
                               .arg(target_config.describe(), target_config.user, target_config.sslmode);
    AuditBook::record(*target, who, QStringLiteral("store_moved"), detail);
    writing.commit();
    AuditBook::record(*source, who, QStringLiteral("store_moved"), detail);
    reading.commit();
    // The server plans its queries from statistics of each table, which a bulk copy leaves
    // empty until its own clean-up comes round: the first reports are then planned blind.
    target->execute(QStringLiteral("ANALYZE"), {});
    return moved;
}

} // namespace kestrova
