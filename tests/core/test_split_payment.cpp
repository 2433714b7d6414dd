// A sale paid in parts: cash and PromptPay, or several PromptPay parts. Each part is stored
// with the sale; change comes only from cash; the drawer, the shift and the books count
// each way; a refund goes back by the ways the sale was paid unless the owner chooses one.

#include "core/books/books.h"
#include "core/books/refunds.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/schema.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/sqlite_database.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Parts as the table writes them: "cash 100 500; qr 64.03" is 100.00 in cash handed over
// as 500.00, then 64.03 by PromptPay ("qr 10 12": a PromptPay part said to take 12.00).
Tenders parts_of(const QString& text)
{
    Tenders parts;
    // Parts are split on ';' with empty pieces skipped, so a trailing ';' adds no part; each piece
    // is trimmed before its words are read.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = part.trimmed().split(QLatin1Char(' '));
        Tender tender;
        tender.method = w.at(0) == QLatin1String("cash") ? PaymentType::Cash : PaymentType::PromptPay;
        // The word "nan" is turned into a quiet NaN here so a table row can give a part that is no
        // number.
        tender.amount = w.at(1) == QLatin1String("nan") ? std::numeric_limits<double>::quiet_NaN() : w.at(1).toDouble();
        // A received amount is set only when a third word is given; otherwise the Tender keeps its
        // default.
        if (w.size() > 2)
            tender.received = w.at(2).toDouble();
        parts.push_back(tender);
    }
    return parts;
}

// Writes only each part's way and amount, leaving what was handed over out, so parts compare alike
// whatever cash was received.
QString parts_text(const Tenders& parts)
{
    QStringList text;
    for (const Tender& part : parts)
        text << QStringLiteral("%1 %2").arg(part.method == PaymentType::Cash ? "cash" : "qr", format_2f(part.amount));
    return text.join(QStringLiteral("; "));
}

// The shop of the table: VAT 7% added on top, so that totals have satang. Rice 120.00 and
// soap 33.30: one of each is 153.30 + 10.73 VAT = 164.03.
struct SplitShop {
    // VAT is added on top of prices, each product starts with 10 in stock, and a shift is opened
    // with a float of 500 so shift_figures always has an open shift to read.
    explicit SplitShop(TestShop& shop)
        : shop(shop)
    {
        shop.set("tax_enabled", "1");
        shop.set("prices_include_vat", "0");
        rice = shop.add(QStringLiteral("Rice"), 120.00, 10);
        soap = shop.add(QStringLiteral("Soap"), 33.30, 10);
        shop.store().shifts().open(500, shop.access().actor());
    }

    // Every sale is one rice and one soap, 164.03; the amounts come from SaleAmounts::of with
    // freshly loaded settings, and the parts go to complete_in_parts as given.
    CompletedSale sell(const Tenders& parts)
    {
        Cart cart;
        cart.add(*shop.store().catalogue().get_product_by_id(rice));
        cart.add(*shop.store().catalogue().get_product_by_id(soap));
        const ShopSettings settings = shop.store().settings().load();
        return shop.checkout().complete_in_parts(cart, SaleAmounts::of(cart, settings), parts, settings,
                                                 shop.access().actor());
    }

    // The shift's takings by way and the cash the drawer should hold.
    QString shift_figures()
    {
        const ShiftFigures f = shop.store().shifts().open_shift()->figures;
        return QStringLiteral("sales cash %1 qr %2; refunds cash %3 qr %4; expected %5")
            .arg(format_2f(f.cash_sales), format_2f(f.promptpay_sales), format_2f(f.cash_refunds),
                 format_2f(f.promptpay_refunds), format_2f(f.expected_cash()));
    }

    QString books_figures()
    {
        // The books are read for today only, the day every sale and refund of the test is made.
        const BooksTotals t = BooksReport::read(shop.store(), QDate::currentDate(), QDate::currentDate()).totals;
        return QStringLiteral("sales %1 refunds %2 cash %3 qr %4 revenue %5 vat %6")
            .arg(t.sales)
            .arg(t.refunds)
            .arg(format_2f(t.cash), format_2f(t.promptpay), format_2f(t.revenue), format_2f(t.vat));
    }

