#pragma once
// Products from a spreadsheet: a CSV file whose first row names its columns. First a
// preview that gives every row its fate (added, updated by barcode, or refused and why)
// and stores nothing; then, once the owner confirms, every accepted row stored in one
// unit of work: all of them or none.
//
// Columns (the header's names, in any order, any case; other columns are ignored):
//   barcode    บาร์โค้ด                      a product with this barcode is updated
//   name       ชื่อ, ชื่อสินค้า, สินค้า          required
//   price      ราคา, ราคาขาย                 required, a number of at least 0
//   cost       ต้นทุน, ราคาทุน, ทุนสินค้า      a number of at least 0
//   unit       หน่วย, หน่วยขาย                "piece" or "kg"; empty or no column: a new
//                                           product is sold by the piece, an updated one
//                                           keeps its unit (a unit changes only while the
//                                           product's stock is 0)
//   scale_code รหัสเครื่องชั่ง                  the item code a label scale prints, 1 to 10
//                                           digits, one product's only
//   stock      สต็อก, คงเหลือ, จำนวน          at least 0, in the product's unit: whole
//   min_stock  สต็อกขั้นต่ำ, ขั้นต่ำ             pieces, or kilograms to the gram ("12.500")
//   category   หมวดหมู่
//   packs      แพ็ค                          the product's packs (see pack_cell.h); when
//                                           given, they replace the product's packs
// An empty optional cell leaves an updated product's value as it is, and gives a new
// product the usual default. Prices and costs are kept to the satang. A cell that an
// export kept from being read as a formula (a quote before it) is read as it was typed.
//
// Bounds: a file of at most 16 MB (CsvReader) and MAX_ROWS rows; a name, barcode and
// category of at most MAX_NAME_LENGTH, MAX_BARCODE_LENGTH, MAX_CATEGORY_LENGTH characters;
// prices and costs up to MAX_AMOUNT; stock and minimum up to MAX_STOCK; no control
// character (a NUL above all) in what is read. A row out of bounds is refused with its
// reason; a file out of bounds is refused whole, as soon as that is known, and what the
// preview keeps never grows with the file.

#include "core/access/actor.h"
#include "core/data/csv_reader.h"
#include "core/sale/pack.h"
#include "core/store/records.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

// A file that cannot be imported at all: unreadable, not CSV, out of bounds, or without
// the columns every row needs. The message is in the current language.
class ImportRefused : public std::runtime_error {
public:
    explicit ImportRefused(const QString& why)
        : std::runtime_error(why.toStdString())
    {
    }
};

enum class ImportFate { Added, Updated, Refused };

enum class ImportRefusal {
    None,
    EmptyName,
    PriceNotNumber,
    NegativePrice,
    CostNotNumber,
    StockNotWhole,
    NegativeStock,
    MinStockNotWhole,
    DuplicateBarcode, // the barcode is on an earlier row of the file
    DeletedProduct, // the barcode belongs to a deleted product
    NameTooLong,
    BarcodeTooLong,
    CategoryTooLong,
    PriceTooLarge,
    CostTooLarge,
    StockTooLarge,
    MinStockTooLarge,
    ControlCharacter, // a NUL or another control character in a cell that is read
    BadPacks, // the packs cell cannot be read, or names a barcode taken (see detail)
    BarcodeOfPack, // the barcode is a pack's
    UnknownUnit, // the unit is neither "piece" nor "kg"
    StockNotKilograms, // a product sold by the kilogram: not kilograms to the gram
    MinStockNotKilograms,
    BadScaleCode, // not 1 to MAX_SCALE_CODE_LENGTH digits
    ScaleCodeTaken, // another product's, deleted ones included (detail: its name)
    DuplicateScaleCode, // the scale code is on an earlier row of the file
    UnitChangeWithStock, // the unit of a product that still has stock
};

// The values a row gives; an absent optional is a cell that was empty or a column the
// file does not have.
struct ImportedProduct {
    QString barcode; // empty: none
    QString name;
    double price = 0.0;
    std::optional<double> cost;
    SaleUnit unit = SaleUnit::Piece; // the file's, or else the updated product's, or a piece
    std::optional<QString> scale_code; // none: an updated product's stays as it is
    std::optional<std::int64_t> stock; // counting units of `unit`
    std::optional<std::int64_t> min_stock;
    std::optional<QString> category;
    std::optional<std::vector<PackData>> packs; // none: the product's packs stay as they are
};

struct ImportRow {
    int row = 0; // as a spreadsheet numbers it: the header is row 1
    ImportFate fate = ImportFate::Refused;
    ImportRefusal refusal = ImportRefusal::None;
    int first_row = 0; // DuplicateBarcode, DuplicateScaleCode: the row that has it first
    // BadPacks: what is wrong with the cell, in the current language; ScaleCodeTaken: the
    // holder's name; StockTooLarge, MinStockTooLarge: the most, in the product's unit.
    QString detail;
    QStringList cells; // Refused: the start of the row as read, to find it by
    ImportedProduct product; // accepted rows
    std::int64_t product_id = 0; // Updated: the product it updates

    // Why the row is refused, in the current language; empty when it is not.
    QString reason() const;
};

class ProductImport {
public:
    // The most rows of products a file may have.
    static constexpr int MAX_ROWS = 50000;

    // Reads `file` and decides each row's fate against the store as it is now. Stores
    // nothing. Throws ImportRefused.
    static ProductImport preview(Store& store, const QString& file);
    // The same for records already read (the first naming the columns).
    static ProductImport preview(Store& store, const std::vector<CsvReader::Record>& records,
                                 CsvReader::Encoding encoding = CsvReader::Encoding::Utf8);

    const std::vector<ImportRow>& rows() const { return _rows; }
    int count(ImportFate fate) const;
    CsvReader::Encoding encoding() const { return _encoding; }
    // Header names that are none of the columns above (their cells are not read).
    const QStringList& ignored_columns() const { return _ignored; }

    // Stores every accepted row in one unit of work and returns how many. Barcodes are
    // looked up again inside it, so a product another till added since the preview is
    // updated, not added twice. A changed stock figure goes in as a ledger row ("import").
    // The import's one audit row names what it did to each product, from what to what.
    // Needs Permission::ImportProducts. Throws StoreError or PermissionRefused; nothing is
    // then stored.
    int commit(Store& store, const Actor& actor) const;

private:
    struct Reading;
    bool take(SqlDatabase& db, const CsvReader::Record& record, Reading& reading);

    std::vector<ImportRow> _rows;
    CsvReader::Encoding _encoding = CsvReader::Encoding::Utf8;
    QStringList _ignored;
    QString _file_name;
};

} // namespace kestrova
