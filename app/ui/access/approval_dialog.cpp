/*
 * Builds the owner-PIN prompt, plus the texts that explain a refused PIN or name the permissions
 * being asked for. The dialog passes each PIN from its pad to Access::approve, with the
 * permissions given at construction. On success it closes and emits approved. A refusal or failure
 * only writes a message under the pad, so another try can follow. refused_pin_text and
 * permission_text map enum cases to catalogue keys, and permissions_text joins the permission
 * words with commas.
 */
#include "ui/access/approval_dialog.h"

#include "core/access/access.h"
#include "core/translation.h"
#include "ui/access/pin_pad.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/fonts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace kestrova {

QString refused_pin_text(const AccessRefused& refused)
{
    // Every reason but WrongPin returns here; WrongPin falls through to the check below.
    switch (refused.why) {
    case AccessRefused::Why::Locked:
        // The lock's end is shown in local time as hours, minutes and seconds, for example
        // 14:05:30.
        return t(QStringLiteral("pin_locked"),
                 {{"time", refused.locked_until.toLocalTime().toString(QStringLiteral("HH:mm:ss"))}});
    case AccessRefused::Why::BadPin:
        return t(QStringLiteral("pin_bad"));
    case AccessRefused::Why::NoOwner:
        return t(QStringLiteral("pin_no_owner"));
    case AccessRefused::Why::WrongCode:
        return t(QStringLiteral("recovery_wrong"));
    case AccessRefused::Why::WrongPin:
        break;
    }
    // A wrong PIN that has just locked its user says until when.
    if (refused.locked_until.isValid())
        return t(QStringLiteral("pin_locked"),
                 {{"time", refused.locked_until.toLocalTime().toString(QStringLiteral("HH:mm:ss"))}});
    // A wrong PIN that did not lock anyone gets the plain wrong-PIN text.
    return t(QStringLiteral("pin_wrong"));
}

QString permission_text(Permission permission)
{
    switch (permission) {
    case Permission::Refund:
        return t(QStringLiteral("perm_refund"));
    case Permission::DiscountAboveLimit:
        // The limit field is given an empty value, so a "{limit}" in the text becomes nothing
        // instead of staying as written.
        return t(QStringLiteral("perm_discount"), {{"limit", QString()}});
    case Permission::EditPriceOrCost:
        return t(QStringLiteral("perm_price"));
    case Permission::DeleteProduct:
        return t(QStringLiteral("perm_delete"));
    case Permission::AdjustStock:
        return t(QStringLiteral("perm_stock"));
    case Permission::Settings:
        return t(QStringLiteral("perm_settings"));
    case Permission::Expenses:
        return t(QStringLiteral("perm_expenses"));
    case Permission::ProfitFigures:
        return t(QStringLiteral("perm_profit"));
    case Permission::CloseShortOrOver:
        return t(QStringLiteral("perm_close_shift"));
    case Permission::AddProduct:
        return t(QStringLiteral("perm_add_product"));
    case Permission::ChangeBarcode:
        return t(QStringLiteral("perm_barcode"));
    case Permission::ImportProducts:
        return t(QStringLiteral("perm_import"));
    case Permission::Export:
        return t(QStringLiteral("perm_export"));
    case Permission::ManageUsers:
        return t(QStringLiteral("perm_users"));
    case Permission::Backups:
        return t(QStringLiteral("perm_backups"));
    case Permission::ViewCosts:
        return t(QStringLiteral("perm_costs"));
    case Permission::ExpectedCash:
        return t(QStringLiteral("perm_expected_cash"));
    case Permission::CashOutAboveLimit:
        return t(QStringLiteral("perm_cash_out"));
    case Permission::OpenDrawer:
        return t(QStringLiteral("perm_open_drawer"));
    case Permission::ReprintTaxInvoice:
        return t(QStringLiteral("perm_reprint_tax_invoice"));
    case Permission::AuditLog:
        return t(QStringLiteral("perm_audit_log"));
    case Permission::LinePriceAboveLimit:
        return t(QStringLiteral("perm_line_price"));
    }
    // Reached only for a value that matches no case above, and gives an empty text.
    return QString();
}

QString permissions_text(const Permissions& permissions)
{
    QStringList words;
    // Words follow the order in which Permissions iterates; an empty set gives an empty string.
    for (Permission permission : permissions)
        words << permission_text(permission);
    return words.join(QStringLiteral(", "));
}

ApprovalDialog::ApprovalDialog(Access& access, Permissions permissions, const QString& what, QWidget* parent)
    : QDialog(parent)
    , _access(access)
    , _permissions(std::move(permissions))
{
    setObjectName(QStringLiteral("approval_dialog"));
    // An owner's PIN is typed here, quickly by a practised hand: never taken for a scan.
    setProperty("pin_entry", true);
    setWindowTitle(t(QStringLiteral("approval_title")));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // The caller's words for the action fill the "{what}" field of the prompt.
    auto* text = new QLabel(t(QStringLiteral("approval_text"), {{"what", what}}), this);
    text->setObjectName(QStringLiteral("approval_text"));
    text->setWordWrap(true);
    text->setFont(sized_font(text->font(), 12, true));
    layout->addWidget(text);
    _pad = new PinPad(this);
    layout->addWidget(_pad);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("approval_cancel"));
    cancel->setText(t(QStringLiteral("btn_cancel")));
    cancel->setMinimumHeight(44);
    // Without focus the button cannot take the keyboard, so digits and Enter reach the pad.
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The pad sends a PIN here on each OK or Enter that has at least one digit.
    connect(_pad, &PinPad::entered, this, &ApprovalDialog::_try);
    _pad->setFocus();
}

void ApprovalDialog::_try(const QString& pin)
{
    try {
        // A wrong or locked PIN comes back as AccessRefused; any other exception is handled as a
        // failure below.
        const Approval approval = _access.approve(pin, _permissions);
        // The dialog closes first, and the approval is reported after that.
        accept();
        emit approved(approval);
    } catch (const AccessRefused& refused) {
        // The pad already cleared itself before sending the PIN, so only the reason shows, and the
        // dialog stays open for another try.
        _pad->set_message(refused_pin_text(refused));
    } catch (const std::exception& e) {
        // The failure is reported, and the pad also shows the generic text so the person at the
        // pad sees it.
        report_failure(this, QStringLiteral("Approval"), QStringLiteral("pin_failed"), e, false);
        _pad->set_message(t(QStringLiteral("pin_failed")));
    }
}

} // namespace kestrova
