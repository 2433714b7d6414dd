// Goods taken back without a receipt: the owner's to allow, stored whole with the stock
// they bring back, a numbered document of their own whose number never comes round again,
// money out of the drawer and out of the books, and a receipt file never written over.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/books.h"
#include "core/books/cash_count.h"
#include "core/books/reprints.h"
#include "core/books/returns.h"
#include "core/books/shift_report.h"
#include "core/money.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/store/return_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

const QString OWNER_PIN = QStringLiteral("2580");
const QString CASHIER_PIN = QStringLiteral("1397");

struct Goods {
    std::int64_t kettle = 0; // 50.00, cost 30.00
    std::int64_t fan = 0; // 33.00, cost 20.00
};

Goods stock_goods(TestShop& shop)
{
    shop.set("store_name", "My Store");
    Goods goods;
    goods.kettle = shop.add({.name = "Electric kettle", .price = 50, .stock = 5, .barcode = "8850001", .cost = 30});
    goods.fan = shop.add({.name = "Desk fan", .price = 33, .stock = 2, .barcode = "8850002", .cost = 20});
    return goods;
}

NewReturn return_of(std::vector<ReturnLineRequest> lines, const QString& reason = QStringLiteral("Came back sealed"),
                    PaymentType method = PaymentType::Cash)
{
    NewReturn request;
    request.lines = std::move(lines);
    request.reason = reason;
    request.method = method;
    return request;
}

// Everything a return may change, as text.
QString return_state(TestShop& shop)
{
    return QStringList({shop.rows("SELECT id, stock FROM products ORDER BY id"),
                        shop.rows("SELECT (SELECT COUNT(*) FROM returns), (SELECT COUNT(*) FROM return_items),"
                                  " (SELECT COUNT(*) FROM stock_logs), (SELECT COUNT(*) FROM audit_log)"),
                        shop.rows("SELECT last_number FROM document_numbers WHERE series = 'return'")})
        .join(QStringLiteral(" / "));
}

Returns returns_of(TestShop& shop)
{
    return Returns(shop.store(), QDir(shop.root()));
}

ShopSettings settings_of(TestShop& shop)
{
    return shop.store().settings().load();
}

} // namespace

class TestReturns : public QObject {
    Q_OBJECT
private slots:
    void only_the_owner_takes_goods_back_data();
    void only_the_owner_takes_goods_back();
    void refused_returns_leave_everything_as_it_was_data();
    void refused_returns_leave_everything_as_it_was();
    void numbers_never_come_round_again_data() { add_engine_column(); }
    void numbers_never_come_round_again();
    void vat_is_handed_back_as_it_was_charged_data();
    void vat_is_handed_back_as_it_was_charged();
    void cash_returns_leave_the_drawer_data() { add_engine_column(); }
    void cash_returns_leave_the_drawer();
    void books_count_returns_as_refunds_data() { add_engine_column(); }
    void books_count_returns_as_refunds();
    void best_products_are_net_of_returns_data() { add_engine_column(); }
    void best_products_are_net_of_returns();
    void receipt_is_written_never_over_a_file_data() { add_engine_column(); }
    void receipt_is_written_never_over_a_file();
    void reprint_is_the_receipt_marked_as_a_copy_data() { add_engine_column(); }
    void reprint_is_the_receipt_marked_as_a_copy();
};

void TestReturns::only_the_owner_takes_goods_back_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("recorded"); // user_name|approved_by_name|till of the audit row
    for (Engine engine : ENGINES) {
        engine_row(engine, QStringLiteral("PINs off")) << "pins off" << true << "NULL|NULL|Till 1";
        engine_row(engine, QStringLiteral("owner signed in")) << "owner" << true << "Malee|NULL|Till 1";
        engine_row(engine, QStringLiteral("cashier with the owner's approval"))
            << "approved cashier" << true << "Nok|Malee|Till 1";
        engine_row(engine, QStringLiteral("cashier alone")) << "cashier" << false << "";
        engine_row(engine, QStringLiteral("approval for another action")) << "other approval" << false << "";
        engine_row(engine, QStringLiteral("locked till, nobody signed in")) << "nobody" << false << "";
    }
}

