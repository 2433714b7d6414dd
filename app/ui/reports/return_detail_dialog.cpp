#include "ui/reports/return_detail_dialog.h"

#include "core/money.h"
#include "core/translation.h"
#include "ui/reports/returns_model.h"
#include "ui/widgets/data_table_view.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

QString labelled(const char* key)
{
    return t(QString::fromLatin1(key)) + QLatin1Char(':');
}

QLabel* value_label(const QString& text, const char* object_name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ReturnDetailDialog::ReturnDetailDialog(const ReturnRow& goods_back, std::vector<ReturnItemRow> lines, QWidget* parent)
    : QDialog(parent)
    , _return_id(goods_back.id)
{
    setObjectName(QStringLiteral("return_detail_dialog"));
    setWindowTitle(t(QStringLiteral("ret_detail_title"), {{"number", QString::number(goods_back.number)}}));
    setModal(true);
    resize(560, 480);
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout();
    form->addRow(labelled("ret_col_datetime"), value_label(goods_back.date, "return_detail_date", this));
    form->addRow(labelled("ret_col_user"),
                 value_label(goods_back.user_name.isEmpty() ? t(QStringLiteral("ret_no_user")) : goods_back.user_name,
                             "return_detail_user", this));
    form->addRow(labelled("ret_col_till"), value_label(goods_back.till, "return_detail_till", this));
    form->addRow(labelled("ret_col_method"),
                 value_label(return_method_text(goods_back.method), "return_detail_method", this));
    form->addRow(labelled("ret_col_reason"), value_label(goods_back.reason, "return_detail_reason", this));
    if (goods_back.note)
        form->addRow(labelled("ret_detail_note"), value_label(*goods_back.note, "return_detail_note", this));
    layout->addLayout(form);

    auto* table = new DataTableView(this);
    table->setObjectName(QStringLiteral("return_lines_table"));
    auto* model = new ReturnLinesModel(table);
    model->set_headers({t(QStringLiteral("return_col_product")), t(QStringLiteral("return_col_units")),
                        t(QStringLiteral("return_col_price")), t(QStringLiteral("return_col_amount"))});
    model->set_rows(std::move(lines));
    table->setModel(model);
    table->horizontalHeader()->setSectionResizeMode(ReturnLinesModel::Product, QHeaderView::Stretch);
    for (int column : {ReturnLinesModel::Units, ReturnLinesModel::UnitPrice, ReturnLinesModel::Amount})
        table->horizontalHeader()->resizeSection(column, 95);
    layout->addWidget(table, 1);

    auto* money = new QFormLayout();
    money->setLabelAlignment(Qt::AlignRight);
    money->setFormAlignment(Qt::AlignRight);
    money->addRow(labelled("ret_detail_subtotal"),
                  value_label(baht_spaced(goods_back.subtotal), "return_detail_subtotal", this));
    if (goods_back.tax != 0)
        money->addRow(labelled("ret_detail_vat"), value_label(baht_spaced(goods_back.tax), "return_detail_vat", this));
    auto* total = value_label(baht_spaced(goods_back.total), "return_detail_total", this);
    total->setStyleSheet(QStringLiteral("font-weight: bold;"));
    money->addRow(labelled("ret_col_total"), total);
    layout->addLayout(money);

    auto* reprint = new QPushButton(t(QStringLiteral("btn_reprint")), this);
    reprint->setObjectName(QStringLiteral("return_reprint_btn"));
    reprint->setAutoDefault(false);
    connect(reprint, &QPushButton::clicked, this, &ReturnDetailDialog::reprint_requested);
    auto* close = new QPushButton(t(QStringLiteral("btn_close_window")), this);
    close->setObjectName(QStringLiteral("return_close_btn"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(reprint);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

} // namespace kestrova
