#pragma once
// Makes a folder read-only for one test and writable again afterwards. Permission bits
// stop an ordinary user; root ignores them, so for root the folder is also marked
// immutable (chattr +i). `ok()` is false when neither works here (a file system
// without that mark): the test then says so and skips.

#include <QString>

namespace kestrova::testing {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return _ok; }

private:
    QString _folder;
    bool _immutable = false;
    bool _ok = false;
};

} // namespace kestrova::testing
