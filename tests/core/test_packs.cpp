// Goods sold by the pack: a pack's barcode names one thing in the catalogue, a pack line
// moves its pieces through the stock and the ledger, in a sale and in its refund, keeps
// the pack as it was sold, and a store from before packs keeps every figure.

#include "core/books/books.h"
#include "core/data/product_import.h"
#include "core/data/spreadsheet_export.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/receipt.h"
#include "core/store/catalogue.h"
#include "core/store/held_carts.h"
#include "core/store/packs.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/schema.h"
#include "core/store/settings_store.h"
#include "core/store/sqlite_database.h"
#include "core/translation.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QSysInfo>
#include <QtTest>

#include <functional>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Tea by the piece at 10 (cost 4), 30 on the shelf; its pack of 12 at 99.
struct PackShop {
    // The shop under test; every helper below reaches the store, the checkout and the access actor
    // through it.
    TestShop shop;
    // Ids of Tea, Rice and Tea's pack, filled in by the constructor and used by the tests to build
    // queries and compare look-ups.
    std::int64_t tea = 0;
    std::int64_t rice = 0;
    std::int64_t pack = 0;

    // `stock` sets only Tea's shelf count, so a stock test can start Tea with too few pieces for a
    // pack. Rice always starts with 10.
    explicit PackShop(Engine engine, std::int64_t stock = 30)
        : shop(engine)
    {
        // Tea sells at 10 with a cost of 4 under barcode 8850001, so a pack of 12 costs 12 × 4 =
        // 48.
        tea = shop.add(
            NewProduct{QStringLiteral("Tea"), 10.0, stock, QStringLiteral("8850001"), QStringLiteral("Drinks"), 4.0});
        rice = shop.add(QStringLiteral("Rice"), 50.0, 10, QStringLiteral("8850002"));
        // The pack of 12 sells at 99 under barcode 7700001 with an empty label. The pack row is
        // created after both products exist, so the barcode checks can be tested against either
        // product.
        pack = packs().add(tea, {QStringLiteral("7700001"), 12, 99.0, {}}, actor());
    }

    // Builds a new Packs over the shop's store on each call, so a test can call it inline without
    // holding one.
    Packs packs() { return Packs(shop.store()); }
    Actor actor() { return shop.access().actor(); }
    // The id must name a stored product, because the look-up's result is dereferenced without a
    // check.
    ProductRow product(std::int64_t id) { return *shop.store().catalogue().get_product_by_id(id); }
    // What a scan of `barcode` puts in `cart`.
    Cart::AddResult scan(Cart& cart, const QString& barcode)
    {
        // A single look-up answers for both kinds of barcode: a hit carries the product, plus the
        // pack when the barcode belongs to a pack.
        const std::optional<BarcodeHit> hit = packs().find_barcode(barcode);
        // An unknown barcode is reported as OutOfStock, so a test sees it as a refused scan with
        // no line added.
        if (!hit)
            return Cart::AddResult::OutOfStock;
        // A pack hit adds the product through the pack overload, which counts the pack's pieces
        // against stock. A plain hit adds one piece.
        return hit->pack ? cart.add(hit->product, *hit->pack) : cart.add(hit->product);
    }
    CompletedSale pay(const Cart& cart)
    {
        // Settings are loaded fresh, so amounts and checkout see the same rules the store holds
        // now.
        const ShopSettings settings = shop.store().settings().load();
        const SaleAmounts amounts = SaleAmounts::of(cart, settings);
        // The sale is paid in cash with exactly the total, so no change is due.
        return shop.checkout().complete(cart, amounts, PaymentType::Cash, amounts.total, settings, actor());
    }
    // The product's stock, and its stock before the test plus every ledger row since.
    std::pair<QString, QString> stock_and_ledger(std::int64_t product, std::int64_t start)
    {
        // Example: Tea starts at 30 and a sale logs −24 and −1, so the pair is ("5", "5"). The two
        // values differ only if stock moved without a ledger row.
        return {shop.scalar(QStringLiteral("SELECT stock FROM products WHERE id = %1").arg(product)),
                QString::number(start
                                + shop.scalar(QStringLiteral("SELECT COALESCE(SUM(change), 0) FROM stock_logs"
                                                             " WHERE product_id = %1")
                                                  .arg(product))
                                      .toLongLong())};
    }
};