void TestReturns::only_the_owner_takes_goods_back()
{
    QFETCH(Engine, engine);
    QFETCH(QString, who);
    QFETCH(bool, stored);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    shop.store().set_till_name(QStringLiteral("Till 1"));
    const Goods goods = stock_goods(shop);
    Access& access = shop.access();
    std::optional<Approval> approval;
    if (who != QLatin1String("pins off")) {
        const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
        if (who == QLatin1String("owner"))
            access.sign_in(staff.owner, OWNER_PIN);
        else if (who != QLatin1String("nobody"))
            access.sign_in(staff.cashier, CASHIER_PIN);
        if (who == QLatin1String("approved cashier"))
            approval = access.approve(OWNER_PIN, {Permission::Refund});
        else if (who == QLatin1String("other approval"))
            approval = access.approve(OWNER_PIN, {Permission::AdjustStock});
    }
    const Actor actor = access.actor(approval);
    const QString before = return_state(shop);
    const QString audit_before = shop.scalar("SELECT COUNT(*) FROM audit_log");

    const NewReturn request = return_of({{goods.kettle, 2, 45.0}});
    if (!stored) {
        QVERIFY_THROWS_EXCEPTION(PermissionRefused, ReturnBook(shop.store()).save_return(request, actor));
        QCOMPARE(return_state(shop), before);
        return;
    }
    const ReturnRow row = ReturnBook(shop.store()).save_return(request, actor);
    QCOMPARE(row.number, 1);
    QCOMPARE(row.total, 90.0);
    QCOMPARE(shop.scalar("SELECT stock FROM products WHERE id = " + QString::number(goods.kettle)), QString("7"));
    QCOMPARE(shop.rows("SELECT change, reason, note FROM stock_logs ORDER BY id DESC LIMIT 1"),
             QString("2|return|Return #1 without a receipt"));
    QCOMPARE(shop.rows("SELECT number, till, method, subtotal, tax, total, reason FROM returns"),
             QString("1|Till 1|cash|90|0|90|Came back sealed"));
    QCOMPARE(shop.rows("SELECT product_id, quantity, unit_price, subtotal, unit_cost FROM return_items"),
             QString("%1|2|45|90|30").arg(goods.kettle));
    // Exactly one record, written with the return.
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM audit_log").toInt(), audit_before.toInt() + 1);
    QCOMPARE(
        shop.rows("SELECT action, detail, user_name, approved_by_name, till FROM audit_log ORDER BY id DESC LIMIT 1"),
        QString("return_without_receipt|#1: 1 line(s), 90.00 by cash (Came back sealed)|") + recorded);

    // An approval is for one return: the next one needs the owner again.
    if (who == QLatin1String("approved cashier")) {
        const QString after_one = return_state(shop);
        QVERIFY_THROWS_EXCEPTION(PermissionRefused, ReturnBook(shop.store()).save_return(request, actor));
        QCOMPARE(return_state(shop), after_one);
        return;
    }
    QCOMPARE(ReturnBook(shop.store()).save_return(request, actor).number, 2);
}

