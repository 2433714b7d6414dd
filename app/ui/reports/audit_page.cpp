/*
 * Builds the audit tab as one table over an AuditModel and fills it with the whole audit record.
 * Reading is split in two. read fetches the entries from the store at once and returns a closure
 * that later hands them to the model, so a store failure throws before any row changes. Only a
 * signed-in owner gets rows; anyone else gets a closure that does nothing, leaving the table as it
 * was.
 */
#include "ui/reports/audit_page.h"

#include "core/access/access.h"
#include "core/shop_context.h"
#include "core/store/audit_book.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/reports/audit_model.h"
#include "ui/widgets/data_table_view.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <memory>

namespace kestrova {

AuditPage::AuditPage(ShopContext& shop, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("audit_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    _audit_table = new DataTableView(this);
    _audit_table->setObjectName(QStringLiteral("audit_table"));
    _audit_model = new AuditModel(_audit_table);
    // Headers keep the language the page was built in.
    _audit_model->set_headers({t(QStringLiteral("audit_col_at")), t(QStringLiteral("audit_col_user")),
                               t(QStringLiteral("audit_col_action")), t(QStringLiteral("audit_col_detail")),
                               t(QStringLiteral("audit_col_approved"))});
    _audit_table->setModel(_audit_model);
    // Detail is left out because it stretches to fill whatever the fixed widths leave.
    const std::pair<AuditModel::Column, int> widths[]
        = {{AuditModel::At, 140}, {AuditModel::User, 100}, {AuditModel::Action, 130}, {AuditModel::ApprovedBy, 100}};
    for (const auto& [column, width] : widths)
        _audit_table->horizontalHeader()->resizeSection(column, width);
    _audit_table->horizontalHeader()->setSectionResizeMode(AuditModel::Detail, QHeaderView::Stretch);
    layout->addWidget(_audit_table, 1);
}

QString AuditPage::title() const
{
    return t(QStringLiteral("rep_tab_audit"));
}

bool AuditPage::open_to_current_user() const
{
    // No signed-in user counts as closed.
    const std::optional<UserRow>& user = _shop.access.current();
    return user && user->role == Role::Owner;
}

std::function<void()> AuditPage::read(const QDate&, const QDate&)
{
    // The whole record, whatever the range: it is read only for whom it is open to.
    if (!open_to_current_user())
        return [] {};
    // The entries sit behind a shared_ptr so the returned std::function stays copyable; the
    // closure moves them into the model when it runs.
    auto entries = std::make_shared<std::vector<AuditRow>>(_shop.store.audit().get_entries());
    return [this, entries] { _audit_model->set_rows(std::move(*entries)); };
}

} // namespace kestrova
