// The product catalogue and the stock ledger.

#include "core/access/permission_refused.h"
#include "core/money.h"
#include "core/store/catalogue.h"
#include "support/test_main.h"
#include "support/test_shop.h"

#include <QtTest>

#include <cmath>
#include <functional>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// Price 10 and cost 6 are fixed, so tests vary only name, barcode, stock, minimum and category.
// The default stock of 10 over a minimum of 5 keeps a product off the low-stock list unless the
// test lowers it.
NewProduct product(const QString& name, const QString& barcode = QString(), std::int64_t stock = 10,
                   std::int64_t min_stock = 5, const QString& category = QStringLiteral("General"))
{
    NewProduct data;
    data.name = name;
    data.barcode = barcode;
    data.price = 10.0;
    data.cost = 6.0;
    data.stock = stock;
    data.min_stock = min_stock;
    data.category = category;
    return data;
}

// Keeps the rows' order, so comparing these lists also checks how each query sorts.
QStringList names(const std::vector<ProductRow>& rows)
{
    QStringList list;
    for (const ProductRow& row : rows)
        list << row.name;
    return list;
}

// "change reason note" of each ledger row, as listed.
QStringList entries(const std::vector<StockLogRow>& rows)
{
    QStringList list;
    for (const StockLogRow& row : rows)
        list << QStringLiteral("%1 %2 %3").arg(row.change).arg(row.reason.value_or("-"), row.note.value_or("-"));
    return list;
}

// who_may_change_the_catalogue creates the owner and the cashier with these PINs, signs in with
// them, and asks approvals with the owner's.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// The record of the changes, oldest first: "action|user|approved by|till|detail" (the
// rows of setting up the users left out), the till written as "till" when it is this one.
QString changes_recorded(TestShop& shop)
{
    // The expected strings here join fields with "|" and rows with ",". Replacing the till's own
    // name between bars lets those strings say "till" whatever name the shop was given. Sign-ins,
    // approvals and the setup of users are filtered out, leaving only the catalogue's own actions.
    return shop
        .rows(
            QStringLiteral("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, ''), till, detail"
                           " FROM audit_log WHERE action NOT IN ('owner_created', 'user_added', 'sign_in', 'approval')"
                           " ORDER BY id"))
        .replace(QStringLiteral("|") + shop.store().till_name() + QStringLiteral("|"), QStringLiteral("|till|"));
}

} // namespace

// Each test builds its own TestShop, so no products, users or records carry over between tests or
// data rows.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void search_returns_the_first_50_by_name();
    void soft_deleted_product_leaves_every_listing();
    void barcodes_are_unique_across_deleted_products();
    // The test fetches only an engine, so its data is just that column, one row per engine.
    void edit_writes_the_products_own_fields_never_its_stock_data() { add_engine_column(); }
    void edit_writes_the_products_own_fields_never_its_stock();
    void opening_stock_goes_in_through_the_ledger_data();
    void opening_stock_goes_in_through_the_ledger();
    // Like the edit test's data: one row per engine and nothing else.
    void an_edit_from_a_stale_read_is_refused_and_stock_moves_are_kept_data() { add_engine_column(); }
    void an_edit_from_a_stale_read_is_refused_and_stock_moves_are_kept();
    void who_may_change_the_catalogue_data();
    void who_may_change_the_catalogue();
    void out_of_bounds_is_refused_data();
    void out_of_bounds_is_refused();
    void low_stock_most_urgent_first();
    void categories_of_active_products_in_byte_order();
    void stock_changes_write_the_ledger();
    void stock_change_and_ledger_row_are_one_unit_data();
    void stock_change_and_ledger_row_are_one_unit();
    void stock_logs_newest_first();
};

// Per these rows, the query matches anywhere in the name, barcode or category. Case is folded for
// A to Z only, and accented or Thai text must match code point for code point. % and _ in the
// query act as wildcards, _ standing for exactly one character. Blanks are not trimmed, and an
// empty query lists everything. The full list is in byte order of names: Latin, then É, then Thai.
void TestCatalogue::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"Coke Zero", "Lay's 50%", "Pen_1", "Éclair", "น้ำดื่ม"};
    QTest::newRow("lower case finds Latin upper case") << "coke" << QStringList({"Coke Zero"});
    QTest::newRow("upper case finds Latin lower case") << "ZERO" << QStringList({"Coke Zero"});
    QTest::newRow("case is ignored for A to Z only") << "éCLAIR" << QStringList();
    QTest::newRow("accented letter matches exactly") << "Écl" << QStringList({"Éclair"});
    QTest::newRow("by barcode") << "885" << QStringList({"Coke Zero", "น้ำดื่ม"});
    QTest::newRow("by category") << "snack" << QStringList({"Lay's 50%"});
    QTest::newRow("no barcode, found by name") << "pen" << QStringList({"Pen_1"});
    QTest::newRow("Thai matches exactly") << "น้ำ" << QStringList({"น้ำดื่ม"});
    QTest::newRow("Thai without its tone mark") << "นำ" << QStringList();
    QTest::newRow("percent matches all") << "%" << all;
    QTest::newRow("percent inside the query is a wildcard") << "c%r" << QStringList({"Coke Zero", "Éclair"});
    QTest::newRow("underscore is one character") << "n_1" << QStringList({"Pen_1"});
    QTest::newRow("underscore is not zero characters") << "Pe_1" << QStringList();
    QTest::newRow("empty query lists all") << "" << all;
    QTest::newRow("blanks are not trimmed") << " coke" << QStringList();
    QTest::newRow("quotes and dashes are plain text") << "'; --" << QStringList();
    QTest::newRow("quote in a name") << "Lay'" << QStringList({"Lay's 50%"});
}

