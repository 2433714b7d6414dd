#include "ui/reports/sales_history_model.h"

#include "core/money.h"
#include "core/translation.h"

#include <QColor>
#include <QFont>

namespace kestrova {

namespace {

const QColor REFUND_RED(0xc0, 0x39, 0x2b);
const QColor VOID_GREY(0x95, 0xa5, 0xa6);

// The payment as the history shows it: the words of the current language for the two
// codes the program writes, any other stored code in capitals.
QString payment_text(const QString& stored)
{
    if (stored == SPLIT_CODE)
        return t(QStringLiteral("rep_pay_split"));
    const std::optional<PaymentType> type = payment_type_from_code(stored.toLower());
    if (!type)
        return stored.toUpper();
    return t(*type == PaymentType::Cash ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

QString refunded_text(const TransactionRow& sale)
{
    switch (sale.refund_state) {
    case RefundState::None:
        return QString();
    case RefundState::Part:
        return t(QStringLiteral("rep_refund_part"), {{"amount", baht_spaced(sale.refunded)}});
    case RefundState::Whole:
        return t(QStringLiteral("rep_refund_whole"), {{"amount", baht_spaced(sale.refunded)}});
    case RefundState::Void:
        return t(QStringLiteral("rep_refund_void"));
    }
    return QString();
}

} // namespace

QVariant SalesHistoryModel::cell(const TransactionRow& sale, int column, int role) const
{
    if (role == Qt::ForegroundRole) {
        if (sale.refund_state == RefundState::Void)
            return VOID_GREY;
        if (column == Refunded && sale.refund_state != RefundState::None)
            return REFUND_RED;
        return {};
    }
    if (role == Qt::FontRole) {
        if (sale.refund_state != RefundState::Void || column == Refunded || column == Actions)
            return {};
        QFont struck;
        struck.setStrikeOut(true);
        return struck;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Id:
        return QString::number(sale.id);
    case DateTime:
        return sale.date;
    case Subtotal:
        return baht_spaced(sale.subtotal);
    case Discount:
        return baht_spaced(sale.discount);
    case Tax:
        return baht_spaced(sale.tax);
    case Total:
        return baht_spaced(sale.total);
    case Payment:
        return payment_text(sale.payment_type);
    case Refunded:
        return refunded_text(sale);
    default:
        return {};
    }
}

void SalesHistoryModel::set_first_page(std::vector<TransactionRow> first, int page_size, PageReader more)
{
    // No page is read while the views hear of the new first one: a view laying itself out
    // again would ask for the next page in the middle of the reset.
    _complete = true;
    _page_size = page_size;
    _more = std::move(more);
    set_rows(std::move(first));
    _complete = int(_rows.size()) < page_size;
}

bool SalesHistoryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !_complete && !_rows.empty() && _more;
}

void SalesHistoryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Until this read is over a second call (a layout during it) must not read the same page.
    _complete = true;
    const TransactionRow& last = _rows.back();
    std::optional<std::vector<TransactionRow>> page = _more(SaleKey{last.date, last.id});
    if (!page || page->empty())
        return;
    _complete = int(page->size()) < _page_size;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + int(page->size()) - 1);
    _rows.insert(_rows.end(), std::make_move_iterator(page->begin()), std::make_move_iterator(page->end()));
    endInsertRows();
}

} // namespace kestrova
