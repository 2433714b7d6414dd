#include "core/store/document_numbers.h"

#include "core/data/private_files.h"
#include "core/store/sql_database.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace kestrova {

namespace {

// Where each series' numbers are kept once issued.
struct SeriesTable {
    const char* series;
    const char* table;
    const char* column;
};
const SeriesTable SERIES[] = {
    {"tax_invoice", "transactions", "invoice_no"},
    {"full_tax_invoice", "full_tax_invoices", "invoice_no"},
    {"z_report", "shifts", "z_number"},
    {"return", "returns", "number"},
    {"credit_note", "credit_notes", "credit_note_no"},
};

bool on_server(SqlDatabase& db)
{
    return db.dialect().name == QLatin1String("PostgreSQL");
}

const SeriesTable* table_of(const QString& series)
{
    for (const SeriesTable& known : SERIES) {
        if (series == QLatin1String(known.series))
            return &known;
    }
    return nullptr;
}

// "the highest number in the series' table, or 0", as one scalar term.
QString highest_issued(const SeriesTable& where)
{
    // The bare MAX of an indexed column is read from the end of its index on both engines.
    return QStringLiteral("COALESCE((SELECT MAX(%1) FROM %2), 0)")
        .arg(QString::fromLatin1(where.column), QString::fromLatin1(where.table));
}

bool has_table(SqlDatabase& db, const QString& table)
{
    return on_server(db)
        ? db.scalar_int(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema()"
                                       " AND table_name = ?"),
                        {table})
              .has_value()
        : db.scalar_int(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
              .has_value();
}

// The tables whose ids come from a sequence of the server.
QStringList server_identity_tables(SqlDatabase& db)
{
    QStringList tables;
    auto q = db.query(
        QStringLiteral("SELECT table_name FROM information_schema.columns WHERE table_schema = current_schema()"
                       " AND column_name = 'id' AND is_identity = 'YES' ORDER BY table_name"));
    while (q->next())
        tables << q->text(0);
    return tables;
}

// The highest id the server's sequence of `table` has given, or is set to give next less
// one (a sequence set to start at n has, in effect, given n - 1).
std::int64_t server_sequence_mark(SqlDatabase& db, const QString& table)
{
    auto name = db.query(QStringLiteral("SELECT pg_get_serial_sequence(?, 'id')"), {table});
    if (!name->next() || name->is_null(0))
        return 0;
    auto q = db.query(QStringLiteral("SELECT last_value, is_called FROM %1").arg(name->text(0)));
    if (!q->next())
        return 0;
    return q->text(1) == QLatin1String("t") ? q->int64(0) : q->int64(0) - 1;
}

// The server's sequence of `table` set to at least `mark`; the next id is above it.
void lift_server_sequence(SqlDatabase& db, const QString& table, std::int64_t mark)
{
    if (server_sequence_mark(db, table) >= mark)
        return;
    db.query(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id')::regclass, ?)"), {table, mark});
}

} // namespace

void NumberMarks::raise_to(const NumberMarks& other)
{
    // A mark of 0 is no mark (nothing given yet): kept, it would make the marks read back
    // from the file differ from those written, and the file be written again at every start.
    for (const auto& [name, mark] : other.sequences) {
        if (mark > 0)
            sequences[name] = std::max(sequences[name], mark);
    }
    for (const auto& [name, mark] : other.series) {
        if (mark > 0)
            series[name] = std::max(series[name], mark);
    }
}

std::int64_t take_document_number(SqlDatabase& db, const QString& series)
{
    const SeriesTable* where = table_of(series);
    const QString floor = where ? highest_issued(*where) : QStringLiteral("0");
    // The counter's row is locked by this update until the unit ends, so two tills take
    // their numbers one after the other.
    const std::optional<std::int64_t> number
        = db.scalar_int(QStringLiteral("UPDATE document_numbers SET last_number ="
                                       " CASE WHEN last_number >= %1 THEN last_number ELSE %1 END + 1"
                                       " WHERE series = ? RETURNING last_number")
                            .arg(floor),
                        {series});
    if (!number)
        throw StoreError(StoreError::Kind::Damaged,
                         QStringLiteral("The store has no series of numbers \"%1\"").arg(series).toStdString());
    return *number;
}

NumberMarks read_number_marks(SqlDatabase& db)
{
    NumberMarks marks;
    if (on_server(db)) {
        for (const QString& table : server_identity_tables(db)) {
            marks.sequences[table]
                = std::max(server_sequence_mark(db, table),
                           db.scalar_int(QStringLiteral("SELECT MAX(id) FROM %1").arg(table)).value_or(0));
        }
    } else if (has_table(db, QStringLiteral("sqlite_sequence"))) {
        // AUTOINCREMENT's own record of the highest id each table ever gave.
        auto q = db.query(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (q->next())
            marks.sequences[q->text(0)] = q->int64(1);
    }
    if (!has_table(db, QStringLiteral("document_numbers")))
        return marks;
    auto q = db.query(QStringLiteral("SELECT series, last_number FROM document_numbers"));
    while (q->next())
        marks.series[q->text(0)] = q->int64(1);
    for (auto& [series, mark] : marks.series) {
        const SeriesTable* where = table_of(series);
        if (where && has_table(db, QString::fromLatin1(where->table)))
            mark = std::max(mark, db.scalar_int(QStringLiteral("SELECT ") + highest_issued(*where)).value_or(0));
    }
    return marks;
}

void lift_numbers(SqlDatabase& db, const NumberMarks& marks)
{
    for (const auto& [table, mark] : marks.sequences) {
        if (mark <= 0 || !has_table(db, table))
            continue;
        if (on_server(db)) {
            lift_server_sequence(db, table, mark);
            continue;
        }
        const bool known
            = db.scalar_int(QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = ?"), {table}).has_value();
        if (known)
            db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                       {mark, table, mark});
        else
            db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, mark});
    }
    for (const auto& [series, mark] : marks.series) {
        db.execute(QStringLiteral("UPDATE document_numbers SET last_number = ? WHERE series = ? AND last_number < ?"),
                   {mark, series, mark});
    }
}

