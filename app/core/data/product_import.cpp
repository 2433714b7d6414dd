/*
 * Previews and applies a product list read from a CSV file. preview reads the records inside one
 * store read. The first record is the header, mapped to columns by name, and each later non-empty
 * record becomes an ImportRow, either refused with a reason or marked Added or Updated. Barcodes
 * and scale codes are checked against earlier rows through the Reading hashes and against the
 * store. commit redoes the decisive lookups inside one store write, inserts or edits products,
 * records stock differences, replaces packs, and writes a single audit record for the whole
 * import.
 */
#include "core/data/product_import.h"

#include "core/access/authorize.h"
#include "core/data/pack_cell.h"
#include "core/money.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/packs.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "core/unit_text.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrova {

namespace {

// The order here is the order of column_names() and of Layout::index, and COLUMN_COUNT sizes both.
enum Column { Barcode, Name, Price, Cost, Stock, MinStock, Category, PackList, Unit, ScaleCode, COLUMN_COUNT };

// The names a header cell may give each column, compared without case, blanks or
// underscores.
const std::array<QStringList, COLUMN_COUNT>& column_names()
{
    // Names are compared only after header_key, so each one is written as that function leaves it:
    // lower case, with no blanks or underscores. The first name of Name and of Price is the one a
    // missing-column refusal shows.
    static const std::array<QStringList, COLUMN_COUNT> names = {
        QStringList{QStringLiteral("barcode"), QStringLiteral("บาร์โค้ด")},
        QStringList{QStringLiteral("name"), QStringLiteral("ชื่อ"), QStringLiteral("ชื่อสินค้า"), QStringLiteral("สินค้า")},
        QStringList{QStringLiteral("price"), QStringLiteral("ราคา"), QStringLiteral("ราคาขาย")},
        QStringList{QStringLiteral("cost"), QStringLiteral("ต้นทุน"), QStringLiteral("ราคาทุน"), QStringLiteral("ทุนสินค้า")},
        QStringList{QStringLiteral("stock"), QStringLiteral("สต็อก"), QStringLiteral("คงเหลือ"), QStringLiteral("จำนวน")},
        QStringList{QStringLiteral("minstock"), QStringLiteral("สต็อกขั้นต่ำ"), QStringLiteral("ขั้นต่ำ")},
        QStringList{QStringLiteral("category"), QStringLiteral("หมวดหมู่")},
        QStringList{QStringLiteral("packs"), QStringLiteral("แพ็ค")},
        QStringList{QStringLiteral("unit"), QStringLiteral("หน่วย"), QStringLiteral("หน่วยขาย")},
        QStringList{QStringLiteral("scalecode"), QStringLiteral("รหัสเครื่องชั่ง")},
    };
    return names;
}

QString header_key(QString cell)
{
    // Example: " Min_Stock " lowers to " min_stock ", loses its underscore and spaces, and becomes
    // "minstock".
    return cell.toLower().remove(QLatin1Char('_')).remove(QLatin1Char(' ')).trimmed();
}

// A number as a spreadsheet may write it: "1234.5", "1,234.50", "฿12".
std::optional<double> read_number(QString cell)
{
    cell = cell.trimmed();
    // The currency sign is dropped before grouping is checked, so "฿ 1,234" reads as 1234.
    if (cell.startsWith(QStringLiteral("฿")))
        cell = cell.mid(1).trimmed();
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    // Commas are removed only in a correct thousands grouping: "1,234.50" becomes "1234.50".
    // "12,5" keeps its comma and is left to parse_decimal as it is.
    if (grouped.match(cell).hasMatch())
        cell.remove(QLatin1Char(','));
    return parse_decimal(cell);
}

// A whole number; "12.0" (a spreadsheet's number format) reads as 12.
std::optional<std::int64_t> read_whole(const QString& cell)
{
    const std::optional<double> number = read_number(cell);
    // Example: 12.0 passes as 12, while 12.5 fails the floor test. Magnitudes above 1e15 are
    // refused before the conversion to a 64-bit integer.
    if (!number || std::floor(*number) != *number || std::fabs(*number) > 1e15)
        return std::nullopt;
    return std::int64_t(*number);
}

// Where each column sits in the file's rows. `ignored` holds the header texts of columns the
// import does not use and is copied into the import's _ignored.
struct Layout {
    std::array<int, COLUMN_COUNT> index; // -1: the file has no such column
    QStringList ignored;
};

Layout read_header(const QStringList& header)
{
    Layout layout;
    layout.index.fill(-1);
    for (int i = 0; i < header.size(); ++i) {
        const QString key = header_key(header[i]);
        bool known = false;
        for (int column = 0; column < COLUMN_COUNT && !known; ++column) {
            // A column takes the first header cell that names it. A second "price" column finds
            // Price already taken and lands in `ignored`, as does any unknown non-empty name.
            if (layout.index[std::size_t(column)] == -1 && column_names()[std::size_t(column)].contains(key)) {
                layout.index[std::size_t(column)] = i;
                known = true;
            }
        }
        if (!known && !key.isEmpty())
            layout.ignored << header[i].trimmed();
    }
    // Only Name and Price are required. A file lacking either is refused as a whole, naming the
    // column by its first name, e.g. "price".
    for (Column required : {Name, Price}) {
        if (layout.index[required] == -1)
            throw ImportRefused(t(QStringLiteral("imp_no_column"), {{"column", column_names()[required].first()}}));
    }
    return layout;
}

QString cell(const QStringList& cells, const Layout& layout, Column column)
{
    const int index = layout.index[column];
    // A short row or a missing column gives an empty text. A present cell is trimmed first, then
    // given to CsvReader::typed_text, which undoes the quote safe_text puts before formula-like
    // text.
    return index >= 0 && index < cells.size() ? CsvReader::typed_text(cells[index].trimmed()) : QString();
}

// No product text holds a control character: a NUL cuts a text short in many programs,
// and the others reach the receipt printer as commands. Line breaks and tabs are text.
bool holds_control_character(const QStringList& cells, const Layout& layout)
{
    // Only cells of known columns are checked. Text in ignored columns is never read, so it never
    // causes a refusal.
    for (const int index : layout.index) {
        if (index < 0 || index >= cells.size())
            continue;
        for (const QChar c : cells[index]) {
            const char16_t u = c.unicode();
            // Example: a cell holding U+0007 or DEL (0x7f) refuses the row, while a tab inside a
            // name does not.
            if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7f)
                return true;
        }
    }
    return false;
}

