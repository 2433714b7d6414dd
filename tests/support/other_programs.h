#pragma once
// The helper programs that tests start beside themselves (built from tests/tools): a
// second program that holds the store's write lock, and one that stores sales.

#include <QProcess>
#include <QString>

namespace kestrova::testing {

// The path of a helper program, which is built next to the test programs.
QString tool_path(const QString& name);

// Another program in the middle of a write on the same store file: it holds the write
// lock, with an expense written and not committed, until it is released or dies.
class HeldLock {
public:
    // Returns once the other program holds the lock; throws when it could not take it.
    explicit HeldLock(const QString& db_file);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // The other program rolls back and ends.
    void release();
    // The other program dies holding the lock (SIGKILL on Unix).
    void crash();

private:
    QProcess _process;
};

} // namespace kestrova::testing