using Attempt = std::function<void(PackShop&)>;

} // namespace

// Each test with a `_data` slot runs once per data row. Rows made by add_engine_column give the
// test its engine.
class TestPacks : public QObject {
    Q_OBJECT
private slots:
    void a_barcode_names_one_thing_data();
    void a_barcode_names_one_thing();
    void packs_and_pieces_sell_and_come_back_in_pieces_data() { add_engine_column(); }
    void packs_and_pieces_sell_and_come_back_in_pieces();
    void a_pack_needs_its_pieces_in_stock_data();
    void a_pack_needs_its_pieces_in_stock();
    void a_held_pack_line_comes_back_as_a_pack_line_data() { add_engine_column(); }
    void a_held_pack_line_comes_back_as_a_pack_line();
    void a_store_from_before_packs_keeps_every_figure_data() { add_engine_column(); }
    void a_store_from_before_packs_keeps_every_figure();
    void packs_go_out_and_come_back_through_a_spreadsheet_data() { add_engine_column(); }
    void packs_go_out_and_come_back_through_a_spreadsheet();
    void a_packs_cell_is_read_or_refused_by_its_row_data();
    void a_packs_cell_is_read_or_refused_by_its_row();
};

void TestPacks::a_barcode_names_one_thing_data()
{
    // Each row pairs an engine with a change to try and the refusal text expected from it.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Attempt>("attempt");
    // Empty: allowed.
    QTest::addColumn<QString>("refusal");
    // Each case is a name, an attempt on a fresh PackShop, and a fragment of the refusal message,
    // which names the thing that already holds the barcode.
    const std::pair<const char*, std::pair<Attempt, QString>> cases[] = {
        {"a pack takes a product's barcode",
         {[](PackShop& s) {
              s.packs().add(s.tea, {QStringLiteral("8850002"), 6, 50.0, {}}, s.actor());
          },
          QStringLiteral("the barcode of the product \"Rice\"")}},
        {"a pack takes its own product's barcode",
         {[](PackShop& s) {
              s.packs().add(s.tea, {QStringLiteral("8850001"), 6, 50.0, {}}, s.actor());
          },
          QStringLiteral("the barcode of the product \"Tea\"")}},
        {"a pack takes a deleted product's barcode",
         {[](PackShop& s) {
              // Rice is deleted first, and the pack is still refused its barcode, so a deleted
              // product keeps its barcode taken.
              s.shop.store().catalogue().delete_product(s.rice, s.actor());
              s.packs().add(s.tea, {QStringLiteral("8850002"), 6, 50.0, {}}, s.actor());
          },
          QStringLiteral("the barcode of the product \"Rice\"")}},
        {"a pack takes another pack's barcode",
         {[](PackShop& s) {
              s.packs().add(s.rice, {QStringLiteral("7700001"), 6, 50.0, {}}, s.actor());
          },
          QStringLiteral("a pack of 12 of \"Tea\"")}},
        {"a pack is changed to another pack's barcode",
         {[](PackShop& s) {
              const std::int64_t other = s.packs().add(s.tea, {QStringLiteral("7700002"), 24, 190.0, {}}, s.actor());
              // The second pack is added first under a free barcode. Only the change to the first
              // pack's barcode is refused.
              s.packs().change(other, {QStringLiteral("7700001"), 24, 190.0, {}}, s.actor());
          },
          QStringLiteral("a pack of 12 of \"Tea\"")}},
        {"a pack is changed to a product's barcode",
         {[](PackShop& s) {
              s.packs().change(s.pack, {QStringLiteral("8850002"), 12, 99.0, {}}, s.actor());
          },
          QStringLiteral("the barcode of the product \"Rice\"")}},
        {"a pack keeps its own barcode at a new price",
         {[](PackShop& s) {
              // Changing a pack while keeping its own barcode must not count as a clash with
              // itself.
              s.packs().change(s.pack, {QStringLiteral("7700001"), 12, 95.0, {}}, s.actor());
          },
          QString()}},
        {"a product is added with a pack's barcode",
         {[](PackShop& s) {
              ProductData data;
              data.name = QStringLiteral("Soap");
              data.barcode = QStringLiteral("7700001");
              s.shop.store().catalogue().add_product(data, s.actor());
          },
          QStringLiteral("a pack of 12 of \"Tea\"")}},
        {"a product is changed to a pack's barcode",
         {[](PackShop& s) {
              ProductEdit edit = ProductEdit::of(s.product(s.rice));
              edit.barcode = QStringLiteral("7700001");
              // The edit starts from Rice's stored row, so only the barcode differs from what is
              // already stored.
              s.shop.store().catalogue().update_product(s.rice, edit, s.actor());
          },
          QStringLiteral("a pack of 12 of \"Tea\"")}},
        {"a product is added with a barcode of its own",
         {[](PackShop& s) {
              ProductData data;
              data.name = QStringLiteral("Soap");
              data.barcode = QStringLiteral("7700009");
              s.shop.store().catalogue().add_product(data, s.actor());
          },
          QString()}},
    };
    // Every case is run on every engine in ENGINES.
    for (const Engine engine : ENGINES) {
        for (const auto& [name, attempt] : cases)
            engine_row(engine, QString::fromUtf8(name)) << attempt.first << attempt.second;
    }
}

