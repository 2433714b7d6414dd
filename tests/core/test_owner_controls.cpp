// Who may do what is decided by the store's operations themselves, whatever screen asks:
// every operation that changes money, stock, prices, products, users, settings, shifts or
// documents is tried as each kind of person at the till, and is either refused, changing
// nothing and recording nothing, or done with exactly one audit row that names who did it,
// who approved it and at which till.

#include "core/access/access.h"
#include "core/access/permission_refused.h"
#include "core/books/full_tax_invoices.h"
#include "core/books/reprints.h"
#include "core/data/product_import.h"
#include "core/data/spreadsheet_export.h"
#include "core/store/audit_book.h"
#include "core/store/catalogue.h"
#include "core/store/expense_book.h"
#include "core/store/invoice_book.h"
#include "core/store/packs.h"
#include "core/store/refund_book.h"
#include "core/store/settings_store.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "core/store/user_book.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_shop.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace kestrova;
using namespace kestrova::testing;

namespace {

// set_up_pins registers these two PINs, and the test signs in and approves with them, so they must
// stay matching.
const QString OWNER_PIN = QStringLiteral("4821");
const QString CASHIER_PIN = QStringLiteral("1357");

// The shop every row starts from: two products, a sale of tea, an expense, an open shift,
// and (unless PINs stay off) the owner Malee and the cashier Nok.
struct Counter {
    TestShop shop;
    // Row ids filled in by the constructor for the operations to act on.
    std::int64_t tea = 0;
    std::int64_t rice = 0;
    std::int64_t pork = 0; // by the piece until it is sold by weight; no stock, so its unit may change
    // The cash sale of four tea that the refund operation reverses and that the first full tax
    // invoice is issued for.
    std::int64_t sale = 0;
    // The only transaction_items row that exists right after the first sale. It is read with an
    // unfiltered SELECT, so this read must stay between that sale and the rice sale.
    std::int64_t sale_line = 0;
    std::int64_t six_pack = 0; // tea's packs
    std::int64_t dozen = 0;
    std::int64_t taxed_sale = 0; // a sale whose receipt is an abbreviated tax invoice
    // These stay 0 until set_up_pins adds the staff. Setting the owner's PIN relies on owner
    // having been filled in.
    std::int64_t owner = 0;
    std::int64_t cashier = 0;

    // Builds every fixture while PINs are still off, so the actor it passes may do everything. The
    // order of steps matters. The tax settings and the open shift come before tax_invoice_mode is
    // switched on, and that switch comes just before the rice sale, so only the rice sale is made
    // with it on.
    explicit Counter(Engine engine)
        : shop(engine)
    {
        tea = shop.add(
            NewProduct{QStringLiteral("Tea"), 20.0, 10, QStringLiteral("8850001"), QStringLiteral("Drinks"), 12.0});
        rice = shop.add(
            NewProduct{QStringLiteral("Rice"), 50.0, 10, QStringLiteral("8850002"), QStringLiteral("Food"), 40.0});
        pork = shop.add(QStringLiteral("Pork"), 180.0, 0);
        sale = shop.sale_at(QStringLiteral("2026-12-15 10:00:00"), {{tea, 4}}, PaymentType::Cash, 0.0, 5.6);
        // Tea by the pack of 6 and of 12, with PINs still off.
        six_pack = Packs(shop.store()).add(tea, {QStringLiteral("7700006"), 6, 60.0, {}}, shop.access().actor());
        dozen = Packs(shop.store()).add(tea, {QStringLiteral("7700012"), 12, 110.0, {}}, shop.access().actor());
        sale_line = shop.scalar(QStringLiteral("SELECT id FROM transaction_items")).toLongLong();
        shop.expense_at(QStringLiteral("2026-12-15 11:00:00"), 35.0, QStringLiteral("Others"), QStringLiteral("ice"));
        shop.expense_at(QStringLiteral("2026-12-15 11:30:00"), 12.0, QStringLiteral("Others"), QStringLiteral("bags"));
        shop.set(QStringLiteral("tax_enabled"), QStringLiteral("1"));
        shop.set(QStringLiteral("store_address"), QStringLiteral("1 Road"));
        shop.set(QStringLiteral("seller_tax_id"), QStringLiteral("0105551234567"));
        shop.set(QStringLiteral("discount_limit"), QStringLiteral("5"));
        // The cash-out operation moves 60 or 61, above this limit of 50, which is why it needs the
        // owner.
        shop.set(QStringLiteral("cash_out_limit"), QStringLiteral("50"));
        // The shift opens with a float of 100. Cash in, cash out, the drawer and closing all act
        // on this open shift.
        shop.store().shifts().open(100, shop.access().actor());
        shop.set(QStringLiteral("tax_invoice_mode"), QStringLiteral("1"));
        taxed_sale = shop.sell({{rice, 1}}).id;
    }

