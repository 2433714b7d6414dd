#include "core/data/csv_reader.h"

#include "core/data/csv_writer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <csv.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace kestrova {

namespace {

constexpr qint64 CHUNK_BYTES = 64 * 1024;
const QByteArray BOM("\xEF\xBB\xBF");

// libcsv grows its buffer for the field being read with this: a little past the limit (it
// asks for room before it knows the field has ended) it gets no more memory, so that a
// huge field stops the reading instead of being held.
void* capped_realloc(void* block, std::size_t size)
{
    if (size > std::size_t(CsvReader::MAX_FIELD_BYTES) + 1024)
        return nullptr;
    return std::realloc(block, size);
}

// What libcsv hands over, record by record. Its callbacks cannot throw through its C
// code: a failure is noted here and raised once csv_parse returns.
struct Collector {
    const CsvReader::Sink* sink = nullptr;
    QStringList fields;
    int number = 0; // of the record being read, less one
    bool stopped = false;
    bool too_many_fields = false;
    bool field_too_long = false;
    std::exception_ptr sink_failure;
};

void on_field(void* data, std::size_t size, void* collector)
{
    auto* c = static_cast<Collector*>(collector);
    if (c->stopped)
        return;
    if (size > std::size_t(CsvReader::MAX_FIELD_BYTES)) {
        c->field_too_long = true;
        c->stopped = true;
        return;
    }
    if (c->fields.size() >= CsvReader::MAX_FIELDS) {
        c->too_many_fields = true;
        c->stopped = true;
        return;
    }
    c->fields << QString::fromUtf8(static_cast<const char*>(data), qsizetype(size));
}

void on_record_end(int, void* collector)
{
    auto* c = static_cast<Collector*>(collector);
    if (c->stopped)
        return;
    ++c->number;
    try {
        if (!(*c->sink)(CsvReader::Record{c->number, c->fields}))
            c->stopped = true;
    } catch (...) {
        c->sink_failure = std::current_exception();
        c->stopped = true;
    }
    c->fields.clear();
}

[[noreturn]] void refuse_size()
{
    throw CsvError(CsvError::Why::TooLarge, 0,
                   QStringLiteral("The file is larger than %1 MB").arg(CsvReader::MAX_FILE_BYTES / (1024 * 1024)));
}

// Reads `in` from its start in pieces, at most MAX_FILE_BYTES in all, handing each piece to `take`.
template <typename Take>
void read_pieces(QIODevice& in, Take take)
{
    if (!in.seek(0))
        throw CsvError(CsvError::Why::Unreadable, 0,
                       QStringLiteral("The file cannot be read: %1").arg(in.errorString()));
    qint64 total = 0;
    QByteArray piece;
    while (true) {
        piece = in.read(CHUNK_BYTES);
        if (piece.isEmpty()) {
            if (!in.atEnd() || in.bytesAvailable() > 0)
                throw CsvError(CsvError::Why::Unreadable, 0,
                               QStringLiteral("The file cannot be read: %1").arg(in.errorString()));
            return;
        }
        total += piece.size();
        if (total > CsvReader::MAX_FILE_BYTES)
            refuse_size();
        if (!take(piece))
            return;
    }
}

// The first reading: whether the whole file is UTF-8, keeping nothing of it.
CsvReader::Encoding find_encoding(QIODevice& in)
{
    // Stateful: a character may be cut between two pieces.
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool first = true;
    bool bom = false;
    read_pieces(in, [&](const QByteArray& piece) {
        if (first)
            bom = piece.startsWith(BOM);
        first = false;
        // Decoded to be checked (the decoder is lazy), then dropped.
        const QString checked = utf8(piece);
        Q_UNUSED(checked);
        return !utf8.hasError();
    });
    // A character left unfinished at the end is no UTF-8 either: what follows shows it.
    if (!utf8.hasError()) {
        const QString checked = utf8(QByteArrayView("\n", 1));
        Q_UNUSED(checked);
    }
    if (utf8.hasError())
        return CsvReader::Encoding::ThaiWindows;
    return bom ? CsvReader::Encoding::Utf8WithBom : CsvReader::Encoding::Utf8;
}

CsvReader::Encoding read_device(QIODevice& in, const CsvReader::Sink& sink)
{
    const CsvReader::Encoding encoding = find_encoding(in);
    QStringDecoder thai;
    if (encoding == CsvReader::Encoding::ThaiWindows) {
        thai = QStringDecoder("windows-874", QStringDecoder::Flag::Stateless);
        if (!thai.isValid())
            throw CsvError(
                CsvError::Why::Unreadable, 0,
                QStringLiteral("The file is not UTF-8, and the Thai Windows encoding is not available here"));
    }

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw CsvError(CsvError::Why::Unreadable, 0, QStringLiteral("The CSV reader cannot start"));
    std::unique_ptr<csv_parser, void (*)(csv_parser*)> owned(&parser, csv_free);
    csv_set_realloc_func(&parser, capped_realloc);
    Collector collector;
    collector.sink = &sink;
    const auto refuse_parse = [&] {
        const int row = collector.number + 1;
        if (collector.too_many_fields)
            throw CsvError(CsvError::Why::TooManyFields, row,
                           QStringLiteral("Row %1 has more than %2 columns").arg(row).arg(CsvReader::MAX_FIELDS));
        if (collector.field_too_long || csv_error(&parser) == CSV_ENOMEM || csv_error(&parser) == CSV_ETOOBIG)
            throw CsvError(
                CsvError::Why::FieldTooLong, row,
                QStringLiteral("Row %1 has a field longer than %2 bytes").arg(row).arg(CsvReader::MAX_FIELD_BYTES));
        throw CsvError(CsvError::Why::BadQuoting, row,
                       QStringLiteral("The file is not a well-formed CSV file (row %1: %2)")
                           .arg(row)
                           .arg(QString::fromUtf8(csv_strerror(csv_error(&parser)))));
    };

    // Parsed as UTF-8 whatever the file held: no byte of a multi-byte character is a
    // comma, a quote or a line break.
    bool first = true;
    read_pieces(in, [&](const QByteArray& piece) {
        QByteArray text = encoding == CsvReader::Encoding::ThaiWindows ? QString(thai(piece)).toUtf8() : piece;
        if (first && encoding == CsvReader::Encoding::Utf8WithBom)
            text.remove(0, BOM.size());
        first = false;
        const std::size_t used
            = csv_parse(&parser, text.constData(), std::size_t(text.size()), on_field, on_record_end, &collector);
        if (collector.sink_failure)
            std::rethrow_exception(collector.sink_failure);
        if (collector.too_many_fields || collector.field_too_long || used != std::size_t(text.size()))
            refuse_parse();
        return !collector.stopped;
    });
    if (!collector.stopped && csv_fini(&parser, on_field, on_record_end, &collector) != 0)
        refuse_parse();
    if (collector.sink_failure)
        std::rethrow_exception(collector.sink_failure);
    if (collector.too_many_fields || collector.field_too_long)
        refuse_parse();
    return encoding;
}

} // namespace