void TestPacks::a_barcode_names_one_thing()
{
    QFETCH(Engine, engine);
    QFETCH(Attempt, attempt);
    QFETCH(QString, refusal);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    PackShop s(engine);
    QString refused;
    try {
        // The attempt gets a shop it owns, so changes from one case never reach another.
        attempt(s);
    } catch (const StoreError& e) {
        // A refusal must come as the Refused kind. Any other StoreError fails here, and other
        // exceptions leave the test.
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
        refused = QString::fromUtf8(e.what());
    }
    if (refusal.isEmpty()) {
        // An allowed case must throw nothing at all.
        QCOMPARE(refused, QString());
    } else {
        QVERIFY2(refused.contains(refusal), qPrintable(refused));
        // Nothing of the refused change is stored: each barcode is still one thing's.
        QCOMPARE(
            s.shop.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT barcode FROM products"
                                         " WHERE barcode IS NOT NULL UNION ALL SELECT barcode FROM product_packs) b"
                                         " GROUP BY barcode HAVING COUNT(*) > 1")),
            QString());
    }
    // The one look-up of the till finds each barcode as what it is.
    QCOMPARE(s.packs().find_barcode(QStringLiteral("8850001"))->pack.has_value(), false);
    // After every case, 7700001 still finds the original pack. Either the change was refused, or
    // the pack only changed its price.
    QCOMPARE(s.packs().find_barcode(QStringLiteral("7700001"))->pack->id, s.pack);
}