// A count in the product's unit. Pieces are read as they always were ("12.0", a
// spreadsheet's number format, is 12); kilograms to the gram, with a point.
std::optional<std::int64_t> read_counted(const QString& text, SaleUnit unit)
{
    return unit == SaleUnit::Piece ? read_whole(text) : parse_counted(text, unit, true);
}

// The unit the file gives, else the one `product.unit` holds already (the updated
// product's, or a piece); and the scale code, when given.
ImportRefusal read_unit(const QStringList& cells, const Layout& layout, ImportedProduct& product)
{
    if (const QString text = cell(cells, layout, Unit); !text.isEmpty()) {
        const std::optional<SaleUnit> unit = sale_unit_of(text);
        if (!unit)
            return ImportRefusal::UnknownUnit;
        product.unit = *unit;
    }
    if (const QString text = cell(cells, layout, ScaleCode); !text.isEmpty()) {
        // The pattern is built once, on the first scale code read, with MAX_SCALE_CODE_LENGTH as
        // its largest digit count.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(MAX_SCALE_CODE_LENGTH));
        if (!digits.match(text).hasMatch())
            return ImportRefusal::BadScaleCode;
        product.scale_code = text;
    }
    return ImportRefusal::None;
}

ImportRefusal read_counts(const QStringList& cells, const Layout& layout, ImportedProduct& product, QString& detail)
{
    const bool pieces = product.unit == SaleUnit::Piece;
    // The most allowed is worded before any check so that both too-large refusals can show it:
    // grouped whole pieces, or MAX_STOCK as shown_quantity words it for the unit.
    const QString most = pieces ? format_grouped(double(MAX_STOCK), 0) : shown_quantity(MAX_STOCK, product.unit);
    if (const QString text = cell(cells, layout, Stock); !text.isEmpty()) {
        product.stock = read_counted(text, product.unit);
        if (!product.stock)
            return pieces ? ImportRefusal::StockNotWhole : ImportRefusal::StockNotKilograms;
        if (*product.stock < 0)
            return ImportRefusal::NegativeStock;
        if (*product.stock > MAX_STOCK) {
            detail = most;
            return ImportRefusal::StockTooLarge;
        }
    }
    if (const QString text = cell(cells, layout, MinStock); !text.isEmpty()) {
        product.min_stock = read_counted(text, product.unit);
        // A negative minimum is refused with the same reason as an unreadable one. Only stock has
        // its own NegativeStock reason.
        if (!product.min_stock || *product.min_stock < 0)
            return pieces ? ImportRefusal::MinStockNotWhole : ImportRefusal::MinStockNotKilograms;
        if (*product.min_stock > MAX_STOCK) {
            detail = most;
            return ImportRefusal::MinStockTooLarge;
        }
    }
    return ImportRefusal::None;
}

