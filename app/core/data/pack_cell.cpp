/*
 * Reads and writes the packs cell. read_pack_cell splits the cell on ';' and each pack on ':',
 * checks barcode, pieces, price and name, and stops at the first bad pack with a translated fault.
 * pack_cell_text writes packs back in the same form.
 */
#include "core/data/pack_cell.h"

#include "core/money.h"
#include "core/store/catalogue.h"
#include "core/translation.h"

#include <QSet>
#include <QStringList>

namespace kestrova {

namespace {

QString fault(const char* key, int pack, std::initializer_list<std::pair<const char*, QString>> more = {})
{
    // Fills the translated reason's {name} placeholders, such as {max}, then wraps it in the
    // pack_cell_fault text with the 1-based pack number.
    QString text = t(QString::fromLatin1(key));
    for (const auto& [name, value] : more)
        text.replace(QStringLiteral("{%1}").arg(QLatin1String(name)), value);
    return t(QStringLiteral("pack_cell_fault"), {{"pack", QString::number(pack)}, {"why", text}});
}

} // namespace

PackCell read_pack_cell(const QString& cell)
{
    PackCell read;
    if (cell.trimmed().isEmpty())
        return read;
    QSet<QString> barcodes;
    // Example: "A:12:99;" reads one pack, because the trailing empty piece is dropped.
    // "A:12:99;;B:24:190" stops at pack 2, whose empty text has too few parts.
    const QStringList packs = cell.split(QLatin1Char(';'));
    for (int i = 0; i < packs.size(); ++i) {
        const int number = i + 1;
        const QString text = packs[i].trimmed();
        // A ';' closing the cell ends the last pack; an empty one between two is a slip.
        if (text.isEmpty() && i == packs.size() - 1 && i > 0)
            break;
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() < 3) {
            // On a fault, the packs read before it stay in read.packs, so callers must go by
            // `fault` alone.
            read.fault = fault("pack_cell_parts", number);
            return read;
        }
        PackData pack;
        pack.barcode = parts[0].trimmed();
        if (pack.barcode.isEmpty() || pack.barcode.size() > MAX_BARCODE_LENGTH) {
            read.fault = fault("pack_cell_barcode", number, {{"max", QString::number(MAX_BARCODE_LENGTH)}});
            return read;
        }
        if (barcodes.contains(pack.barcode)) {
            read.fault = fault("pack_cell_twice", number, {{"barcode", pack.barcode}});
            return read;
        }
        barcodes.insert(pack.barcode);
        bool whole = false;
        // toLongLong takes only whole digits, so "12.0" is refused here, unlike the import's stock
        // figures.
        pack.pieces = parts[1].trimmed().toLongLong(&whole);
        if (!whole || pack.pieces < MIN_PACK_PIECES || pack.pieces > MAX_PACK_PIECES) {
            read.fault = fault("pack_cell_pieces", number,
                               {{"min", QString::number(MIN_PACK_PIECES)}, {"max", QString::number(MAX_PACK_PIECES)}});
            return read;
        }
        const std::optional<double> price = parse_decimal(parts[2].trimmed());
        if (!price || !amount_in_range(*price)) {
            read.fault = fault("pack_cell_price", number, {{"max", format_2f(MAX_AMOUNT)}});
            return read;
        }
        pack.price = round_to(*price, 2);
        // Everything after the third ':' is the name, so "A:1:5:big:box" is named "big:box".
        pack.label = QStringList(parts.mid(3)).join(QLatin1Char(':')).trimmed();
        if (pack.label.size() > MAX_PACK_LABEL_LENGTH) {
            read.fault = fault("pack_cell_label", number, {{"max", QString::number(MAX_PACK_LABEL_LENGTH)}});
            return read;
        }
        read.packs.push_back(pack);
    }
    return read;
}

QString pack_cell_text(const std::vector<PackRow>& packs)
{
    QStringList texts;
    for (const PackRow& pack : packs) {
        // The price goes through format_2f, and a name is added only when present, so the text
        // reads back into the same packs.
        QString text = QStringLiteral("%1:%2:%3").arg(pack.barcode).arg(pack.pieces).arg(format_2f(pack.price));
        if (!pack.label.isEmpty())
            text += QLatin1Char(':') + pack.label;
        texts << text;
    }
    return texts.join(QLatin1Char(';'));
}

} // namespace kestrova