    TestShop& shop;
    // Product ids stay 0 only until the constructor adds the products.
    std::int64_t rice = 0;
    std::int64_t soap = 0;
};

// The receipt's lines about the payment, their blanks run together.
QStringList payment_lines(const QString& receipt)
{
    // Lines are collapsed with simplified, so column padding on the receipt does not matter; the
    // "Cash" prefix also keeps lines such as "Cash received:".
    QStringList lines;
    for (const QString& line : receipt.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (simple.startsWith(QLatin1String("Payment:")) || simple.startsWith(QLatin1String("Paid "))
            || simple.startsWith(QLatin1String("Cash")) || simple.startsWith(QLatin1String("PromptPay"))
            || simple.startsWith(QLatin1String("Received:")) || simple.startsWith(QLatin1String("Change:")))
            lines << simple;
    }
    return lines;
}

} // namespace

class TestSplitPayment : public QObject {
    Q_OBJECT
private slots:
    void split_sale_against_hand_worked_figures_data();
    void split_sale_against_hand_worked_figures();
    void refund_of_split_sale_data();
    void refund_of_split_sale();
    void older_store_reads_each_sale_as_one_tender_data() { add_engine_column(); }
    void older_store_reads_each_sale_as_one_tender();
};

void TestSplitPayment::split_sale_against_hand_worked_figures_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("parts");
    // "refused", or the stored parts (position|method|amount|received), the sale's received
    // and change, the shift, the books and the receipt's payment lines.
    QTest::addColumn<QString>("tenders");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("books");
    QTest::addColumn<QStringList>("receipt");
    // The sale is 164.03: 153.30 before VAT, 10.73 VAT. The float is 500.00; the drawer
    // gains the cash part only, never what was handed over for it.
    const QString books_of_one = QStringLiteral("sales 1 refunds 0 cash %1 qr %2 revenue 153.30 vat 10.73");
    for (Engine engine : ENGINES) {
        // The drawer gains the 100.00 cash part: 500 + 100 = 600.00, with no change since exactly
        // 100.00 was handed over.
        engine_row(engine, QStringLiteral("cash and PromptPay"))
            << "cash 100 100; qr 64.03"
            << "1|cash|100|100,2|promptpay|64.03|NULL"
            << "received 100.00 change 0.00"
            << "sales cash 100.00 qr 64.03; refunds cash 0.00 qr 0.00; expected 600.00"
            << books_of_one.arg("100.00", "64.03")
            << QStringList{"Payment: SPLIT",  "Paid in parts:",        "Cash 100.00",
                           "PromptPay 64.03", "Cash received: 100.00", "Change: 0.00"};
        // Friends splitting the bill: the satang left over goes on the first code.
        engine_row(engine, QStringLiteral("two PromptPay parts"))
            << "qr 82.02; qr 82.01"
            << "1|promptpay|82.02|NULL,2|promptpay|82.01|NULL"
            << "received 0.00 change 0.00"
            << "sales cash 0.00 qr 164.03; refunds cash 0.00 qr 0.00; expected 500.00"
            << books_of_one.arg("0.00", "164.03")
            << QStringList{"Payment: SPLIT", "Paid in parts:", "PromptPay 82.02", "PromptPay 82.01"};
        // The parts are stored in the order given, PromptPay first; 1000 handed over for a cash
        // part of 100 gives 900 change, and the drawer still gains only 100.
        engine_row(engine, QStringLiteral("cash handed over beyond its part"))
            << "qr 64.03; cash 100 1000"
            << "1|promptpay|64.03|NULL,2|cash|100|1000"
            << "received 1000.00 change 900.00"
            << "sales cash 100.00 qr 64.03; refunds cash 0.00 qr 0.00; expected 600.00"
            << books_of_one.arg("100.00", "64.03")
            << QStringList{"Payment: SPLIT", "Paid in parts:",          "PromptPay 64.03",
                           "Cash 100.00",    "Cash received: 1,000.00", "Change: 900.00"};
        // 20.00 handed over for a cash part of 14.03 gives 5.97 change; the drawer ends at 500 +
        // 14.03 = 514.03.
        engine_row(engine, QStringLiteral("cash of satang with change"))
            << "cash 14.03 20; qr 150"
            << "1|cash|14.03|20,2|promptpay|150|NULL"
            << "received 20.00 change 5.97"
            << "sales cash 14.03 qr 150.00; refunds cash 0.00 qr 0.00; expected 514.03"
            << books_of_one.arg("14.03", "150.00")
            << QStringList{"Payment: SPLIT",   "Paid in parts:",       "Cash 14.03",
                           "PromptPay 150.00", "Cash received: 20.00", "Change: 5.97"};
        const QString none = QStringLiteral("sales cash 0.00 qr 0.00; refunds cash 0.00 qr 0.00; expected 500.00");
        const QString no_books = QStringLiteral("sales 0 refunds 0 cash 0.00 qr 0.00 revenue 0.00 vat 0.00");
        // A refused row expects no stored parts, the shift at its bare float and empty books.
        const auto refused = [&](const char* name, const char* parts) {
            engine_row(engine, QString::fromLatin1(name)) << parts << "refused"
                                                          << "" << none << no_books << QStringList{};
        };
        refused("parts a satang short", "cash 100 100; qr 64.02");
        refused("parts a satang over", "cash 100 100; qr 64.04");
        refused("a part of 0", "cash 0 0; qr 164.03");
        refused("a part below 0", "cash -10 0; qr 174.03");
        refused("a part that is no number", "cash nan; qr 164.03");
        // 100.004 + 64.026 is 164.03, but neither part is a whole number of satang.
        refused("a part of less than a satang", "cash 100.004 100.004; qr 64.026");
        refused("PromptPay said to take more than its part", "qr 64.03 70; cash 100 100");
        refused("cash handed over short of its part", "cash 100 50; qr 64.03");
        refused("two cash parts", "cash 100 100; cash 64.03 64.03");
        // A sale in parts needs at least two parts, even when one covers the whole total.
        refused("one part only", "qr 164.03");
        // The parts sum to 164.03, yet the cash part is above what one sale may be and the other
        // is negative.
        refused("a part above the most one sale may be", "cash 10000001 10000001; qr -9999836.97");
    }
}

