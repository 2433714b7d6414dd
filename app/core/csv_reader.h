#pragma once
// Reads a CSV file as spreadsheet programs save it (RFC 4180: quoted fields holding
// commas, doubled quotes and line breaks). The text is UTF-8, with or without a byte
// order mark, or, when it is not valid UTF-8, the Thai Windows code page (CP874, a
// superset of TIS-620) that spreadsheet programs on Thai Windows save by default.
// The parsing itself is libcsv's, in strict mode.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace kestrova {

// A file that cannot be read as CSV: unreadable, or broken quoting (with its record).
class CsvError : public std::runtime_error {
public:
    explicit CsvError(const QString& why)
        : std::runtime_error(why.toStdString())
    {
    }
};

class CsvReader {
public:
    enum class Encoding { Utf8, Utf8WithBom, ThaiWindows };

    struct Record {
        int number = 0;      // 1 for the file's first record, as a spreadsheet numbers rows
        QStringList fields;  // blanks around unquoted fields removed
    };

    // Every non-empty record of `bytes`. Throws CsvError.
    static std::vector<Record> parse(const QByteArray& bytes, Encoding* found = nullptr);
    static std::vector<Record> read_file(const QString& path, Encoding* found = nullptr);

    // The text of `bytes`: strict UTF-8 first (a leading BOM dropped), CP874 otherwise.
    static QString decode(const QByteArray& bytes, Encoding* found = nullptr);
    static QString encoding_name(Encoding encoding);
};

} // namespace kestrova
