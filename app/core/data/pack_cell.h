#pragma once
// A product's packs in one spreadsheet cell, as the export writes them and the import
// reads them: each pack "barcode:pieces:price", or "barcode:pieces:price:name" with the
// name it has on the receipt, the packs apart by ';'. "8850000000012:12:99.00;
// 8850000000024:24:190.00:carton" is two packs. Blanks around each part are dropped. A
// barcode holds neither ':' nor ';', a name no ';' (the store refuses them).

#include "core/sale/pack.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

struct PackCell {
    std::vector<PackData> packs;
    // Why the cell cannot be read, in the current language, naming the pack and its part;
    // empty when it can.
    QString fault;
};

// An empty cell holds no packs (and no fault).
PackCell read_pack_cell(const QString& cell);
QString pack_cell_text(const std::vector<PackRow>& packs);

} // namespace kestrova