void TestPacks::packs_and_pieces_sell_and_come_back_in_pieces()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    PackShop s(engine);
    Cart cart;
    // A pack, a piece, the pack again: the pack's line counts two packs, the piece is a line of its own.
    QCOMPARE(s.scan(cart, QStringLiteral("7700001")), Cart::AddResult::Added);
    QCOMPARE(s.scan(cart, QStringLiteral("8850001")), Cart::AddResult::Added);
    QCOMPARE(s.scan(cart, QStringLiteral("7700001")), Cart::AddResult::Increased);
    QCOMPARE(cart.size(), 2);
    const CompletedSale sale = s.pay(cart);
    // Two packs at 99 plus one piece at 10: 198 + 10 = 208.
    QCOMPARE(sale.total, 208.0);
    // Each line at its own price; a pack's unit cost is its pieces' cost.
    QCOMPARE(s.shop.rows(QStringLiteral("SELECT quantity, unit_price, subtotal, unit_cost, pack_id, pack_pieces"
                                        " FROM transaction_items ORDER BY id")),
             QStringLiteral("2|99|198|48|%1|12,1|10|10|4|NULL|NULL").arg(s.pack));
    // Stock moves in pieces: the pack line logs 2 × 12 = 24 out, and the piece logs 1.
    QCOMPARE(s.shop.rows(QStringLiteral("SELECT change, reason FROM stock_logs ORDER BY id")),
             QStringLiteral("-24|sale,-1|sale"));
    // 30 − 24 − 1 = 5, and the ledger gives the same.
    QCOMPARE(s.stock_and_ledger(s.tea, 30), std::make_pair(QStringLiteral("5"), QStringLiteral("5")));
    QVERIFY2(sale.receipt_text.contains(QStringLiteral("Tea (แพ็ค 12 ชิ้น)")), qPrintable(sale.receipt_text));
    // Sale cost is 2 × 48 + 4 = 100.
    QCOMPARE(s.shop.scalar(QStringLiteral("SELECT cost FROM transactions")).toDouble(), 100.0);
    // The product's figures count its pieces, and the money of both lines.
    const std::vector<ProductSales> sold = s.shop.store().sales().get_product_sales({});
    QCOMPARE(sold.size(), std::size_t(1));
    QCOMPARE(sold.front().quantity, std::int64_t(25));
    QCOMPARE(sold.front().revenue, 208.0);

    // The pack changed and then taken off the catalogue changes nothing of the sale.
    s.packs().change(s.pack, {QStringLiteral("7700001"), 10, 80.0, QStringLiteral("box")}, s.actor());
    s.packs().remove(s.pack, s.actor());
    const std::vector<TransactionItemRow> lines = s.shop.store().sales().get_transaction_items(sale.id);
    QCOMPARE(lines.front().name, QStringLiteral("Tea (แพ็ค 12 ชิ้น)"));
    QCOMPARE(lines.front().pack_pieces, std::int64_t(12));
    QCOMPARE(lines.back().name, QStringLiteral("Tea"));

    // One pack back: its 12 pieces come back to the shelf, on the ledger.
    NewRefund refund;
    refund.transaction_id = sale.id;
    // Quantity 1 on the pack line means one pack.
    refund.lines = {{lines.front().id, 1}};
    refund.reason = QStringLiteral("Too many");
    const RefundRow back = s.shop.store().refunds().save_refund(refund, s.actor());
    // One pack refunds 99 at its sale-time cost of 48.
    QCOMPARE(back.total, 99.0);
    QCOMPARE(back.cost, 48.0);
    QCOMPARE(s.shop.rows(QStringLiteral("SELECT change, reason FROM stock_logs ORDER BY id DESC LIMIT 1")),
             QStringLiteral("12|refund"));
    // The 12 pieces come back: 5 + 12 = 17, matched by the ledger.
    QCOMPARE(s.stock_and_ledger(s.tea, 30), std::make_pair(QStringLiteral("17"), QStringLiteral("17")));
    // Refund figures count pieces, not packs.
    QCOMPARE(s.shop.store().refunds().get_product_refunds({}).front().quantity, std::int64_t(12));
    // The books add up as before: a pack line's money is its packs at the pack's price.
    const BooksTotals books = BooksReport::read(s.shop.store(), QDate::currentDate(), QDate::currentDate()).totals;
    // Revenue is 208 − 99 = 109, and cost of goods is 100 − 48 = 52.
    QCOMPARE(format_2f(books.revenue), QStringLiteral("109.00"));
    QCOMPARE(format_2f(books.cogs), QStringLiteral("52.00"));
}

void TestPacks::a_pack_needs_its_pieces_in_stock_data()
{
    QTest::addColumn<std::int64_t>("stock");
    QTest::addColumn<int>("result");
    // The pack needs all 12 pieces on the shelf. Stock of 11, 0 or below zero refuses the scan,
    // and exactly 12 is enough.
    QTest::newRow("fewer pieces than the pack") << std::int64_t(11) << int(Cart::AddResult::OutOfStock);
    QTest::newRow("exactly the pack's pieces") << std::int64_t(12) << int(Cart::AddResult::Added);
    QTest::newRow("none") << std::int64_t(0) << int(Cart::AddResult::OutOfStock);
    QTest::newRow("below zero") << std::int64_t(-3) << int(Cart::AddResult::OutOfStock);
}

void TestPacks::a_pack_needs_its_pieces_in_stock()
{
    QFETCH(std::int64_t, stock);
    QFETCH(int, result);
    // Stock limits do not depend on the engine, so only SQLite is used.
    PackShop s(Engine::SQLite, stock);
    Cart cart;
    QCOMPARE(int(s.scan(cart, QStringLiteral("7700001"))), result);
    // A refused scan leaves the cart empty, and an accepted one leaves one line.
    QCOMPARE(cart.size(), result == int(Cart::AddResult::Added) ? 1 : 0);
}

