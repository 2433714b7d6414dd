#pragma once
// Reads a CSV file as spreadsheet programs save it (RFC 4180: quoted fields holding
// commas, doubled quotes and line breaks). The text is UTF-8, with or without a byte
// order mark, or, when it is not valid UTF-8, the Thai Windows code page (CP874, a
// superset of TIS-620) that spreadsheet programs on Thai Windows save by default.
// The parsing itself is libcsv's, in strict mode.
//
// A file is read in pieces and handed on record by record: what is kept never grows with
// the file. A file larger than MAX_FILE_BYTES, a field longer than MAX_FIELD_BYTES or a
// record of more than MAX_FIELDS fields is refused as soon as it is met, before it is held.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace kestrova {

// A file that cannot be read as CSV: why, and the record (as a spreadsheet numbers rows,
// from 1) where it was found; 0 when it is the file as a whole.
class CsvError : public std::runtime_error {
public:
    enum class Why {
        Unreadable, // cannot be opened or read
        TooLarge, // more than MAX_FILE_BYTES
        BadQuoting, // a quote never closed, text after a closing quote
        FieldTooLong, // a field of more than MAX_FIELD_BYTES
        TooManyFields, // a record of more than MAX_FIELDS fields
    };

    CsvError(Why why, int record, const QString& message)
        : std::runtime_error(message.toStdString())
        , why(why)
        , record(record)
    {
    }

    Why why;
    int record = 0;
};

class CsvReader {
public:
    enum class Encoding { Utf8, Utf8WithBom, ThaiWindows };

    static constexpr qint64 MAX_FILE_BYTES = 16 * 1024 * 1024;
    static constexpr int MAX_FIELD_BYTES = 16 * 1024; // as UTF-8
    static constexpr int MAX_FIELDS = 256;

    struct Record {
        int number = 0; // 1 for the file's first record, as a spreadsheet numbers rows
        QStringList fields; // blanks around unquoted fields removed
    };
    // Takes each record in turn; returns false to stop reading.
    using Sink = std::function<bool(const Record&)>;

    // Hands each non-empty record of `path` to `sink`, in order, as the file is read, and
    // returns the encoding found. Throws CsvError.
    static Encoding read_records(const QString& path, const Sink& sink);
    static Encoding parse_records(const QByteArray& bytes, const Sink& sink);

    // Every non-empty record at once, for small files. Throws CsvError.
    static std::vector<Record> parse(const QByteArray& bytes, Encoding* found = nullptr);
    static std::vector<Record> read_file(const QString& path, Encoding* found = nullptr);

    // The text of `bytes`: strict UTF-8 first (a leading BOM dropped), CP874 otherwise.
    static QString decode(const QByteArray& bytes, Encoding* found = nullptr);
    static QString encoding_name(Encoding encoding);

    // A cell as it was typed, from a cell that CsvWriter kept from being read as a formula
    // (see CsvWriter::safe_text): the one quote put before it is taken away.
    static QString typed_text(const QString& cell);
};

} // namespace kestrova