void TestSplitPayment::split_sale_against_hand_worked_figures()
{
    QFETCH(Engine, engine);
    QFETCH(QString, parts);
    QFETCH(QString, tenders);
    QFETCH(QString, cash);
    QFETCH(QString, shift);
    QFETCH(QString, books);
    QFETCH(QStringList, receipt);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    SplitShop split(shop);

    // A refused sale must store no transaction and no part, and leave the stock untouched.
    if (tenders == QLatin1String("refused")) {
        QVERIFY_THROWS_EXCEPTION(SaleRefused, split.sell(parts_of(parts)));
        QCOMPARE(shop.count(QStringLiteral("transactions")), 0);
        QCOMPARE(shop.count(QStringLiteral("sale_tenders")), 0);
        QCOMPARE(shop.store().catalogue().get_product_by_id(split.rice)->stock, 10);
    } else {
        const CompletedSale sale = split.sell(parts_of(parts));
        // The sale returns its parts exactly as they were asked for.
        QCOMPARE(parts_text(sale.tenders), parts_text(parts_of(parts)));
        // A PromptPay part stores NULL for what was received; positions count from 1 in the given
        // order.
        QCOMPARE(shop.rows(QStringLiteral("SELECT position, method, amount, received FROM sale_tenders"
                                          " WHERE transaction_id = %1 ORDER BY position")
                               .arg(sale.id)),
                 tenders);
        // The transaction itself is marked with SPLIT_CODE rather than either way.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT payment_type FROM transactions")), SPLIT_CODE);
        const TransactionRow row = *shop.store().sales().get_transaction(sale.id);
        // The sale's received and change are those of the cash part only; with no cash part both
        // are 0.00.
        QCOMPARE(QStringLiteral("received %1 change %2").arg(format_2f(row.received), format_2f(row.change_given)),
                 cash);
        QCOMPARE(parts_text(row.paid_by()), parts_text(parts_of(parts)));
        QCOMPARE(format_2f(row.total), QStringLiteral("164.03"));
        // The sale took one rice from the 10 in stock.
        QCOMPARE(shop.store().catalogue().get_product_by_id(split.rice)->stock, 9);
        QCOMPARE(payment_lines(shop.receipt_text(sale.id)), receipt);
        // A reprint reads the parts back from the store.
        const ShopSettings settings = shop.store().settings().load();
        // The reprint is built only from the stored row and items, so it must read the parts back
        // from the store to match the first receipt.
        const QString reprint
            = receipt_text(stored_receipt_lines(settings, row, shop.store().sales().get_transaction_items(sale.id)));
        QCOMPARE(payment_lines(reprint), receipt);
    }
    // The shift and the books are checked in both branches; for a refused sale they must show
    // nothing beyond the float.
    QCOMPARE(split.shift_figures(), shift);
    QCOMPARE(split.books_figures(), books);
}