void TestPacks::a_held_pack_line_comes_back_as_a_pack_line()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    PackShop s(engine);
    Cart cart;
    s.scan(cart, QStringLiteral("7700001"));
    s.scan(cart, QStringLiteral("8850001"));
    HeldCarts held(s.shop.store());
    // The cart is held with a pack line and a piece line.
    const std::int64_t id = held.hold(cart, QString(), s.actor());
    // The pack dearer while the cart waits: its line comes back saying so, as a line of pieces would.
    s.packs().change(s.pack, {QStringLiteral("7700001"), 12, 105.0, {}}, s.actor());
    HeldCart back = held.recall(id, s.actor());
    QCOMPARE(back.lines.size(), std::size_t(2));
    QCOMPARE(back.lines.front().pack_id, std::optional<std::int64_t>(s.pack));
    QCOMPARE(back.lines.front().pack_pieces, std::int64_t(12));
    // The held line keeps the 99 it was held at and reports the current 105 as its list price.
    QCOMPARE(back.lines.front().price, 99.0);
    QCOMPARE(back.lines.front().list_price, std::optional<double>(105.0));
    QCOMPARE(back.lines.back().pack_id, std::optional<std::int64_t>());
    Cart recalled;
    // Restoring the held lines makes the pack line a pack line again, so a new pack scan merges
    // into it.
    recalled.restore(back.lines, 0.0);
    // Scanned again after the recall, the pack joins its own line.
    QCOMPARE(s.scan(recalled, QStringLiteral("7700001")), Cart::AddResult::Increased);
    s.pay(recalled);
    // Two packs and one piece are paid: 30 − 24 − 1 = 5, matched by the ledger.
    QCOMPARE(s.stock_and_ledger(s.tea, 30), std::make_pair(QStringLiteral("5"), QStringLiteral("5")));
}

void TestPacks::a_store_from_before_packs_keeps_every_figure()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pos.db"));
    // Filled only for a server engine. The store is opened on its config later.
    std::unique_ptr<TestDatabase> server;
    // Every figure the old program kept, column by column, read alike before and after.
    const auto figures = [](SqlDatabase& db) {
        const std::pair<const char*, int> tables[] = {
            {"SELECT quantity, unit_price, subtotal, unit_cost FROM transaction_items ORDER BY id", 4},
            {"SELECT change, reason FROM stock_logs ORDER BY id", 2},
            {"SELECT stock, price, cost FROM products ORDER BY id", 3},
            {"SELECT subtotal, total, cost FROM transactions ORDER BY id", 3},
            {"SELECT quantity, name, price FROM held_cart_lines ORDER BY id", 3},
        };
        QStringList all;
        for (const auto& [sql, columns] : tables) {
            auto q = db.query(QString::fromUtf8(sql));
            while (q->next()) {
                for (int column = 0; column < columns; ++column)
                    all << q->text(column);
            }
        }
        return all.join(QLatin1Char('|'));
    };
    QString before;
    {
        std::unique_ptr<SqlDatabase> db = open_empty_store(engine, file, server);
        // The version before packs: a sale of three pieces with its ledger row, a held line.
        migrate(*db, 20);
        db->execute(QStringLiteral("INSERT INTO products (name, price, cost, stock) VALUES ('Tea', 15, 5, 7)"));
        db->execute(QStringLiteral("INSERT INTO transactions (date, subtotal, total, payment_type, received, cost)"
                                   " VALUES ('2026-03-02 10:00:00', 45, 45, 'cash', 45, 15)"));
        db->execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                   " subtotal, unit_cost) VALUES (1, 1, 3, 15, 45, 5)"));
        db->execute(QStringLiteral("INSERT INTO stock_logs (product_id, change, reason) VALUES (1, -3, 'sale')"));
        // The held cart is stored under this machine's host name as its till.
        db->execute(QStringLiteral("INSERT INTO held_carts (till) VALUES (?)"), {QSysInfo::machineHostName()});
        db->execute(QStringLiteral("INSERT INTO held_cart_lines (held_cart_id, position, product_id, name, price,"
                                   " quantity) VALUES (1, 1, 1, 'Tea', 15, 2)"));
        before = figures(*db);
    }
    // Checks that the raw rows were written: quantity 3 at 15, then the ledger's −3 sale, then
    // Tea's stock 7 and price 15.
    QVERIFY2(before.startsWith(QStringLiteral("3|15")) && before.contains(QStringLiteral("|-3|sale|7|15")),
             qPrintable(before));
    // The same file or server is reopened through Store, and every old figure must read back
    // unchanged.
    auto store = engine == Engine::SQLite ? Store::open_sqlite(file) : Store::open_postgres(server->config());
    QCOMPARE(store->read(figures), before);
    const std::vector<TransactionItemRow> lines = store->sales().get_transaction_items(1);
    QCOMPARE(lines.front().name, QStringLiteral("Tea"));
    // An old line with no pack reads as a single piece.
    QCOMPARE(lines.front().pack_pieces, std::int64_t(1));
    QCOMPARE(store->sales().get_product_sales({}).front().quantity, std::int64_t(3));
    const std::vector<HeldCart> held = HeldCarts(*store).list();
    QCOMPARE(held.size(), std::size_t(1));
    // The old held line has no pack.
    QCOMPARE(held.front().lines.front().pack_id, std::optional<std::int64_t>());
    // The old sale's piece refunded brings back one piece.
    NewRefund refund;
    refund.transaction_id = 1;
    refund.lines = {{lines.front().id, 1}};
    refund.reason = QStringLiteral("Spilt");
    store->refunds().save_refund(refund, Access(*store).actor());
    // Refunding one old piece brings stock from 7 to 8.
    QCOMPARE(store->catalogue().get_product_by_id(1)->stock, std::int64_t(8));
}

