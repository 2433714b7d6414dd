#pragma once
// The reports page's list of Z reports, each shown again or printed again as it was made.

#include "ui/reports/report_page.h"

#include <cstdint>
#include <set>

namespace kestrova {

class DataTableView;
class RowButtonsDelegate;
class ZReportsModel;
struct PrintResult;
struct ShiftRow;
struct ShopContext;

class ZReportsTab : public ReportPage {
    Q_OBJECT
public:
    explicit ZReportsTab(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    // Every Z report, whatever the range, read as the tab is shown; a failed read is told
    // on the status line and leaves the other tabs' figures standing.
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;
    // Reads the Z reports again; a failure is told on the status line.
    void refresh();

private:
    void _show(const ShiftRow& z);
    void _reprint(const ShiftRow& z);
    void _on_printed(const PrintResult& result);

    ShopContext& _shop;
    std::set<std::uint64_t> _print_jobs;
    DataTableView* _table = nullptr;
    ZReportsModel* _model = nullptr;
    RowButtonsDelegate* _buttons = nullptr;
};

} // namespace kestrova