// The products are added in an order unlike the expected one, so the order of the results comes
// from the search, not from insertion.
void TestCatalogue::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    TestShop shop;
    shop.add(product(QStringLiteral("Coke Zero"), QStringLiteral("8850999"), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("น้ำดื่ม"), QStringLiteral("8851111"), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("Lay's 50%"), QString(), 10, 5, QStringLiteral("Snacks")));
    shop.add(product(QStringLiteral("Pen_1"), QString(), 10, 5, QStringLiteral("Office")));
    shop.add(product(QStringLiteral("Éclair"), QStringLiteral("ABC-1"), 10, 5, QStringLiteral("Bakery")));
    QCOMPARE(names(shop.store().catalogue().search_products(query)), expected);
}

// The 60 products are added from Item 60 down to Item 01, and zero padding makes byte order equal
// to numeric order. So getting Item 01 to Item 50 shows the cap of 50 takes the lowest names, not
// the first rows added. The empty query is capped the same way.
void TestCatalogue::search_returns_the_first_50_by_name()
{
    TestShop shop;
    for (int i = 60; i > 0; --i)
        shop.add(product(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'))));
    for (const QString& query : {QStringLiteral("Item"), QString()}) {
        const auto rows = shop.store().catalogue().search_products(query);
        QCOMPARE(int(rows.size()), 50);
        QCOMPARE(rows.front().name, QStringLiteral("Item 01"));
        QCOMPARE(rows.back().name, QStringLiteral("Item 50"));
    }
    // get_all_products has no cap of 50.
    QCOMPARE(int(shop.store().catalogue().get_all_products().size()), 60);
}

// Gone has stock 0 under a minimum of 5, so while active it would be low stock. Its absence from
// that list, and the loss of its Snacks category, both come from the delete. The row stays with
// active 0 and its barcode. Only the get_all_products(false) and _any lookups still see it.
void TestCatalogue::soft_deleted_product_leaves_every_listing()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t gone
        = shop.add(product(QStringLiteral("Gone"), QStringLiteral("111"), 0, 5, QStringLiteral("Snacks")));
    shop.add(product(QStringLiteral("Kept"), QStringLiteral("222"), 50, 5, QStringLiteral("Drinks")));
    catalogue.delete_product(gone, shop.access().actor());
    QCOMPARE(names(catalogue.get_all_products()), QStringList({"Kept"}));
    QCOMPARE(names(catalogue.get_all_products(false)), QStringList({"Gone", "Kept"}));
    QCOMPARE(names(catalogue.get_first_products(10)), QStringList({"Kept"}));
    QCOMPARE(names(catalogue.search_products(QStringLiteral("Gone"))), QStringList());
    QCOMPARE(names(catalogue.search_products(QStringLiteral("111"))), QStringList());
    QCOMPARE(names(catalogue.get_low_stock_products()), QStringList());
    QCOMPARE(catalogue.get_categories(), std::vector<QString>({"Drinks"}));
    QVERIFY(!catalogue.get_product_by_barcode(QStringLiteral("111")));
    // Still there for its sales and its barcode.
    const auto row = catalogue.get_product_by_id(gone);
    QVERIFY(row);
    QCOMPARE(row->active, 0);
    QCOMPARE(row->barcode.value_or(QString()), QStringLiteral("111"));
    QCOMPARE(catalogue.get_product_by_barcode_any(QStringLiteral("111"))->id, gone);
}

void TestCatalogue::barcodes_are_unique_across_deleted_products()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    // The failed add below must leave exactly these four rows: two with barcodes and two without.
    const std::int64_t cola = shop.add(product(QStringLiteral("Cola"), QStringLiteral("8850001")));
    const std::int64_t tea = shop.add(product(QStringLiteral("Tea"), QStringLiteral("8850002")));
    shop.add(product(QStringLiteral("No code A")));
    shop.add(product(QStringLiteral("No code B"))); // any number of products may have no barcode
    // Cola is deleted before the clash, so the refusal shows that a soft-deleted product still
    // holds its barcode.
    catalogue.delete_product(cola, shop.access().actor());

    ProductData clash;
    clash.name = QStringLiteral("Cola 2");
    clash.barcode = QStringLiteral("8850001");
    try {
        catalogue.add_product(clash, shop.access().actor());
        QFAIL("a second product took a deleted product's barcode");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
    }
    QCOMPARE(shop.count(QStringLiteral("products")), 4);
    // Changing a barcode to one that is taken is refused as well, and changes nothing.
    ProductEdit edit = ProductEdit::of(*catalogue.get_product_by_id(tea));
    edit.name = QStringLiteral("Tea renamed");
    edit.barcode = QStringLiteral("8850001");
    // The whole edit is refused, not just its barcode: the name change in the same edit is not
    // stored either.
    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue.update_product(tea, edit, shop.access().actor()));
    QCOMPARE(catalogue.get_product_by_id(tea)->name, QStringLiteral("Tea"));
    QCOMPARE(catalogue.get_product_by_id(tea)->barcode.value_or(QString()), QStringLiteral("8850002"));
    // The lookup is exact: the caller trims.
    QCOMPARE(catalogue.get_product_by_barcode(QStringLiteral("8850002"))->id, tea);
    QVERIFY(!catalogue.get_product_by_barcode(QStringLiteral("8850002 ")));
}

