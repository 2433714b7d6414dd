#include "ui/reports/document_list_page.h"

#include "core/printing/receipt_printer.h"
#include "core/shop_context.h"
#include "core/translation.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <stdexcept>

namespace kestrova {

DocumentListPage::DocumentListPage(ShopContext& shop, const QString& print_failed_key, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
    , _print_failed_key(print_failed_key)
{
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 8, 0, 0);
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &DocumentListPage::_on_printed);
}

void DocumentListPage::set_table(const QString& name, QAbstractItemModel* model, int actions_column,
                                 const std::vector<std::pair<int, int>>& widths, int stretch_column)
{
    _model = model;
    _actions_column = actions_column;
    _table = new DataTableView(this);
    _table->setObjectName(name);
    model->setParent(_table);
    _table->setModel(model);
    _buttons = new RowButtonsDelegate(_table);
    _table->set_row_buttons(actions_column, _buttons);
    connect(_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int button) {
        if (row < 0 || row >= _model->rowCount())
            return;
        if (button == 0)
            view_row(row);
        else if (button == 1)
            reprint_row(row);
        else
            save_a4_row(row);
    });
    connect(_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != _actions_column && index.row() < _model->rowCount())
            view_row(index.row());
    });
    for (const auto& [column, width] : widths)
        _table->horizontalHeader()->resizeSection(column, width);
    _table->horizontalHeader()->setSectionResizeMode(stretch_column, QHeaderView::Stretch);
    _layout->addWidget(_table, 1);
}

void DocumentListPage::retranslate_buttons()
{
    RowButton view;
    view.text = t(QStringLiteral("btn_view"));
    view.max_width = 100; // "View" in Thai is the longer word
    view.background = QColor(0x34, 0x98, 0xdb);
    RowButton reprint;
    reprint.text = t(QStringLiteral("btn_reprint"));
    reprint.max_width = 70;
    reprint.background = QColor(0x7f, 0x8c, 0x8d);
    std::vector<RowButton> buttons{view, reprint};
    if (saves_a4()) {
        RowButton a4;
        a4.text = t(QStringLiteral("a4_row_button"));
        a4.max_width = 70;
        a4.background = QColor(0x27, 0xae, 0x60);
        buttons.push_back(a4);
    }
    _buttons->set_buttons(buttons, true);
}

void DocumentListPage::print(const PrinterSettings& printer, const std::vector<ReceiptLine>& lines)
{
    _print_jobs.insert(_shop.printer.print_receipt(printer, lines));
}

void DocumentListPage::_on_printed(const PrintResult& result)
{
    if (!_print_jobs.erase(result.job) || result.ok)
        return;
    report_failure(this, QStringLiteral("Reports"), _print_failed_key,
                   std::runtime_error(result.message.toStdString()));
}

} // namespace kestrova
