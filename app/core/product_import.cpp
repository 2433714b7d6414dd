/*
 * Imports products in two steps from a CSV file whose first row names its columns. preview maps
 * the header cells to known columns and checks each later row. It marks barcodes repeated in the
 * file and those of deleted products, and decides whether each row would add, update or be
 * refused, reading the store only. commit writes the rows not refused in one write call, merging
 * file values over current ones and sending stock changes through the ledger. It adds one audit
 * entry and looks each barcode up again at write time.
 */
#include "core/product_import.h"

#include "core/authorize.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/store.h"
#include "core/translation.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace kestrova {

namespace {

// COLUMN_COUNT comes last, so it gives the size of the arrays indexed by column.
enum Column { Barcode, Name, Price, Cost, Stock, MinStock, Category, COLUMN_COUNT };

// The names a header cell may give each column, compared without case, blanks or
// underscores.
const std::array<QStringList, COLUMN_COUNT>& column_names()
{
    // The entries are compared with header_key output, so they are lowercase with no blanks:
    // "minstock" matches "Min Stock", "min_stock" and "MINSTOCK". The first entry of each list
    // names the column in the missing-column message.
    static const std::array<QStringList, COLUMN_COUNT> names = {
        QStringList{QStringLiteral("barcode"), QStringLiteral("บาร์โค้ด")},
        QStringList{QStringLiteral("name"), QStringLiteral("ชื่อ"), QStringLiteral("ชื่อสินค้า"), QStringLiteral("สินค้า")},
        QStringList{QStringLiteral("price"), QStringLiteral("ราคา"), QStringLiteral("ราคาขาย")},
        QStringList{QStringLiteral("cost"), QStringLiteral("ต้นทุน"), QStringLiteral("ราคาทุน"), QStringLiteral("ทุนสินค้า")},
        QStringList{QStringLiteral("stock"), QStringLiteral("สต็อก"), QStringLiteral("คงเหลือ"), QStringLiteral("จำนวน")},
        QStringList{QStringLiteral("minstock"), QStringLiteral("สต็อกขั้นต่ำ"), QStringLiteral("ขั้นต่ำ")},
        QStringList{QStringLiteral("category"), QStringLiteral("หมวดหมู่")},
    };
    return names;
}

QString header_key(QString cell)
{
    return cell.toLower().remove(QLatin1Char('_')).remove(QLatin1Char(' ')).trimmed();
}

// A number as a spreadsheet may write it: "1234.5", "1,234.50", "฿12".
std::optional<double> read_number(QString cell)
{
    cell = cell.trimmed();
    // A leading Baht sign and the blanks after it are dropped: "฿ 12" becomes "12".
    if (cell.startsWith(QStringLiteral("฿")))
        cell = cell.mid(1).trimmed();
    // Commas are removed only when they group thousands correctly: "1,234.50" becomes "1234.50",
    // while "1,23" goes to parse_decimal unchanged.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (grouped.match(cell).hasMatch())
        cell.remove(QLatin1Char(','));
    return parse_decimal(cell);
}

// A whole number; "12.0" (a spreadsheet's number format) reads as 12.
std::optional<std::int64_t> read_whole(const QString& cell)
{
    const std::optional<double> number = read_number(cell);
    // Whole values within 1e15 convert to int64 exactly. "12.0" gives 12; "12.5" gives nullopt.
    if (!number || std::floor(*number) != *number || std::fabs(*number) > 1e15)
        return std::nullopt;
    return std::int64_t(*number);
}

struct Layout {
    std::array<int, COLUMN_COUNT> index;   // -1: the file has no such column
    QStringList ignored;
};

Layout read_header(const QStringList& header)
{
    Layout layout;
    layout.index.fill(-1);
    for (int i = 0; i < header.size(); ++i) {
        const QString key = header_key(header[i]);
        bool known = false;
        // Each header cell claims the first column whose names it matches and that is still
        // unclaimed. Of two "price" cells, the first wins and the second is listed as ignored.
        for (int column = 0; column < COLUMN_COUNT && !known; ++column) {
            if (layout.index[std::size_t(column)] == -1 && column_names()[std::size_t(column)].contains(key)) {
                layout.index[std::size_t(column)] = i;
                known = true;
            }
        }
        // Blank header cells are neither mapped nor reported.
        if (!known && !key.isEmpty())
            layout.ignored << header[i].trimmed();
    }
    // Only name and price are required. A missing one refuses the whole file, naming its English
    // header, such as "price".
    for (Column required : {Name, Price}) {
        if (layout.index[required] == -1)
            throw ImportRefused(QStringLiteral("The file has no \"%1\" column; its first row must name the columns")
                                    .arg(column_names()[required].first()));
    }
    return layout;
}

QString cell(const QStringList& cells, const Layout& layout, Column column)
{
    const int index = layout.index[column];
    // A row shorter than the header reads its missing cells as empty.
    return index >= 0 && index < cells.size() ? cells[index].trimmed() : QString();
}

// The row's values, or the first reason it is refused.
ImportRefusal read_row(const QStringList& cells, const Layout& layout, ImportedProduct& product)
{
    product.barcode = cell(cells, layout, Barcode);
    product.name = cell(cells, layout, Name);
    // The order of the checks decides which reason a row with several faults reports.
    if (product.name.isEmpty())
        return ImportRefusal::EmptyName;
    const std::optional<double> price = read_number(cell(cells, layout, Price));
    if (!price)
        return ImportRefusal::PriceNotNumber;
    if (*price < 0)
        return ImportRefusal::NegativePrice;
    product.price = *price;
    // An empty optional cell is skipped and leaves its field unset here, so merged keeps the
    // product's current value for it.
    if (const QString text = cell(cells, layout, Cost); !text.isEmpty()) {
        product.cost = read_number(text);
        if (!product.cost || *product.cost < 0)
            return ImportRefusal::CostNotNumber;
    }
    if (const QString text = cell(cells, layout, Stock); !text.isEmpty()) {
        // "-3" reads as whole, so it is refused as negative. "2.5" is refused as not whole.
        product.stock = read_whole(text);
        if (!product.stock)
            return ImportRefusal::StockNotWhole;
        if (*product.stock < 0)
            return ImportRefusal::NegativeStock;
    }
    if (const QString text = cell(cells, layout, MinStock); !text.isEmpty()) {
        product.min_stock = read_whole(text);
        // A negative minimum stock gets the same reason as one that is not a whole number.
        if (!product.min_stock || *product.min_stock < 0)
            return ImportRefusal::MinStockNotWhole;
    }
    if (const QString text = cell(cells, layout, Category); !text.isEmpty())
        product.category = text;
    return ImportRefusal::None;
}

bool all_empty(const QStringList& cells)
{
    for (const QString& c : cells) {
        if (!c.trimmed().isEmpty())
            return false;
    }
    return true;
}

// What is written: the file's values over the product as it is (or a new product's defaults).
ProductData merged(const ImportedProduct& in, const std::optional<ProductRow>& current)
{
    // A new product starts from ProductData's own defaults; an existing one starts from its stored
    // values.
    ProductData data;
    if (current) {
        data.cost = current->cost;
        data.stock = current->stock;
        data.min_stock = current->min_stock.value_or(data.min_stock);
        data.category = current->category;
        data.image_path = current->image_path;
    }
    // An empty barcode cell never clears a stored barcode.
    if (!in.barcode.isEmpty())
        data.barcode = in.barcode;
    data.name = in.name;
    data.price = in.price;
    data.cost = in.cost.value_or(data.cost);
    data.stock = in.stock.value_or(data.stock);
    data.min_stock = in.min_stock.value_or(data.min_stock);
    data.category = in.category.value_or(data.category);
    return data;
}

} // namespace