QString CsvReader::decode(const QByteArray& bytes, Encoding* found)
{
    const bool bom = bytes.startsWith(BOM);
    const QByteArray body = bom ? bytes.mid(BOM.size()) : bytes;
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
        throw CsvError(CsvError::Why::Unreadable, 0,
                       QStringLiteral("The file is not UTF-8, and the Thai Windows encoding is not available here"));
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

CsvReader::Encoding CsvReader::read_records(const QString& path, const Sink& sink)
{
    const QFileInfo info(path);
    // A device or a pipe has no end to wait for: only a file is read.
    if (info.exists() && !info.isFile())
        throw CsvError(CsvError::Why::Unreadable, 0, QStringLiteral("%1 is not a file").arg(path));
    if (info.size() > MAX_FILE_BYTES)
        refuse_size();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(CsvError::Why::Unreadable, 0,
                       QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    return read_device(file, sink);
}

CsvReader::Encoding CsvReader::parse_records(const QByteArray& bytes, const Sink& sink)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read_device(buffer, sink);
}

std::vector<CsvReader::Record> CsvReader::parse(const QByteArray& bytes, Encoding* found)
{
    std::vector<Record> records;
    const Encoding encoding = parse_records(bytes, [&](const Record& record) {
        records.push_back(record);
        return true;
    });
    if (found)
        *found = encoding;
    return records;
}

std::vector<CsvReader::Record> CsvReader::read_file(const QString& path, Encoding* found)
{
    std::vector<Record> records;
    const Encoding encoding = read_records(path, [&](const Record& record) {
        records.push_back(record);
        return true;
    });
    if (found)
        *found = encoding;
    return records;
}

QString CsvReader::typed_text(const QString& cell)
{
    if (cell.startsWith(QLatin1Char('\'')) && CsvWriter::escaped_when_written(cell.mid(1)))
        return cell.mid(1);
    return cell;
}

} // namespace kestrova
