/*
 * Asks for a signed stock change in the product's unit and a reason, given the product's name, its
 * unit and an optional starting change and reason. The change field starts as the typed form of
 * the given change. The reason box lists the usual reasons and also takes free text. OK goes to
 * _confirm, which parses the change with read_typed. A change that cannot be read keeps the dialog
 * open with a warning. A change of 0 closes it with no signal. Any other change needs a reason,
 * then accepts and emits confirmed() with the change in counting units and the reason with its
 * spacing collapsed.
 */
#include "ui/catalogue/stock_dialog.h"

#include "core/translation.h"
#include "core/unit_text.h"
#include "ui/feedback/message_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Translation keys for the preset reasons, listed in this order.
const char* const REASON_KEYS[] = {"stock_reason_damaged", "stock_reason_expired", "stock_reason_lost",
                                   "stock_reason_found",   "stock_reason_own_use", "stock_reason_correction"};

} // namespace

StockDialog::StockDialog(const QString& product_name, SaleUnit unit, std::int64_t change, const QString& reason,
                         QWidget* parent)
    : QDialog(parent)
    , _unit(unit)
{
    setObjectName(QStringLiteral("stock_input"));
    setWindowTitle(t(QStringLiteral("inv_adjust_stock_title")));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(t(QStringLiteral("inv_adjust_stock_msg"), {{"name", product_name}}), this);
    text->setObjectName(QStringLiteral("stock_text"));
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* form = new QFormLayout();
    _change = new QLineEdit(typed_form(change, unit), this);
    _change->setObjectName(QStringLiteral("stock_change"));
    _reason = new QComboBox(this);
    _reason->setObjectName(QStringLiteral("stock_reason"));
    // The usual reasons to pick, or the person's own words.
    _reason->setEditable(true);
    // NoInsert keeps typed reasons out of the list of presets.
    _reason->setInsertPolicy(QComboBox::NoInsert);
    for (const char* key : REASON_KEYS)
        _reason->addItem(t(QString::fromLatin1(key)));
    // No preset is chosen, so the box shows only the reason passed in, which is empty by default.
    _reason->setCurrentIndex(-1);
    _reason->setEditText(reason);
    _reason->lineEdit()->setMaxLength(200);
    form->addRow(t(unit == SaleUnit::Piece ? QStringLiteral("inv_adjust_change") : weight_key(QStringLiteral("inv_adjust_change_kg"))),
                 _change);
    form->addRow(t(QStringLiteral("inv_adjust_reason")), _reason);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("stock_ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(t(QStringLiteral("btn_cancel")));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("stock_cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &StockDialog::_confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    // The change text starts selected, so typing replaces it.
    _change->setFocus();
    _change->selectAll();
}

std::optional<std::int64_t> StockDialog::change() const
{
    return read_typed(_change->text(), _unit, true);
}

QString StockDialog::reason() const
{
    // simplified() trims and collapses inner whitespace, so a reason made only of spaces counts as
    // empty.
    return _reason->currentText().simplified();
}

void StockDialog::_confirm()
{
    const std::optional<std::int64_t> counted = change();
    if (!counted) {
        MessageBox::warning(this, t(QStringLiteral("prod_bad_quantity_title")),
                            t(_unit == SaleUnit::Piece ? QStringLiteral("inv_adjust_bad_pieces")
                                                       : weight_key(QStringLiteral("inv_adjust_bad_kilograms"))));
        _change->setFocus();
        _change->selectAll();
        return;
    }
    // A change of 0 is accepted without asking for a reason, and no confirmed signal is sent.
    if (*counted == 0) {
        accept();
        return;
    }
    if (reason().isEmpty()) {
        MessageBox::warning(this, t(QStringLiteral("msg_required")), t(QStringLiteral("inv_adjust_reason_required")));
        _reason->setFocus();
        return;
    }
    // The dialog is accepted before the signal is sent, so listeners see the Accepted result.
    // reason() is read again from the box.
    accept();
    emit confirmed(*counted, reason());
}

} // namespace kestrova