QString ImportRow::reason() const
{
    switch (refusal) {
    case ImportRefusal::None:
        return QString();
    case ImportRefusal::EmptyName:
        return t(QStringLiteral("import_empty_name"));
    case ImportRefusal::PriceNotNumber:
        return t(QStringLiteral("import_price_not_number"));
    case ImportRefusal::NegativePrice:
        return t(QStringLiteral("import_negative_price"));
    case ImportRefusal::CostNotNumber:
        return t(QStringLiteral("import_cost_not_number"));
    case ImportRefusal::StockNotWhole:
        return t(QStringLiteral("import_stock_not_whole"));
    case ImportRefusal::NegativeStock:
        return t(QStringLiteral("import_negative_stock"));
    case ImportRefusal::MinStockNotWhole:
        return t(QStringLiteral("import_min_stock_not_whole"));
    case ImportRefusal::DuplicateBarcode:
        // The message is given the row where the barcode first appeared.
        return t(QStringLiteral("import_duplicate_barcode"), {{"row", QString::number(first_row)}});
    case ImportRefusal::DeletedProduct:
        return t(QStringLiteral("import_deleted_product"));
    }
    return QString();
}

ProductImport ProductImport::preview(Store& store, const QString& file)
{
    CsvReader::Encoding encoding = CsvReader::Encoding::Utf8;
    std::vector<CsvReader::Record> records;
    try {
        // read_file fills `encoding` with what it found; the preview keeps it.
        records = CsvReader::read_file(file, &encoding);
    } catch (const CsvError& e) {
        // CSV read errors reach the caller as ImportRefused, the same as header problems.
        throw ImportRefused(QString::fromUtf8(e.what()));
    }
    return preview(store, records, encoding);
}

