#include "ui/reports/returns_page.h"

#include "core/books/books.h"
#include "core/books/reprints.h"
#include "core/money.h"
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

#include <QLabel>
#include <QVBoxLayout>

namespace kestrova {

ReturnsPage::ReturnsPage(ShopContext& shop, QWidget* parent)
    : DocumentListPage(shop, QStringLiteral("ret_print_failed"), parent)
{
    setObjectName(QStringLiteral("returns_tab"));
    _model = new ReturnsModel(this);
    set_table(QStringLiteral("returns_table"), _model, ReturnsModel::Actions,
              {{ReturnsModel::Number, 60},
               {ReturnsModel::DateTime, 145},
               {ReturnsModel::User, 110},
               {ReturnsModel::Till, 90},
               {ReturnsModel::Method, 110},
               {ReturnsModel::Lines, 60},
               {ReturnsModel::Total, 95},
               {ReturnsModel::Actions, 180}},
              ReturnsModel::Reason);
    _total = new QLabel(this);
    _total->setObjectName(QStringLiteral("returns_total"));
    _total->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px 2px;"));
    _total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _layout->addWidget(_total);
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
    retranslate_buttons();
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

void ReturnsPage::view_row(int row)
{
    const ReturnRow& goods_back = _model->row(row);
    run_action(this, QStringLiteral("Reports"), QStringLiteral("ret_open_failed"), [&] {
        auto* dialog
            = new ReturnDetailDialog(goods_back, ReturnBook(_shop.store).get_return_items(goods_back.id), window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const std::int64_t id = goods_back.id;
        connect(dialog, &ReturnDetailDialog::reprint_requested, this, [this, id, dialog] { _reprint(id, dialog); });
        dialog->open();
    });
}

void ReturnsPage::reprint_row(int row)
{
    _reprint(_model->row(row).id, this);
}

void ReturnsPage::_reprint(std::int64_t return_id, QWidget* over)
{
    // As a sale's receipt is printed again: marked as a copy and on the record first.
    act(over, _shop.access, {QStringLiteral("Reports"), QStringLiteral("ret_print_failed"), QString()},
        [this, return_id](const Actor& actor) {
            const ShopSettings settings = _shop.store.settings().load();
            const std::vector<ReceiptLine> lines = Reprints(_shop.store).return_receipt(return_id, settings, actor);
            print(settings.printer, lines);
        });
}

} // namespace kestrova
