// A copy of the program that does nothing but sell: opens the store as the program does
// at start-up and stores random sales through the sales book, for the tests that kill it
// mid-sale or run two of it against one file.
//
//   sale_writer <db> <seed>                 stores sales until it is killed
//   sale_writer <db> <seed> <seconds>       stores sales for that long, then prints
//                                           "committed <n> busy <m>" and exits
//   ... --refunds                           after about every other sale, also refunds
//                                           some of what is left of one of its sales
//   ... --till <name>                       the till's name, recorded on its sales and
//                                           the name of its connection to a server
//   ... --ids                               prints the number of every sale it stored,
//                                           one "sale <id>" line each, before the count
//   ... --holds                             after every sale, also holds a cart, and
//                                           about every other time recalls the oldest
//   ... --pause <ms>                        waits that long after each sale, as a till
//                                           ringing up its next customer: another program's
//                                           write then meets the lock free now and then
//   ... --packs                             sells some lines as packs of products that
//                                           have packs (a random one of them)
//   ... --ready                             prints "ready" once the store is open, so a
//                                           test can time its kill from there, not from
//                                           a start-up a loaded machine makes slow
//
// <db> is a store file, or "postgresql:<database>" for a database on the server that the
// environment names (PGHOST, PGPORT, PGUSER, PGPASSWORD).
//
// Each sale's, refund's and held cart's note reads "<seed>:<lines>", so a checker can tell whose it is
// and how many lines it was meant to have.

#include "core/access/access.h"
#include "core/sale/cart.h"
#include "core/store/catalogue.h"
#include "core/store/held_carts.h"
#include "core/store/packs.h"
#include "core/store/postgres_database.h"
#include "core/store/refund_book.h"
#include "core/store/sales_book.h"
#include "core/store/shift_book.h"
#include "core/store/store.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QThread>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace kestrova;