void heal_numbers(SqlDatabase& db)
{
    for (const SeriesTable& where : SERIES) {
        db.execute(QStringLiteral("UPDATE document_numbers SET last_number = %1 WHERE series = ? AND last_number < %1")
                       .arg(highest_issued(where)),
                   {QString::fromLatin1(where.series)});
    }
    // SQLite's AUTOINCREMENT already gives an id above both its record and the highest row.
    if (!on_server(db))
        return;
    for (const QString& table : server_identity_tables(db)) {
        if (const std::optional<std::int64_t> highest
            = db.scalar_int(QStringLiteral("SELECT MAX(id) FROM %1").arg(table)))
            lift_server_sequence(db, table, *highest);
    }
}

namespace {

QString marks_file(const QString& store_folder)
{
    return QDir(store_folder).filePath(QStringLiteral("numbers.ini"));
}

} // namespace

void write_marks_file(const QString& store_folder, const NumberMarks& marks)
{
    // Never lowered: what the file held stays the floor.
    const NumberMarks noted = read_marks_file(store_folder);
    NumberMarks kept = noted;
    kept.raise_to(marks);
    // Written only when a mark rose: opening and closing a store that gave no number
    // touches nothing on the disk.
    if (kept == noted && QFileInfo::exists(marks_file(store_folder)))
        return;
    {
        QSettings file(marks_file(store_folder), QSettings::IniFormat);
        file.clear();
        for (const auto& [name, mark] : kept.sequences)
            file.setValue(QStringLiteral("sequences/") + name, QString::number(mark));
        for (const auto& [name, mark] : kept.series)
            file.setValue(QStringLiteral("series/") + name, QString::number(mark));
        file.sync();
    }
    make_private_file(marks_file(store_folder));
}

NumberMarks read_marks_file(const QString& store_folder)
{
    NumberMarks marks;
    QSettings file(marks_file(store_folder), QSettings::IniFormat);
    for (const auto& [group, into] : {std::pair{QStringLiteral("sequences"), &marks.sequences},
                                      std::pair{QStringLiteral("series"), &marks.series}}) {
        file.beginGroup(group);
        for (const QString& key : file.childKeys()) {
            bool ok = false;
            const std::int64_t mark = file.value(key).toString().toLongLong(&ok);
            if (ok && mark > 0)
                (*into)[key] = mark;
        }
        file.endGroup();
    }
    return marks;
}

} // namespace kestrova
