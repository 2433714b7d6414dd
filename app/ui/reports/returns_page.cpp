#include "ui/reports/returns_page.h"

#include "core/books/books.h"
#include "core/books/reprints.h"
#include "core/money.h"
#include "core/printing/receipt_printer.h"
#include "core/shop_context.h"
#include "core/shop_settings.h"
#include "core/store/return_book.h"
#include "core/store/settings_store.h"
#include "core/store/store.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/feedback/user_action.h"
#include "ui/reports/return_detail_dialog.h"
#include "ui/reports/returns_model.h"
#include "ui/widgets/data_table_view.h"
#include "ui/widgets/row_buttons_delegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrova {

ReturnsPage::ReturnsPage(ShopContext& shop, QWidget* parent)
    : ReportPage(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("returns_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    _table = new DataTableView(this);
    _table->setObjectName(QStringLiteral("returns_table"));
    _model = new ReturnsModel(_table);
    _table->setModel(_model);
    _buttons = new RowButtonsDelegate(_table);
    _table->set_row_buttons(ReturnsModel::Actions, _buttons);
    connect(_buttons, &RowButtonsDelegate::clicked, this, [this](int row, int button) {
        if (!_model->has_row(row))
            return;
        if (button == 0)
            _open(_model->row(row));
        else
            _reprint(_model->row(row).id, this);
    });
    connect(_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != ReturnsModel::Actions && _model->has_row(index.row()))
            _open(_model->row(index.row()));
    });
    const std::pair<ReturnsModel::Column, int> widths[]
        = {{ReturnsModel::Number, 60}, {ReturnsModel::DateTime, 145}, {ReturnsModel::User, 110},
           {ReturnsModel::Till, 90},   {ReturnsModel::Method, 110},   {ReturnsModel::Lines, 60},
           {ReturnsModel::Total, 95},  {ReturnsModel::Actions, 180}};
    for (const auto& [column, width] : widths)
        _table->horizontalHeader()->resizeSection(column, width);
    _table->horizontalHeader()->setSectionResizeMode(ReturnsModel::Reason, QHeaderView::Stretch);
    layout->addWidget(_table, 1);
    _total = new QLabel(this);
    _total->setObjectName(QStringLiteral("returns_total"));
    _total->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px 2px;"));
    _total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(_total);
    connect(&_shop.printer, &ReceiptPrinter::finished, this, &ReturnsPage::_on_printed);
    retranslate();
}

QString ReturnsPage::title() const
{
    return t(QStringLiteral("rep_tab_returns"));
}

std::function<void()> ReturnsPage::read(const QDate& from, const QDate& to)
{
    std::vector<ReturnRow> rows = ReturnBook(_shop.store).get_returns(whole_days(from, to));
    return [this, rows = std::move(rows)]() mutable {
        _model->set_rows(std::move(rows));
        _show_total();
    };
}

void ReturnsPage::retranslate()
{
    _model->set_headers({t(QStringLiteral("ret_col_number")), t(QStringLiteral("ret_col_datetime")),
                         t(QStringLiteral("ret_col_user")), t(QStringLiteral("ret_col_till")),
                         t(QStringLiteral("ret_col_method")), t(QStringLiteral("ret_col_lines")),
                         t(QStringLiteral("ret_col_total")), t(QStringLiteral("ret_col_reason")), QString()});
    RowButton view;
    view.text = t(QStringLiteral("btn_view"));
    view.max_width = 100; // "View" in Thai is the longer word
    view.background = QColor(0x34, 0x98, 0xdb);
    RowButton reprint;
    reprint.text = t(QStringLiteral("btn_reprint"));
    reprint.max_width = 70;
    reprint.background = QColor(0x7f, 0x8c, 0x8d);
    _buttons->set_buttons({view, reprint}, true);
    _model->cells_changed();
    _show_total();
}

void ReturnsPage::_show_total()
{
    double total = 0.0;
    for (const ReturnRow& row : _model->rows())
        total += row.total;
    _total->setText(t(QStringLiteral("ret_range_total"),
                      {{"count", QString::number(_model->rowCount())}, {"total", baht_spaced(round_to(total, 2))}}));
}

void ReturnsPage::_open(const ReturnRow& goods_back)
{
    run_action(this, QStringLiteral("Reports"), QStringLiteral("ret_open_failed"), [&] {
        auto* dialog
            = new ReturnDetailDialog(goods_back, ReturnBook(_shop.store).get_return_items(goods_back.id), window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const std::int64_t id = goods_back.id;
        connect(dialog, &ReturnDetailDialog::reprint_requested, this, [this, id, dialog] { _reprint(id, dialog); });
        dialog->open();
    });
}

void ReturnsPage::_reprint(std::int64_t return_id, QWidget* over)
{
    // As a sale's receipt is printed again: marked as a copy and on the record first.
    act(over, _shop.access, {QStringLiteral("Reports"), QStringLiteral("ret_print_failed"), QString()},
        [this, return_id](const Actor& actor) {
            const ShopSettings settings = _shop.store.settings().load();
            const std::vector<ReceiptLine> lines = Reprints(_shop.store).return_receipt(return_id, settings, actor);
            _print_jobs.insert(_shop.printer.print_receipt(settings.printer, lines));
        });
}

void ReturnsPage::_on_printed(const PrintResult& result)
{
    if (!_print_jobs.erase(result.job) || result.ok)
        return;
    report_failure(this, QStringLiteral("Reports"), QStringLiteral("ret_print_failed"),
                   std::runtime_error(result.message.toStdString()));
}

} // namespace kestrova