// The row's values, or the first reason it is refused.
ImportRefusal read_row(const QStringList& cells, const Layout& layout, ImportedProduct& product, QString& detail)
{
    // The order of checks decides which reason a row gets when several apply. The unit is read
    // before the counts because stock figures are read in it.
    if (holds_control_character(cells, layout))
        return ImportRefusal::ControlCharacter;
    product.barcode = cell(cells, layout, Barcode);
    product.name = cell(cells, layout, Name);
    if (product.name.isEmpty())
        return ImportRefusal::EmptyName;
    if (product.name.size() > MAX_NAME_LENGTH)
        return ImportRefusal::NameTooLong;
    if (product.barcode.size() > MAX_BARCODE_LENGTH)
        return ImportRefusal::BarcodeTooLong;
    // Unlike cost, the price cell has no empty case of its own: its text always goes to
    // read_number.
    const std::optional<double> price = read_number(cell(cells, layout, Price));
    if (!price)
        return ImportRefusal::PriceNotNumber;
    if (*price < 0)
        return ImportRefusal::NegativePrice;
    if (*price > MAX_AMOUNT)
        return ImportRefusal::PriceTooLarge;
    // Range checks run on the unrounded value, and the stored price is then kept to two places.
    // Cost is handled the same way.
    product.price = round_to(*price, 2);
    if (const QString text = cell(cells, layout, Cost); !text.isEmpty()) {
        product.cost = read_number(text);
        if (!product.cost || *product.cost < 0)
            return ImportRefusal::CostNotNumber;
        if (*product.cost > MAX_AMOUNT)
            return ImportRefusal::CostTooLarge;
        product.cost = round_to(*product.cost, 2);
    }
    if (const ImportRefusal refusal = read_unit(cells, layout, product); refusal != ImportRefusal::None)
        return refusal;
    if (const ImportRefusal refusal = read_counts(cells, layout, product, detail); refusal != ImportRefusal::None)
        return refusal;
    if (const QString text = cell(cells, layout, Category); !text.isEmpty()) {
        if (text.size() > MAX_CATEGORY_LENGTH)
            return ImportRefusal::CategoryTooLong;
        product.category = text;
    }
    if (const QString text = cell(cells, layout, PackList); !text.isEmpty()) {
        PackCell read = read_pack_cell(text);
        if (!read.fault.isEmpty()) {
            detail = read.fault;
            return ImportRefusal::BadPacks;
        }
        // A packs cell's fault text becomes the row's detail, which reason() returns as it is.
        product.packs = std::move(read.packs);
    }
    return ImportRefusal::None;
}