void TestSplitPayment::refund_of_split_sale_data()
{
    QTest::addColumn<Engine>("engine");
    // Refunds one after the other: "rice" or "soap" (one each), "as paid" or "cash"/"qr"
    // for all of it by that way, as the owner chose.
    QTest::addColumn<QStringList>("refunds");
    QTest::addColumn<QStringList>("paid_back"); // each refund's parts
    QTest::addColumn<QString>("methods"); // as stored
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("books");
    // The sale: 100.00 cash + 64.03 PromptPay. Rice back is 120.00 + 8.40 VAT = 128.40;
    // then the soap, the rest of the sale: 33.30 + 2.33 = 35.63.
    for (Engine engine : ENGINES) {
        // PromptPay first, up to what it paid: 64.03, then 64.37 from the drawer. The soap
        // after it finds the PromptPay part paid back whole: all 35.63 in cash.
        engine_row(engine, QStringLiteral("back by the ways paid, PromptPay first"))
            << QStringList{"rice as paid", "soap as paid"} << QStringList{"qr 64.03; cash 64.37", "cash 35.63"}
            << "split,cash"
            << "sales cash 100.00 qr 64.03; refunds cash 100.00 qr 64.03; expected 500.00"
            << "sales 1 refunds 2 cash 0.00 qr 0.00 revenue 0.00 vat 0.00";
        // Voiding the whole sale as paid gives each part back in full: 64.03 by PromptPay and
        // 100.00 from the drawer.
        engine_row(engine, QStringLiteral("a void goes back part for part"))
            << QStringList{"all as paid"} << QStringList{"qr 64.03; cash 100.00"} << "split"
            << "sales cash 100.00 qr 64.03; refunds cash 100.00 qr 64.03; expected 500.00"
            << "sales 1 refunds 1 cash 0.00 qr 0.00 revenue 0.00 vat 0.00";
        // All 128.40 leaves the drawer, 500 + 100 − 128.40 = 471.60; in the books cash goes to
        // −28.40 while PromptPay keeps its 64.03, and the soap's 33.30 and 2.33 VAT remain.
        engine_row(engine, QStringLiteral("the owner hands all of it back in cash"))
            << QStringList{"rice cash"} << QStringList{"cash 128.40"} << "cash"
            << "sales cash 100.00 qr 64.03; refunds cash 128.40 qr 0.00; expected 471.60"
            << "sales 1 refunds 1 cash -28.40 qr 64.03 revenue 33.30 vat 2.33";
        // PromptPay first: the owner's cash refund left that part whole.
        engine_row(engine, QStringLiteral("as paid after the owner chose cash"))
            << QStringList{"rice cash", "soap as paid"} << QStringList{"cash 128.40", "qr 35.63"} << "cash,promptpay"
            << "sales cash 100.00 qr 64.03; refunds cash 128.40 qr 35.63; expected 471.60"
            << "sales 1 refunds 2 cash -28.40 qr 28.40 revenue 0.00 vat 0.00";
        // What the owner's PromptPay refund gave back counts against that part: of the
        // rice's 128.40, PromptPay takes the 28.40 it has left, the drawer the rest.
        engine_row(engine, QStringLiteral("as paid after the owner chose PromptPay"))
            << QStringList{"soap qr", "rice as paid"} << QStringList{"qr 35.63", "qr 28.40; cash 100.00"}
            << "promptpay,split"
            << "sales cash 100.00 qr 64.03; refunds cash 100.00 qr 64.03; expected 500.00"
            << "sales 1 refunds 2 cash 0.00 qr 0.00 revenue 0.00 vat 0.00";
        // Only the soap goes back, 35.63 by PromptPay: the drawer keeps its 600.00, and the books
        // show 64.03 − 35.63 = 28.40 by PromptPay with the rice's 120.00 and 8.40 VAT left.
        engine_row(engine, QStringLiteral("the owner hands it back by PromptPay"))
            << QStringList{"soap qr"} << QStringList{"qr 35.63"} << "promptpay"
            << "sales cash 100.00 qr 64.03; refunds cash 0.00 qr 35.63; expected 600.00"
            << "sales 1 refunds 1 cash 100.00 qr 28.40 revenue 120.00 vat 8.40";
    }
}

