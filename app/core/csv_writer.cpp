/*
 * Writes a CSV file through a QSaveFile. The constructor opens the file and writes a UTF-8 byte
 * order mark, row quotes each field as needed and ends the row with CRLF, and close commits the
 * file. Every failed step throws a runtime_error that names the file.
 */
#include "core/csv_writer.h"

#include <QDir>

#include <stdexcept>

namespace kestrova {

namespace {

[[noreturn]] void fail(const QSaveFile& file)
{
    throw std::runtime_error(QStringLiteral("%1 cannot be written: %2")
                                 .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                                 .toStdString());
}

} // namespace

CsvWriter::CsvWriter(const QString& path)
    : _file(path)
{
    if (!_file.open(QIODevice::WriteOnly))
        fail(_file);
    _file.write("\xEF\xBB\xBF");
}

QString CsvWriter::quoted(const QString& field)
{
    // A field is quoted when it holds a comma, a quote or a line break, or starts or ends with
    // whitespace, which a reader might trim. For example, a"b is written as "a""b".
    const bool needs_quotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))
        || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!needs_quotes)
        return field;
    QString inner = field;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void CsvWriter::row(const QStringList& fields)
{
    QStringList line;
    line.reserve(fields.size());
    for (const QString& field : fields)
        line << quoted(field);
    if (_file.write((line.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8()) < 0)
        fail(_file);
}

void CsvWriter::close()
{
    // The file only takes its name once commit succeeds; if close is never called, QSaveFile
    // discards what was written.
    if (!_file.commit())
        fail(_file);
}

} // namespace kestrova