void TestPacks::packs_go_out_and_come_back_through_a_spreadsheet()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    PackShop s(engine);
    // A second pack with a label containing a colon checks that the label survives the cell's
    // colon separators.
    s.packs().add(s.tea, {QStringLiteral("7700024"), 24, 190.0, QStringLiteral("carton: big")}, s.actor());
    const QString file = s.shop.root() + QStringLiteral("/products.csv");
    // The returned count is the number of products written: Tea and Rice.
    QCOMPARE(SpreadsheetExport::products(s.shop.store(), file, s.actor()), 2);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    QVERIFY2(text.contains(QStringLiteral(",packs")), qPrintable(text));
    // Packs are written in one cell as barcode:pieces:price[:label] separated by ';', with prices
    // to two decimals.
    QVERIFY2(text.contains(QStringLiteral("7700001:12:99.00;7700024:24:190.00:carton: big")), qPrintable(text));

    const QString packs = QStringLiteral("SELECT p.barcode, k.barcode, k.pieces, k.price, k.label FROM product_packs k"
                                         " JOIN products p ON p.id = k.product_id ORDER BY k.barcode");
    // Into a shop of its own: the products come with their packs.
    TestShop other(engine);
    const ProductImport import = ProductImport::preview(other.store(), file);
    QCOMPARE(import.count(ImportFate::Added), 2);
    import.commit(other.store(), other.access().actor());
    // The new shop gets both of Tea's packs keyed by Tea's barcode, with an empty label where none
    // was given.
    QCOMPARE(other.rows(packs), QStringLiteral("8850001|7700001|12|99|,8850001|7700024|24|190|carton: big"));
    // Back into the same shop, one pack dearer in the file: that pack changes, the other stays.
    written.close();
    QFile changed(file);
    QVERIFY(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only the first pack's price is changed in the file. The rest of the text is written back as
    // exported.
    changed.write(text.toUtf8().replace("7700001:12:99.00", "7700001:12:95.00"));
    changed.close();
    ProductImport::preview(s.shop.store(), file).commit(s.shop.store(), s.actor());
    QCOMPARE(s.shop.rows(packs), QStringLiteral("8850001|7700001|12|95|,8850001|7700024|24|190|carton: big"));
    // The changed pack keeps its id, so the import updated the existing pack rather than replacing
    // it.
    QCOMPARE(s.shop.scalar(QStringLiteral("SELECT id FROM product_packs WHERE barcode = '7700001'")),
             QString::number(s.pack));
}

