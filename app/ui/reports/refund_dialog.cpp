#include "ui/reports/refund_dialog.h"

#include "core/books/refund_amounts.h"
#include "core/money.h"
#include "core/translation.h"
#include "core/unit_text.h"
#include "ui/feedback/message_box.h"
#include "ui/widgets/fonts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestrova {

namespace {

QString method_name(PaymentType method)
{
    return t(method == PaymentType::Cash ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

// The parts a sale was paid in, as one line: "CASH ฿ 100.00 + PROMPTPAY ฿ 64.03".
QString parts_text(const Tenders& parts)
{
    QStringList texts;
    for (const Tender& part : parts)
        texts << method_name(part.method) + QLatin1Char(' ') + baht_spaced(part.amount);
    return texts.join(QStringLiteral(" + "));
}

QLabel* header(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(t(key), parent);
    label->setStyleSheet(QStringLiteral("color: #7f8c8d; font-weight: bold;"));
    return label;
}

} // namespace

RefundDialog::RefundDialog(const RefundableSale& sale, QWidget* parent)
    : QDialog(parent)
    , _sale(sale)
{
    setObjectName(QStringLiteral("refund_dialog"));
    setWindowTitle(t(QStringLiteral("refund_title"), {{"id", QString::number(sale.sale.id)}}));
    setMinimumWidth(460);
    _build_ui();
    _update_amount();
}

void RefundDialog::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    const std::optional<PaymentType> paid = payment_type_from_code(_sale.sale.payment_type.toLower());
    auto* sale_line = new QLabel(t(QStringLiteral("refund_sale_line"),
                                   {{"id", QString::number(_sale.sale.id)},
                                    {"date", _sale.sale.date.left(16)},
                                    {"total", baht_spaced(_sale.sale.total)},
                                    {"payment",
                                     !_sale.sale.tenders.empty() ? parts_text(_sale.sale.tenders)
                                         : paid                  ? method_name(*paid)
                                                                 : _sale.sale.payment_type.toUpper()}}),
                                 this);
    sale_line->setObjectName(QStringLiteral("sale_line"));
    sale_line->setFont(sized_font(sale_line->font(), 11, true));
    layout->addWidget(sale_line);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    scroll->setWidget(_lines_grid());
    layout->addWidget(scroll, 1);

    auto* all = new QPushButton(t(QStringLiteral("refund_all")), this);
    all->setObjectName(QStringLiteral("all_btn"));
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { _take_all(); });
    auto* all_row = new QHBoxLayout();
    all_row->addStretch();
    all_row->addWidget(all);
    layout->addLayout(all_row);

    auto* form = new QFormLayout();
    _method = new QComboBox(this);
    _method->setObjectName(QStringLiteral("refund_method"));
    _method->addItem(method_name(PaymentType::Cash), payment_code(PaymentType::Cash));
    _method->addItem(method_name(PaymentType::PromptPay), payment_code(PaymentType::PromptPay));
    // The money goes back the way it came, unless the person picks the other. A sale paid
    // in parts goes back by its parts (see refund_by_methods_paid), or all one way.
    _method->setCurrentIndex(paid == PaymentType::PromptPay ? 1 : 0);
    if (!_sale.sale.tenders.empty()) {
        _method->insertItem(0, t(QStringLiteral("refund_as_paid")), SPLIT_CODE);
        _method->setCurrentIndex(0);
    }
    form->addRow(t(QStringLiteral("refund_method")), _method);
    _reason = new QLineEdit(this);
    _reason->setObjectName(QStringLiteral("refund_reason"));
    _reason->setPlaceholderText(t(QStringLiteral("refund_reason_placeholder")));
    _reason->setMaxLength(200);
    form->addRow(t(QStringLiteral("refund_reason")), _reason);
    layout->addLayout(form);

    _amount = new QLabel(this);
    _amount->setObjectName(QStringLiteral("refund_amount"));
    _amount->setFont(sized_font(_amount->font(), 13, true));
    _amount->setStyleSheet(QStringLiteral("color: #c0392b;"));
    layout->addWidget(_amount);
    _kind = new QLabel(this);
    _kind->setObjectName(QStringLiteral("refund_kind"));
    _kind->setWordWrap(true);
    _kind->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    layout->addWidget(_kind);