    // Adds the owner and the cashier with their PINs, which turns access checks on. A failing
    // QVERIFY inside this helper returns only from the helper, though the failure is still
    // recorded for the row.
    void set_up_pins()
    {
        const TestShop::Staff staff = shop.add_staff(OWNER_PIN, CASHIER_PIN);
        owner = staff.owner;
        cashier = staff.cashier;
        QVERIFY(shop.access().enabled());
    }

    // The test compares this count before and after a run to show that exactly one audit row was
    // added, or none.
    int audit_rows() { return shop.count(QStringLiteral("audit_log")); }
};

// The round argument exists so that a second run acts on something the first run left intact. When
// that second run is refused, the refusal can then come only from permissions, not from a target
// that is already used up.
struct Operation {
    // What a cashier needs the owner for; none: anyone signed in may.
    Permissions needs;
    // The action its audit row names; empty for a sale, whose own row is its record.
    QString recorded;
    // Runs it; `round` is 0 the first time and 1 for a second, different run.
    std::function<void(Counter&, const Actor&, int round)> run;
    // What it changed, read from the store: differs before and after a run that was done.
    std::function<QString(Counter&)> state;
};

// A change of the product as it was just read.
ProductEdit data_of(const ProductRow& row)
{
    return ProductEdit::of(row);
}

// Builds a fresh table on each call. Since std::map sorts its keys, the data rows come out ordered
// by operation name. Each run picks its values by round so that round 1 differs from round 0: the
// tea price goes from 20 to 25 on round 0 and to 26 on round 1.
std::map<QString, Operation> operations()
{
    std::map<QString, Operation> all;
    all["add a product"] = {{Permission::AddProduct},
                            "product_added",
                            [](Counter& c, const Actor& a, int round) {
                                ProductData data;
                                data.name = QStringLiteral("Soap %1").arg(round);
                                data.price = 15;
                                c.shop.store().catalogue().add_product(data, a);
                            },
                            [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM products"); }};
    all["change a price"] = {{Permission::EditPriceOrCost},
                             "price_change",
                             [](Counter& c, const Actor& a, int round) {
                                 // Reads the product as it is now so that writing it back changes
                                 // only the price.
                                 ProductEdit data = data_of(*c.shop.store().catalogue().get_product_by_id(c.tea));
                                 data.price = 25 + round;
                                 c.shop.store().catalogue().update_product(c.tea, data, a);
                             },
                             [](Counter& c) { return c.shop.scalar("SELECT price FROM products WHERE name = 'Tea'"); }};
    all["move a barcode"]
        = {{Permission::ChangeBarcode},
           "barcode_change",
           [](Counter& c, const Actor& a, int round) {
               ProductEdit data = data_of(*c.shop.store().catalogue().get_product_by_id(c.rice));
               data.barcode = QStringLiteral("885009%1").arg(round);
               c.shop.store().catalogue().update_product(c.rice, data, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT barcode FROM products WHERE name = 'Rice'"); }};
    // Per piece or per kilogram is what the price means; a scale code finds the product as a barcode does.
    all["sell a product by weight"]
        = {{Permission::EditPriceOrCost},
           "price_change",
           [](Counter& c, const Actor& a, int round) {
               ProductEdit data = data_of(*c.shop.store().catalogue().get_product_by_id(c.pork));
               // Round 0 makes pork sold by the kilogram, and round 1 switches it back to by the
               // piece.
               data.unit = round == 0 ? SaleUnit::Kilogram : SaleUnit::Piece;
               c.shop.store().catalogue().update_product(c.pork, data, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT unit FROM products WHERE name = 'Pork'"); }};
    all["give a scale code"]
        = {{Permission::ChangeBarcode},
           "barcode_change",
           [](Counter& c, const Actor& a, int round) {
               ProductEdit data = data_of(*c.shop.store().catalogue().get_product_by_id(c.pork));
               data.scale_code = QStringLiteral("20%1").arg(round);
               c.shop.store().catalogue().update_product(c.pork, data, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT scale_code FROM products WHERE name = 'Pork'"); }};
    // Renaming needs no permission, so even a cashier alone succeeds. The state is read by barcode
    // because the name itself is what changes.
    all["rename a product"]
        = {{},
           "product_changed",
           [](Counter& c, const Actor& a, int round) {
               ProductEdit data = data_of(*c.shop.store().catalogue().get_product_by_id(c.rice));
               data.name = QStringLiteral("Jasmine rice %1").arg(round);
               c.shop.store().catalogue().update_product(c.rice, data, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT name FROM products WHERE barcode = '8850002'"); }};
    // A pack is another way to sell a product: adding one is adding a product, its price
    // and pieces a price, its barcode a barcode, its removal a deletion.
    const auto pack_of = [](Counter& c, std::int64_t id) {
        // Only tea's packs are searched, which is enough because both six_pack and dozen belong to
        // tea.
        for (const PackRow& pack : Packs(c.shop.store()).of_product(c.tea)) {
            if (pack.id == id)
                return pack;
        }
        return PackRow{};
    };
    const auto pack_data = [](const PackRow& pack) {
        return PackData{pack.barcode, pack.pieces, pack.price, pack.label};
    };
    all["add a pack"] = {{Permission::AddProduct},
                         "pack_added",
                         [](Counter& c, const Actor& a, int round) {
                             Packs(c.shop.store()).add(c.rice, {QStringLiteral("77100%1").arg(round), 5, 240.0, {}}, a);
                         },
                         [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM product_packs"); }};
    // The pack lambdas capture pack_of and pack_data by value, because the std::function objects
    // outlive this function's locals.
    all["change a pack's price"]
        = {{Permission::EditPriceOrCost},
           "pack_changed",
           [=](Counter& c, const Actor& a, int round) {
               PackData data = pack_data(pack_of(c, c.six_pack));
               data.price = 55 + round;
               Packs(c.shop.store()).change(c.six_pack, data, a);
           },
           [](Counter& c) {
               return c.shop.scalar(QStringLiteral("SELECT price FROM product_packs WHERE id = %1").arg(c.six_pack));
           }};
    // The dozen's pieces become 10 and then 9. The state is the sum over all packs, which moves
    // along with it.
    all["change a pack's pieces"] = {{Permission::EditPriceOrCost},
                                     "pack_changed",
                                     [=](Counter& c, const Actor& a, int round) {
                                         PackData data = pack_data(pack_of(c, c.dozen));
                                         data.pieces = 10 - round;
                                         Packs(c.shop.store()).change(c.dozen, data, a);
                                     },
                                     [](Counter& c) { return c.shop.scalar("SELECT SUM(pieces) FROM product_packs"); }};
    all["move a pack's barcode"]
        = {{Permission::ChangeBarcode},
           "pack_changed",
           [=](Counter& c, const Actor& a, int round) {
               PackData data = pack_data(pack_of(c, c.six_pack));
               data.barcode = QStringLiteral("77900%1").arg(round);
               Packs(c.shop.store()).change(c.six_pack, data, a);
           },
           [](Counter& c) {
               return c.shop.scalar(QStringLiteral("SELECT barcode FROM product_packs WHERE id = %1").arg(c.six_pack));
           }};
    all["name a pack"]
        = {{},
           "pack_changed",
           [=](Counter& c, const Actor& a, int round) {
               PackData data = pack_data(pack_of(c, c.six_pack));
               data.label = QStringLiteral("six-pack %1").arg(round);
               Packs(c.shop.store()).change(c.six_pack, data, a);
           },
           [](Counter& c) {
               return c.shop.scalar(QStringLiteral("SELECT label FROM product_packs WHERE id = %1").arg(c.six_pack));
           }};
    // Round 0 removes the six-pack and round 1 the dozen, so a second run never targets a pack
    // that is already gone.
    all["remove a pack"] = {{Permission::DeleteProduct},
                            "pack_removed",
                            [=](Counter& c, const Actor& a, int round) {
                                Packs(c.shop.store()).remove(round == 0 ? c.six_pack : c.dozen, a);
                            },
                            [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM product_packs"); }};
    // The state is the sum of the active flags, which a deletion must change. Rice goes on round 0
    // and tea on round 1.
    all["delete a product"] = {{Permission::DeleteProduct},
                               "delete_product",
                               [](Counter& c, const Actor& a, int round) {
                                   c.shop.store().catalogue().delete_product(round == 0 ? c.rice : c.tea, a);
                               },
                               [](Counter& c) { return c.shop.scalar("SELECT SUM(active) FROM products"); }};
    all["adjust the stock"]
        = {{Permission::AdjustStock},
           "stock_adjustment",
           [](Counter& c, const Actor& a, int round) {
               // Tea's stock drops by 1 on round 0 and by 2 on round 1.
               c.shop.store().catalogue().adjust_stock(c.tea, -1 - round, QStringLiteral("adjust"),
                                                       QStringLiteral("broken"), a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT stock FROM products WHERE name = 'Tea'"); }};
    all["import products"] = {{Permission::ImportProducts},
                              "products_imported",
                              [](Counter& c, const Actor& a, int round) {
                                  // A header row and one product row, each keyed by its line
                                  // number. The product name differs per round.
                                  const std::vector<CsvReader::Record> sheet
                                      = {{1, {QStringLiteral("name"), QStringLiteral("price")}},
                                         {2, {QStringLiteral("Noodles %1").arg(round), QStringLiteral("8")}}};
                                  ProductImport::preview(c.shop.store(), sheet).commit(c.shop.store(), a);
                              },
                              [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM products"); }};
    all["change the PromptPay ID"]
        = {{Permission::Settings},
           "settings_change",
           [](Counter& c, const Actor& a, int round) {
               c.shop.store().settings().save(
                   {{QStringLiteral("promptpay_id"), QStringLiteral("081234567%1").arg(round)}}, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT value FROM settings WHERE key = 'promptpay_id'"); }};
    all["choose the language"]
        = {{},
           "settings_change",
           [](Counter& c, const Actor& a, int round) {
               // The round is ignored. No row ever runs this operation twice with success, and the
               // first save still changes the stored value.
               Q_UNUSED(round);
               c.shop.store().settings().save({{QStringLiteral("language"), QStringLiteral("en")}}, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT value FROM settings WHERE key = 'language'"); }};
    all["add a cashier"] = {{Permission::ManageUsers},
                            "user_added",
                            [](Counter& c, const Actor& a, int round) {
                                c.shop.store().users().add_user(QStringLiteral("Dao %1").arg(round), Role::Cashier,
                                                                QStringLiteral("hash"), a);
                            },
                            [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM users"); }};
    all["book an expense"] = {{Permission::Expenses},
                              "expense_added",
                              [](Counter& c, const Actor& a, int round) {
                                  c.shop.store().expenses().add_expense(QStringLiteral("Others"), 10 + round, QString(),
                                                                        QStringLiteral("2026-12-15 12:00:00"), a);
                              },
                              [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM expenses"); }};
    all["delete an expense"]
        = {{Permission::Expenses},
           "expense_deleted",
           [](Counter& c, const Actor& a, int round) {
               // Round 0 deletes the expense noted ice and round 1 the one noted bags, both booked
               // in the constructor.
               c.shop.store().expenses().delete_expense(
                   c.shop
                       .scalar(
                           QStringLiteral("SELECT id FROM expenses WHERE note = '%1'").arg(round == 0 ? "ice" : "bags"))
                       .toLongLong(),
                   a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM expenses"); }};
    // The round is ignored. The first sale holds four tea, so refunding one more is still a valid
    // request when it is tried a second time.
    all["refund"]
        = {{Permission::Refund},
           "refund",
           [](Counter& c, const Actor& a, int) {
               c.shop.store().refunds().save_refund(
                   NewRefund{c.sale, {{c.sale_line, 1}}, PaymentType::Cash, QStringLiteral("Broken"), QString()}, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM refunds"); }};
    all["cash in"] = {{},
                      "cash_in",
                      [](Counter& c, const Actor& a, int round) {
                          c.shop.store().shifts().move_cash(CashDirection::In, 20 + round, QStringLiteral("change"), a);
                      },
                      [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM cash_movements"); }};
    all["close a drawer that is short"]
        = {{Permission::CloseShortOrOver},
           "close_shift",
           [](Counter& c, const Actor& a, int round) {
               // The second time, on a shift opened anew (as a fixture).
               if (round == 1) {
                   // Inserts an open shift for this till directly, because the round-0 close has
                   // already closed the only open shift.
                   c.shop.exec(QStringLiteral("INSERT INTO shifts (till, opening_float)"
                                              " VALUES ('%1', 100)")
                                   .arg(c.shop.store().till_name()));
               }
               // An empty count against the float of 100 leaves the drawer short, which is what
               // calls for the permission.
               c.shop.store().shifts().close(CashCount{}, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL"); }};
    all["take cash out above the limit"]
        = {{Permission::CashOutAboveLimit},
           "cash_out",
           [](Counter& c, const Actor& a, int round) {
               c.shop.store().shifts().move_cash(CashDirection::Out, 60 + round, QStringLiteral("ice"), a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM cash_movements"); }};
    // Opening the drawer changes only the audit log, so the state is the count of its own audit
    // rows. Reprinting and exporting are observed the same way.
    all["open the drawer without a sale"]
        = {{Permission::OpenDrawer},
           "open_drawer",
           [](Counter& c, const Actor& a, int) { c.shop.store().shifts().open_drawer(a); },
           [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'open_drawer'"); }};
    all["reprint an abbreviated tax invoice"]
        = {{Permission::ReprintTaxInvoice},
           "reprint_tax_invoice",
           [](Counter& c, const Actor& a, int) {
               // taxed_sale is the rice sale made after tax_invoice_mode was switched on.
               Reprints(c.shop.store()).receipt(c.taxed_sale, c.shop.store().settings().load(), a);
           },
           [](Counter& c) {
               return c.shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'reprint_tax_invoice'");
           }};
    // The state is read by the owner's user name, which exists only once set_up_pins has run, so
    // the data slot leaves out the PINs-off row.
    all["set the owner's PIN"]
        = {{Permission::ManageUsers},
           "pin_changed",
           [](Counter& c, const Actor& a, int round) {
               c.shop.store().users().set_pin_hash(c.owner, QStringLiteral("hash %1").arg(round), a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT pin_hash FROM users WHERE name = 'Malee'"); }};
    all["export the products"]
        = {{Permission::Export},
           "export",
           [](Counter& c, const Actor& a, int round) {
               // Each round writes under the shop's root with its own file name.
               SpreadsheetExport::products(
                   c.shop.store(), QDir(c.shop.root()).filePath(QStringLiteral("products %1.csv").arg(round)), a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM audit_log WHERE action = 'export'"); }};
    // Needs no permission. Round 1 makes a new rice sale, because after round 0 the first sale
    // already has its invoice.
    all["issue a full tax invoice"]
        = {{},
           "full_tax_invoice",
           [](Counter& c, const Actor& a, int round) {
               const std::int64_t sale = round == 0
                   ? c.sale
                   : c.shop.sale_at(QStringLiteral("2026-12-15 14:00:00"), {{c.rice, 1}}, PaymentType::Cash, 0.0, 3.27);
               c.shop.store().invoices().issue_full(
                   sale, Buyer{QStringLiteral("Somchai"), QStringLiteral("2 Road"), QString(), QString()}, a);
           },
           [](Counter& c) { return c.shop.scalar("SELECT COUNT(*) FROM full_tax_invoices"); }};
    return all;
}

// Who is at the till, and what approval comes with the action.
enum class Who {
    NoPins,
    Owner,
    Cashier,
    // The owner has approved a permission other than the one the operation needs.
    CashierWithOtherApproval,
    // The right approval, but already spent on a round-0 run before the tried run.
    CashierWithUsedApproval,
    CashierWithApproval,
    // PINs are on but no one is signed in.
    Nobody
};

// Tags for the data rows. Iteration follows the enum's order because std::map sorts by key.
const std::map<Who, const char*> WHO_NAMES = {
    {Who::NoPins, "PINs off"},
    {Who::Owner, "owner"},
    {Who::Cashier, "cashier alone"},
    {Who::CashierWithOtherApproval, "cashier, owner's PIN for something else"},
    {Who::CashierWithUsedApproval, "cashier, owner's PIN used once already"},
    {Who::CashierWithApproval, "cashier, owner's PIN"},
    {Who::Nobody, "nobody signed in"},
};

} // namespace

// Registered so that Who can serve as a QTest column.
Q_DECLARE_METATYPE(Who)

class TestOwnerControls : public QObject {
    Q_OBJECT
private slots:
    void every_change_is_decided_and_recorded_by_the_store_data();
    void every_change_is_decided_and_recorded_by_the_store();
};

// Crosses both engines, every operation and every Who. The only combination left out is setting
// the owner's PIN with PINs off.
void TestOwnerControls::every_change_is_decided_and_recorded_by_the_store_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Who>("who");
    for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        for (const auto& [name, operation] : operations()) {
            for (const auto& [who, who_name] : WHO_NAMES) {
                // With PINs off there is no user whose PIN could change.
                if (who == Who::NoPins && name == QLatin1String("set the owner's PIN"))
                    continue;
                QTest::addRow("%s, %s, %s", engine == Engine::SQLite ? "SQLite" : "PostgreSQL", qPrintable(name),
                              who_name)
                    << engine << name << who;
            }
        }
    }
}

// Builds a fresh Counter for each row, signs in as the row says, obtains any approval, and then
// tries the operation once. It checks either a refusal that leaves state and audit log untouched,
// or success with exactly one audit row naming the user, the approver and the till.
void TestOwnerControls::every_change_is_decided_and_recorded_by_the_store()
{
    QFETCH(Engine, engine);
    QFETCH(QString, operation);
    QFETCH(Who, who);
    KESTROVA_SKIP_WITHOUT_SERVER(engine);
    // operations() is rebuilt and the entry copied, so each row runs freshly made lambdas.
    const Operation op = operations().at(operation);
    Counter c(engine);
    Access& access = c.shop.access();
    if (who != Who::NoPins)
        c.set_up_pins();
    // The owner row signs in as the owner, and every cashier row signs in as the cashier. The
    // PINs-off and nobody rows sign in no one.
    if (who == Who::Owner)
        access.sign_in(c.owner, OWNER_PIN);
    else if (who != Who::NoPins && who != Who::Nobody)
        access.sign_in(c.cashier, CASHIER_PIN);

    std::optional<Approval> approval;
    // A permission other than the one needed: Settings when the operation needs Refund, otherwise
    // Refund. Without this swap, a refund's "other" approval would be the right one.
    const Permissions other = op.needs == Permissions{Permission::Refund} ? Permissions{Permission::Settings}
                                                                          : Permissions{Permission::Refund};
    if (who == Who::CashierWithOtherApproval)
        approval = access.approve(OWNER_PIN, other);
    if (who == Who::CashierWithApproval || who == Who::CashierWithUsedApproval)
        approval = access.approve(OWNER_PIN, op.needs.empty() ? other : op.needs);
    // Spends the approval on a round-0 run, so the tried run is round 1 with the approval gone.
    // Operations that need nothing skip this, so their approval is never spent.
    if (who == Who::CashierWithUsedApproval && !op.needs.empty())
        op.run(c, access.actor(approval), 0); // the approval's one action
    // The run tried is the first one, or the second where the first used the approval.
    const int round = who == Who::CashierWithUsedApproval ? 1 : 0;

    const QString state_before = op.state(c);
    const int rows_before = c.audit_rows();
    // The cashier rows that lack a usable approval for this operation.
    const bool cashier_alone
        = who == Who::Cashier || who == Who::CashierWithOtherApproval || who == Who::CashierWithUsedApproval;
    // A run is refused when nobody is signed in, or when the operation needs a permission and the
    // cashier has no usable approval. The owner, PINs off and the right approval are always let
    // through.
    const bool refused = who == Who::Nobody || (cashier_alone && !op.needs.empty());
    try {
        op.run(c, access.actor(approval), round);
        QVERIFY2(!refused, "done, but should have been refused");
    } catch (const PermissionRefused& refusal) {
        QVERIFY2(refused, refusal.what());
        // The refusal gives its reason. For a signed-in cashier it also names exactly the
        // permissions the operation needs.
        QCOMPARE(refusal.why,
                 who == Who::Nobody ? PermissionRefused::Why::NotSignedIn : PermissionRefused::Why::NeedsOwner);
        if (who != Who::Nobody)
            QCOMPARE(permission_codes(refusal.permissions), permission_codes(op.needs));
        // A refused run must leave the observed state and the audit log as they were.
        QCOMPARE(op.state(c), state_before);
        QCOMPARE(c.audit_rows(), rows_before);
        return;
    }

    QVERIFY2(op.state(c) != state_before, "nothing changed");
    QCOMPARE(c.audit_rows(), rows_before + 1);
    // The test takes the single entry from get_entries(1) to be the row this run added.
    const AuditRow row = c.shop.store().audit().get_entries(1).front();
    QCOMPARE(row.action, op.recorded);
    // A missing till compares as an empty string, which cannot match the till name.
    QCOMPARE(row.till.value_or(QString()), c.shop.store().till_name());
    // With PINs off no user is named. Otherwise the row names the owner or the cashier, by name.
    const QString user = who == Who::NoPins ? QString()
        : who == Who::Owner                 ? QStringLiteral("Malee")
                                            : QStringLiteral("Nok");
    QCOMPARE(row.user_name, user);
    // The approver is named only where the action needed and used the owner's approval.
    const bool approved = who == Who::CashierWithApproval && !op.needs.empty();
    QCOMPARE(row.approved_by_name, approved ? QStringLiteral("Malee") : QString());
    if (approved) {
        // One action per approval: the same approval does not let a second one through.
        QVERIFY_THROWS_EXCEPTION(PermissionRefused, op.run(c, access.actor(approval), 1));
        QCOMPARE(c.audit_rows(), rows_before + 1);
    }
}

KESTROVA_TEST_MAIN(TestOwnerControls)
#include "test_owner_controls.moc"
