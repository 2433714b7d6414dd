/*
 * Turns CSV bytes into numbered records. decode chooses the encoding, and parse feeds the text to
 * libcsv as UTF-8; libcsv's callbacks fill a Collector, and read_file hands a whole file to parse.
 * Each failure throws CsvError, and a parse failure names the record where it stopped.
 */
#include "core/csv_reader.h"

#include <QFile>
#include <QStringDecoder>

#include <csv.h>

#include <memory>

namespace kestrova {

namespace {

// Holds the fields of the record being read, plus every finished record.
struct Collector {
    std::vector<CsvReader::Record> records;
    QStringList fields;
    int number = 0;
};

void on_field(void* data, std::size_t size, void* collector)
{
    auto* c = static_cast<Collector*>(collector);
    c->fields << QString::fromUtf8(static_cast<const char*>(data), qsizetype(size));
}

void on_record_end(int, void* collector)
{
    auto* c = static_cast<Collector*>(collector);
    // Records are numbered in the order libcsv reports them, and the list of fields is emptied for
    // the next record.
    ++c->number;
    c->records.push_back({c->number, c->fields});
    c->fields.clear();
}

} // namespace

QString CsvReader::decode(const QByteArray& bytes, Encoding* found)
{
    static const QByteArray BOM("\xEF\xBB\xBF");
    const bool bom = bytes.startsWith(BOM);
    const QByteArray body = bom ? bytes.mid(BOM.size()) : bytes;
    // The decoder is stateless and works on the whole body at once, so hasError reports any byte
    // sequence that is not valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(body);
    if (!utf8.hasError()) {
        if (found)
            *found = bom ? Encoding::Utf8WithBom : Encoding::Utf8;
        return text;
    }
    // Not UTF-8: every byte string is valid CP874, so this is the last word.
    QStringDecoder thai("windows-874", QStringDecoder::Flag::Stateless);
    if (!thai.isValid())
        throw CsvError(QStringLiteral("The file is not UTF-8, and the Thai Windows encoding is not available here"));
    // The CP874 fallback decodes all the bytes as they were read.
    text = thai(bytes);
    if (found)
        *found = Encoding::ThaiWindows;
    return text;
}

QString CsvReader::encoding_name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithBom:
        return QStringLiteral("UTF-8 (BOM)");
    case Encoding::ThaiWindows:
        return QStringLiteral("Windows Thai (CP874)");
    }
    return QString();
}

std::vector<CsvReader::Record> CsvReader::parse(const QByteArray& bytes, Encoding* found)
{
    // Parsed as UTF-8 whatever the file held: no byte of a multi-byte character is a
    // comma, a quote or a line break.
    const QByteArray text = decode(bytes, found).toUtf8();
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw CsvError(QStringLiteral("The CSV reader cannot start"));
    // The parser is freed on every exit once csv_init has succeeded, including the throw below.
    std::unique_ptr<csv_parser, void (*)(csv_parser*)> owned(&parser, csv_free);
    Collector collector;
    const std::size_t used = csv_parse(&parser, text.constData(), std::size_t(text.size()), on_field, on_record_end, &collector);
    // Either libcsv stopped before the end, or csv_fini found an unfinished record such as an open
    // quote. The row reported is the one after the last complete record: after 4 records it is row
    // 5.
    if (used != std::size_t(text.size()) || csv_fini(&parser, on_field, on_record_end, &collector) != 0)
        throw CsvError(QStringLiteral("The file is not a well-formed CSV file (row %1: %2)")
                           .arg(collector.number + 1)
                           .arg(QString::fromUtf8(csv_strerror(csv_error(&parser)))));
    return std::move(collector.records);
}

std::vector<CsvReader::Record> CsvReader::read_file(const QString& path, Encoding* found)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    return parse(file.readAll(), found);
}

} // namespace kestrova