namespace {

bool is_busy(const StoreError& e)
{
    return e.kind() == StoreError::Kind::Busy;
}

const QString SERVER_PREFIX = QStringLiteral("postgresql:");

std::unique_ptr<Store> open_once(const QString& path, const QString& till)
{
    if (!path.startsWith(SERVER_PREFIX))
        return Store::open_sqlite(path);
    PostgresConfig config = kestrova::testing::TestServer::admin_config();
    config.database = path.mid(SERVER_PREFIX.size());
    config.application_name = till;
    return Store::open_postgres(config);
}

// Start-up writes too (missing tables and settings), so another copy's lock may hold it up.
std::unique_ptr<Store> open_store(const QString& path, const QString& till, long long& busy)
{
    for (;;) {
        try {
            return open_once(path, till);
        } catch (const StoreError& e) {
            if (!is_busy(e))
                throw;
            ++busy;
        }
    }
}

std::vector<std::int64_t> product_ids(Store& store)
{
    std::vector<std::int64_t> ids;
    for (const ProductRow& row : store.catalogue().get_all_products(false))
        ids.push_back(row.id);
    return ids;
}

// Each product's packs, for the lines sold by the pack (none unless asked for).
using PacksOf = std::map<std::int64_t, std::vector<PackRow>>;

// The products sold by the kilogram: their lines are weighed, in grams.
std::set<std::int64_t> weighed_products(Store& store)
{
    std::set<std::int64_t> ids;
    for (const ProductRow& row : store.catalogue().get_all_products(false)) {
        if (row.unit == SaleUnit::Kilogram)
            ids.insert(row.id);
    }
    return ids;
}

PacksOf packs_of(Store& store, const std::vector<std::int64_t>& ids)
{
    PacksOf packs;
    for (std::int64_t id : ids)
        packs[id] = Packs(store).of_product(id);
    return packs;
}

// One random sale of 1 to 6 lines over distinct products (the cart never holds a product
// twice); a product that has packs is sold by one of them about every other time, and one
// sold by the kilogram is weighed, up to 5 kg.
std::vector<NewTransactionItem> random_lines(std::mt19937_64& rng, std::vector<std::int64_t> ids,
                                             const PacksOf& packs = {}, const std::set<std::int64_t>& weighed = {})
{
    std::shuffle(ids.begin(), ids.end(), rng);
    const std::size_t count = std::min<std::size_t>(ids.size(), 1 + rng() % 6);
    std::vector<NewTransactionItem> lines;
    for (std::size_t i = 0; i < count; ++i) {
        NewTransactionItem line;
        line.product_id = ids[i];
        line.quantity = 1 + static_cast<std::int64_t>(rng() % 5);
        line.unit_price = static_cast<double>(1 + rng() % 50000) / 100.0;
        line.subtotal = line.unit_price * static_cast<double>(line.quantity);
        if (weighed.count(line.product_id)) {
            line.weighed = true;
            line.quantity = 1 + static_cast<std::int64_t>(rng() % 5000);
            line.subtotal = line_amount(*Quantity::of_thousandths(line.quantity), line.unit_price);
            lines.push_back(line);
            continue;
        }
        const auto found = packs.find(line.product_id);
        if (found != packs.end() && !found->second.empty() && rng() % 2 == 0) {
            const PackRow& pack = found->second[rng() % found->second.size()];
            line.pack_id = pack.id;
            line.pack_pieces = pack.pieces;
            line.pack_label = pack.label;
        }
        lines.push_back(line);
    }
    return lines;
}

// Cash or PromptPay, and a tax invoice or not, as two bits of `chance` fall.
NewTransaction sale_of(const std::vector<NewTransactionItem>& lines, unsigned long long seed, unsigned long long chance)
{
    const bool cash = chance & 1;
    NewTransaction sale;
    // About half are tax invoices, whose numbers must run on without gaps whatever happens.
    sale.tax_invoice = (chance & 2) != 0;
    for (const NewTransactionItem& line : lines)
        sale.subtotal += line.subtotal;
    sale.total = sale.subtotal;
    sale.received = sale.total;
    sale.payment_type = cash ? PaymentType::Cash : PaymentType::PromptPay;
    sale.note = QStringLiteral("%1:%2").arg(seed).arg(lines.size());
    return sale;
}

// A refund of random units of what is left of `sale`, or nothing when nothing is left.
std::optional<NewRefund> random_refund(std::mt19937_64& rng, Store& store, std::int64_t sale, unsigned long long seed)
{
    NewRefund refund;
    refund.transaction_id = sale;
    refund.method = rng() % 2 ? PaymentType::Cash : PaymentType::PromptPay;
    refund.reason = QStringLiteral("returned");
    for (const TransactionItemRow& line : store.refunds().get_refundable(sale).lines) {
        const std::int64_t left = line.quantity - line.refunded;
        const std::int64_t back
            = left > 0 ? static_cast<std::int64_t>(rng() % static_cast<unsigned long long>(left + 1)) : 0;
        if (back > 0)
            refund.lines.push_back({line.id, back});
    }
    if (refund.lines.empty())
        return std::nullopt;
    refund.note = QStringLiteral("%1:%2").arg(seed).arg(refund.lines.size());
    return refund;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sale_writer <db> <seed> [seconds]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const unsigned long long seed = std::strtoull(argv[2], nullptr, 10);
    bool refunds = false;
    bool shifts = false;
    bool print_ids = false;
    bool holds = false;
    bool say_ready = false;
    bool sell_packs = false;
    unsigned long pause_ms = 0;
    QString till;
    double seconds = -1.0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--refunds") == 0)
            refunds = true;
        else if (std::strcmp(argv[i], "--shifts") == 0)
            shifts = true;
        else if (std::strcmp(argv[i], "--ids") == 0)
            print_ids = true;
        else if (std::strcmp(argv[i], "--holds") == 0)
            holds = true;
        else if (std::strcmp(argv[i], "--ready") == 0)
            say_ready = true;
        else if (std::strcmp(argv[i], "--packs") == 0)
            sell_packs = true;
        else if (std::strcmp(argv[i], "--pause") == 0 && i + 1 < argc)
            pause_ms = std::strtoul(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--till") == 0 && i + 1 < argc)
            till = QString::fromLocal8Bit(argv[++i]);
        else
            seconds = std::strtod(argv[i], nullptr);
    }
    std::mt19937_64 rng(seed);

    try {
        QElapsedTimer clock;
        clock.start();
        long long committed = 0;
        long long busy = 0;
        const std::unique_ptr<Store> store = open_store(path, till.isEmpty() ? QStringLiteral("kestrova") : till, busy);
        if (!till.isEmpty())
            store->set_till_name(till);
        const std::vector<std::int64_t> ids = product_ids(*store);
        if (ids.empty()) {
            std::fprintf(stderr, "sale_writer: the store has no products\n");
            return 2;
        }
        const PacksOf packs = sell_packs ? packs_of(*store, ids) : PacksOf{};
        const std::set<std::int64_t> weighed = weighed_products(*store);
        std::vector<NewTransactionItem> lines = random_lines(rng, ids, packs, weighed);
        NewTransaction sale = sale_of(lines, seed, rng());
        std::vector<std::int64_t> stored;
        if (say_ready) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        while (seconds < 0 || clock.elapsed() < static_cast<qint64>(seconds * 1000.0)) {
            try {
                stored.push_back(store->sales().save_transaction(sale, lines, Access(*store).actor()).id);
                ++committed;
            } catch (const StoreError& e) {
                // Another copy held the lock past the busy time-out: the sale was rolled
                // back whole, so the same sale is tried again.
                if (!is_busy(e))
                    throw;
                ++busy;
                continue;
            }
            if (pause_ms > 0)
                QThread::msleep(pause_ms);
            lines = random_lines(rng, ids, packs, weighed);
            sale = sale_of(lines, seed, rng());
            // Now and then the shift is closed with a count and the next one opened; another
            // copy of the same till may have done either a moment before.
            if (shifts && rng() % 6 == 0) {
                try {
                    if (store->shifts().open_shift()) {
                        CashCount count;
                        count.set_quantity(2, std::int64_t(rng() % 20));
                        store->shifts().close(count, Access(*store).actor());
                    }
                    store->shifts().open(100, Access(*store).actor());
                    store->shifts().move_cash(CashDirection::In, double(rng() % 50 + 1), QStringLiteral("change"),
                                              Access(*store).actor());
                } catch (const ShiftRefused&) {
                } catch (const StoreError& e) {
                    if (!is_busy(e))
                        throw;
                    ++busy;
                }
            }
            if (holds) {
                try {
                    HeldCarts held(*store);
                    Cart cart;
                    for (const ProductRow& product : store->catalogue().get_all_products(false)) {
                        if (cart.size() > int(rng() % 6))
                            break;
                        cart.add(product); // a product out of stock stays out
                    }
                    if (!cart.empty())
                        held.hold(cart, QStringLiteral("%1:%2").arg(seed).arg(cart.size()), Access(*store).actor());
                    const std::vector<HeldCart> waiting = held.list();
                    if (!waiting.empty() && rng() % 2 == 0)
                        held.recall(waiting.front().id, Access(*store).actor());
                } catch (const StoreError& e) {
                    // Another copy recalled it first, or the lock was held: nothing changed.
                    if (e.kind() != StoreError::Kind::Refused && !is_busy(e))
                        throw;
                }
            }
            if (refunds && rng() % 2 == 0) {
                const std::int64_t refunded = stored[rng() % stored.size()];
                try {
                    if (const std::optional<NewRefund> refund = random_refund(rng, *store, refunded, seed))
                        store->refunds().save_refund(*refund, Access(*store).actor());
                } catch (const StoreError& e) {
                    // A refund rolled back whole is simply not made.
                    if (!is_busy(e))
                        throw;
                    ++busy;
                }
            }
        }
        if (print_ids) {
            for (std::int64_t id : stored)
                std::printf("sale %lld\n", static_cast<long long>(id));
        }
        std::printf("committed %lld busy %lld\n", committed, busy);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sale_writer: %s\n", e.what());
        return 1;
    }
}
