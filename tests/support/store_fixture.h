#pragma once
// A throw-away shop for one test: its own folder holding data/pos.db, used as the
// working directory too (so receipts land in it), with the language state reset.

#include <QString>
#include <QTemporaryDir>

namespace kestrova::testing {

class TempStore {
public:
    // Creates the folder, points the store at it and runs init_db.
    explicit TempStore(bool initialise = true);
    ~TempStore();
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    QString root() const;           // the folder
    QString db_file() const;        // <root>/data/pos.db
    QString receipts_dir() const;   // <root>/receipts

    // Runs one SQL statement on a connection of its own (fixtures that the program
    // itself never writes, such as a sale at a fixed date).
    void exec(const QString& sql) const;
    // The first column of the first row of a query, as text ("" when there is none).
    QString scalar(const QString& sql) const;

private:
    QTemporaryDir _dir;
    QString _previous_cwd;
};

} // namespace kestrova::testing
