#pragma once
// What this till keeps for itself, beside the store in the data folder: its name, and
// where its store is (the SQLite file, or a PostgreSQL server that several tills share).
// The file is `store.ini`; the password is never in it: libpq reads it from PostgreSQL's
// own password file (~/.pgpass, %APPDATA%\postgresql\pgpass.conf).

#include "core/store/postgres_database.h"

#include <QString>

namespace kestrova {

struct Actor;
class Store;

struct TillConfig {
    enum class Engine { SQLite, PostgreSQL };

    QString till_name; // empty: the computer's host name
    Engine engine = Engine::SQLite;
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database = QStringLiteral("kestrova");
    QString user = QStringLiteral("kestrova");
    QString sslmode = QStringLiteral("prefer");

    // The file in `data_folder`.
    static QString file_in(const QString& data_folder);
    // The configuration in `data_folder`; the defaults (SQLite, the host name) when there
    // is no file. An unknown engine reads as SQLite; an sslmode that libpq does not know
    // throws std::runtime_error naming the allowed values.
    static TillConfig read(const QString& data_folder);
    // Writes the file whole; throws std::runtime_error when it cannot be written.
    void write(const QString& data_folder) const;
    // The change of a person at the till: where its store is decides what every sale of
    // the till reaches, so it is the owner's (Settings). Written when it differs from the
    // file, with an audit row of what changed (the file holds no password) in `store`, the
    // store this till uses now, in the same unit of work: a file that cannot be written
    // leaves no row, and a row that cannot be stored puts the file back as it was.
    void save(const QString& data_folder, Store& store, const Actor& actor) const;
    // What differs from `before`, as the record says it ("host: \"a\" → \"b\"; ...").
    QString changes_from(const TillConfig& before) const;

    // The name recorded on this till's sales: the one set, or the computer's host name.
    QString effective_till_name() const;
    // The server connection, named after the till on the server.
    PostgresConfig postgres() const;

    static QStringList sslmodes();
};

} // namespace kestrova
