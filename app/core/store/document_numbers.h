#pragma once
// The numbers a shop prints never come round again. Sales and refunds are numbered by
// their rows' ids (SQLite's AUTOINCREMENT sequence, PostgreSQL's identity sequences); tax
// invoices, full tax invoices and Z reports by the counters of `document_numbers`. A number
// is taken above both its counter and the highest one its table holds, so a counter set
// back (a server restored from its own dump, a counter edited by hand) heals itself; a
// restore carries the highest marks of the store it replaces into the restored one.

#include <QString>

#include <cstdint>
#include <map>

namespace kestrova {

class SqlDatabase;

// The highest number ever issued, per id sequence (by table) and per document series.
struct NumberMarks {
    std::map<QString, std::int64_t> sequences;
    std::map<QString, std::int64_t> series;

    // Each mark the higher of the two.
    void raise_to(const NumberMarks& other);
    bool operator==(const NumberMarks&) const = default;
};

// Takes the next number of `series` inside the caller's unit of work: one above the higher
// of the counter and the highest number of the series in its table. Throws StoreError
// (Damaged) when the store has no such series.
std::int64_t take_document_number(SqlDatabase& db, const QString& series);

// The store's marks: its sequences and its counters, each at least its table's highest.
NumberMarks read_number_marks(SqlDatabase& db);
// Lifts the store's sequences and counters to at least `marks` (never lowers one); a table
// or series the store does not have is left out. Inside the caller's unit of work.
void lift_numbers(SqlDatabase& db, const NumberMarks& marks);
// Lifts every sequence and counter to at least the highest number its own table holds.
void heal_numbers(SqlDatabase& db);

// The marks kept beside a store file (`numbers.ini` in its folder), where a restore that
// replaces the store cannot take them: written when the store is opened and closed, read
// by a restore, so that a store too damaged to read still gives its numbers.
void write_marks_file(const QString& store_folder, const NumberMarks& marks);
NumberMarks read_marks_file(const QString& store_folder);

} // namespace kestrova
