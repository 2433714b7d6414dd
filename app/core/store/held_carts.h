#pragma once
// Carts put aside at a till while the next customer pays, kept in the store so that they
// outlive a restart or a crash of the program. Holding, recalling and discarding move no
// money and no stock (a held cart is no sale), but each is someone's action at the till:
// it needs whoever is signed in (none on a locked till with PINs on) and is on the record.
// Each till sees and recalls its own held carts only.

#include "core/access/actor.h"
#include "core/sale/cart.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kestrova {

class SqlDatabase;
class Store;

struct HeldCart {
    std::int64_t id = 0;
    QString held_at;
    QString note;
    QString held_by; // the user's name; empty with PINs off
    double discount = 0.0;
    std::vector<CartLine> lines;

    std::int64_t units() const;
    // The lines' subtotal less the discount: the amount before VAT, as the cart shows it.
    double payable() const;
};

class HeldCarts {
public:
    explicit HeldCarts(Store& store)
        : _store(store)
    {
    }

    // Puts `cart` aside with `note` (may be empty); returns its id. An empty cart is refused
    // (StoreError, Refused).
    std::int64_t hold(const Cart& cart, const QString& note, const Actor& actor);
    // This till's held carts, the oldest first.
    std::vector<HeldCart> list();
    // Takes the held cart `id` of this till back: it is gone from the held carts, and its
    // lines and discount are returned. A cart another till holds, or already recalled or
    // discarded (by another window a moment ago), is refused (StoreError, Refused).
    HeldCart recall(std::int64_t id, const Actor& actor);
    // Drops the held cart `id` of this till, on the record with what it held.
    void discard(std::int64_t id, const Actor& actor);

    // The held carts of `till`, inside a unit of work that is already open (the X report).
    static std::vector<HeldCart> read_held(SqlDatabase& db, const QString& till);

private:
    HeldCart take(std::int64_t id, const Actor& actor, const QString& action);

    Store& _store;
};

} // namespace kestrova
