#pragma once
// The program's own record of what it wrote to the console, kept in the data folder,
// because a Windows program started from the menu has no console to read. A few files of
// at most 1 MB each: kestrova.log is the newest; when it is full it becomes kestrova.1.log,
// the one before that kestrova.2.log, and so on; the oldest goes.

#include <QMutex>
#include <QString>

namespace kestrova {

class LogFile {
public:
    static constexpr qint64 MAX_BYTES = 1024 * 1024;
    static constexpr int KEPT_FILES = 3; // besides the current one

    // Starts writing the console's lines to `folder`/kestrova.log as well. An empty
    // folder stops it. Never throws: a log that cannot be written must not stop the shop.
    static void open(const QString& folder);
    static QString path(); // empty when no log is kept

    // Appends one line, stamped with the local time.
    static void append(const QString& line);

private:
    static void rotate();
};

} // namespace kestrova