// The start of a refused row, enough to find it in the spreadsheet: a row of any size
// keeps no more than this.
QStringList row_to_show(const QStringList& fields)
{
    // Example: a row of 15 cells shows its first 12 followed by "…". A 70-character cell shows its
    // first 60 characters and "…".
    constexpr int MAX_CELLS = 12;
    constexpr int MAX_CELL = 60;
    QStringList shown;
    for (const QString& field : fields.mid(0, MAX_CELLS)) {
        QString text = field;
        for (QChar& c : text) {
            // Control characters other than a line break are shown as U+FFFD.
            if (c.unicode() < 0x20 && c != QLatin1Char('\n'))
                c = QChar(0xFFFD);
        }
        shown << (text.size() > MAX_CELL ? text.left(MAX_CELL) + QStringLiteral("…") : text);
    }
    if (fields.size() > MAX_CELLS)
        shown << QStringLiteral("…");
    return shown;
}

QString file_refusal(const CsvError& error)
{
    // error.record fills {row} in each reason that names a row.
    const QString row = QString::number(error.record);
    switch (error.why) {
    case CsvError::Why::TooLarge:
        return t(QStringLiteral("imp_file_too_large"),
                 {{"mb", QString::number(CsvReader::MAX_FILE_BYTES / (1024 * 1024))}});
    case CsvError::Why::FieldTooLong:
        return t(QStringLiteral("imp_field_too_long"),
                 {{"row", row}, {"max", QString::number(CsvReader::MAX_FIELD_BYTES)}});
    case CsvError::Why::TooManyFields:
        return t(QStringLiteral("imp_too_many_columns"),
                 {{"row", row}, {"max", QString::number(CsvReader::MAX_FIELDS)}});
    case CsvError::Why::BadQuoting:
        return t(QStringLiteral("imp_bad_quoting"), {{"row", row}}) + QLatin1Char('\n')
            + QString::fromUtf8(error.what());
    case CsvError::Why::Unreadable:
        // An unreadable file is shown with the reader's own message.
        break;
    }
    return QString::fromUtf8(error.what());
}

