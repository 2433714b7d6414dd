#include "core/store/online_copy.h"

#include "core/store/sqlite_database.h"

#include <QElapsedTimer>
#include <QThread>

#include <sqlite3.h>

namespace kestrova {

void OnlineCopy::copy(sqlite3* from, sqlite3* to, const QString& to_path, int wait_ms)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw_sqlite_failure(sqlite3_extended_errcode(to), sqlite3_errmsg(to), to_path);
    QElapsedTimer waited;
    waited.start();
    int rc = SQLITE_OK;
    // All pages in one step: one read transaction on the source, so the copy is one
    // moment of it. A step that meets a lock is tried again until the wait runs out.
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < wait_ms);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        // finish() leaves the destination's error as the reason when the step's own
        // code says less.
        const int code = rc == SQLITE_OK ? sqlite3_extended_errcode(to) : rc;
        throw_sqlite_failure(code, sqlite3_errstr(code), to_path);
    }
}

} // namespace kestrova
