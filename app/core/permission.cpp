/*
 * Maps roles to what they may do and gives roles and permissions their stored text codes; only the
 * owner role is granted any permission.
 */
#include "core/permission.h"

namespace kestrova {

bool may(Role role, Permission)
{
    // The permission asked for plays no part: the answer depends on the role alone.
    return role == Role::Owner;
}

QString role_code(Role role)
{
    return role == Role::Owner ? QStringLiteral("owner") : QStringLiteral("cashier");
}

Role role_from_code(const QString& code)
{
    // Any code other than "owner", an empty one included, reads as a cashier, the role with no
    // permissions.
    return code == QLatin1String("owner") ? Role::Owner : Role::Cashier;
}

QString permission_code(Permission permission)
{
    switch (permission) {
    case Permission::Refund:
        return QStringLiteral("refund");
    case Permission::DiscountAboveLimit:
        return QStringLiteral("discount_above_limit");
    case Permission::EditPriceOrCost:
        return QStringLiteral("edit_price_or_cost");
    case Permission::DeleteProduct:
        return QStringLiteral("delete_product");
    case Permission::AdjustStock:
        return QStringLiteral("adjust_stock");
    case Permission::Settings:
        return QStringLiteral("settings");
    case Permission::Expenses:
        return QStringLiteral("expenses");
    case Permission::ProfitFigures:
        return QStringLiteral("profit_figures");
    case Permission::CloseShortOrOver:
        return QStringLiteral("close_shift_with_difference");
    }
    // Reached only by a value outside the listed enumerators.
    return QString();
}

} // namespace kestrova
