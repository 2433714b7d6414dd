#pragma once
// What the screens are handed at start-up: the shop's store and the services built on it.

namespace kestrova {

class Checkout;
class Store;

struct ShopContext {
    Store& store;
    Checkout& checkout;
};

} // namespace kestrova