// An edit stores every field it carries, and clearing the barcode with reset() removes it. Stock
// stays 10 and no ledger row is written, since stock moves only through the ledger. The version
// goes up by exactly one. A single audit record lists each old and new value, shown to two
// decimals.
void TestCatalogue::edit_writes_the_products_own_fields_never_its_stock()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t id = shop.add(product(QStringLiteral("Soap"), QStringLiteral("1234"), 10));
    const ProductRow before = *catalogue.get_product_by_id(id);
    ProductEdit edit = ProductEdit::of(before);
    edit.barcode.reset();
    edit.name = QStringLiteral("สบู่");
    edit.price = 25.5;
    edit.cost = 12.25;
    edit.min_stock = 0;
    edit.category = QStringLiteral("Bath");
    edit.image_path = QStringLiteral("soap.png");
    catalogue.update_product(id, edit, shop.access().actor());
    // No such row: refused, and nothing changes.
    QVERIFY_THROWS_EXCEPTION(StoreError, catalogue.update_product(999, edit, shop.access().actor()));
    const ProductRow after = *catalogue.get_product_by_id(id);
    QCOMPARE(after.name, QStringLiteral("สบู่"));
    QVERIFY(!after.barcode);
    QCOMPARE(after.price, 25.5);
    QCOMPARE(after.cost, 12.25);
    QCOMPARE(after.stock, std::int64_t(10));
    QCOMPARE(after.min_stock.value_or(-1), 0);
    QCOMPARE(after.category, QStringLiteral("Bath"));
    QCOMPARE(after.image_path.value_or(QString()), QStringLiteral("soap.png"));
    QCOMPARE(after.active, 1);
    QCOMPARE(after.created_at, before.created_at);
    QCOMPARE(after.version, before.version + 1);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.count(QStringLiteral("products")), 1);
    // One record, naming what changed from what to what.
    QCOMPARE(changes_recorded(shop),
             QStringLiteral("price_change|||till|Soap: price 10.00 → 25.50; cost 6.00 → 12.25; barcode \"1234\" → none;"
                            " name \"Soap\" → \"สบู่\"; category \"General\" → \"Bath\"; min stock 5 → 0;"
                            " image none → \"soap.png\""));

    // An edit that changes nothing stores and records nothing; amounts equal to the satang
    // are no change, and a cost left out stays as stored.
    shop.exec(QStringLiteral("UPDATE products SET price = 25.499 WHERE id = %1").arg(id));
    // The price was stored directly as 25.499, which shows to the satang as 25.50. The edit
    // therefore sets an equal price, and with the cost unset nothing differs. No write happens:
    // the stored 25.499 is not rewritten, the version stays as after the first edit, and the audit
    // log still holds one row.
    ProductEdit same = ProductEdit::of(*catalogue.get_product_by_id(id));
    same.price = 25.50;
    same.cost.reset();
    catalogue.update_product(id, same, shop.access().actor());
    QCOMPARE(shop.rows(QStringLiteral("SELECT price, cost, version FROM products")),
             QStringLiteral("25.499|12.25|%1").arg(after.version));
    QCOMPARE(shop.count(QStringLiteral("audit_log")), 1);
}