    auto* buttons = new QDialogButtonBox(this);
    auto* refund = buttons->addButton(t(QStringLiteral("refund_confirm_btn")), QDialogButtonBox::ActionRole);
    refund->setObjectName(QStringLiteral("refund_btn"));
    // Enter in a field must not pay money back: only a click or Space on the button does.
    refund->setAutoDefault(false);
    refund->setStyleSheet(QStringLiteral(
        "QPushButton { background: #e74c3c; color: white; font-weight: bold; border-radius: 6px; padding: 6px 14px; }"
        " QPushButton:disabled { background: #bdc3c7; }"));
    auto* cancel = buttons->addButton(t(QStringLiteral("btn_cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    cancel->setAutoDefault(false);
    connect(refund, &QPushButton::clicked, this, [this] { _confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    if (!_quantities.empty())
        _quantities.front()->setFocus();
}

QWidget* RefundDialog::_lines_grid()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(header(QStringLiteral("refund_col_item"), box), 0, 0);
    grid->addWidget(header(QStringLiteral("refund_col_sold"), box), 0, 1, Qt::AlignRight);
    grid->addWidget(header(QStringLiteral("refund_col_refunded"), box), 0, 2, Qt::AlignRight);
    grid->addWidget(header(QStringLiteral("refund_col_back"), box), 0, 3);
    int row = 1;
    for (const TransactionItemRow& line : _sale.lines) {
        auto* name = new QLabel(line.name, box);
        name->setTextFormat(Qt::PlainText);
        name->setToolTip(QStringLiteral("%1 × %2").arg(shown_line_quantity(line.quantity, line.weighed),
                                                       baht_spaced(line.unit_price)));
        grid->addWidget(name, row, 0);
        grid->addWidget(new QLabel(shown_line_quantity(line.quantity, line.weighed), box), row, 1, Qt::AlignRight);
        grid->addWidget(new QLabel(shown_line_quantity(line.refunded, line.weighed), box), row, 2, Qt::AlignRight);
        auto* quantity = new QSpinBox(box);
        // Part of a weight goes back to the gram: the box counts grams, as the line does.
        if (line.weighed)
            quantity->setSuffix(t(QStringLiteral("unit_gram_suffix")));
        quantity->setObjectName(QStringLiteral("qty_%1").arg(row - 1));
        quantity->setRange(0, int(std::max<std::int64_t>(0, line.quantity - line.refunded)));
        quantity->setEnabled(quantity->maximum() > 0);
        quantity->setMinimumWidth(70);
        connect(quantity, &QSpinBox::valueChanged, this, [this] { _update_amount(); });
        grid->addWidget(quantity, row, 3);
        _quantities.push_back(quantity);
        ++row;
    }
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(row, 1);
    return box;
}

void RefundDialog::_take_all()
{
    for (QSpinBox* quantity : _quantities)
        quantity->setValue(quantity->maximum());
}

NewRefund RefundDialog::request() const
{
    NewRefund refund;
    refund.transaction_id = _sale.sale.id;
    for (std::size_t i = 0; i < _quantities.size(); ++i) {
        if (_quantities[i]->value() > 0)
            refund.lines.push_back({_sale.lines[i].id, std::int64_t(_quantities[i]->value())});
    }
    refund.as_paid = _method->currentData().toString() == SPLIT_CODE;
    refund.method = payment_type_from_code(_method->currentData().toString()).value_or(PaymentType::Cash);
    refund.reason = _reason->text().trimmed();
    return refund;
}

void RefundDialog::_update_amount()
{
    const NewRefund refund = request();
    if (refund.lines.empty()) {
        _amount->setText(t(QStringLiteral("refund_amount"), {{"total", baht_spaced(0.0)}, {"tax", baht_spaced(0.0)}}));
        _kind->setText(t(QStringLiteral("refund_kind_none")));
        return;
    }
    const RefundAmounts amounts = RefundAmounts::of(_sale, refund.lines);
    _amount->setText(
        t(QStringLiteral("refund_amount"), {{"total", baht_spaced(amounts.total)}, {"tax", baht_spaced(amounts.tax)}}));
    if (amounts.is_void)
        _kind->setText(t(QStringLiteral("refund_kind_void")));
    else if (amounts.units_left == 0)
        _kind->setText(t(QStringLiteral("refund_kind_rest")));
    else
        _kind->setText(t(QStringLiteral("refund_kind_part")));
}

void RefundDialog::_confirm()
{
    const NewRefund refund = request();
    if (refund.lines.empty()) {
        MessageBox::warning(this, t(QStringLiteral("refund_refused_title")), t(QStringLiteral("refund_nothing")));
        return;
    }
    if (refund.reason.isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("refund_refused_title")), t(QStringLiteral("refund_no_reason")));
        _reason->setFocus();
        return;
    }
    const RefundAmounts amounts = RefundAmounts::of(_sale, refund.lines);
    const QString question = t(QStringLiteral("refund_confirm_text"),
                               {{"total", baht_spaced(amounts.total)},
                                {"method",
                                 refund.as_paid && !_sale.sale.tenders.empty() ? t(QStringLiteral("refund_as_paid"))
                                                                               : method_name(refund.method)},
                                {"id", QString::number(_sale.sale.id)}});
    if (MessageBox::question(this, t(QStringLiteral("refund_confirm_title")), question) != MessageBox::Yes)
        return;
    emit confirmed(refund);
}

} // namespace kestrova
