#pragma once
// The shop's store: opened once at start-up and handed to whoever needs it. Its operations
// are grouped by subject (catalogue and stock ledger, sales, refunds, expenses, settings,
// users and the audit log, shifts);
// each is one unit of work, committed when it completes and rolled back when any step
// fails, and the failure (a StoreError) passes to the caller.

#include "core/store/sql_database.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace kestrova {

class AuditBook;
class Catalogue;
struct PostgresConfig;
class ExpenseBook;
class InvoiceBook;
class RefundBook;
class SalesBook;
class SettingsStore;
class ShiftBook;
class SqliteDatabase;
class UserBook;

class Store {
public:
    // Opens the SQLite store at `path` at start-up: makes the data folder (never its
    // parents), the file, the missing tables and the missing settings. Later
    // reconnections never create anything, so a store moved away is a failure, not a
    // new empty shop.
    static std::unique_ptr<Store> open_sqlite(const QString& path);
    // Opens the shared store on a PostgreSQL server, bringing its tables up to date.
    static std::unique_ptr<Store> open_postgres(const PostgresConfig& config);

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Where the store is: the file path or the server.
    QString location() const { return _location; }
    // The till this program is: recorded on every sale and refund it stores. The
    // computer's host name until the till's configuration names it.
    QString till_name() const { return _till_name; }
    void set_till_name(const QString& name) { _till_name = name; }
    const SqlDialect& dialect() const { return *_dialect; }

    Catalogue& catalogue() { return *_catalogue; }
    SalesBook& sales() { return *_sales; }
    RefundBook& refunds() { return *_refunds; }
    ExpenseBook& expenses() { return *_expenses; }
    SettingsStore& settings() { return *_settings; }
    UserBook& users() { return *_users; }
    AuditBook& audit() { return *_audit; }
    InvoiceBook& invoices() { return *_invoices; }
    ShiftBook& shifts() { return *_shifts; }

    // Writes the whole store, as it stands at one moment, into the new file `file`,
    // with SQLite's online backup: consistent while another program stores a sale.
    // Only a store in a file can be copied this way.
    void backup_to(const QString& file);
    // Replaces the whole store by the store file `file` (checked beforehand; see
    // Backups::check), in one write transaction, then drops the connection and opens
    // a new one on the replaced store, bringing its tables up to date.
    void restore_from(const QString& file);

    // Runs `work` with the connection; reading operations only read.
    template <typename Work>
    auto read(Work&& work) -> std::invoke_result_t<Work, SqlDatabase&>
    {
        return run(work);
    }

    // Runs `work` as one unit of work: all of it is committed, or none of it.
    template <typename Work>
    auto write(Work&& work) -> std::invoke_result_t<Work, SqlDatabase&>
    {
        auto unit_of_work = [&work](SqlDatabase& db) {
            UnitOfWork unit(db);
            if constexpr (std::is_void_v<std::invoke_result_t<Work, SqlDatabase&>>) {
                work(db);
                unit.commit();
            } else {
                auto result = work(db);
                unit.commit();
                return result;
            }
        };
        return run(unit_of_work);
    }

private:
    using Connector = std::function<std::unique_ptr<SqlDatabase>()>;
    Store(std::unique_ptr<SqlDatabase> first, Connector reconnect);

    // The open connection; a new one when the last one broke or its file went away.
    SqlDatabase& connection();
    void forget_connection();
    SqliteDatabase& sqlite_file();
    // Notes the store's highest numbers beside its file (see write_marks_file).
    void keep_marks() noexcept;

    template <typename Work>
    auto run(Work& work) -> std::invoke_result_t<Work&, SqlDatabase&>
    {
        SqlDatabase& db = connection();
        try {
            return work(db);
        } catch (const StoreError& e) {
            if (e.breaks_connection())
                forget_connection();
            throw;
        }
    }

    std::unique_ptr<SqlDatabase> _db;
    Connector _reconnect;
    QString _location;
    QString _till_name;
    const SqlDialect* _dialect = nullptr;
    std::unique_ptr<Catalogue> _catalogue;
    std::unique_ptr<SalesBook> _sales;
    std::unique_ptr<RefundBook> _refunds;
    std::unique_ptr<ExpenseBook> _expenses;
    std::unique_ptr<SettingsStore> _settings;
    std::unique_ptr<UserBook> _users;
    std::unique_ptr<AuditBook> _audit;
    std::unique_ptr<InvoiceBook> _invoices;
    std::unique_ptr<ShiftBook> _shifts;
};

} // namespace kestrova