bool all_empty(const QStringList& cells)
{
    // A row whose cells are all blank counts as empty and is skipped rather than refused.
    for (const QString& c : cells) {
        if (!c.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A new product: the file's values over the usual defaults.
ProductData new_product(const ImportedProduct& in)
{
    ProductData data;
    // An empty barcode leaves ProductData's own default in place.
    if (!in.barcode.isEmpty())
        data.barcode = in.barcode;
    data.name = in.name;
    data.price = in.price;
    // Each value the file leaves out takes ProductData's default. A new product from a file with
    // no stock column starts with that default stock.
    data.cost = in.cost.value_or(data.cost);
    data.unit = in.unit;
    data.scale_code = in.scale_code;
    data.stock = in.stock.value_or(data.stock);
    // The usual minimum is so many of the unit: 5 pieces, or 5 kg.
    data.min_stock = in.min_stock.value_or(data.min_stock * counts_per_unit(in.unit));
    data.category = in.category.value_or(data.category);
    return data;
}

// A product as stored, changed by the file's values; what the file leaves empty stays.
ProductEdit changed_product(const ImportedProduct& in, const ProductRow& current)
{
    // Name, price and unit always come from the file: read_row requires the first two, and take
    // sets the unit. The other fields change only when given, and stock is left to commit's ledger
    // entry.
    ProductEdit edit = ProductEdit::of(current);
    edit.name = in.name;
    edit.price = in.price;
    edit.unit = in.unit;
    if (in.scale_code)
        edit.scale_code = in.scale_code;
    if (in.cost)
        edit.cost = in.cost;
    if (in.min_stock)
        edit.min_stock = *in.min_stock;
    if (in.category)
        edit.category = *in.category;
    return edit;
}

} // namespace

QString ImportRow::reason() const
{
    // Each reason is a translated text. first_row fills the duplicate reasons, and detail fills
    // those whose wording depends on the row.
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
        return t(QStringLiteral("import_duplicate_barcode"), {{"row", QString::number(first_row)}});
    case ImportRefusal::DeletedProduct:
        return t(QStringLiteral("import_deleted_product"));
    case ImportRefusal::NameTooLong:
        return t(QStringLiteral("import_name_too_long"), {{"max", QString::number(MAX_NAME_LENGTH)}});
    case ImportRefusal::BarcodeTooLong:
        return t(QStringLiteral("import_barcode_too_long"), {{"max", QString::number(MAX_BARCODE_LENGTH)}});
    case ImportRefusal::CategoryTooLong:
        return t(QStringLiteral("import_category_too_long"), {{"max", QString::number(MAX_CATEGORY_LENGTH)}});
    case ImportRefusal::PriceTooLarge:
        return t(QStringLiteral("import_price_too_large"), {{"max", baht(MAX_AMOUNT)}});
    case ImportRefusal::CostTooLarge:
        return t(QStringLiteral("import_cost_too_large"), {{"max", baht(MAX_AMOUNT)}});
    case ImportRefusal::StockTooLarge:
        return t(QStringLiteral("import_stock_too_large"), {{"max", detail}});
    case ImportRefusal::MinStockTooLarge:
        return t(QStringLiteral("import_min_stock_too_large"), {{"max", detail}});
    case ImportRefusal::ControlCharacter:
        return t(QStringLiteral("import_control_character"));
    case ImportRefusal::BadPacks:
        // The packs fault, or the taken pack barcode, is already worded in the current language.
        return detail;
    case ImportRefusal::BarcodeOfPack:
        return t(QStringLiteral("import_barcode_of_pack"));
    case ImportRefusal::UnknownUnit:
        return t(QStringLiteral("import_unknown_unit"));
    case ImportRefusal::StockNotKilograms:
        return t(QStringLiteral("import_stock_not_kilograms"));
    case ImportRefusal::MinStockNotKilograms:
        return t(QStringLiteral("import_min_stock_not_kilograms"));
    case ImportRefusal::BadScaleCode:
        return t(QStringLiteral("import_bad_scale_code"), {{"max", QString::number(MAX_SCALE_CODE_LENGTH)}});
    case ImportRefusal::ScaleCodeTaken:
        return t(QStringLiteral("import_scale_code_taken"), {{"name", detail}});
    case ImportRefusal::DuplicateScaleCode:
        return t(QStringLiteral("import_duplicate_scale_code"), {{"row", QString::number(first_row)}});
    case ImportRefusal::UnitChangeWithStock:
        return t(QStringLiteral("import_unit_change_with_stock"));
    }
    return QString();
}

// Each pack barcode of the row is one thing in the file and in the store: none on another
// row, none of a product, none of another product's pack (the row's own packs are
// replaced). Barcodes taken by the row's packs are then the file's.
void check_pack_barcodes(SqlDatabase& db, ImportRow& row, QHash<QString, int>& first_row_of)
{
    // first_row_of is the same hash that holds the rows' own barcodes. A pack barcode therefore
    // clashes with another row's product barcode as well as another row's pack. One equal to the
    // row's own barcode points first_row at the row itself.
    for (const PackData& pack : *row.product.packs) {
        const auto first = first_row_of.constFind(pack.barcode);
        if (first != first_row_of.constEnd() || pack.barcode == row.product.barcode) {
            row.refusal = ImportRefusal::DuplicateBarcode;
            row.first_row = first != first_row_of.constEnd() ? first.value() : row.row;
            return;
        }
        // A product holding the barcode refuses the pack, whatever product it is. Another pack
        // holding it refuses the row when the row is new (product_id 0) or when that pack belongs
        // to a different product than the one this row updates.
        const std::optional<ProductRow> product = Catalogue::product_holding_barcode(db, pack.barcode);
        const std::optional<PackRow> other = Packs::pack_holding_barcode(db, pack.barcode);
        if (product || (other && (row.product_id == 0 || other->product_id != row.product_id))) {
            row.refusal = ImportRefusal::BadPacks;
            row.detail = t(QStringLiteral("import_pack_barcode_taken"), {{"barcode", pack.barcode}});
            return;
        }
    }
    // Barcodes are claimed only after every pack has passed, so a refused row claims none.
    for (const PackData& pack : *row.product.packs)
        first_row_of.insert(pack.barcode, row.row);
}

// The product's packs made those of the file: a pack whose barcode the file keeps is
// changed, the others go, the new ones come. Its words for the record, or none when the
// packs were those already.
std::optional<QString> replace_packs(SqlDatabase& db, std::int64_t product_id, const std::vector<PackData>& packs)
{
    // Both lists are compared as pack_cell_text, with the file's prices passed through round_to. A
    // file that repeats the stored packs therefore changes nothing and gives no record words.
    const std::vector<PackRow> before = Packs::read_packs(db, product_id);
    std::vector<PackRow> after;
    for (const PackData& pack : packs)
        after.push_back(PackRow{0, product_id, pack.barcode, pack.pieces, round_to(pack.price, 2), pack.label});
    if (pack_cell_text(before) == pack_cell_text(after))
        return std::nullopt;
    // Example: stored packs A and B, file packs A and C. B's row is deleted, A's is rewritten in
    // place under its id, and C is inserted.
    for (const PackRow& old : before) {
        const bool kept = std::any_of(packs.begin(), packs.end(),
                                      [&](const PackData& pack) { return pack.barcode == old.barcode; });
        if (!kept)
            db.execute(QStringLiteral("DELETE FROM product_packs WHERE id = ?"), {old.id});
    }
    for (const PackData& pack : packs) {
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&](const PackRow& row) { return row.barcode == pack.barcode; });
        if (old != before.end())
            Packs::write_pack(db, old->id, pack);
        else
            Packs::insert_pack(db, product_id, pack);
    }
    // The record words show the packs before and after as cell text.
    return QStringLiteral("packs \"%1\" → \"%2\"").arg(pack_cell_text(before), pack_cell_text(after));
}

