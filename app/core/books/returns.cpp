#include "core/books/returns.h"

#include "core/console.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/store.h"

namespace kestrova {

std::vector<ReceiptLine> stored_return_lines(const ShopSettings& settings, const ReturnRow& goods_back,
                                             const std::vector<ReturnItemRow>& items, bool copy)
{
    std::vector<ReceiptItem> receipt_items;
    for (const ReturnItemRow& line : items)
        receipt_items.push_back(ReceiptItem{line.name, line.quantity, line.unit_price, line.subtotal, false, line.weighed});
    ReceiptReturn receipt{goods_back.number, goods_back.method, goods_back.subtotal, goods_back.tax,
                          goods_back.total,  goods_back.reason, goods_back.tax_rate};
    receipt.copy = copy;
    return return_receipt_lines(settings, receipt, receipt_items, stored_time(goods_back.date));
}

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
        const ReturnRow& row = done.goods_back;
        done.receipt_lines = stored_return_lines(settings, row, _book.get_return_items(row.id));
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