// A nonzero opening stock goes in as one ledger row, reason adjust and note "opening stock", and
// is named in the product_added record. With 0 there is no ledger row and no mention.
void TestCatalogue::opening_stock_goes_in_through_the_ledger_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("stock");
    QTest::addColumn<QString>("ledger"); // change|reason|note
    QTest::addColumn<QString>("recorded");
    for (Engine engine : ENGINES) {
        engine_row(engine, QStringLiteral("opening stock 12"))
            << 12 << QStringLiteral("12|adjust|opening stock")
            << QStringLiteral(
                   "product_added|||till|#1 Tea: price 20.00, cost 12.50, barcode \"885\", opening stock 12");
        engine_row(engine, QStringLiteral("none"))
            << 0 << QString()
            << QStringLiteral("product_added|||till|#1 Tea: price 20.00, cost 12.50, barcode \"885\"");
    }
}

void TestCatalogue::opening_stock_goes_in_through_the_ledger()
{
    QFETCH(Engine, engine);
    QFETCH(int, stock);
    QFETCH(QString, ledger);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    // ProductData is filled directly here so that stock and cost take the row's values rather than
    // the product() helper's.
    ProductData tea;
    tea.barcode = QStringLiteral("885");
    tea.name = QStringLiteral("Tea");
    tea.price = 20;
    tea.cost = 12.5;
    tea.stock = stock;
    const std::int64_t id = shop.store().catalogue().add_product(tea, shop.access().actor());
    QCOMPARE(shop.store().catalogue().get_product_by_id(id)->stock, std::int64_t(stock));
    QCOMPARE(shop.rows(QStringLiteral("SELECT change, reason, note FROM stock_logs WHERE product_id = %1").arg(id)),
             ledger);
    QCOMPARE(changes_recorded(shop), recorded);
}

// An edit is checked against the version it was read at. The sale and the stock adjustment change
// stock without moving the version, so the first editor's rename from the old read still goes
// through. That rename keeps the stock at 8 - 2 + 5 = 11 and raises the version by one. That
// version change is what refuses the second editor's price change and the stale delete.
// ProductChanged carries the product as it is now.
void TestCatalogue::an_edit_from_a_stale_read_is_refused_and_stock_moves_are_kept()
{
    QFETCH(Engine, engine);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t tea = shop.add(product(QStringLiteral("Tea"), QStringLiteral("885"), 8));
    // Two windows read the product (as two forms opening it would).
    const ProductRow first_read = *catalogue.get_product_by_id(tea);
    const ProductRow second_read = first_read;

    // Meanwhile the till sells 2 and the stock is adjusted by 5: no edit of the product.
    shop.sell({{tea, 2}});
    catalogue.adjust_stock(tea, 5, QStringLiteral("adjust"), QStringLiteral("found"), shop.access().actor());

    // The first editor renames it: the sale's and the adjustment's stock stay.
    ProductEdit rename = ProductEdit::of(first_read);
    rename.name = QStringLiteral("Green tea");
    catalogue.update_product(tea, rename, shop.access().actor());
    QCOMPARE(shop.rows(QStringLiteral("SELECT name, stock FROM products")), QStringLiteral("Green tea|11"));

    // The second editor's price change would write back the old name: refused, with the
    // product as it is now.
    ProductEdit reprice = ProductEdit::of(second_read);
    reprice.price = 25;
    try {
        catalogue.update_product(tea, reprice, shop.access().actor());
        QFAIL("an edit from a stale read was stored");
    } catch (const ProductChanged& changed) {
        QCOMPARE(changed.now.name, QStringLiteral("Green tea"));
        QCOMPARE(changed.now.stock, std::int64_t(11));
        QCOMPARE(changed.now.version, first_read.version + 1);
    }
    // A deletion confirmed on the stale row is refused the same way.
    QVERIFY_THROWS_EXCEPTION(ProductChanged, catalogue.delete_product(tea, shop.access().actor(), second_read.version));
    QCOMPARE(shop.rows(QStringLiteral("SELECT name, price, stock, active FROM products")),
             QStringLiteral("Green tea|10|11|1"));

    // Read again, the change goes through; a deleted product takes no edit at all.
    ProductEdit again = ProductEdit::of(*catalogue.get_product_by_id(tea));
    again.price = 25;
    catalogue.update_product(tea, again, shop.access().actor());
    catalogue.delete_product(tea, shop.access().actor(), catalogue.get_product_by_id(tea)->version);
    ProductEdit after_delete = ProductEdit::of(*catalogue.get_product_by_id(tea));
    after_delete.name = QStringLiteral("Back");
    QVERIFY_THROWS_EXCEPTION(ProductChanged, catalogue.update_product(tea, after_delete, shop.access().actor()));
    QCOMPARE(shop.rows(QStringLiteral("SELECT name, price, stock, active FROM products")),
             QStringLiteral("Green tea|25|11|0"));
    // Four actions in all: the sale and the refused attempts add nothing to audit_log.
    QCOMPARE(shop.rows(QStringLiteral("SELECT action FROM audit_log ORDER BY id")),
             QStringLiteral("stock_adjustment,product_changed,price_change,delete_product"));
}