// A scale code names one product: none on another row, none of another product, a
// deleted one included (it may come back).
void check_scale_code(SqlDatabase& db, ImportRow& row, QHash<QString, int>& first_row_of)
{
    // The file is checked first: a code on an earlier row refuses this one with that row's number.
    const QString& code = *row.product.scale_code;
    if (const auto first = first_row_of.constFind(code); first != first_row_of.constEnd()) {
        row.refusal = ImportRefusal::DuplicateScaleCode;
        row.first_row = first.value();
        return;
    }
    const std::optional<ProductRow> holder = Catalogue::product_holding_scale_code(db, code);
    // The stored holder may be the product this row updates. For a new row product_id is 0, so any
    // holder refuses it.
    if (holder && holder->id != row.product_id) {
        row.refusal = ImportRefusal::ScaleCodeTaken;
        row.detail = holder->name;
        return;
    }
    first_row_of.insert(code, row.row);
}

// What the preview carries from one record to the next.
struct ProductImport::Reading {
    // Empty until the first record is taken; the first record always becomes the header.
    std::optional<Layout> layout;
    // Also receives pack barcodes, claimed by check_pack_barcodes.
    QHash<QString, int> first_row_of; // barcode -> the row that has it first
    QHash<QString, int> first_row_of_scale_code;
    // Counts non-empty rows after the header, for the MAX_ROWS limit.
    int data_rows = 0;
};

ProductImport ProductImport::preview(Store& store, const QString& file)
{
    ProductImport import;
    import._file_name = QFileInfo(file).fileName();
    Reading reading;
    try {
        // take runs for each record, and every catalogue lookup happens within this one store
        // read.
        store.read([&](SqlDatabase& db) {
            import._encoding = CsvReader::read_records(
                file, [&](const CsvReader::Record& record) { return import.take(db, record, reading);
        });
    });
}
catch (const CsvError& e)
{
    // Errors of the file itself become one ImportRefused with a translated reason. ImportRefused
    // thrown by take passes through unchanged.
    throw ImportRefused(file_refusal(e));
}
// A file with no record at all never gets a layout and is refused as empty. A file with only a
// header previews with no rows.
if (!reading.layout)
    throw ImportRefused(t(QStringLiteral("imp_empty")));
return import;
}

// The same preview for records already in memory, with the encoding given by the caller. Nothing
// here catches CsvError.
ProductImport ProductImport::preview(Store& store, const std::vector<CsvReader::Record>& records,
                                     CsvReader::Encoding encoding)
{
    ProductImport import;
    import._encoding = encoding;
    Reading reading;
    store.read([&](SqlDatabase& db) {
        for (const CsvReader::Record& record : records)
            import.take(db, record, reading);
    });
    if (!reading.layout)
        throw ImportRefused(t(QStringLiteral("imp_empty")));
    return import;
}

