#pragma once
// What the screens are handed at start-up: the shop's store and the services built on it.

#include <QString>

namespace kestrova {

class Access;
class Checkout;
class ReceiptPrinter;
class Store;

struct ShopContext {
    Store& store;
    Checkout& checkout;
    ReceiptPrinter& printer; // the shop's one receipt printer and cash drawer
    Access& access; // who is signed in and what they may do
    QString data_folder; // this till's own folder: its configuration (store.ini), its log
};

} // namespace kestrova
