#pragma once
// The record of who changed what, newest first: the owner's alone to read.

#include "ui/reports/report_page.h"

namespace kestrova {

class AuditModel;
class DataTableView;
struct ShopContext;

class AuditPage : public ReportPage {
    Q_OBJECT
public:
    explicit AuditPage(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override { }
    bool open_to_current_user() const override;

private:
    ShopContext& _shop;
    DataTableView* _audit_table = nullptr;
    AuditModel* _audit_model = nullptr;
};

} // namespace kestrova
