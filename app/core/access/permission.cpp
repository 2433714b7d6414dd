/*
 * Maps roles and permissions to the codes that are stored and logged and to the words shown, and
 * holds the single rule of who may do what.
 */
#include "core/access/permission.h"

#include "core/translation.h"

#include <QStringList>

namespace kestrova {

// The permission is not looked at: an owner may do each one, a cashier none.
bool may(Role role, Permission)
{
    return role == Role::Owner;
}

QString role_code(Role role)
{
    // Any role other than Owner is stored as "cashier".
    return role == Role::Owner ? QStringLiteral("owner") : QStringLiteral("cashier");
}

Role role_from_code(const QString& code)
{
    // Any text but "owner", an empty one included, reads as a cashier.
    return code == QLatin1String("owner") ? Role::Owner : Role::Cashier;
}

QString role_text(Role role)
{
    // The role's text key is passed to t for the chosen language.
    return t(role == Role::Owner ? QStringLiteral("role_owner") : QStringLiteral("role_cashier"));
}

QString permission_code(Permission permission)
{
    // Each enumerator has its code; the empty string after the switch is reached only by a value
    // outside the enum.
    switch (permission) {
    case Permission::Refund:
        return QStringLiteral("refund");
    case Permission::DiscountAboveLimit:
        return QStringLiteral("discount_above_limit");
    case Permission::EditPriceOrCost:
        return QStringLiteral("edit_price_or_cost");
    case Permission::AddProduct:
        return QStringLiteral("add_product");
    case Permission::ChangeBarcode:
        return QStringLiteral("change_barcode");
    case Permission::DeleteProduct:
        return QStringLiteral("delete_product");
    case Permission::AdjustStock:
        return QStringLiteral("adjust_stock");
    case Permission::ImportProducts:
        return QStringLiteral("import_products");
    case Permission::Export:
        return QStringLiteral("export");
    case Permission::Settings:
        return QStringLiteral("settings");
    case Permission::ManageUsers:
        return QStringLiteral("manage_users");
    case Permission::Backups:
        return QStringLiteral("backups");
    case Permission::Expenses:
        return QStringLiteral("expenses");
    case Permission::ProfitFigures:
        return QStringLiteral("profit_figures");
    case Permission::ViewCosts:
        return QStringLiteral("view_costs");
    case Permission::ExpectedCash:
        return QStringLiteral("expected_cash");
    case Permission::CloseShortOrOver:
        return QStringLiteral("close_shift_with_difference");
    case Permission::CashOutAboveLimit:
        return QStringLiteral("cash_out_above_limit");
    case Permission::OpenDrawer:
        return QStringLiteral("open_drawer");
    case Permission::ReprintTaxInvoice:
        return QStringLiteral("reprint_tax_invoice");
    case Permission::AuditLog:
        return QStringLiteral("audit_log");
    case Permission::LinePriceAboveLimit:
        return QStringLiteral("line_price_above_limit");
    }
    return QString();
}

QString permission_codes(const Permissions& permissions)
{
    // E.g. {Refund, Export} gives "refund, export"; an empty list gives an empty string.
    QStringList codes;
    for (Permission permission : permissions)
        codes << permission_code(permission);
    return codes.join(QStringLiteral(", "));
}

} // namespace kestrova
