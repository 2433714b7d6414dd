#pragma once
// A shop's store on a server has two roles. The owner role owns the tables: it makes and
// updates them (the program started once as that role, or the move of a shop to the
// server), and nobody sells as it. The tills' role is granted only what selling, refunding,
// closing shifts and keeping the books need: it cannot truncate, alter or drop any table,
// cannot change or delete a row of the audit log or of an issued document, and changes a
// user's role or PIN only with its audit row (see schema version 16).

#include <QString>

namespace kestrova {

class SqlDatabase;

// Grants `till_role` (an existing role) what the tills need on every table of the
// connection's schema, and nothing more; run as the tables' owner. Inside a unit of work
// the caller holds, or in one of its own when none is open. Throws StoreError.
void grant_till_role(SqlDatabase& db, const QString& till_role);

// At start-up on a server: brings the tables up to date when this connection's role owns
// them, granting the tills' roles what new tables need; a role that does not own them
// meets a store of an older version with a StoreError (Refused) that says an administrator
// must update it, and how. A store of this version opens as it is.
void migrate_server(SqlDatabase& db);

// True when this connection's role may change the store's tables (it owns them, or there
// are none yet and it may make them).
bool may_change_tables(SqlDatabase& db);

} // namespace kestrova