// Four operations times four actors, for each engine. needs lists the permission codes a cashier
// is refused, in the joined form permission_codes gives. An empty need means the operation is
// allowed without any permission. done is the audit row with the user and approver filled in per
// actor. With PINs off both names are empty. An owner's approval is named only where a permission
// was needed.
void TestCatalogue::who_may_change_the_catalogue_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("refused"); // the permissions asked of an owner, or empty when done
    QTest::addColumn<QString>("recorded"); // the action's record once done: action|user|approved by|till
    // What the store-wide table of operations leaves out: an opening stock, a cost, a cost
    // not sent by one who cannot see it, a barcode taken away.
    const QStringList operations = {"add with stock", "cost", "same cost unsent", "clear barcode"};
    const QStringList needs = {"add_product, adjust_stock", "edit_price_or_cost", "", "change_barcode"};
    const QStringList actions = {"product_added", "price_change", "", "barcode_change"};
    for (Engine engine : ENGINES) {
        for (int i = 0; i < operations.size(); ++i) {
            const QString& op = operations[i];
            const bool free = needs[i].isEmpty();
            const QString done = actions[i].isEmpty() ? QString() : actions[i] + QStringLiteral("|%1|%2|till");
            engine_row(engine, op + QStringLiteral(", PINs off")) << op << "PINs off"
                                                                  << "" << done.arg("", "");
            engine_row(engine, op + QStringLiteral(", owner")) << op << "owner"
                                                               << "" << done.arg("Malee", "");
            engine_row(engine, op + QStringLiteral(", cashier")) << op << "cashier" << needs[i] << done.arg("Nok", "");
            engine_row(engine, op + QStringLiteral(", cashier, owner approves"))
                << op << "cashier + approval"
                << "" << done.arg("Nok", free ? "" : "Malee");
        }
    }
}

// With PINs off no users exist. The owner stays signed in after creating the cashier. Both cashier
// cases sign out and sign in as the cashier, and the approval case then adds the owner's approval
// for all four permissions. Products and ledger are snapshotted first to compare against
// afterwards.
void TestCatalogue::who_may_change_the_catalogue()
{
    QFETCH(Engine, engine);
    QFETCH(QString, operation);
    QFETCH(QString, who);
    QFETCH(QString, refused);
    QFETCH(QString, recorded);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    TestShop shop(engine);
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t tea = shop.add(product(QStringLiteral("Tea"), QStringLiteral("885"), 8));
    Access& access = shop.access();
    if (who != QLatin1String("PINs off")) {
        access.create_first_owner(QStringLiteral("Malee"), OWNER_PIN);
        const std::int64_t cashier = access.add_user(QStringLiteral("Nok"), Role::Cashier, CASHIER_PIN, access.actor());
        if (who != QLatin1String("owner"))
            access.sign_out();
        if (who.startsWith(QLatin1String("cashier")))
            access.sign_in(cashier, CASHIER_PIN);
    }
    const QString before
        = shop.rows(QStringLiteral("SELECT * FROM products")) + shop.rows(QStringLiteral("SELECT * FROM stock_logs"));
    const int records = shop.count(QStringLiteral("audit_log"));

    // Adding with stock needs both add and adjust permissions. Each edit is built from a fresh
    // read and changes one field; unsending the cost changes nothing at all.
    const auto run = [&](const Actor& actor) {
        if (operation == QLatin1String("add with stock")) {
            ProductData added;
            added.name = QStringLiteral("Coffee");
            added.price = 99999;
            added.stock = 50;
            catalogue.add_product(added, actor);
            return;
        }
        ProductEdit edit = ProductEdit::of(*catalogue.get_product_by_id(tea));
        if (operation == QLatin1String("cost"))
            edit.cost = 1;
        else if (operation == QLatin1String("same cost unsent"))
            edit.cost.reset();
        else if (operation == QLatin1String("clear barcode"))
            edit.barcode.reset();
        catalogue.update_product(tea, edit, actor);
    };
    // The approval is asked before the action runs and writes its own audit rows. Counting them
    // here keeps them apart from the single row the action may add.
    Actor actor = access.actor();
    if (who == QLatin1String("cashier + approval"))
        actor = access.actor(access.approve(
            OWNER_PIN,
            {Permission::AddProduct, Permission::AdjustStock, Permission::EditPriceOrCost, Permission::ChangeBarcode}));
    // The approvals themselves are recorded apart; only the action's own row counts here.
    const int approvals = shop.count(QStringLiteral("audit_log")) - records;

    QString asked;
    // A refusal for not being signed in becomes "signed out", which no row expects, so it shows up
    // as a mismatch. Other refusals give the codes asked for.
    try {
        run(actor);
    } catch (const PermissionRefused& e) {
        asked = e.why == PermissionRefused::Why::NotSignedIn ? QStringLiteral("signed out")
                                                             : permission_codes(e.permissions);
    }
    QCOMPARE(asked, refused);
    const QString after
        = shop.rows(QStringLiteral("SELECT * FROM products")) + shop.rows(QStringLiteral("SELECT * FROM stock_logs"));
    // A refused action must leave products, ledger and audit log exactly as before, apart from the
    // approval's own rows.
    if (!refused.isEmpty()) {
        QCOMPARE(after, before);
        QCOMPARE(shop.count(QStringLiteral("audit_log")), records + approvals);
        return;
    }
    // The tables change exactly when an audit row is expected, so an edit that changes nothing
    // must neither write nor record.
    QCOMPARE(after == before, recorded.isEmpty());
    QCOMPARE(shop.count(QStringLiteral("audit_log")), records + approvals + (recorded.isEmpty() ? 0 : 1));
    if (!recorded.isEmpty()) {
        const QString last
            = shop.rows(QStringLiteral("SELECT action, COALESCE(user_name, ''), COALESCE(approved_by_name, ''),"
                                       " till FROM audit_log ORDER BY id DESC LIMIT 1"));
        QCOMPARE(last, QString(recorded).replace(QStringLiteral("|till"), QLatin1Char('|') + shop.store().till_name()));
    }
    // The approval is used up by the one action it let through.
    if (recorded.contains(QLatin1String("|Malee|till")))
        QVERIFY(actor.approval->used());
}