bool ProductImport::take(SqlDatabase& db, const CsvReader::Record& record, Reading& reading)
{
    if (!reading.layout) {
        // read_header throws ImportRefused when Name or Price is missing, which ends the preview.
        reading.layout = read_header(record.fields);
        _ignored = reading.layout->ignored;
        return true;
    }
    if (all_empty(record.fields))
        return true;
    // Going past MAX_ROWS refuses the whole file, not just the row. Empty rows are not counted.
    if (++reading.data_rows > MAX_ROWS)
        throw ImportRefused(t(QStringLiteral("imp_too_many_rows"), {{"max", format_grouped(double(MAX_ROWS), 0)}}));
    ImportRow row;
    row.row = record.number;
    // The barcode is read before the rest of the row so the stored product can set the unit first.
    // An over-long barcode is not looked up, since read_row refuses it.
    const QString barcode = cell(record.fields, *reading.layout, Barcode);
    // The product the row updates gives the unit its stock figures are read in, unless the row says another.
    const std::optional<ProductRow> current = barcode.isEmpty() || barcode.size() > MAX_BARCODE_LENGTH
        ? std::nullopt
        : Catalogue::product_holding_barcode(db, barcode);
    if (current)
        row.product.unit = current->unit;
    row.refusal = read_row(record.fields, *reading.layout, row.product, row.detail);
    // Only a row that read cleanly claims its barcode, so a refused row cannot make a later row
    // with the same barcode a duplicate.
    if (row.refusal == ImportRefusal::None && !barcode.isEmpty()) {
        if (const auto first = reading.first_row_of.constFind(barcode); first != reading.first_row_of.constEnd()) {
            row.refusal = ImportRefusal::DuplicateBarcode;
            row.first_row = first.value();
        } else {
            reading.first_row_of.insert(barcode, row.row);
            if (current) {
                // A deleted product's barcode is refused rather than added again. A barcode that
                // names a pack instead of a product is refused too.
                if (current->active == 0)
                    row.refusal = ImportRefusal::DeletedProduct;
                else
                    row.product_id = current->id;
            } else if (Packs::pack_holding_barcode(db, barcode)) {
                row.refusal = ImportRefusal::BarcodeOfPack;
            }
        }
    }
    // A row may change a product's unit only when its stored stock is 0, the same rule commit
    // checks again.
    if (row.refusal == ImportRefusal::None && current && current->unit != row.product.unit && current->stock != 0)
        row.refusal = ImportRefusal::UnitChangeWithStock;
    // Scale codes, then packs, are checked only for rows still accepted. Each check claims its
    // values in the Reading hashes only when it passes.
    if (row.refusal == ImportRefusal::None && row.product.scale_code)
        check_scale_code(db, row, reading.first_row_of_scale_code);
    if (row.refusal == ImportRefusal::None && row.product.packs)
        check_pack_barcodes(db, row, reading.first_row_of);
    if (row.refusal != ImportRefusal::None) {
        row.fate = ImportFate::Refused;
        // A refused row keeps no product values, only its number, reason, detail and the shortened
        // cells for the preview.
        row.product = ImportedProduct();
        row.cells = row_to_show(record.fields);
    } else {
        // Added or Updated is only the preview's view; commit looks the barcode up again and
        // decides anew.
        row.fate = row.product_id != 0 ? ImportFate::Updated : ImportFate::Added;
    }
    _rows.push_back(std::move(row));
    return true;
}

