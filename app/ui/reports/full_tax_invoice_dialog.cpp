#include "ui/reports/full_tax_invoice_dialog.h"

#include "core/money.h"
#include "core/store/invoice_book.h"
#include "core/translation.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kestrova {

namespace {

QLineEdit* digits_field(const QString& name, int count, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(count);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    return field;
}

} // namespace

FullTaxInvoiceDialog::FullTaxInvoiceDialog(const TransactionRow& sale, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("full_tax_invoice_dialog"));
    setWindowTitle(t(QStringLiteral("fti_title"), {{"id", QString::number(sale.id)}}));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(t(QStringLiteral("fti_intro")), this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    layout->addWidget(intro);
    auto* about = new QLabel(
        t(QStringLiteral("fti_sale"),
          {{"id", QString::number(sale.id)}, {"date", sale.date.left(16)}, {"total", baht_spaced(sale.total)}}),
        this);
    about->setObjectName(QStringLiteral("fti_sale"));
    about->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(about);

    auto* form = new QFormLayout();
    _name = new QLineEdit(this);
    _name->setObjectName(QStringLiteral("buyer_name"));
    _name->setMaxLength(200);
    form->addRow(t(QStringLiteral("fti_name")), _name);
    _address = new QPlainTextEdit(this);
    _address->setObjectName(QStringLiteral("buyer_address"));
    _address->setTabChangesFocus(true);
    _address->setFixedHeight(_address->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(t(QStringLiteral("fti_address")), _address);
    _tax_id = digits_field(QStringLiteral("buyer_tax_id"), 13, this);
    form->addRow(t(QStringLiteral("fti_tax_id")), _tax_id);
    _branch = digits_field(QStringLiteral("buyer_branch"), 5, this);
    _branch->setPlaceholderText(t(QStringLiteral("fti_branch_hint")));
    form->addRow(t(QStringLiteral("fti_branch")), _branch);
    layout->addLayout(form);

    _faults = new QLabel(this);
    _faults->setObjectName(QStringLiteral("fti_faults"));
    _faults->setWordWrap(true);
    _faults->setStyleSheet(QStringLiteral("color: #c0392b;"));
    _faults->hide();
    layout->addWidget(_faults);

    _a4 = new QCheckBox(t(QStringLiteral("a4_also_pdf")), this);
    _a4->setObjectName(QStringLiteral("a4_pdf_check"));
    layout->addWidget(_a4);

    auto* buttons = new QDialogButtonBox(this);
    auto* issue = buttons->addButton(t(QStringLiteral("fti_issue")), QDialogButtonBox::ActionRole);
    issue->setObjectName(QStringLiteral("issue_btn"));
    // An invoice is issued once and for good: Enter in a field never issues it.
    issue->setAutoDefault(false);
    auto* cancel = buttons->addButton(t(QStringLiteral("btn_cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    cancel->setAutoDefault(false);
    connect(issue, &QPushButton::clicked, this, [this] { _confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    _name->setFocus();
}

Buyer FullTaxInvoiceDialog::buyer() const
{
    return Buyer{_name->text().trimmed(), _address->toPlainText().trimmed(), _tax_id->text().trimmed(),
                 _branch->text().trimmed()};
}

bool FullTaxInvoiceDialog::wants_a4() const
{
    return _a4->isChecked();
}

void FullTaxInvoiceDialog::_confirm()
{
    const QStringList faults = buyer_faults(buyer());
    QStringList texts;
    for (const QString& key : faults)
        texts << t(key);
    _faults->setText(texts.join(QLatin1Char('\n')));
    _faults->setVisible(!faults.isEmpty());
    if (faults.isEmpty())
        emit confirmed(buyer());
}

} // namespace kestrova