// Each row holds one out-of-range value. The name row uses a Thai letter, so the count is in
// characters. An empty barcode is refused, unlike a barcode left unset. Prices past 10000000.00,
// nan, infinity and negatives are refused, as are stock or a change past 1000000, and a change of
// 0.
void TestCatalogue::out_of_bounds_is_refused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("blank name") << "name"
                                << "   ";
    QTest::newRow("name of 201 characters") << "name" << QString(201, QChar(0x0e01));
    QTest::newRow("barcode of 65 characters") << "barcode" << QString(65, QLatin1Char('8'));
    QTest::newRow("empty barcode") << "barcode"
                                   << "";
    QTest::newRow("category of 101 characters") << "category" << QString(101, QLatin1Char('c'));
    QTest::newRow("price above the most") << "price"
                                          << "10000000.01";
    QTest::newRow("price 1e300") << "price"
                                 << "1e300";
    QTest::newRow("price not a number") << "price"
                                        << "nan";
    QTest::newRow("negative price") << "price"
                                    << "-1";
    QTest::newRow("cost infinite") << "cost"
                                   << "inf";
    QTest::newRow("negative minimum") << "min_stock"
                                      << "-1";
    QTest::newRow("opening stock above the most") << "stock"
                                                  << "1000001";
    QTest::newRow("negative opening stock") << "stock"
                                            << "-5";
    QTest::newRow("stock change above the most") << "change"
                                                 << "1000001";
    QTest::newRow("stock change of 0") << "change"
                                       << "0";
}

// The one bad value is written into both a new product and an edit of Tea through chained
// assignments. Opening stock exists only when adding, so the stock rows check add_product alone.
// Change rows try the amount both added and taken away.
void TestCatalogue::out_of_bounds_is_refused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t tea = shop.add(product(QStringLiteral("Tea"), QStringLiteral("885"), 8));
    const QString before = shop.rows(QStringLiteral("SELECT * FROM products"));
    const double number = value.toDouble();
    ProductData added;
    added.name = QStringLiteral("Coffee");
    ProductEdit edit = ProductEdit::of(*catalogue.get_product_by_id(tea));
    if (field == QLatin1String("name"))
        added.name = edit.name = value;
    else if (field == QLatin1String("barcode"))
        added.barcode = edit.barcode = value;
    else if (field == QLatin1String("category"))
        added.category = edit.category = value;
    else if (field == QLatin1String("price"))
        added.price = edit.price = value == QLatin1String("nan") ? std::nan("") : number;
    else if (field == QLatin1String("cost"))
        added.cost = *(edit.cost = value == QLatin1String("inf") ? INFINITY : number);
    else if (field == QLatin1String("min_stock"))
        added.min_stock = edit.min_stock = std::int64_t(number);
    else if (field == QLatin1String("stock"))
        added.stock = std::int64_t(number);

    // Only a StoreError of kind Refused counts. No throw returns false, and any other exception
    // escapes and fails the test.
    const auto refused = [](const std::function<void()>& change) {
        try {
            change();
        } catch (const StoreError& e) {
            return e.kind() == StoreError::Kind::Refused;
        }
        return false;
    };
    if (field == QLatin1String("change")) {
        QVERIFY(
            refused([&] { catalogue.adjust_stock(tea, std::int64_t(number), "adjust", "x", shop.access().actor()); }));
        QVERIFY(
            refused([&] { catalogue.adjust_stock(tea, -std::int64_t(number), "adjust", "x", shop.access().actor()); }));
    } else {
        QVERIFY(refused([&] { catalogue.add_product(added, shop.access().actor()); }));
        if (field != QLatin1String("stock"))
            QVERIFY(refused([&] { catalogue.update_product(tea, edit, shop.access().actor()); }));
    }
    // A refusal must leave no trace: the products unchanged, no ledger rows and no audit rows.
    QCOMPARE(shop.rows(QStringLiteral("SELECT * FROM products")), before);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
    QCOMPARE(shop.count(QStringLiteral("audit_log")), 0);
}

