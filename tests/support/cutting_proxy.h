#pragma once
// A TCP proxy between a till and the test server (see TestServer), on 127.0.0.1, that cuts
// the connection where a test says: around the moment a unit of work commits, at once, or
// for every connection while the server is to look down. It reads the client's messages of
// the server's wire protocol only to find the COMMIT; everything else passes untouched.
// It runs in a thread of its own, as the till waits for the server in the test's thread.

#include "core/store/postgres_database.h"

#include <QThread>

#include <atomic>

namespace kestrova::testing {

class CuttingProxyWorker;

class CuttingProxy {
public:
    enum class Cut {
        BeforeCommit, // the COMMIT never reaches the server: the unit is rolled back
        AfterCommit, // the server commits; its answer never reaches the till
    };

    CuttingProxy();
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    // `config` reached through this proxy.
    PostgresConfig through(PostgresConfig config) const;

    // The next COMMIT a client sends cuts its connection, both sides, at `where`.
    void cut_at_next_commit(Cut where);
    // Cuts every open connection now, both sides.
    void cut_all();
    // While down, each new connection is closed as soon as it is made, as a stopped server's.
    void set_down(bool down);
    // How many connections were cut at a COMMIT so far.
    int commits_cut() const;

private:
    QThread _thread;
    CuttingProxyWorker* _worker = nullptr;
    quint16 _port = 0;
};

} // namespace kestrova::testing