ProductImport ProductImport::preview(Store& store, const std::vector<CsvReader::Record>& records,
                                     CsvReader::Encoding encoding)
{
    if (records.empty())
        throw ImportRefused(QStringLiteral("The file is empty"));
    // The first record is the header; product rows start at index 1.
    const Layout layout = read_header(records.front().fields);
    ProductImport import;
    import._encoding = encoding;
    import._ignored = layout.ignored;
    QHash<QString, int> first_row_of;   // barcode -> the row that has it first
    // The whole pass runs inside one read call, so every barcode lookup uses the same database
    // handle.
    store.read([&](SqlDatabase& db) {
        for (std::size_t i = 1; i < records.size(); ++i) {
            const CsvReader::Record& record = records[i];
            // Blank rows are skipped entirely: they get no ImportRow and are not counted.
            if (all_empty(record.fields))
                continue;
            ImportRow row;
            // record.number, not the loop index, is the row number shown and the one given to
            // duplicates.
            row.row = record.number;
            row.cells = record.fields;
            row.refusal = read_row(record.fields, layout, row.product);
            const QString& barcode = row.product.barcode;
            // Only rows that are otherwise valid enter the duplicate check. A refused row never
            // claims its barcode, so a later valid row with that barcode is not a duplicate.
            if (row.refusal == ImportRefusal::None && !barcode.isEmpty()) {
                if (const auto first = first_row_of.constFind(barcode); first != first_row_of.constEnd()) {
                    row.refusal = ImportRefusal::DuplicateBarcode;
                    row.first_row = first.value();
                } else {
                    first_row_of.insert(barcode, row.row);
                    if (const auto current = Catalogue::product_holding_barcode(db, barcode)) {
                        // A barcode held by an inactive product refuses the row rather than adding
                        // a second product.
                        if (current->active == 0)
                            row.refusal = ImportRefusal::DeletedProduct;
                        else
                            row.product_id = current->id;
                    }
                }
            }
            // A product_id of 0 means no live product holds the barcode, so the row is Added. Rows
            // without a barcode are always Added.
            if (row.refusal != ImportRefusal::None)
                row.fate = ImportFate::Refused;
            else
                row.fate = row.product_id != 0 ? ImportFate::Updated : ImportFate::Added;
            import._rows.push_back(std::move(row));
        }
    });
    return import;
}

int ProductImport::count(ImportFate fate) const
{
    int n = 0;
    for (const ImportRow& row : _rows)
        n += row.fate == fate ? 1 : 0;
    return n;
}

int ProductImport::commit(Store& store, const Actor& actor) const
{
    return store.write([&](SqlDatabase& db) {
        // Permission is checked inside the write before any row is written.
        const Authorized who = authorize(db, actor, {Permission::ImportProducts});
        int stored = 0;
        for (const ImportRow& row : _rows) {
            if (row.fate == ImportFate::Refused)
                continue;
            // The lookup is repeated at write time: a row previewed as Added becomes an update if
            // a product took its barcode since.
            const std::optional<ProductRow> current = row.product.barcode.isEmpty()
                ? std::nullopt
                : Catalogue::product_holding_barcode(db, row.product.barcode);
            const ProductData data = merged(row.product, current);
            if (current) {
                // The current stock is written here unchanged. A different stock figure from the
                // file reaches the product only through the ledger call below.
                Catalogue::write_product(db, current->id, ProductData{data.barcode, data.name, data.price, data.cost,
                                                                      current->stock, data.min_stock, data.category,
                                                                      data.image_path});
                // A changed stock figure goes through the ledger like every other change.
                if (data.stock != current->stock)
                    Catalogue::record_stock_change(db, current->id, data.stock - current->stock,
                                                   QStringLiteral("import"), QString());
            } else {
                Catalogue::insert_product(db, data);
            }
            ++stored;
        }
        // The audit counts come from the fates set at preview, not from what the lookups here
        // found.
        AuditBook::record(db, who, QStringLiteral("products_imported"),
                          QStringLiteral("%1 added, %2 updated")
                              .arg(count(ImportFate::Added))
                              .arg(count(ImportFate::Updated)));
        // Counts every row not refused, whether inserted or updated.
        return stored;
    });
}

} // namespace kestrova
