/*
 * Turns rows of text into a CSV file through a QSaveFile. The constructor opens the file and
 * writes the byte order mark, each row() appends one line, and commit() makes the file appear
 * under its name. Any failure throws std::runtime_error. A field is kept as it is only when its
 * column is a number column and it is a plain number; every other field goes through safe_text.
 * Every field then goes through quoted, so an escape quote lands inside any surrounding double
 * quotes.
 */
#include "core/data/csv_writer.h"

#include <QDir>
#include <QRegularExpression>

#include <stdexcept>

namespace kestrova {

namespace {

// Builds the message from the path in the platform's separators and Qt's error text. Because it is
// noreturn, callers need nothing after it.
[[noreturn]] void fail(const QSaveFile& file)
{
    throw std::runtime_error(QStringLiteral("%1 cannot be written: %2")
                                 .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                                 .toStdString());
}

// What a spreadsheet takes as the start of a formula.
bool starts_formula(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

// QSaveFile writes to a temporary file and puts it at `path` only on commit(). A writer destroyed
// before commit therefore leaves any earlier file at `path` as it was.
CsvWriter::CsvWriter(const QString& path, std::set<int> number_columns)
    : _file(path)
    , _number_columns(std::move(number_columns))
{
    if (!_file.open(QIODevice::WriteOnly))
        fail(_file);
    // Written once, before any row, so these bytes open the file.
    _file.write("\xEF\xBB\xBF");
}

QString CsvWriter::quoted(const QString& field)
{
    // Example: `He said "hi"` becomes `"He said ""hi"""`, with each inner double quote doubled. `
    // x` is quoted only because of its leading blanks.
    const bool needs_quotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))
        || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!needs_quotes)
        return field;
    QString inner = field;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool CsvWriter::escaped_when_written(const QString& text)
{
    // A quote already in front of what would be escaped is escaped as well, so that reading
    // back can take away exactly one quote from such a cell, and only from such a cell.
    qsizetype quotes = 0;
    // Example: `''=A1` has two leading quotes and `=A1` follows, so it is escaped and safe_text
    // writes `'''=A1`. `'abc` is left alone.
    while (quotes < text.size() && text[quotes] == QLatin1Char('\''))
        ++quotes;
    return starts_formula(text.mid(quotes));
}

QString CsvWriter::safe_text(const QString& text)
{
    return escaped_when_written(text) ? QLatin1Char('\'') + text : text;
}

bool CsvWriter::is_plain_number(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

void CsvWriter::row(const QStringList& fields)
{
    QStringList line;
    line.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        // In a number column, only what is_plain_number accepts stays unchanged, so -12.50 remains
        // a number there. The same -12.50 in a text column, or -1,200 in a number column, gains
        // the leading quote.
        const bool number = _number_columns.count(i) != 0 && is_plain_number(field);
        line << quoted(number ? field : safe_text(field));
    }
    if (_file.write((line.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8()) < 0)
        fail(_file);
}

void CsvWriter::commit()
{
    if (!_file.commit())
        fail(_file);
}

} // namespace kestrova
