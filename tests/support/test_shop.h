#pragma once
// A throw-away shop for one test: its own folder holding data/pos.db and the receipts,
// the store opened as the program opens it, and the language set as start-up sets it.
// Also the one way tests stock a shop: products, sales at fixed dates, expenses.

#include "core/access/access.h"
#include "core/books/return_amounts.h"
#include "core/printing/receipt_printer.h"
#include "core/sale/checkout.h"
#include "core/sale/payment_type.h"
#include "core/shop_context.h"
#include "core/store/store.h"
#include "support/test_server.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::testing {

class CuttingProxy;

struct NewProduct {
    QString name;
    double price = 0.0;
    std::int64_t stock = 10;
    QString barcode; // empty: none
    QString category = QStringLiteral("General");
    double cost = 0.0;
    std::int64_t min_stock = 5;
};

class TestShop {
public:
    // A new shop whose stored language is `language` ("th" is what a fresh store holds).
    explicit TestShop(const QString& language = QStringLiteral("th"));
    // The same shop with its store on `engine`; on PostgreSQL, in a database of its own
    // on the test server (see TestServer), dropped with the shop.
    explicit TestShop(Engine engine, const QString& language = QStringLiteral("th"));
    ~TestShop();
    TestShop(const TestShop&) = delete;
    TestShop& operator=(const TestShop&) = delete;

    Store& store() { return *_store; }
    Checkout& checkout() { return *_checkout; }
    // The shop's receipt printer: none until the test sets one up (see set_printer).
    ReceiptPrinter& printer() { return *_printer; }
    ShopContext& context() { return *_context; }
    // Who is signed in: PINs are off until a test sets up an owner.
    Access& access() { return *_access; }

    QString root() const; // the folder; also where receipts/ is written
    Engine engine() const { return _engine; }
    QString db_file() const; // <root>/data/pos.db (SQLite)
    // The shop's own database on the test server (PostgreSQL only).
    TestDatabase& server_database() { return *_server_database; }
    QString receipts_dir() const; // <root>/receipts
    QString receipt_text(std::int64_t sale_id) const; // "" when the file is missing

    // Closes the store and opens it again on the same file, as a restart does.
    void restart();
    // Closes the store, leaving the file to the test (to move away, lock, damage).
    void close();
    // PostgreSQL: closes the store and opens it again on the same database, reached
    // through `proxy`, which the test then has cut the connection.
    void reach_server_through(const CuttingProxy& proxy);
    // PostgreSQL: closes the store and opens it again as `route` says (another role).
    void reach_server_as(const PostgresConfig& route);

    // One statement on the store's own connection (fixtures the program never writes).
    void exec(const QString& sql);
    // The first column of the first row, as text ("" when there is none).
    QString scalar(const QString& sql);
    int count(const QString& table);
    // Every row of a query, read alike on both engines: its columns joined by '|', the rows
    // by ','; NULL as "NULL", and numbers written shortest (the file writes a price of 20
    // as 20.0, the server as 20).
    QString rows(const QString& sql);

    // Fixtures: products and expenses as they stand before the test, stored without the
    // rules of who may add them and without a record.
    std::int64_t add(const NewProduct& product);
    std::int64_t add(const QString& name, double price, std::int64_t stock = 10, const QString& barcode = QString());
    // Pork sold by the kilogram at 120.00 (cost 85.50), 10 kg on the shelf, scale item code
    // 00042 and a barcode of its own, 2900001, for weighing by hand. Added as the owner adds a
    // product: its opening stock is one ledger row.
    std::int64_t add_pork();
    void set(const QString& key, const QString& value);
    // PINs on with the owner Malee and the cashier Nok as fixtures, nobody signed in: written
    // without the rules, with one audit row (a server refuses a user added without one). Their
    // PINs are real hashes at the hash's least cost, so that signing in and approving run the
    // real check without its deliberate slowness in every row of a table.
    struct Staff {
        std::int64_t owner = 0;
        std::int64_t cashier = 0;
    };
    Staff add_staff(const QString& owner_pin, const QString& cashier_pin);
    // A sale stored at a fixed date, with its lines and stock changes, as checkout stores one.
    std::int64_t sale_at(const QString& date, const std::vector<std::pair<std::int64_t, std::int64_t>>& lines,
                         PaymentType payment = PaymentType::Cash, double discount = 0.0, double tax = 0.0);
    void expense_at(const QString& date, double amount, const QString& category = QStringLiteral("Others"),
                    const QString& note = QString());
    // A return without a receipt stored at a fixed date (a stored return is never changed, so
    // a test cannot move one made now), numbered next in its series, its money worked out as
    // the store works it out, its goods back in stock; no permission asked and no record.
    // `user_id` names who made it; none is PINs off.
    std::int64_t return_at(const QString& date, const std::vector<ReturnLineRequest>& lines,
                           PaymentType method = PaymentType::Cash, const QString& reason = QStringLiteral("Came back"),
                           std::optional<std::int64_t> user_id = std::nullopt, const QString& note = QString());
    // A sale rung up now through the cart and the checkout with the stored settings (VAT
    // worked out as at the counter), paid exactly.
    CompletedSale sell(const std::vector<std::pair<std::int64_t, std::int64_t>>& lines, double discount = 0.0,
                       PaymentType payment = PaymentType::Cash);
    // What is wrong with the stored tax invoice numbers ("" when they run 1 to n, each once,
    // and the series' counter stands at n).
    QString invoice_numbering_fault();
    // The same for the Z report numbers of the closed shifts, and what is wrong with their
    // frozen figures: each must count exactly the sales that belong to its shift.
    QString z_numbering_fault();

private:
    void open();

    QTemporaryDir _dir;
    Engine _engine = Engine::SQLite;
    std::unique_ptr<TestDatabase> _server_database;
    std::optional<PostgresConfig> _server_route; // how the store reaches the server, when not directly
    std::unique_ptr<Store> _store;
    std::unique_ptr<Checkout> _checkout;
    std::unique_ptr<ReceiptPrinter> _printer;
    std::unique_ptr<Access> _access;
    std::unique_ptr<ShopContext> _context;
};

} // namespace kestrova::testing
