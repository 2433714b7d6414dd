#pragma once
// Where the shop's data lives. A store that is already beside the program
// (data/pos.db) keeps being used there, and so is that place when it can be written
// (a copy unpacked into a folder of its own); a program installed where programs go
// (/usr/bin, Program Files) cannot write beside itself, so its store goes to the
// person's application data folder instead. Receipts go to "receipts" under the working
// folder when it can be written, and beside the store otherwise. The log is kept in the
// data folder.

#include <QString>

namespace kestrova {

class DataLocation {
public:
    // The choice for this program: its own folder, the per-user application data folder
    // (QStandardPaths::AppDataLocation) and the current working folder.
    static DataLocation for_this_program();
    // The same rule on given folders.
    static DataLocation choose(const QString& program_folder, const QString& per_user_folder,
                               const QString& working_folder);

    // The store file: <program>/data/pos.db or <per-user folder>/pos.db.
    QString store_file() const { return _store_file; }
    // The folder holding the store (and the log, and by default the backups).
    QString data_folder() const;
    // The folder under which receipts/ is written.
    QString receipts_base() const { return _receipts_base; }
    bool beside_program() const { return _beside_program; }

    // Makes the per-user data folder with its parents, the folder itself the owner's alone
    // on Unix; the folder beside the program is made by the store itself, and only that
    // folder. Throws std::runtime_error.
    void prepare() const;

    // True when a file can be made in `folder` (made for the test, then removed):
    // permission bits alone do not tell (a read-only medium, Windows' folder rights).
    static bool can_write_in(const QString& folder);

private:
    QString _store_file;
    QString _receipts_base;
    bool _beside_program = false;
};

} // namespace kestrova