// Counts rows of one fate; commit uses it for the refused count in its summary.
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
        // The ImportProducts permission is checked inside the same write as the changes.
        const Authorized who = authorize(db, actor, {Permission::ImportProducts});
        // The import is one change, with one record: what it did to each product, from what to what.
        QStringList record;
        int added = 0;
        int changed = 0;
        int unchanged = 0;
        for (const ImportRow& row : _rows) {
            if (row.fate == ImportFate::Refused)
                continue;
            // The product is looked up again, locked, inside the write. A row without a barcode is
            // always added, and a barcode stored since the preview turns an Added row into an
            // update.
            const std::optional<ProductRow> current = row.product.barcode.isEmpty()
                ? std::nullopt
                : Catalogue::locked_product_holding(db, row.product.barcode);
            if (!current) {
                const ProductData data = new_product(row.product);
                const std::int64_t id = Catalogue::insert_product(db, data, QStringLiteral("import"), _file_name);
                QString words = QStringLiteral("added ") + Catalogue::added_words(id, data);
                if (row.product.packs) {
                    // A new product's packs are written through replace_packs, the same way as an
                    // update's.
                    if (const std::optional<QString> packs = replace_packs(db, id, *row.product.packs))
                        words += QStringLiteral(", ") + *packs;
                }
                record << words;
                ++added;
                continue;
            }
            // Deleted since the preview: updating it would bring nothing back, adding would clash.
            if (current->active == 0)
                throw StoreError(StoreError::Kind::Refused,
                                 QStringLiteral("The barcode %1 belongs to a product deleted since the preview")
                                     .arg(row.product.barcode)
                                     .toStdString());
            // Its unit or stock changed since the preview: the file's figures would be read in the wrong unit.
            if (current->unit != row.product.unit && current->stock != 0)
                throw StoreError(StoreError::Kind::Refused,
                                 QStringLiteral("\"%1\" still has stock: its unit changes once the stock is 0")
                                     .arg(current->name)
                                     .toStdString());
            // Here the product is active, and its unit is unchanged or its stock is 0. Either
            // refusal above throws out of the write, so nothing of the import is stored.
            const ProductEdit edit = changed_product(row.product, *current);
            const ProductChanges change = Catalogue::changes(*current, edit);
            // A product the edit leaves as it is is not written at all.
            if (change.any()) {
                ProductEdit stored = edit;
                // Amounts equal to the satang stay as stored, to the last digit.
                if (format_2f(stored.price) == format_2f(current->price))
                    stored.price = current->price;
                // A cost the file leaves empty keeps the stored one.
                if (!stored.cost || format_2f(*stored.cost) == format_2f(current->cost))
                    stored.cost = current->cost;
                Catalogue::write_product(db, current->id, stored);
            }
            // The file gives the stock on hand: the ledger takes the difference.
            const std::int64_t stock_change = row.product.stock ? *row.product.stock - current->stock : 0;
            // Example: stored stock 18 and file stock 30 give a ledger entry of +12. With no stock
            // cell the change is 0 and nothing is recorded.
            if (stock_change != 0)
                Catalogue::record_stock_change(db, current->id, stock_change, QStringLiteral("import"), _file_name);
            QStringList words = change.words;
            if (stock_change != 0)
                words << QStringLiteral("stock %1 → %2")
                             .arg(counted_text(current->stock, current->unit),
                                  counted_text(*row.product.stock, row.product.unit));
            if (row.product.packs) {
                if (const std::optional<QString> packs = replace_packs(db, current->id, *row.product.packs))
                    words << *packs;
            }
            // A product whose fields, stock and packs all stayed the same counts as unchanged and
            // gets no line in the record.
            if (words.isEmpty()) {
                ++unchanged;
                continue;
            }
            record << QStringLiteral("changed #%1 %2: %3")
                          .arg(current->id)
                          .arg(current->name, words.join(QStringLiteral("; ")));
            ++changed;
        }
        // The summary line goes first, ahead of one line per added or changed product. Refused
        // rows are counted from the preview.
        record.prepend(QStringLiteral("%1: %2 added, %3 changed, %4 unchanged, %5 rows refused")
                           .arg(_file_name)
                           .arg(added)
                           .arg(changed)
                           .arg(unchanged)
                           .arg(count(ImportFate::Refused)));
        AuditBook::record(db, who, QStringLiteral("products_imported"), record.join(QLatin1Char('\n')));
        // Returns the rows processed; refused rows are not included.
        return added + changed + unchanged;
    });
}

} // namespace kestrova
