#include "core/store/store.h"

#include "core/console.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/invoice_book.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/schema.h"
#include "core/store/settings_store.h"
#include "core/store/postgres_database.h"
#include "core/store/sqlite_database.h"
#include "core/store/user_book.h"

#include <QDir>
#include <QSysInfo>

namespace kestrova {

std::unique_ptr<Store> Store::open_sqlite(const QString& path)
{
    auto first = SqliteDatabase::open(path, SqliteDatabase::Mode::CreateIfMissing);
    migrate(*first);
    std::unique_ptr<Store> store(new Store(std::move(first), [path] {
        return SqliteDatabase::open(path, SqliteDatabase::Mode::MustExist);
    }));
    console_line(QStringLiteral("[DB] Initialized at %1").arg(QDir::toNativeSeparators(path)));
    return store;
}

std::unique_ptr<Store> Store::open_postgres(const PostgresConfig& config)
{
    auto first = PostgresDatabase::open(config);
    migrate(*first);
    std::unique_ptr<Store> store(new Store(std::move(first), [config] { return PostgresDatabase::open(config); }));
    console_line(QStringLiteral("[DB] Initialized at %1").arg(config.describe()));
    return store;
}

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
{
}

Store::~Store() = default;

SqlDatabase& Store::connection()
{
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
    _db = _reconnect();
    migrate(*_db);
}

} // namespace kestrova
