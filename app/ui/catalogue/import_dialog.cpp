/*
 * Shows a product-import preview and stores it only on confirmation. The constructor moves the
 * preview in and builds a summary of counts per fate, a table of every row from the preview, and
 * Cancel and confirm buttons. Confirming runs the preview's commit through act with the shop's
 * access, which hands the commit an Actor. Only after the commit returns does the dialog accept,
 * emit imported with the number stored and show a success message. Cancel rejects, and nothing has
 * been stored by then.
 */
#include "ui/catalogue/import_dialog.h"

#include "core/access/access.h"

#include "core/shop_context.h"
#include "core/translation.h"
#include "ui/access/permission_gate.h"
#include "ui/catalogue/import_rows_model.h"
#include "ui/feedback/message_box.h"
#include "ui/feedback/user_action.h"
#include "ui/widgets/data_table_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

ImportDialog::ImportDialog(ShopContext& shop, ProductImport preview, QWidget* parent)
    : QDialog(parent)
    , _shop(shop)
    , _preview(std::move(preview))
{
    setObjectName(QStringLiteral("import_dialog"));
    setWindowTitle(t(QStringLiteral("imp_title")));
    _build_ui();
}

void ImportDialog::_build_ui()
{
    auto* layout = new QVBoxLayout(this);
    _import_summary = new QLabel(this);
    _import_summary->setObjectName(QStringLiteral("import_summary"));
    _import_summary->setWordWrap(true);
    // The three counts come from the preview itself. For example, 3 added, 2 updated and 1 refused
    // fill the summary with those numbers.
    QString summary = t(QStringLiteral("imp_summary"),
                        {{"added", QString::number(_preview.count(ImportFate::Added))},
                         {"updated", QString::number(_preview.count(ImportFate::Updated))},
                         {"refused", QString::number(_preview.count(ImportFate::Refused))}});
    // The ignored columns get a second line only when there are any, joined by commas.
    if (!_preview.ignored_columns().isEmpty())
        summary += QLatin1Char('\n')
            + t(QStringLiteral("imp_ignored"), {{"columns", _preview.ignored_columns().join(QStringLiteral(", "))}});
    _import_summary->setText(summary);
    layout->addWidget(_import_summary);

    _import_table = new DataTableView(this);
    _import_table->setObjectName(QStringLiteral("import_table"));
    // The model is parented to the table, so Qt deletes it along with the table.
    _model = new ImportRowsModel(_import_table);
    _model->set_headers({t(QStringLiteral("imp_col_row")), t(QStringLiteral("imp_col_fate")),
                         t(QStringLiteral("inv_col_barcode")), t(QStringLiteral("inv_col_name")),
                         t(QStringLiteral("inv_col_price")), t(QStringLiteral("imp_col_reason"))});
    _model->set_rows(_preview.rows());
    _import_table->setModel(_model);
    QHeaderView* header = _import_table->horizontalHeader();
    // The short columns size to their contents, and Name and Reason stretch to share what is left.
    for (int column : {ImportRowsModel::Row, ImportRowsModel::Fate, ImportRowsModel::Barcode, ImportRowsModel::Price})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ImportRowsModel::Name, QHeaderView::Stretch);
    header->setSectionResizeMode(ImportRowsModel::Reason, QHeaderView::Stretch);
    layout->addWidget(_import_table, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    _import_cancel_btn = new QPushButton(t(QStringLiteral("btn_cancel")), this);
    _import_cancel_btn->setObjectName(QStringLiteral("import_cancel_btn"));
    // Refused rows are not counted. With 3 added and 2 updated the button offers 5. With none
    // accepted the button stays disabled, so there is nothing to commit.
    const int accepted = _preview.count(ImportFate::Added) + _preview.count(ImportFate::Updated);
    _import_confirm_btn
        = new QPushButton(t(QStringLiteral("imp_confirm"), {{"count", QString::number(accepted)}}), this);
    _import_confirm_btn->setObjectName(QStringLiteral("import_confirm_btn"));
    _import_confirm_btn->setEnabled(accepted > 0);
    _import_confirm_btn->setStyleSheet(QStringLiteral(
        "QPushButton { background: #27ae60; color: white; border-radius: 6px; padding: 6px 14px; font-weight: bold; }"
        "QPushButton:disabled { background: #95a5a6; }"));
    // Cancel is the default: a stray Enter stores nothing.
    _import_cancel_btn->setDefault(true);
    buttons->addWidget(_import_cancel_btn);
    buttons->addWidget(_import_confirm_btn);
    layout->addLayout(buttons);
    // Cancel only rejects; nothing is stored, because only _confirm calls commit.
    connect(_import_cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(_import_confirm_btn, &QPushButton::clicked, this, &ImportDialog::_confirm);
    resize(820, 520);
}

void ImportDialog::_confirm()
{
    // All accepted rows or none: a failure keeps the dialog, so the owner can try again.
    act(this, _shop.access, {QStringLiteral("Import"), QStringLiteral("imp_failed"), QString()},
        [this](const Actor& actor) {
            // The commit runs first. If it throws, accept() is never reached and the signal is
            // never emitted, so the preview stays on screen.
            const int stored = _preview.commit(_shop.store, actor);
            accept();
            emit imported(stored);
            // accept() has already closed this dialog, so the message is shown over its parent.
            MessageBox::information(parentWidget(), t(QStringLiteral("msg_success")),
                                    t(QStringLiteral("imp_done"), {{"count", QString::number(stored)}}));
        });
}

} // namespace kestrova