void TestReturns::refused_returns_leave_everything_as_it_was_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qlonglong>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("message");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Engine engine : ENGINES) {
        engine_row(engine, QStringLiteral("no reason"))
            << "   " << 1LL << 50.0 << int(ReturnRefused::Why::NoReason) << "A return needs a reason";
        engine_row(engine, QStringLiteral("no line"))
            << "Broken" << 0LL << 50.0 << int(ReturnRefused::Why::NothingToReturn) << "The return takes back nothing";
        engine_row(engine, QStringLiteral("a line of no units"))
            << "Broken" << -100LL << 50.0 << int(ReturnRefused::Why::BadQuantity)
            << "A return line takes back 1 to 999 units, not 0";
        engine_row(engine, QStringLiteral("fewer than no units"))
            << "Broken" << -1LL << 50.0 << int(ReturnRefused::Why::BadQuantity)
            << "A return line takes back 1 to 999 units, not -1";
        engine_row(engine, QStringLiteral("more units than a cart line holds"))
            << "Broken" << 1000LL << 50.0 << int(ReturnRefused::Why::BadQuantity)
            << "A return line takes back 1 to 999 units, not 1000";
        engine_row(engine, QStringLiteral("price below 0"))
            << "Broken" << 1LL << -0.01 << int(ReturnRefused::Why::BadPrice)
            << "A price given back must be from 0 to 10,000,000.00, not -0.01";
        engine_row(engine, QStringLiteral("price beyond the largest amount"))
            << "Broken" << 1LL << 10'000'000.01 << int(ReturnRefused::Why::BadPrice)
            << "A price given back must be from 0 to 10,000,000.00, not 10000000.01";
        engine_row(engine, QStringLiteral("price no number"))
            << "Broken" << 1LL << nan << int(ReturnRefused::Why::BadPrice)
            << "A price given back must be from 0 to 10,000,000.00, not nan";
        engine_row(engine, QStringLiteral("lines beyond the largest amount together"))
            << "Broken" << 2LL << 6'000'000.0 << int(ReturnRefused::Why::TooMuch)
            << "A return cannot hand back more than 10,000,000.00 (this one: 12,000,050.00)";
        engine_row(engine, QStringLiteral("no such product"))
            << "Broken" << 99LL << 50.0 << int(ReturnRefused::Why::NoSuchProduct)
            << "Product #99 is not in the catalogue";
    }
}

void TestReturns::refused_returns_leave_everything_as_it_was()
{
    QFETCH(Engine, engine);
    QFETCH(QString, reason);
    QFETCH(qlonglong, quantity);
    QFETCH(double, price);
    QFETCH(int, why);
    QFETCH(QString, message);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
    shop.access().sign_in(staff.cashier, CASHIER_PIN);
    // The cashier with the owner's approval: the refusal must not use it up.
    const Actor actor = shop.access().actor(shop.access().approve(OWNER_PIN, {Permission::Refund}));
    const QString before = return_state(shop);

    NewReturn request = return_of({{goods.kettle, 1, 50.0}, {goods.fan, quantity, price}}, reason);
    if (quantity == 0)
        request.lines.clear();
    else if (quantity == -100)
        request.lines[1].quantity = 0;
    else if (quantity == 99)
        request.lines[1] = {99, 1, price};
    try {
        ReturnBook(shop.store()).save_return(request, actor);
        QFAIL("the return was stored");
    } catch (const ReturnRefused& refused) {
        QCOMPARE(int(refused.why), why);
        QCOMPARE(refused.kind(), StoreError::Kind::Refused);
        QCOMPARE(QString::fromUtf8(refused.what()), message);
    }
    QCOMPARE(return_state(shop), before);

    // The approval is still good, and the refused return took no number: the first stored is #1.
    const ReturnRow row = ReturnBook(shop.store()).save_return(return_of({{goods.fan, 1, 33.0}}), actor);
    QCOMPARE(row.number, 1);
}

void TestReturns::numbers_never_come_round_again()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    const Actor nobody = shop.access().actor();
    QCOMPARE(ReturnBook(shop.store()).save_return(return_of({{goods.fan, 1, 33.0}}), nobody).number, 1);
    QCOMPARE(ReturnBook(shop.store()).save_return(return_of({{goods.fan, 1, 33.0}}), nobody).number, 2);
    // A counter set back by hand, and a restart that heals the counters: the next number is
    // above the highest issued, never one of them again.
    shop.exec("UPDATE document_numbers SET last_number = 0 WHERE series = 'return'");
    QCOMPARE(ReturnBook(shop.store()).save_return(return_of({{goods.fan, 1, 33.0}}), nobody).number, 3);
    shop.exec("UPDATE document_numbers SET last_number = 1 WHERE series = 'return'");
    shop.restart();
    QCOMPARE(shop.scalar("SELECT last_number FROM document_numbers WHERE series = 'return'"), QString("3"));
    QCOMPARE(ReturnBook(shop.store()).save_return(return_of({{goods.fan, 1, 33.0}}), shop.access().actor()).number, 4);
    QCOMPARE(shop.rows("SELECT number FROM returns ORDER BY id"), QString("1,2,3,4"));
    // A sale and a refund do not take numbers of this series, nor it of theirs.
    shop.sell({{goods.kettle, 1}});
    QCOMPARE(ReturnBook(shop.store()).save_return(return_of({{goods.fan, 1, 33.0}}), shop.access().actor()).number, 5);
}

