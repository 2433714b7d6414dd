/*
 * Builds a throw-away shop in a temporary folder and opens a Store on either a SQLite file there
 * or a PostgreSQL database made for this test. Checkout, Access and ShopContext are then layered
 * over that store. open() tears down and rebuilds everything except the receipt printer and the
 * server database, so restart, close and the rerouting calls all funnel through it. Fixture
 * helpers write rows directly inside the store's write transactions, skipping the catalogue's
 * rules. sell() and add_pork() instead go through the program's own cart, checkout and catalogue.
 * The query helpers read through the store and flatten results into text, so one assertion fits
 * both engines.
 */
#include "support/test_shop.h"

#include "support/cutting_proxy.h"

#include "core/access/pin_hash.h"
#include "core/money.h"
#include "core/sale/cart.h"
#include "core/sale/sale_amounts.h"
#include "core/shop_settings.h"
#include "core/store/catalogue.h"
#include "core/store/document_numbers.h"
#include "core/store/expense_book.h"
#include "core/store/settings_store.h"
#include "core/translation.h"
#include "ui/printing/system_printer_output.h"

#include <QDir>
#include <QFile>

namespace kestrova::testing {

// Delegates with SQLite, so a test that never names an engine runs on a file and needs no server.
TestShop::TestShop(const QString& language)
    : TestShop(Engine::SQLite, language)
{
}

TestShop::TestShop(Engine engine, const QString& language)
    : _engine(engine)
{
    // The folder must exist before open(), because the SQLite file, the receipts and the context's
    // data folder all live under it.
    Q_ASSERT(_dir.isValid());
    // Made before open(), which reads this database's config when the engine is PostgreSQL.
    if (engine == Engine::PostgreSQL)
        _server_database = std::make_unique<TestDatabase>();
    open();
    // A fresh store already holds Thai, so only another language is written. set_lang runs again
    // because open() already applied the stored Thai before this write.
    if (language != QLatin1String("th")) {
        _store->settings().set_setting(key_name(Setting::Language), language);
        set_lang(language);
    }
}

TestShop::~TestShop()
{
    // The store's connection goes before its database is dropped.
    close();
}

void TestShop::open()
{
    // Reset in reverse order of building, since the context, access and checkout hold references
    // into the store. The store itself goes before the new one is opened, so two stores never
    // overlap.
    _context.reset();
    _access.reset();
    _checkout.reset();
    _store.reset();
    // A route set by reach_server_through or reach_server_as wins over the direct config, and it
    // is never cleared, so later restarts keep using it.
    _store = _engine == Engine::SQLite
        ? Store::open_sqlite(db_file())
        : Store::open_postgres(_server_route ? *_server_route : _server_database->config());
    // The language comes from what the store holds, as at start-up, so a restart picks up a
    // language a test changed through the settings.
    set_lang(_store->settings().load().language);
    _checkout = std::make_unique<Checkout>(*_store, QDir(root()));
    // Made only on the first open. Later reopenings keep the same printer object, and the new
    // context points at it again.
    if (!_printer)
        _printer = std::make_unique<ReceiptPrinter>(screen_printer_output);
    _access = std::make_unique<Access>(*_store);
    // Built last because it refers to the store, checkout, printer and access built above. It also
    // names the data folder under the shop's root.
    _context = std::make_unique<ShopContext>(
        ShopContext{*_store, *_checkout, *_printer, *_access, QDir(root()).filePath(QStringLiteral("data"))});
}

void TestShop::restart()
{
    // Everything but the printer and the server database is rebuilt over the same file or
    // database, and any server route is kept.
    open();
}

void TestShop::reach_server_through(const CuttingProxy& proxy)
{
    // Only a PostgreSQL shop has a server database whose config the proxy can wrap; on SQLite,
    // _server_database is null.
    Q_ASSERT(_engine == Engine::PostgreSQL);
    // The route is built from the direct config, so the store connects to the proxy and the proxy
    // to this shop's own database.
    _server_route = proxy.through(_server_database->config());
    open();
}

void TestShop::reach_server_as(const PostgresConfig& route)
{
    Q_ASSERT(_engine == Engine::PostgreSQL);
    _server_route = route;
    open();
}

void TestShop::close()
{
    // Same order as in open(), dependents before the store. The printer, route and server database
    // stay, so a later restart can open again.
    _context.reset();
    _access.reset();
    _checkout.reset();
    _store.reset();
}

QString TestShop::root() const
{
    return _dir.path();
}

QString TestShop::db_file() const
{
    return QDir(_dir.path()).filePath(QStringLiteral("data/pos.db"));
}

QString TestShop::receipts_dir() const
{
    return QDir(_dir.path()).filePath(QStringLiteral("receipts"));
}

QString TestShop::receipt_text(std::int64_t sale_id) const
{
    QFile file(QDir(receipts_dir()).filePath(QStringLiteral("receipt_%1.txt").arg(sale_id)));
    // A missing or unreadable file gives an empty string rather than an error. For example, sale
    // 42 is looked for as receipts/receipt_42.txt.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void TestShop::exec(const QString& sql)
{
    // Runs on the store's own connection through its read call, so the statement acts on the same
    // database the program sees.
    _store->read([&](SqlDatabase& db) { db.execute(sql); });
}

QString TestShop::scalar(const QString& sql)
{
    return _store->read([&](SqlDatabase& db) {
        auto rows = db.query(sql);
        // No row and a NULL first column both come back as an empty string, so a caller cannot
        // tell them apart.
        return rows->next() && !rows->is_null(0) ? rows->text(0) : QString();
    });
}

QString TestShop::rows(const QString& sql)
{
    return _store->read([&](SqlDatabase& db) {
        auto q = db.query(sql);
        const int columns = q->columns();
        QStringList rows;
        while (q->next()) {
            QStringList row;
            for (int i = 0; i < columns; ++i) {
                bool number = false;
                // Each non-NULL cell is tried as a number. SQLite's 20.0 and the server's 20 both
                // parse to 20 and print as "20", and 85.5 prints as "85.5" under 'g' with 15
                // digits. Text that does not parse, such as "Pork", is kept as it is, while
                // digit-only text like "00042" parses and prints as "42".
                const double value = q->is_null(i) ? 0.0 : q->text(i).toDouble(&number);
                row << (q->is_null(i) ? QStringLiteral("NULL") : number ? QString::number(value, 'g', 15) : q->text(i));
            }
            rows << row.join(QLatin1Char('|'));
        }
        // For example, rows (1, Pork, NULL) and (2, Rice, 20.0) come out as
        // "1|Pork|NULL,2|Rice|20".
        return rows.join(QLatin1Char(','));
    });
}

int TestShop::count(const QString& table)
{
    // The table name is joined straight into the statement, and an empty result turns into 0
    // through toInt.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

std::int64_t TestShop::add(const NewProduct& product)
{
    // A fixture, as stock on the shelf before the test: the product as it stands, without
    // the rules, a ledger row or a record.
    return _store->write([&](SqlDatabase& db) {
        // An empty barcode is stored as NULL instead of an empty text. The new id comes back from
        // RETURNING and is dereferenced as given.
        return *db.scalar_int(QStringLiteral("INSERT INTO products (barcode, name, price, cost, stock, min_stock,"
                                             " category) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                              {product.barcode.isEmpty() ? SqlValue() : SqlValue(product.barcode), product.name,
                               product.price, product.cost, product.stock, product.min_stock, product.category});
    });
}

std::int64_t TestShop::add_pork()
{
    ProductData data;
    data.name = QStringLiteral("Pork");
    data.barcode = QStringLiteral("2900001");
    data.price = 120.0;
    data.cost = 85.5;
    data.stock = 10'000;
    data.unit = SaleUnit::Kilogram;
    data.scale_code = QStringLiteral("00042");
    // Goes through the catalogue as the current actor, unlike add(). Stock 10'000 is 10 kg counted
    // in thousandths, the unit weighed quantities use.
    return _store->catalogue().add_product(data, access().actor());
}

std::int64_t TestShop::add(const QString& name, double price, std::int64_t stock, const QString& barcode)
{
    // Fields not set here keep NewProduct's defaults: category General, cost 0 and minimum stock
    // 5.
    NewProduct product;
    product.name = name;
    product.price = price;
    product.stock = stock;
    product.barcode = barcode;
    return add(product);
}

void TestShop::set(const QString& key, const QString& value)
{
    _store->settings().set_setting(key, value);
}

TestShop::Staff TestShop::add_staff(const QString& owner_pin, const QString& cashier_pin)
{
    // Both users and the audit row are written in one write call, so they are stored together.
    _store->write([&](SqlDatabase& db) {
        db.execute(QStringLiteral("INSERT INTO users (name, role, pin_hash) VALUES ('Malee', 'owner', ?),"
                                  " ('Nok', 'cashier', ?)"),
                   {PinHash::hash(owner_pin), PinHash::hash(cashier_pin)});
        db.execute(QStringLiteral("INSERT INTO audit_log (action, detail) VALUES ('user_added', 'Malee, Nok')"));
    });
    // Ids are looked up by name afterwards, so these names must belong to no other user. A missing
    // row gives 0.
    return {scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Malee'")).toLongLong(),
            scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Nok'")).toLongLong()};
}

std::int64_t TestShop::sale_at(const QString& date, const std::vector<std::pair<std::int64_t, std::int64_t>>& lines,
                               PaymentType payment, double discount, double tax)
{
    return _store->write([&](SqlDatabase& db) {
        // The subtotal uses each product's stored price at this moment, and an unknown product id
        // counts at 0.0.
        double subtotal = 0.0;
        std::vector<double> prices;
        for (const auto& [product, quantity] : lines) {
            auto price = db.query(QStringLiteral("SELECT price FROM products WHERE id = ?"), {product});
            prices.push_back(price->next() ? price->real(0) : 0.0);
            subtotal += prices.back() * double(quantity);
        }
        // The discount never takes the total below zero before tax is added. For example, subtotal
        // 100, discount 130 and tax 7 give a total of 7. The sale is then stored as paid exactly,
        // with no change.
        const double total = std::max(0.0, subtotal - discount) + tax;
        const std::int64_t id = *db.scalar_int(
            QStringLiteral("INSERT INTO transactions (date, subtotal, discount, tax, total, payment_type, received,"
                           " change_given, note) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '') RETURNING id"),
            {date, subtotal, discount, tax, total, payment_code(payment), total});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& [product, quantity] = lines[i];
            // With the product's cost of the moment, as a sale stores it.
            db.execute(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, unit_price,"
                                      " subtotal, unit_cost) VALUES (?1, ?2, ?3, ?4, ?5,"
                                      " (SELECT cost FROM products WHERE id = ?2))"),
                       {id, product, quantity, prices[i], prices[i] * double(quantity)});
            // A negative quantity takes the goods off the shelf through the same ledger call a
            // sale uses.
            Catalogue::record_stock_change(db, product, -quantity, QStringLiteral("sale"), QString());
        }
        // Run after every item is in, so the sale's cost sums the unit costs captured as each item
        // was inserted.
        db.execute(
            QStringLiteral("UPDATE transactions SET cost = (SELECT SUM(quantity * unit_cost) FROM transaction_items"
                           " WHERE transaction_id = ?1) WHERE id = ?1"),
            {id});
        return id;
    });
}

std::int64_t TestShop::return_at(const QString& date, const std::vector<ReturnLineRequest>& lines, PaymentType method,
                                 const QString& reason, std::optional<std::int64_t> user_id, const QString& note)
{
    return _store->write([&](SqlDatabase& db) {
        // Settings, number and rate are all taken on the same connection inside this write, so
        // they match the rows stored with them.
        const ShopSettings settings = SettingsStore::read_in(db);
        const ReturnAmounts amounts = ReturnAmounts::of(lines, settings);
        const std::int64_t number = take_document_number(db, QStringLiteral("return"));
        // When tax is on, the trimmed settings text is stored as the rate; when it is off, NULL is
        // stored.
        const SqlValue rate = settings.tax_enabled ? SqlValue(settings.tax_rate_text.trimmed()) : SqlValue(SqlNull{});
        const std::int64_t id = *db.scalar_int(
            QStringLiteral("INSERT INTO returns (number, date, user_id, till, method, subtotal, tax, total, tax_rate,"
                           " reason, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            {number, date, user_id ? SqlValue(*user_id) : SqlValue(SqlNull{}), _store->till_name(),
             payment_code(method), amounts.subtotal, amounts.tax, amounts.total, rate, reason,
             note.isEmpty() ? SqlValue(SqlNull{}) : SqlValue(note)});
        for (const ReturnLineRequest& line : lines) {
            db.execute(
                QStringLiteral("INSERT INTO return_items (return_id, product_id, quantity, unit_price, subtotal,"
                               " unit_cost) VALUES (?1, ?2, ?3, ?4, ?5, (SELECT cost FROM products WHERE id = ?2))"),
                {id, line.product_id, line.quantity, line.unit_price,
                 round_to(double(line.quantity) * line.unit_price, 2)});
            // A positive quantity puts the returned goods back in stock.
            Catalogue::record_stock_change(db, line.product_id, line.quantity, QStringLiteral("return"), QString());
        }
        return id;
    });
}

QString TestShop::invoice_numbering_fault()
{
    const auto number = [this](const char* sql) { return scalar(QString::fromLatin1(sql)).toLongLong(); };
    const long long numbered = number("SELECT COUNT(invoice_no) FROM transactions");
    const long long distinct = number("SELECT COUNT(DISTINCT invoice_no) FROM transactions");
    const long long lowest = number("SELECT COALESCE(MIN(invoice_no), 1) FROM transactions");
    const long long highest = number("SELECT COALESCE(MAX(invoice_no), 0) FROM transactions");
    const long long counter = number("SELECT last_number FROM document_numbers WHERE series = 'tax_invoice'");
    // COUNT skips NULL invoice numbers, so only numbered sales are checked. Numbers 1, 2, 3 with a
    // counter of 3 pass; 1, 2, 4 fail because the highest is 4, not 3. With no numbered sales the
    // defaults give lowest 1 and highest 0, and a missing counter row reads as 0, so that case
    // passes too.
    if (distinct == numbered && lowest == 1 && highest == numbered && counter == numbered)
        return QString();
    return QStringLiteral("%1 numbered, %2 distinct, from %3 to %4, counter at %5")
        .arg(numbered)
        .arg(distinct)
        .arg(lowest)
        .arg(highest)
        .arg(counter);
}

QString TestShop::z_numbering_fault()
{
    const auto number = [this](const char* sql) { return scalar(QString::fromLatin1(sql)).toLongLong(); };
    const long long closed = number("SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL");
    const long long numbered = number("SELECT COUNT(z_number) FROM shifts");
    const long long distinct = number("SELECT COUNT(DISTINCT z_number) FROM shifts");
    const long long lowest = number("SELECT COALESCE(MIN(z_number), 1) FROM shifts");
    const long long highest = number("SELECT COALESCE(MAX(z_number), 0) FROM shifts");
    const long long counter = number("SELECT last_number FROM document_numbers WHERE series = 'z_report'");
    // A closed shift counts as miscounted when its stored sales_count differs from the number of
    // transactions that point at it.
    const long long miscounted
        = number("SELECT COUNT(*) FROM shifts s WHERE s.closed_at IS NOT NULL AND s.sales_count !="
                 " (SELECT COUNT(*) FROM transactions t WHERE t.shift_id = s.id)");
    // The number of numbered shifts must equal the number of closed ones, and numbered shifts run
    // 1 to n, each once, matching the z_report counter.
    if (closed == numbered && distinct == numbered && lowest == 1 && highest == numbered && counter == numbered
        && miscounted == 0)
        return QString();
    return QStringLiteral("%1 closed, %2 numbered, %3 distinct, from %4 to %5, counter at %6, %7 miscounted")
        .arg(closed)
        .arg(numbered)
        .arg(distinct)
        .arg(lowest)
        .arg(highest)
        .arg(counter)
        .arg(miscounted);
}

CompletedSale TestShop::sell(const std::vector<std::pair<std::int64_t, std::int64_t>>& lines, double discount,
                             PaymentType payment)
{
    Cart cart;
    for (const auto& [product, quantity] : lines) {
        // Each product adds a new line, so its quantity is set on the last index. The product
        // lookup is dereferenced, so every id must exist.
        cart.add(*_store->catalogue().get_product_by_id(product));
        cart.set_quantity(cart.size() - 1, quantity);
    }
    cart.set_discount(discount);
    const ShopSettings settings = _store->settings().load();
    const SaleAmounts amounts = SaleAmounts::of(cart, settings);
    // The amount received is the computed total, so the sale is paid exactly with the stored
    // settings and the current actor.
    return _checkout->complete(cart, amounts, payment, amounts.total, settings, _access->actor());
}

void TestShop::expense_at(const QString& date, double amount, const QString& category, const QString& note)
{
    // The date is written as given, so a test decides which day the expense falls on.
    _store->write([&](SqlDatabase& db) {
        db.execute(QStringLiteral("INSERT INTO expenses (date, category, amount, note) VALUES (?, ?, ?, ?)"),
                   {date, category, amount, note});
    });
}

} // namespace kestrova::testing
