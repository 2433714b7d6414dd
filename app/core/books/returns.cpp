#include "core/books/returns.h"

#include "core/console.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/store.h"

namespace kestrova {

Returns::Returns(Store& store, QDir receipts_base)
    : _store(store)
    , _book(store)
    , _receipts_base(std::move(receipts_base))
{
}

CompletedReturn Returns::take_back(const NewReturn& request, const ShopSettings& settings, const Actor& actor)
{
    CompletedReturn done;
    done.goods_back = _book.save_return(request, actor);

    // The return is stored from here on: its receipt is written from what was stored.
    try {
        std::vector<ReceiptItem> items;
        for (const ReturnItemRow& line : _book.get_return_items(done.goods_back.id))
            items.push_back(ReceiptItem{line.name, line.quantity, line.unit_price, line.subtotal});
        const ReturnRow& row = done.goods_back;
        const ReceiptReturn receipt{row.number, row.method, row.subtotal, row.tax, row.total, row.reason, row.tax_rate};
        done.receipt_lines = return_receipt_lines(settings, receipt, items, stored_time(row.date));
        done.receipt_text = receipt_text(done.receipt_lines);
        QString taken;
        done.receipt_path = save_return_receipt_to_file(done.receipt_text, row.number, _receipts_base, &taken);
        if (!taken.isEmpty())
            done.receipt_name_taken = taken;
    } catch (const std::exception& e) {
        console_failure(QStringLiteral("Return"),
                        QStringLiteral("Receipt of return #%1 not written").arg(done.goods_back.number), e);
        done.receipt_error = QString::fromUtf8(e.what());
    }
    return done;
}

} // namespace kestrova
