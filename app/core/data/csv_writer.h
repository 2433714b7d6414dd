#pragma once
// Writes a CSV file for spreadsheet programs: UTF-8 with a byte order mark (without it
// they take the text for the local code page and Thai shows as garbage), CRLF line
// ends, and fields quoted per RFC 4180 when they hold a comma, a quote, a line break or
// blanks at an end. The file appears whole when committed, or not at all.
//
// No text cell is ever run as a formula: a text that a spreadsheet would take for one (it
// begins with =, +, -, @, a tab or a carriage return) is written with a single quote
// before it, so that the spreadsheet shows it as text. Numbers the program writes stay
// numbers, a negative one included: a row names the columns that hold numbers.

#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <set>

namespace kestrova {

class CsvWriter {
public:
    // Throws std::runtime_error when `path` cannot be written. The fields at
    // `number_columns` are numbers the program wrote; every other field is text.
    explicit CsvWriter(const QString& path, std::set<int> number_columns = {});

    void row(const QStringList& fields);
    // Makes the file appear; throws std::runtime_error when it cannot.
    void commit();
    // The file's name, as it will appear.
    QString file_name() const { return _file.fileName(); }

    static QString quoted(const QString& field);
    // `text` as a cell that a spreadsheet shows as text: reading it back
    // (CsvReader::typed_text) gives exactly `text`.
    static QString safe_text(const QString& text);
    // safe_text puts a quote before `text`: it begins with what starts a formula, after
    // any single quotes it begins with.
    static bool escaped_when_written(const QString& text);
    // A number as the program writes it: digits, at most one point, a leading minus.
    static bool is_plain_number(const QString& text);

private:
    QSaveFile _file;
    std::set<int> _number_columns;
};

} // namespace kestrova