void TestReturns::vat_is_handed_back_as_it_was_charged_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("figures"); // subtotal|tax|total|tax_rate as stored
    for (Engine engine : ENGINES) {
        // 2 kettles at 50.00 and a fan at 33.00: 133.00.
        engine_row(engine, QStringLiteral("VAT off")) << "off"
                                                      << "133|0|133|NULL";
        // 133.00 x 7% = 9.31 on top.
        engine_row(engine, QStringLiteral("VAT on top")) << "on top"
                                                         << "133|9.31|142.31|7";
        // 133.00 x 7 / 107 = 8.7009... within.
        engine_row(engine, QStringLiteral("VAT within the prices")) << "within"
                                                                    << "133|8.7|133|7";
    }
}

void TestReturns::vat_is_handed_back_as_it_was_charged()
{
    QFETCH(Engine, engine);
    QFETCH(QString, vat);
    QFETCH(QString, figures);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    shop.set("tax_rate", "7");
    shop.set("tax_enabled", vat == QLatin1String("off") ? "0" : "1");
    shop.set("prices_include_vat", vat == QLatin1String("within") ? "1" : "0");
    const std::vector<ReturnLineRequest> lines = {{goods.kettle, 2, 50.0}, {goods.fan, 1, 33.0}};
    const ReturnAmounts shown = ReturnAmounts::of(lines, settings_of(shop));
    const ReturnRow row = ReturnBook(shop.store()).save_return(return_of(lines), shop.access().actor());
    QCOMPARE(shop.rows("SELECT subtotal, tax, total, tax_rate FROM returns"), figures);
    // What the screen shows before is what is stored.
    QCOMPARE(shown.total, row.total);
    QCOMPARE(shown.tax, row.tax);
}

void TestReturns::cash_returns_leave_the_drawer()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    ShiftBook& shifts = shop.store().shifts();
    shifts.open(500, shop.access().actor());
    shop.sell({{goods.kettle, 2}}); // 100.00 cash
    ReturnBook book(shop.store());
    book.save_return(return_of({{goods.kettle, 1, 40.0}}), shop.access().actor());
    QCOMPARE(shifts.open_shift()->figures.expected_cash(), 560.0);
    book.save_return(return_of({{goods.fan, 1, 30.0}}, QStringLiteral("Wrong size"), PaymentType::PromptPay),
                     shop.access().actor());
    const ShiftFigures open = shifts.open_shift()->figures;
    QCOMPARE(open.expected_cash(), 560.0);
    QCOMPARE(open.returns_count, 2);
    QCOMPARE(open.returns_total, 70.0);
    QCOMPARE(open.cash_returns, 40.0);
    QCOMPARE(open.promptpay_returns, 30.0);
    QCOMPARE(open.net_sales(), 30.0);

    // Counted right at the close: no difference, and the Z report shows the returns.
    CashCount count;
    count.set_quantity(1, 1); // a 500 note
    count.set_quantity(3, 1); // a 50 note
    count.set_quantity(5, 1); // a 10 coin
    QCOMPARE(count.total_satang(), 56000);
    const ShiftRow closed = shifts.close(count, shop.access().actor());
    QCOMPARE(closed.difference(), 0.0);
    const std::optional<ShiftRow> z = shifts.z_report(*closed.z_number);
    QVERIFY(z);
    QCOMPARE(z->figures, open);
    QCOMPARE(z->difference(), 0.0);
    QStringList report;
    for (const ReceiptLine& line : shift_report_lines(settings_of(shop), *z, {}, QDateTime::currentDateTime()))
        report << line.left + QLatin1Char('=') + line.right;
    QVERIFY2(report.contains(QStringLiteral("รับคืนไม่มีใบเสร็จ (2 รายการ)=-70.00")), qPrintable(report.join('\n')));
    QCOMPARE(report.count(QStringLiteral("รับคืนจ่ายเงินสด=-40.00")), 2); // by payment and from the drawer
    QVERIFY2(report.contains(QStringLiteral("รับคืนจ่ายพร้อมเพย์=-30.00")), qPrintable(report.join('\n')));
    // A return at the next shift is that shift's: the closed one stays as it was.
    shifts.open(0, shop.access().actor());
    book.save_return(return_of({{goods.fan, 1, 30.0}}), shop.access().actor());
    QCOMPARE(shifts.z_report(*closed.z_number)->figures, open);
    QCOMPARE(shifts.open_shift()->figures.cash_returns, 30.0);
}