void TestPacks::a_packs_cell_is_read_or_refused_by_its_row_data()
{
    // Each row is one packs cell for row 3 of a sheet, the refusal text expected, and the packs
    // read when there is no refusal.
    QTest::addColumn<QString>("cell");
    // Empty: read, with the packs below.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("read");
    // Spaces around fields are trimmed, and everything after the third colon is the label, so "six
    // : pack" stays whole.
    QTest::newRow("two packs, a name with a colon") << "8850112:12:75 ; 8850124 : 24 : 140.5 : six : pack"
                                                    << ""
                                                    << "8850112|12|75.00|,8850124|24|140.50|six : pack";
    // A trailing ';' adds no pack, but an empty pack between two is refused.
    QTest::newRow("a closing semicolon") << "8850112:12:75;"
                                         << ""
                                         << "8850112|12|75.00|";
    QTest::newRow("no price") << "8850112:12"
                              << "Pack 1 of the packs cell: write it as"
                              << "";
    QTest::newRow("pieces not whole, second pack") << "8850112:12:75;8850124:2.5:140"
                                                   << "Pack 2 of the packs cell: the pieces"
                                                   << "";
    QTest::newRow("one piece") << "8850112:1:75"
                               << "the pieces must be a whole number from 2"
                               << "";
    QTest::newRow("a price below 0") << "8850112:12:-5"
                                     << "the price must be a number"
                                     << "";
    QTest::newRow("a price in words") << "8850112:12:cheap"
                                      << "the price must be a number"
                                      << "";
    QTest::newRow("a price out of bounds") << "8850112:12:1e12"
                                           << "the price must be a number"
                                           << "";
    QTest::newRow("no barcode") << ":12:75"
                                << "its barcode must have"
                                << "";
    QTest::newRow("an empty pack between two") << "8850112:12:75;;8850124:24:140"
                                               << "Pack 2 of the packs cell"
                                               << "";
    QTest::newRow("a barcode twice") << "8850112:12:75;8850112:24:140"
                                     << "the barcode 8850112 is given twice"
                                     << "";
    QTest::newRow("another product's barcode") << "8850002:12:75"
                                               << "belongs to another product or pack"
                                               << "";
    QTest::newRow("another product's pack") << "7700001:12:75"
                                            << "belongs to another product or pack"
                                            << "";
    // 8850200 is Soap's barcode on row 2, and 8850300 is row 3's own product barcode. A pack may
    // take neither.
    QTest::newRow("the barcode of a row above") << "8850200:12:75"
                                                << "already on row 2 of the file"
                                                << "";
    QTest::newRow("its own product's barcode") << "8850300:12:75"
                                               << "already on row 3 of the file"
                                               << "";
}

void TestPacks::a_packs_cell_is_read_or_refused_by_its_row()
{
    QFETCH(QString, cell);
    QFETCH(QString, refusal);
    QFETCH(QString, read);
    PackShop s(Engine::SQLite);
    // The expected refusals are English fragments, so messages are made in English.
    set_lang(QStringLiteral("en"));
    // The header says "Packs" where the export writes "packs". Row 3 is the row under test, and
    // row 2 supplies a barcode from earlier in the file.
    const std::vector<CsvReader::Record> sheet = {
        {1, {QStringLiteral("barcode"), QStringLiteral("name"), QStringLiteral("price"), QStringLiteral("Packs")}},
        {2, {QStringLiteral("8850200"), QStringLiteral("Soap"), QStringLiteral("12"), QString()}},
        {3, {QStringLiteral("8850300"), QStringLiteral("Water"), QStringLiteral("7"), cell}},
    };
    const ProductImport import = ProductImport::preview(s.shop.store(), sheet);
    // The last preview row is row 3, the one carrying the cell.
    const ImportRow& row = import.rows().back();
    QCOMPARE(row.row, 3);
    if (!refusal.isEmpty()) {
        QCOMPARE(row.fate, ImportFate::Refused);
        QVERIFY2(row.reason().contains(refusal), qPrintable(row.reason()));
        return;
    }
    QCOMPARE(row.fate, ImportFate::Added);
    QStringList packs;
    // A row without packs has none to list, and the empty result matches an empty expected string.
    for (const PackData& pack : row.product.packs.value_or(std::vector<PackData>{}))
        packs
            << QStringLiteral("%1|%2|%3|%4").arg(pack.barcode).arg(pack.pieces).arg(format_2f(pack.price), pack.label);
    QCOMPARE(packs.join(QLatin1Char(',')), read);
}

KESTROVA_TEST_MAIN(TestPacks)
#include "test_packs.moc"
