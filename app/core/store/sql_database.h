#pragma once
// What every store operation is written against: one connection to one engine. Each
// operation is written once; what differs between engines (identity columns, the clock,
// text order, case-insensitive matching, locking) is asked of the dialect.

#include "core/store/store_error.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kestrova {

struct SqlNull { };
using SqlValue = std::variant<SqlNull, std::int64_t, double, QString>;

inline SqlValue sql_optional(const std::optional<QString>& text)
{
    return text ? SqlValue(*text) : SqlValue(SqlNull{});
}

inline SqlValue sql_optional(const std::optional<double>& number)
{
    return number ? SqlValue(*number) : SqlValue(SqlNull{});
}

// The rows of one query, read forward once. Columns count from 0.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    virtual bool next() = 0;
    virtual int columns() const = 0;
    virtual bool is_null(int column) const = 0;
    virtual std::int64_t int64(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual QString text(int column) const = 0;

    std::optional<QString> optional_text(int column) const
    {
        return is_null(column) ? std::nullopt : std::optional<QString>(text(column));
    }
};

// The SQL texts in which the engines differ; every statement takes them from here.
struct SqlDialect {
    QString name; // "SQLite", "PostgreSQL"
    QString id_column; // an integer key that grows and is never reused
    QString integer_type;
    QString real_type;
    QString now_text; // the local date and time as "YYYY-MM-DD HH:MM:SS"
    QString today_text; // the local date as "YYYY-MM-DD"
    QString like_any_case; // LIKE that ignores the case of A to Z
    QString byte_order; // appended to an ORDER BY term: byte-wise text order
    QString for_update; // appended to a SELECT inside a unit of work: the rows read stay
        // locked until it ends (SQLite's unit holds the whole store already)

    // Replaces {id}, {integer}, {real}, {now}, {today}, {like}, {bytes}, {for_update} in a
    // statement written for both engines.
    QString sql(QString text) const
    {
        return text.replace(QStringLiteral("{id}"), id_column)
            .replace(QStringLiteral("{integer}"), integer_type)
            .replace(QStringLiteral("{real}"), real_type)
            .replace(QStringLiteral("{now}"), now_text)
            .replace(QStringLiteral("{today}"), today_text)
            .replace(QStringLiteral("{like}"), like_any_case)
            .replace(QStringLiteral("{bytes}"), byte_order)
            .replace(QStringLiteral("{for_update}"), for_update);
    }
};

// One open connection. Failures are StoreError. Placeholders are "?", numbered in order.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;

    virtual const SqlDialect& dialect() const = 0;
    // Where the store is, for messages: a file path or a server address.
    virtual QString location() const = 0;
    // False once the store behind this connection is known to be gone (a file moved away).
    virtual bool still_reachable() const = 0;

    virtual std::unique_ptr<SqlCursor> query(const QString& sql, const std::vector<SqlValue>& values = {}) = 0;
    // Runs a statement; returns the number of rows it changed.
    virtual std::int64_t execute(const QString& sql, const std::vector<SqlValue>& values = {}) = 0;

    virtual void begin_write() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // The first column of the first row, or nothing when there is no row or it is null.
    std::optional<std::int64_t> scalar_int(const QString& sql, const std::vector<SqlValue>& values = {})
    {
        auto rows = query(sql, values);
        if (!rows->next() || rows->is_null(0))
            return std::nullopt;
        return rows->int64(0);
    }
    double scalar_real(const QString& sql, const std::vector<SqlValue>& values = {})
    {
        auto rows = query(sql, values);
        return rows->next() && !rows->is_null(0) ? rows->real(0) : 0.0;
    }
};

// One unit of work: committed by commit(), rolled back when left without it.
class UnitOfWork {
public:
    explicit UnitOfWork(SqlDatabase& db)
        : _db(db)
    {
        _db.begin_write();
    }
    ~UnitOfWork()
    {
        if (!_done) {
            try {
                _db.rollback();
            } catch (...) {
                // The failure that brought us here is the one worth reporting.
            }
        }
    }
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    void commit()
    {
        _db.commit();
        _done = true;
    }

private:
    SqlDatabase& _db;
    bool _done = false;
};

} // namespace kestrova
