#include "support/tax_month.h"

#include "core/books/full_tax_invoices.h"
#include "core/books/refunds.h"
#include "core/store/refund_book.h"
#include "core/store/settings_store.h"

#include <QDir>

namespace kestrova::testing {

const Buyer TAX_MONTH_BUYER{QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("99/1 Bang Na-Trat Road, Samut Prakan"),
                            QStringLiteral("0115556789012"), QStringLiteral("00001")};

namespace {

std::int64_t sell_at(TestShop& shop, const QString& till, std::int64_t tea, std::int64_t teas)
{
    shop.store().set_till_name(till);
    return shop.sell({{tea, teas}}).id;
}

void take_back(TestShop& shop, std::int64_t sale, std::int64_t teas, const QString& till, const QString& date)
{
    shop.store().set_till_name(till);
    NewRefund request;
    request.transaction_id = sale;
    request.lines.push_back({shop.store().refunds().get_refundable(sale).lines.front().id, teas});
    request.reason = QStringLiteral("Returned");
    const CompletedRefund done = Refunds(shop.store(), QDir(shop.root()))
                                     .refund(request, shop.store().settings().load(), shop.access().actor());
    shop.exec(QStringLiteral("UPDATE refunds SET date = '%1' WHERE id = %2").arg(date).arg(done.refund.id));
}

} // namespace

// Sale by sale (value before VAT / VAT):
//   abbreviated 000001  28 Feb 23:59:59 front 1 tea                    before the month
//   abbreviated 000002   2 Mar 09:00    front 2 teas   40.00 / 2.80
//   abbreviated 000003   2 Mar 10:00    front 3 teas   60.00 / 4.20    full tax invoice F000001
//   abbreviated 000004   2 Mar 11:00    front 1 tea    20.00 / 1.40
//   abbreviated 000005   2 Mar 12:00    back  5 teas  100.00 / 7.00
//   abbreviated 000006   5 Mar 09:00    back  4 teas   80.00 / 5.60    full tax invoice F000002
//   abbreviated 000007   5 Mar 14:00    front 2 teas   40.00 / 2.80
//   no invoice number    8 Mar 10:00    front 1 tea    20.00 / 1.40    (the mode was off)
//   abbreviated 000008   1 Apr 00:00:00 front 1 tea                    after the month
// Given back: 10 Mar at the back till 1 tea of F000002 (credit note CN000001), at the front
// till 1 tea of 000007 (a plain refund); 12 Mar at the back till 1 tea without a receipt.
void stock_tax_month(TestShop& shop)
{
    shop.set("store_name", "ร้านสมชาย");
    shop.set("store_address", "12 ถนนสุขุมวิท กรุงเทพฯ 10110");
    shop.set("tax_enabled", "1");
    shop.set("tax_rate", "7");
    shop.set("prices_include_vat", "0");
    shop.set("seller_tax_id", "0105551234567");
    shop.set("seller_branch", "00000");
    shop.set("pos_registration", "E051234567890");
    shop.set("tax_invoice_mode", "1");
    const std::int64_t tea = shop.add(QStringLiteral("ชาเขียว"), 20.0, 100);

    // The tills and teas of the sales numbered 000001 to 000007, in that order.
    const std::pair<const char*, std::int64_t> invoiced[]
        = {{"front", 1}, {"front", 2}, {"front", 3}, {"front", 1}, {"back", 5}, {"back", 4}, {"front", 2}};
    std::vector<std::int64_t> sales;
    for (const auto& [till, teas] : invoiced)
        sales.push_back(sell_at(shop, QString::fromLatin1(till), tea, teas));
    shop.set("tax_invoice_mode", "0");
    sales.push_back(sell_at(shop, QStringLiteral("front"), tea, 1));
    shop.set("tax_invoice_mode", "1");
    sales.push_back(sell_at(shop, QStringLiteral("front"), tea, 1));

    FullTaxInvoices invoices(shop.store(), QDir(shop.root()));
    for (const std::int64_t sale : {sales[2], sales[5]})
        invoices.issue(sale, TAX_MONTH_BUYER, shop.store().settings().load(), shop.access().actor());
    take_back(shop, sales[5], 1, QStringLiteral("back"), QStringLiteral("2026-03-10 15:00:00"));
    take_back(shop, sales[6], 1, QStringLiteral("front"), QStringLiteral("2026-03-10 16:00:00"));

    const char* const dates[] = {"2026-02-28 23:59:59", "2026-03-02 09:00:00", "2026-03-02 10:00:00",
                                 "2026-03-02 11:00:00", "2026-03-02 12:00:00", "2026-03-05 09:00:00",
                                 "2026-03-05 14:00:00", "2026-03-08 10:00:00", "2026-04-01 00:00:00"};
    for (std::size_t i = 0; i < sales.size(); ++i)
        shop.exec(QStringLiteral("UPDATE transactions SET date = '%1' WHERE id = %2")
                      .arg(QString::fromLatin1(dates[i]))
                      .arg(sales[i]));

    shop.store().set_till_name(QStringLiteral("back"));
    shop.return_at(QStringLiteral("2026-03-12 16:00:00"), {{tea, 1, 20.0}});
}

} // namespace kestrova::testing