void TestSplitPayment::refund_of_split_sale()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, refunds);
    QFETCH(QStringList, paid_back);
    QFETCH(QString, methods);
    QFETCH(QString, shift);
    QFETCH(QString, books);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    SplitShop split(shop);
    // Every row refunds the same sale: 100.00 in cash and 64.03 by PromptPay.
    const CompletedSale sale = split.sell(parts_of(QStringLiteral("cash 100 100; qr 64.03")));
    const std::vector<TransactionItemRow> lines = shop.store().sales().get_transaction_items(sale.id);

    Refunds refunder(shop.store(), QDir(shop.root()));
    const ShopSettings settings = shop.store().settings().load();
    QStringList got;
    for (const QString& step : refunds) {
        const QStringList w = step.split(QLatin1Char(' '));
        NewRefund request;
        request.transaction_id = sale.id;
        request.reason = QStringLiteral("Damaged");
        // "all" takes every line of the sale; otherwise a line is taken when its lowercased name
        // is the step's first word, always for one unit.
        for (const TransactionItemRow& line : lines) {
            if (w.at(0) == QLatin1String("all") || line.name.toLower() == w.at(0))
                request.lines.push_back({line.id, 1});
        }
        // For "as paid" the method is still set, to cash, since only "qr" gives PromptPay; the
        // rows expect the parts to follow the sale's ways all the same.
        request.as_paid = w.at(1) == QLatin1String("as");
        request.method = w.at(1) == QLatin1String("qr") ? PaymentType::PromptPay : PaymentType::Cash;
        const CompletedRefund done = refunder.refund(request, settings, shop.access().actor());
        got << parts_text(done.refund.paid_back_by());
        // Its receipt lists the parts it went back in.
        if (done.refund.tenders.size() > 1) {
            for (const Tender& part : done.refund.tenders)
                QVERIFY2(done.receipt_text.contains(_left_right(
                             part.method == PaymentType::Cash ? "  Cash" : "  PromptPay", format_money(part.amount))),
                         qPrintable(done.receipt_text));
        }
    }
    QCOMPARE(got, paid_back);
    // The stored method of each refund, in the order made: "split" for one paid back in several
    // ways.
    QCOMPARE(shop.rows(QStringLiteral("SELECT method FROM refunds ORDER BY id")), methods);
    // Read back from the store as they were made.
    QStringList stored;
    // Reading the refunds back from the store must give the same parts as each refund returned
    // when it was made.
    for (const RefundRow& refund : shop.store().refunds().get_refunds_of_sale(sale.id))
        stored << parts_text(refund.paid_back_by());
    QCOMPARE(stored, paid_back);
    QCOMPARE(split.shift_figures(), shift);
    QCOMPARE(split.books_figures(), books);
}

