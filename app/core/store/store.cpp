/*
 * Opens the shop's store on a SQLite file or a PostgreSQL server, brings its tables up to date and
 * heals its document numbers before building the subject books, each of which is handed this
 * Store. Every book reaches the engine through connection(), which drops a connection whose file
 * is gone and opens a new one through the stored connector. Backup and restore work only on a
 * SQLite file; for such a store, the highest numbers are noted beside the file after opening and
 * again on destruction.
 */
#include "core/store/store.h"

#include "core/console.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/document_numbers.h"
#include "core/store/expense_book.h"
#include "core/store/invoice_book.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/schema.h"
#include "core/store/server_roles.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/sqlite_database.h"
#include "core/store/user_book.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace kestrova {

namespace {

// No number is ever taken at or below one already issued: neither one the store's tables
// hold nor one noted beside its file (a store put back by hand from an older copy).
void heal(SqlDatabase& db, const NumberMarks& noted = {})
{
    // Both steps share one unit of work: if either throws, the unit's destructor rolls back and
    // neither is kept.
    UnitOfWork unit(db);
    lift_numbers(db, noted);
    heal_numbers(db);
    unit.commit();
}

} // namespace

std::unique_ptr<Store> Store::open_sqlite(const QString& path)
{
    auto first = SqliteDatabase::open(path, SqliteDatabase::Mode::CreateIfMissing);
    migrate(*first);
    // The marks file is looked for in the folder holding the store file.
    heal(*first, read_marks_file(QFileInfo(path).absolutePath()));
    std::unique_ptr<Store> store(
        new Store(std::move(first), [path] { return SqliteDatabase::open(path, SqliteDatabase::Mode::MustExist); }));
    // Notes the healed store's numbers at once, not only when the Store is destroyed.
    store->keep_marks();
    console_line(QStringLiteral("[DB] Initialized at %1").arg(QDir::toNativeSeparators(path)));
    return store;
}

std::unique_ptr<Store> Store::open_postgres(const PostgresConfig& config)
{
    auto first = PostgresDatabase::open(config);
    migrate_server(*first);
    heal(*first);
    std::unique_ptr<Store> store(new Store(std::move(first), [config] { return PostgresDatabase::open(config); }));
    console_line(QStringLiteral("[DB] Initialized at %1").arg(config.describe()));
    return store;
}

// Members initialise in declaration order, and _db is declared first, so it is already set when
// _location and _dialect are read from it.
Store::Store(std::unique_ptr<SqlDatabase> first, Connector reconnect)
    : _db(std::move(first))
    , _reconnect(std::move(reconnect))
    , _location(_db->location())
    , _till_name(QSysInfo::machineHostName())
    , _dialect(&_db->dialect())
    , _catalogue(std::make_unique<Catalogue>(*this))
    , _sales(std::make_unique<SalesBook>(*this))
    , _refunds(std::make_unique<RefundBook>(*this))
    , _expenses(std::make_unique<ExpenseBook>(*this))
    , _settings(std::make_unique<SettingsStore>(*this))
    , _users(std::make_unique<UserBook>(*this))
    , _audit(std::make_unique<AuditBook>(*this))
    , _invoices(std::make_unique<InvoiceBook>(*this))
    , _shifts(std::make_unique<ShiftBook>(*this))
{
}

Store::~Store()
{
    keep_marks();
}

void Store::keep_marks() noexcept
{
    // Only a file store has a folder to note marks in; a server store is skipped.
    if (!dynamic_cast<SqliteDatabase*>(_db.get()))
        return;
    try {
        // Runs from the destructor, hence noexcept: a failure, including a failed reconnection, is
        // only reported on the console.
        const NumberMarks marks = read([](SqlDatabase& db) { return read_number_marks(db); });
        write_marks_file(QFileInfo(_location).absolutePath(), marks);
    } catch (const std::exception& e) {
        console_line(QStringLiteral("[DB] The highest numbers were not noted beside the store: %1")
                         .arg(QString::fromUtf8(e.what())));
    }
}

SqlDatabase& Store::connection()
{
    // If _reconnect throws, _db stays empty and the next call tries again.
    if (_db && !_db->still_reachable())
        forget_connection();
    if (!_db)
        _db = _reconnect();
    return *_db;
}

void Store::forget_connection()
{
    _db.reset();
}

SqliteDatabase& Store::sqlite_file()
{
    auto* file = dynamic_cast<SqliteDatabase*>(&connection());
    if (!file)
        throw StoreError(StoreError::Kind::Refused,
                         "A store on a server is backed up and restored on the server, not by this program");
    return *file;
}

void Store::backup_to(const QString& file)
{
    // The lambda ignores the connection it is given; sqlite_file() asks connection() itself and
    // throws Refused for a server store.
    auto copy = [&](SqlDatabase&) { sqlite_file().copy_to(file); };
    run(copy);
}

void Store::restore_from(const QString& file)
{
    auto replace = [&](SqlDatabase&) { sqlite_file().replace_from(file); };
    run(replace);
    // Statements prepared on the old content are dropped with the connection; the
    // restored store may be from an older version of the program.
    forget_connection();
    // The new connection is migrated and healed with no noted marks.
    _db = _reconnect();
    migrate(*_db);
    heal(*_db);
}

} // namespace kestrova
