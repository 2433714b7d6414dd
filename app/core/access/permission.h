#pragma once
// What a cashier may not do alone once PINs are on: each asks for an owner's PIN on the
// spot. The rules are kept here, once; the store's operations ask them (see authorize).

#include "core/store/records.h"

#include <QString>

#include <vector>

namespace kestrova {

enum class Permission {
    Refund, // refunds and voids
    DiscountAboveLimit, // a discount above the limit the owner set
    EditPriceOrCost,
    AddProduct,
    ChangeBarcode, // giving a product another barcode, or taking its barcode away
    DeleteProduct,
    AdjustStock,
    ImportProducts,
    Export, // lists of products, sales, refunds and expenses leave the shop
    Settings, // the shop's settings, the PromptPay ID above all
    ManageUsers, // adding a user, another user's PIN
    Backups, // a backup made or its folder chosen, a restore, the store moved
    Expenses, // the expense book: read, add, delete
    ProfitFigures, // cost, profit and net figures of the reports page
    ViewCosts, // products' costs on the inventory page
    ExpectedCash, // the expected cash of a shift before it is closed
    CloseShortOrOver, // closing a shift whose drawer count differs from the expected cash
    CashOutAboveLimit, // taking more cash out of the drawer than the limit the owner set
    OpenDrawer, // the drawer opened without a sale
    ReprintTaxInvoice, // a tax invoice printed again
    AuditLog, // reading the record of sensitive actions
    LinePriceAboveLimit, // a cart line's price cut by more than the limit the owner set
};

using Permissions = std::vector<Permission>;

// The owner may do everything; a cashier none of the above.
bool may(Role role, Permission permission);

QString role_code(Role role); // "owner", "cashier", as stored
QString role_text(Role role); // the role in words, in the language chosen
Role role_from_code(const QString& code);
// The name of a permission in the audit log ("refund", "settings", ...).
QString permission_code(Permission permission);
// The names of several, joined by ", ".
QString permission_codes(const Permissions& permissions);

} // namespace kestrova