// One above (6 over a minimum of 5) is left out, while stock equal to its minimum, including 0 of
// 0, is listed. The expected order, -2, 0, 5, is that of rising stock. The shop-wide setting of
// 100 would list every product if it were used.
void TestCatalogue::low_stock_most_urgent_first()
{
    TestShop shop;
    shop.set(QStringLiteral("low_stock_alert"), QStringLiteral("100")); // plays no part
    shop.add(product(QStringLiteral("At minimum"), QString(), 5, 5));
    shop.add(product(QStringLiteral("One above"), QString(), 6, 5));
    shop.add(product(QStringLiteral("Negative"), QString(), -2, 5));
    shop.add(product(QStringLiteral("Zero of zero"), QString(), 0, 0));
    QCOMPARE(names(shop.store().catalogue().get_low_stock_products()),
             QStringList({"Negative", "Zero of zero", "At minimum"}));
}

// Distinct categories of active products only, so Bakery goes with its deleted product. Drinks
// appears once though two products carry it. Comparison is exact: "Drinks" and "drinks" both
// appear, upper case before lower and Thai last.
void TestCatalogue::categories_of_active_products_in_byte_order()
{
    TestShop shop;
    shop.add(product(QStringLiteral("A"), QString(), 10, 5, QStringLiteral("Snacks")));
    shop.add(product(QStringLiteral("B"), QString(), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("C"), QString(), 10, 5, QStringLiteral("Drinks")));
    shop.add(product(QStringLiteral("D"), QString(), 10, 5, QStringLiteral("drinks")));
    shop.add(product(QStringLiteral("E"), QString(), 10, 5, QStringLiteral("ขนม")));
    const std::int64_t gone = shop.add(product(QStringLiteral("F"), QString(), 10, 5, QStringLiteral("Bakery")));
    shop.store().catalogue().delete_product(gone, shop.access().actor());
    QCOMPARE(shop.store().catalogue().get_categories(), std::vector<QString>({"Drinks", "Snacks", "drinks", "ขนม"}));
}

// Soap's stock goes 1 → -2 → 8 → 4, never held at zero. record_stock_change then moves rice and
// soap inside the caller's write, and both land together: rice 15, soap 5. The empty note comes
// back as an empty string, not null. Only adjust_stock writes an audit record, so the ledger has
// four soap rows but the record lists three adjustments.
void TestCatalogue::stock_changes_write_the_ledger()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t soap = shop.add(product(QStringLiteral("Soap"), QString(), 1));
    const std::int64_t rice = shop.add(product(QStringLiteral("Rice"), QString(), 20));
    catalogue.adjust_stock(soap, -3, QStringLiteral("adjust"), QStringLiteral("Damaged"), shop.access().actor());
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, -2); // no lower bound
    catalogue.adjust_stock(soap, 10, QStringLiteral("adjust"), QStringLiteral("Found"), shop.access().actor());
    catalogue.adjust_stock(soap, -4, QStringLiteral("adjust"), QStringLiteral("Damaged"), shop.access().actor());
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, 4);
    // Inside a unit of work of the caller, committed with it.
    shop.store().write([&](SqlDatabase& db) {
        Catalogue::record_stock_change(db, rice, -5, QStringLiteral("sale"), QString());
        Catalogue::record_stock_change(db, soap, 1, QStringLiteral("sale"), QString());
    });
    QCOMPARE(catalogue.get_product_by_id(rice)->stock, 15);
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, 5);
    // Membership, not order, is checked here; ordering is covered by stock_logs_newest_first.
    const QStringList soap_entries = entries(catalogue.get_stock_logs(soap));
    QCOMPARE(soap_entries.size(), 4);
    for (const QString& entry : {QStringLiteral("-3 adjust Damaged"), QStringLiteral("10 adjust Found"),
                                 QStringLiteral("-4 adjust Damaged"), QStringLiteral("1 sale ")})
        QVERIFY2(soap_entries.contains(entry), qPrintable(soap_entries.join(QLatin1String(" | "))));
    QCOMPARE(entries(catalogue.get_stock_logs(rice)), QStringList({"-5 sale "}));
    // Each adjustment by hand is on the record, from what to what and why.
    QCOMPARE(changes_recorded(shop),
             QStringLiteral("stock_adjustment|||till|Soap: stock 1 → -2 (-3, adjust: Damaged),"
                            "stock_adjustment|||till|Soap: stock -2 → 8 (+10, adjust: Found),"
                            "stock_adjustment|||till|Soap: stock 8 → 4 (-4, adjust: Damaged)"));
}

