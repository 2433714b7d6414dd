#pragma once
// SQLite's online backup between two open connections: the whole database is copied
// page by page inside one read transaction on the source, so the copy is the store as it
// stood at one moment, even while another program is storing a sale. Never a file copy:
// a file copied half-way through a sale (or without its write-ahead log) is not a store.

#include <QString>

struct sqlite3;

namespace kestrova {

class OnlineCopy {
public:
    // Copies every page of `from` into `to`, replacing what `to` held. Waits up to
    // `wait_ms` for a lock another connection holds. Throws StoreError; `to` is then
    // left as it was (the copy is one write transaction on it).
    static void copy(sqlite3* from, sqlite3* to, const QString& to_path, int wait_ms = 5000);
};

} // namespace kestrova
