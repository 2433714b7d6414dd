#pragma once
// The reports page's list of returns without a receipt made in the range, with what they
// handed back in all; each one opened to see its lines, or its receipt printed again as a
// copy that is on the record.

#include "ui/reports/report_page.h"

#include <cstdint>
#include <set>

class QLabel;

namespace kestrova {

class DataTableView;
class ReturnsModel;
class RowButtonsDelegate;
struct PrintResult;
struct ReturnRow;
struct ShopContext;

class ReturnsPage : public ReportPage {
    Q_OBJECT
public:
    explicit ReturnsPage(ShopContext& shop, QWidget* parent = nullptr);

    QString title() const override;
    std::function<void()> read(const QDate& from, const QDate& to) override;
    void retranslate() override;

private:
    void _show_total();
    void _open(const ReturnRow& goods_back);
    void _reprint(std::int64_t return_id, QWidget* over);
    void _on_printed(const PrintResult& result);

    ShopContext& _shop;
    std::set<std::uint64_t> _print_jobs;
    DataTableView* _table = nullptr;
    ReturnsModel* _model = nullptr;
    RowButtonsDelegate* _buttons = nullptr;
    QLabel* _total = nullptr;
};

} // namespace kestrova