// Both ways of moving stock are checked against one failing ledger insert: adjust_stock in its own
// unit, and record_stock_change in a unit the caller opens.
void TestCatalogue::stock_change_and_ledger_row_are_one_unit_data()
{
    QTest::addColumn<bool>("own_unit");
    QTest::newRow("adjust_stock, its own unit") << true;
    QTest::newRow("record_stock_change, the caller's unit") << false;
}

void TestCatalogue::stock_change_and_ledger_row_are_one_unit()
{
    QFETCH(bool, own_unit);
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t soap = shop.add(product(QStringLiteral("Soap"), QString(), 10));
    const std::int64_t rice = shop.add(product(QStringLiteral("Rice"), QString(), 10));
    // The stock is changed first; then the ledger refuses the row.
    shop.exec(QStringLiteral("CREATE TRIGGER refuse_entry BEFORE INSERT ON stock_logs WHEN NEW.note = 'refuse'"
                             " BEGIN SELECT RAISE(ABORT, 'ledger refused'); END"));
    try {
        if (own_unit) {
            catalogue.adjust_stock(soap, 5, QStringLiteral("adjust"), QStringLiteral("refuse"), shop.access().actor());
        } else {
            shop.store().write([&](SqlDatabase& db) {
                Catalogue::record_stock_change(db, rice, -2, QStringLiteral("sale"), QString());
                Catalogue::record_stock_change(db, soap, 5, QStringLiteral("adjust"), QStringLiteral("refuse"));
            });
        }
        QFAIL("the ledger row was not refused");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Refused);
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("ledger refused")), e.what());
    }
    // Rolling back the unit restores both products. Rice's earlier, valid change and its ledger
    // row go too, so no ledger rows remain.
    QCOMPARE(catalogue.get_product_by_id(soap)->stock, 10);
    QCOMPARE(catalogue.get_product_by_id(rice)->stock, 10);
    QCOMPARE(shop.count(QStringLiteral("stock_logs")), 0);
}

void TestCatalogue::stock_logs_newest_first()
{
    TestShop shop;
    Catalogue& catalogue = shop.store().catalogue();
    const std::int64_t soap = shop.add(product(QStringLiteral("Soap")));
    const std::int64_t rice = shop.add(product(QStringLiteral("Rice")));
    // Rows are inserted straight into the ledger with dates out of insertion order. The last row
    // is dated before the third, so the listings show that order follows the date, not the id.
    shop.exec(QStringLiteral("INSERT INTO stock_logs (product_id, change, reason, note, date) VALUES"
                             " (%1, -1, 'sale', '', '2024-05-01 09:00:00'),"
                             " (%2, -2, 'sale', '', '2024-05-03 09:00:00'),"
                             " (%1, 7, 'manual', 'Manual adjustment', '2024-05-04 09:00:00'),"
                             " (%1, -3, 'sale', NULL, '2024-05-02 09:00:00')")
                  .arg(soap)
                  .arg(rice));
    // With no product given, the newest rows of every product come back, each with its product's
    // name; the limit of 2 keeps the two latest dates.
    const auto newest_two = catalogue.get_stock_logs(std::nullopt, 2);
    QCOMPARE(entries(newest_two), QStringList({"7 manual Manual adjustment", "-2 sale "}));
    QCOMPARE(newest_two[0].name.value_or(QString()), QStringLiteral("Soap"));
    QCOMPARE(newest_two[1].name.value_or(QString()), QStringLiteral("Rice"));
    QCOMPARE(newest_two[1].date, QStringLiteral("2024-05-03 09:00:00"));
    // One product's rows, without the name; a null note stays null.
    const auto soap_rows = catalogue.get_stock_logs(soap);
    QCOMPARE(entries(soap_rows), QStringList({"7 manual Manual adjustment", "-3 sale -", "-1 sale "}));
    QVERIFY(!soap_rows[0].name);
    QCOMPARE(entries(catalogue.get_stock_logs(soap, 1)), QStringList({"7 manual Manual adjustment"}));
    // Product id 0 is no product: every product's rows.
    QCOMPARE(int(catalogue.get_stock_logs(0).size()), 4);
}

KESTROVA_TEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