void TestSplitPayment::older_store_reads_each_sale_as_one_tender()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pos.db"));
    // Declared outside the block so that a server database, when the engine needs one, outlives
    // the block and can be opened again below.
    std::unique_ptr<TestDatabase> server;
    {
        // The inner block closes this connection before the store is opened on the same database.
        std::unique_ptr<SqlDatabase> db = open_empty_store(engine, file, server);
        // The version before sales could be paid in parts: one sale in cash with change,
        // one by PromptPay, one refunded in cash.
        migrate(*db, 17);
        // One tea at 15: sale 1 is 3 teas, 45.00 in cash with 100 received and 55 change; sale 2
        // is 2 teas, 30.00 by PromptPay; then 15.00 of sale 1 goes back in cash.
        db->execute(QStringLiteral("INSERT INTO products (name, price, stock) VALUES ('Tea', 15, 10)"));
        db->execute(QStringLiteral(
            "INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type, received, change_given)"
            " VALUES ('2026-03-02 10:00:00', 45, 0, 0, 45, 'cash', 100, 55),"
            " ('2026-03-02 11:00:00', 30, 0, 0, 30, 'promptpay', 30, 0)"));
        db->execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                   " subtotal) VALUES (1, 1, 3, 15, 45), (2, 1, 2, 15, 30)"));
        db->execute(QStringLiteral("INSERT INTO refunds (transaction_id, date, kind, subtotal, discount, tax, total,"
                                   " method, reason, units_left) VALUES (1, '2026-03-02 12:00:00', 'refund', 15, 0,"
                                   " 0, 15, 'cash', 'Broken', 2)"));
    }
    auto store = engine == Engine::SQLite ? Store::open_sqlite(file) : Store::open_postgres(server->config());
    // A sale stored before tenders existed reads as one part of its whole total by its one way.
    QCOMPARE(parts_text(store->sales().get_transaction(1)->paid_by()), QStringLiteral("cash 45.00"));
    // The received amount of such a sale is carried into its single cash part.
    QCOMPARE(store->sales().get_transaction(1)->paid_by().front().received, std::optional<double>(100.0));
    QCOMPARE(parts_text(store->sales().get_transaction(2)->paid_by()), QStringLiteral("qr 30.00"));
    QCOMPARE(parts_text(store->refunds().get_refunds_of_sale(1).front().paid_back_by()), QStringLiteral("cash 15.00"));
    // Cash 45 − 15 = 30.00, PromptPay 30.00, revenue 45 + 30 − 15 = 60.00.
    const BooksTotals totals = BooksReport::read(*store, QDate(2026, 3, 2), QDate(2026, 3, 2)).totals;
    QCOMPARE(format_2f(totals.cash), QStringLiteral("30.00"));
    QCOMPARE(format_2f(totals.promptpay), QStringLiteral("30.00"));
    QCOMPARE(format_2f(totals.revenue), QStringLiteral("60.00"));
    // Its receipt reads as it always did.
    const ShopSettings settings = store->settings().load();
    const QString receipt = receipt_text(
        stored_receipt_lines(settings, *store->sales().get_transaction(1), store->sales().get_transaction_items(1)));
    // A sale with one way prints its way, the cash received and the change, with no parts section.
    QCOMPARE(payment_lines(receipt), (QStringList{"Payment: CASH", "Received: 100.00", "Change: 55.00"}));
}

KESTROVA_TEST_MAIN(TestSplitPayment)
#include "test_split_payment.moc"
