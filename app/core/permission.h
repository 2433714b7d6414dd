#pragma once
// What a cashier may not do alone once PINs are on: each asks for an owner's PIN on the spot.

#include "core/store/records.h"

#include <QString>

namespace kestrova {

enum class Permission {
    Refund,               // refunds and voids
    DiscountAboveLimit,   // a discount above the limit the owner set
    EditPriceOrCost,
    DeleteProduct,
    AdjustStock,
    Settings,             // the settings page, the PromptPay ID above all
    Expenses,
    ProfitFigures,        // cost, profit and net figures of the reports page
    CloseShortOrOver,     // closing a shift whose drawer count differs from the expected cash
};

// The owner may do everything; a cashier none of the above.
bool may(Role role, Permission permission);

QString role_code(Role role);   // "owner", "cashier", as stored
Role role_from_code(const QString& code);
// The name of a permission in the audit log ("refund", "settings", ...).
QString permission_code(Permission permission);

} // namespace kestrova