void TestReturns::books_count_returns_as_refunds()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    shop.sell({{goods.kettle, 2}}); // revenue 100.00, cost 60.00
    ReturnBook book(shop.store());
    book.save_return(return_of({{goods.kettle, 1, 40.0}}), shop.access().actor());
    book.save_return(return_of({{goods.fan, 2, 10.0}}, QStringLiteral("Wrong size"), PaymentType::PromptPay),
                     shop.access().actor());
    const QDate today = QDate::currentDate();
    const BooksReport books = BooksReport::read(shop.store(), today, today);
    QCOMPARE(books.totals.returns, 2);
    QCOMPARE(books.totals.refunds, 0);
    QCOMPARE(books.totals.revenue, 100.0 - 40.0 - 20.0);
    // Goods come back at the cost of the day: a kettle 30.00, two fans 40.00.
    QCOMPARE(books.totals.cogs, 60.0 - 30.0 - 40.0);
    QCOMPARE(books.totals.gross(), 50.0);
    QCOMPARE(books.totals.cash, 100.0 - 40.0);
    QCOMPARE(books.totals.promptpay, -20.0);
    QCOMPARE(books.points.size(), std::size_t(1));
    QCOMPARE(books.points[0].revenue, 40.0);
    QCOMPARE(books.points[0].gross, 50.0);
    QCOMPARE(books.returns.size(), std::size_t(2));
    QCOMPARE(books.returns[0].number, 2); // newest first
    QCOMPARE(books.returns[0].cost, 40.0);
}

void TestReturns::best_products_are_net_of_returns()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    shop.sell({{goods.kettle, 3}, {goods.fan, 2}}); // kettles 150.00 (cost 90.00), fans 66.00 (cost 40.00)
    ReturnBook(shop.store()).save_return(return_of({{goods.kettle, 2, 45.0}}), shop.access().actor());
    const QDate today = QDate::currentDate();
    const BestProducts best = BestProducts::read(shop.store(), today, today);
    // Kettles net: 1 unit, 150.00 - 90.00 = 60.00, cost 90.00 - 60.00 = 30.00, gross 30.00.
    // Fans: 2 units, 66.00, gross 26.00. The return puts the fans first by revenue only.
    QCOMPARE(best.by_revenue.size(), std::size_t(2));
    QCOMPARE(best.by_revenue[0].product_id, goods.fan);
    QCOMPARE(best.by_revenue[0].revenue, 66.0);
    QCOMPARE(best.by_revenue[1].product_id, goods.kettle);
    QCOMPARE(best.by_revenue[1].quantity, 1);
    QCOMPARE(best.by_revenue[1].revenue, 60.0);
    QCOMPARE(best.by_revenue[1].cost, 30.0);
    QCOMPARE(best.by_gross.size(), std::size_t(2));
    QCOMPARE(best.by_gross[0].product_id, goods.kettle);
    QCOMPARE(best.by_gross[0].gross(), 30.0);
    QCOMPARE(best.by_gross[1].gross(), 26.0);
}

