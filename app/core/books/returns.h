#pragma once
// Goods taken back without a receipt, at prices the owner agrees to: the return is stored
// whole (see ReturnBook::save_return), then its receipt is written; a receipt that cannot
// be written does not undo a stored return. Screens call this and nothing below it.

#include "core/access/actor.h"
#include "core/sale/receipt_line.h"
#include "core/store/return_book.h"

#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

class Store;
struct ShopSettings;

// A return that is in the store.
struct CompletedReturn {
    ReturnRow goods_back;
    std::vector<ReceiptLine> receipt_lines; // what a receipt printer prints
    QString receipt_text;
    QString receipt_path; // relative, as written
    std::optional<QString> receipt_error; // why the receipt file was not written
    std::optional<QString> receipt_name_taken; // its own name was taken: written as receipt_path
};

// The receipt of a stored return as the customer got it: its own date, lines, money and VAT
// rate, with today's shop details. `copy` marks it as printed again.
std::vector<ReceiptLine> stored_return_lines(const ShopSettings& settings, const ReturnRow& goods_back,
                                             const std::vector<ReturnItemRow>& items, bool copy = false);

class Returns {
public:
    // Receipts are written under `receipts_base` (in its folder "receipts").
    Returns(Store& store, QDir receipts_base);

    // Stores the return, then writes receipts/return_<number>.txt, never over a file that
    // is there. Throws ReturnRefused or PermissionRefused when it is not allowed and
    // StoreError when it could not be stored; nothing of it is then in the store.
    CompletedReturn take_back(const NewReturn& request, const ShopSettings& settings, const Actor& actor);

private:
    Store& _store;
    ReturnBook _book;
    QDir _receipts_base;
};

} // namespace kestrova
