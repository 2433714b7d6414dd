#pragma once
// Writes a CSV file for spreadsheet programs: UTF-8 with a byte order mark (without it
// they take the text for the local code page and Thai shows as garbage), CRLF line
// ends, and fields quoted per RFC 4180 when they hold a comma, a quote, a line break or
// blanks at an end. The file appears whole when closed, or not at all.

#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace kestrova {

class CsvWriter {
public:
    // Throws std::runtime_error when `path` cannot be written.
    explicit CsvWriter(const QString& path);

    void row(const QStringList& fields);
    // Makes the file appear; throws std::runtime_error when it cannot.
    void close();

    static QString quoted(const QString& field);

private:
    QSaveFile _file;
};

} // namespace kestrova
