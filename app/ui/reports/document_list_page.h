#pragma once
// A reports tab that lists documents already made (Z reports, returns), each row with a
// View and a Reprint button (and an A4 PDF one where the page saves its documents so). Each page says how a row is shown and printed again; a print
// job of the page that fails is told with the page's own text.

#include "ui/reports/report_page.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QVBoxLayout;

namespace kestrova {

class DataTableView;
class RowButtonsDelegate;
struct PrintResult;
struct PrinterSettings;
struct ReceiptLine;
struct ShopContext;

class DocumentListPage : public ReportPage {
    Q_OBJECT
protected:
    // `print_failed_key` is the catalogue text a failed reprint of this page is told with.
    DocumentListPage(ShopContext& shop, const QString& print_failed_key, QWidget* parent);

    // The table of the page, around `model`: its buttons in `actions_column`, the columns
    // at their widths, `stretch_column` taking the room left.
    void set_table(const QString& name, QAbstractItemModel* model, int actions_column,
                   const std::vector<std::pair<int, int>>& widths, int stretch_column);
    // The View and Reprint buttons in the language of the moment.
    void retranslate_buttons();
    // Sends `lines` to the receipt printer; a failure comes back as the page's box.
    void print(const PrinterSettings& printer, const std::vector<ReceiptLine>& lines);

    virtual void view_row(int row) = 0;
    virtual void reprint_row(int row) = 0;
    // A page that also saves a row's document as an A4 PDF shows a third button for it.
    virtual bool saves_a4() const { return false; }
    virtual void save_a4_row(int) { }

    ShopContext& _shop;
    QVBoxLayout* _layout = nullptr;
    DataTableView* _table = nullptr;

private:
    void _on_printed(const PrintResult& result);

    QString _print_failed_key;
    QAbstractItemModel* _model = nullptr;
    RowButtonsDelegate* _buttons = nullptr;
    int _actions_column = -1;
    std::set<std::uint64_t> _print_jobs;
};

} // namespace kestrova