void TestReturns::receipt_is_written_never_over_a_file()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    shop.set("tax_rate", "7");
    shop.set("tax_enabled", "1");
    shop.set("receipt_footer", "Thank you!");
    // A file of the first return's name is there already (a store put back from an older copy).
    QVERIFY(QDir(shop.root()).mkpath("receipts"));
    {
        QFile old(shop.receipts_dir() + "/return_1.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept as it was\n");
    }
    Returns returns = returns_of(shop);
    const CompletedReturn done = returns.take_back(return_of({{goods.kettle, 2, 50.0}, {goods.fan, 1, 33.0}},
                                                             QStringLiteral("Box unopened"), PaymentType::PromptPay),
                                                   settings_of(shop), shop.access().actor());
    QVERIFY(!done.receipt_error);
    QCOMPARE(done.receipt_path, QString("receipts/return_1-2.txt"));
    QCOMPARE(done.receipt_name_taken, std::optional<QString>("receipts/return_1.txt"));
    QFile old(shop.receipts_dir() + "/return_1.txt");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("kept as it was\n"));
    QFile written(shop.root() + '/' + done.receipt_path);
    QVERIFY(written.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(written.readAll()), done.receipt_text);

    const QString stamp = stored_time(done.goods_back.date).toString("dd/MM/yyyy HH:mm");
    const QStringList lines = done.receipt_text.split('\n');
    const QStringList expected = {
        QString(42, '='),
        QString(17, ' ') + "My Store" + QString(17, ' '),
        QString(42, '='),
        "Return #1" + QString(42 - 9 - stamp.size(), ' ') + stamp,
        "Goods returned             without receipt",
        "Paid back by:                    PROMPTPAY",
        QString(42, '-'),
        "Electric kettle",
        "  2 x 50.00                         100.00",
        "Desk fan",
        "  1 x 33.00                          33.00",
        QString(42, '-'),
        "Subtotal:                           133.00",
        "VAT 7%:                               9.31",
        QString(42, '-'),
        "RETURNED:                       142.31 THB",
        "Reason:                       Box unopened",
    };
    QCOMPARE(lines.mid(0, expected.size()), expected);
    QVERIFY2(done.receipt_text.contains("Thank you!"), qPrintable(done.receipt_text));

    // The next return takes its own name.
    const CompletedReturn next
        = returns.take_back(return_of({{goods.fan, 1, 33.0}}), settings_of(shop), shop.access().actor());
    QCOMPARE(next.receipt_path, QString("receipts/return_2.txt"));
    QVERIFY(!next.receipt_name_taken);
}

void TestReturns::reprint_is_the_receipt_marked_as_a_copy()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    const Goods goods = stock_goods(shop);
    shop.set("tax_rate", "7");
    shop.set("tax_enabled", "1");
    Returns returns = returns_of(shop);
    const CompletedReturn done = returns.take_back(return_of({{goods.kettle, 1, 40.0}, {goods.fan, 2, 33.0}},
                                                             QStringLiteral("Wrong size"), PaymentType::PromptPay),
                                                   settings_of(shop), shop.access().actor());
    QVERIFY(!done.receipt_error);
    const QStringList files_before = QDir(shop.receipts_dir()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files_before, QStringList{"return_1.txt"});
    // The settings change after the return: the copy keeps its own time, VAT and lines.
    shop.set("tax_rate", "10");
    const QString stock_before = shop.rows("SELECT id, stock FROM products ORDER BY id");

    const std::vector<ReceiptLine> copy
        = Reprints(shop.store()).return_receipt(done.goods_back.id, settings_of(shop), shop.access().actor());
    // The original line for line, with the mark under the shop's heading (three lines here).
    std::vector<ReceiptLine> expected = done.receipt_lines;
    expected.insert(expected.begin() + 3, copy_mark());
    QCOMPARE(receipt_text(copy), receipt_text(expected));
    QVERIFY(copy == expected); // the bold lines too
    QCOMPARE(shop.rows("SELECT action, detail, till FROM audit_log WHERE action LIKE 'reprint%'"),
             QString("reprint_return|return #1|") + shop.store().till_name());
    // A copy is printed, never filed: the return's own file stays the only one, as it was.
    QCOMPARE(QDir(shop.receipts_dir()).entryList(QDir::Files, QDir::Name), files_before);
    QFile file(shop.receipts_dir() + "/return_1.txt");
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(file.readAll()), done.receipt_text);
    QCOMPARE(shop.rows("SELECT id, stock FROM products ORDER BY id"), stock_before);

    // A return that is not there: refused, and nothing on the record.
    QVERIFY_THROWS_EXCEPTION(
        StoreError,
        Reprints(shop.store()).return_receipt(done.goods_back.id + 1, settings_of(shop), shop.access().actor()));
    QCOMPARE(shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'reprint%'"), QString("1"));
}

KESTROVA_TEST_MAIN(TestReturns)
#include "test_returns.moc"
