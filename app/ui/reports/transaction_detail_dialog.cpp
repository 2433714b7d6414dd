#include "ui/reports/transaction_detail_dialog.h"

#include "core/money.h"
#include "core/sale/receipt.h"
#include "core/shop_settings.h"
#include "core/translation.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

namespace {

QString method_text(const QString& stored)
{
    if (stored == SPLIT_CODE)
        return t(QStringLiteral("rep_pay_split"));
    return t(is_cash_code(stored) ? QStringLiteral("rep_pay_cash") : QStringLiteral("rep_pay_promptpay"));
}

QString refund_line(const RefundRow& refund)
{
    return t(QStringLiteral("rep_detail_refund_line"),
             {{"kind", t(refund.is_void ? QStringLiteral("rep_kind_void") : QStringLiteral("rep_kind_refund"))},
              {"id", QString::number(refund.id)},
              {"date", refund.date.left(16)},
              {"amount", baht_spaced(refund.total)},
              {"method", method_text(refund.method)},
              {"reason", refund.reason}});
}

QLabel* note_label(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px;"));
    return label;
}

} // namespace

TransactionDetailDialog::TransactionDetailDialog(const ShopSettings& settings, const TransactionRow& tx,
                                                 const std::vector<TransactionItemRow>& items,
                                                 const std::vector<RefundRow>& refunds,
                                                 std::optional<std::int64_t> full_invoice_no, QWidget* parent)
    : QDialog(parent)
    , _sale_id(tx.id)
{
    setObjectName(QStringLiteral("transaction_detail_dialog"));
    // The title stays English whatever the interface language, like the receipt itself.
    setWindowTitle(t(QStringLiteral("rep_detail_title"), {{"id", QString::number(tx.id)}}));
    setMinimumWidth(380);
    std::int64_t left = 0;
    for (const TransactionItemRow& item : items)
        left += item.quantity - item.refunded;
    _carries_vat = tx.tax > 0.0;
    _full_invoice_no = full_invoice_no;
    _build_ui(receipt_text(stored_receipt_lines(settings, tx, items)), tx.tax_rate.has_value(), refunds, left > 0);
}

void TransactionDetailDialog::_add_full_invoice_button(QDialogButtonBox* buttons)
{
    // A sale without VAT has no tax to invoice: the button would only ever be refused.
    if (!_carries_vat && !_full_invoice_no)
        return;
    const QString text = _full_invoice_no
        ? t(QStringLiteral("fti_button_copy"), {{"number", full_invoice_number(*_full_invoice_no)}})
        : t(QStringLiteral("fti_button"));
    auto* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
    button->setObjectName(QStringLiteral("full_invoice_btn"));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this] { emit full_invoice_requested(_sale_id); });
    // Under its reprint: the same invoice on A4, for a buyer who files it.
    if (_full_invoice_no)
        _add_document_button(QStringLiteral("a4_invoice_btn"), t(QStringLiteral("a4_save_button")),
                             [this] { emit a4_invoice_requested(_sale_id); });
}

void TransactionDetailDialog::_add_document_button(const QString& name, const QString& text,
                                                   const std::function<void()>& clicked)
{
    auto* button = new QPushButton(text, _documents);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, clicked);
    auto* row = static_cast<QHBoxLayout*>(_documents->layout());
    row->insertWidget(row->count() - 1, button); // before the stretch
    _documents->show();
}

void TransactionDetailDialog::offer_credit_notes(const std::vector<CreditNoteRow>& notes)
{
    for (const CreditNoteRow& note : notes) {
        const std::int64_t refund_id = note.refund_id;
        _add_document_button(
            QStringLiteral("a4_credit_note_btn_%1").arg(refund_id),
            t(QStringLiteral("a4_credit_note_button"), {{"number", credit_note_number(note.credit_note_no)}}),
            [this, refund_id] { emit a4_credit_note_requested(refund_id); });
    }
    // Opened already at its size: wider where the row of documents needs it.
    resize(std::max(width(), sizeHint().width()), height());
}

void TransactionDetailDialog::_build_ui(const QString& receipt, bool rate_stored, const std::vector<RefundRow>& refunds,
                                        bool anything_left)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    layout->addWidget(note_label(QStringLiteral("detail_note"), t(QStringLiteral("rep_detail_note")), this));
    if (!rate_stored)
        layout->addWidget(note_label(QStringLiteral("old_vat_note"), t(QStringLiteral("rep_detail_old_vat")), this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    auto* receipt_label = new QLabel(scroll);
    receipt_label->setObjectName(QStringLiteral("receipt_label"));
    receipt_label->setTextFormat(Qt::PlainText);
    receipt_label->setText(receipt);
    QFont receipt_font(QStringLiteral("Courier New"), 10);
    receipt_font.setStyleHint(QFont::TypeWriter);
    receipt_label->setFont(receipt_font);
    // The application's style sheet sets every widget's font family; the receipt's columns only
    // line up in a fixed-width one, so the label names its own.
    receipt_label->setStyleSheet(
        QStringLiteral("background: #f9f9f9; padding: 10px; font-family: \"Courier New\"; font-size: 10pt;"));
    receipt_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(receipt_label);
    layout->addWidget(scroll, 1);
    _slip_label = new QLabel(this);
    _slip_label->setObjectName(QStringLiteral("slip_label"));
    _slip_label->setTextFormat(Qt::PlainText);
    _slip_label->setWordWrap(true);
    _slip_label->hide();
    layout->addWidget(_slip_label);

    if (!refunds.empty()) {
        QStringList lines{t(QStringLiteral("rep_detail_refunds"))};
        for (const RefundRow& refund : refunds)
            lines << refund_line(refund);
        auto* listed = new QLabel(lines.join(QLatin1Char('\n')), this);
        listed->setObjectName(QStringLiteral("refunds_label"));
        listed->setTextFormat(Qt::PlainText);
        listed->setWordWrap(true);
        listed->setStyleSheet(QStringLiteral("color: #c0392b;"));
        layout->addWidget(listed);
    }

    // The sale's documents to save as A4 PDFs, in a row of their own above the buttons.
    _documents = new QWidget(this);
    _documents->setObjectName(QStringLiteral("a4_documents_row"));
    auto* documents_row = new QHBoxLayout(_documents);
    documents_row->setContentsMargins(0, 0, 0, 0);
    documents_row->addStretch(1);
    _documents->hide();
    layout->addWidget(_documents);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* print_btn = buttons->addButton(t(QStringLiteral("rep_print")), QDialogButtonBox::ActionRole);
    print_btn->setObjectName(QStringLiteral("print_btn"));
    connect(print_btn, &QPushButton::clicked, this, &TransactionDetailDialog::print_requested);
    auto* refund = buttons->addButton(t(QStringLiteral("rep_refund_button")), QDialogButtonBox::ActionRole);
    refund->setObjectName(QStringLiteral("refund_btn"));
    refund->setEnabled(anything_left);
    if (!anything_left)
        refund->setToolTip(t(QStringLiteral("rep_all_refunded")));
    connect(refund, &QPushButton::clicked, this, [this] { emit refund_requested(_sale_id); });
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok_btn"));
    _add_full_invoice_button(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    _fit_to_receipt(scroll, receipt_label);
}

void TransactionDetailDialog::show_slip(const StoredSlip& slip)
{
    _slip_label->setText(
        t(QStringLiteral("td_slip"), {{"bank", bank_name(slip.bank_code)}, {"reference", slip.reference}}));
    _slip_label->show();
    resize(width(), std::max(height(), sizeHint().height()));
}

void TransactionDetailDialog::_fit_to_receipt(QScrollArea* scroll, QLabel* receipt_label)
{
    // Open large enough for the whole receipt where the screen allows; the minimum width
    // stays as it is, and a longer receipt scrolls. Measured once polished, so that the
    // label's padding and font count; the notes and buttons around it are laid out by the
    // layout at the width the receipt takes.
    ensurePolished();
    const int frame = 2 * scroll->frameWidth();
    const QSize label = receipt_label->sizeHint();
    QSize wanted(label.width() + frame, label.height() + frame);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // What is left of nine tenths of the screen once the rest of the dialog is in.
        const int room = available.height() * 9 / 10 - (sizeHint().height() - scroll->sizeHint().height());
        if (wanted.height() > room) {
            wanted.setHeight(std::max(room, 120));
            wanted.rwidth() += scroll->verticalScrollBar()->sizeHint().width();
        }
        wanted.setWidth(std::min(wanted.width(), available.width()));
    }
    // Laid out with the receipt at that size (not adjustSize, which keeps a window within
    // two thirds of the screen), then the person may still make it smaller.
    scroll->setMinimumSize(wanted);
    layout()->activate();
    // Wide enough for every button's whole text as well.
    const QMargins margins = layout()->contentsMargins();
    const int buttons = findChild<QDialogButtonBox*>()->sizeHint().width() + margins.left() + margins.right();
    const int width = std::max({minimumWidth(), layout()->totalMinimumSize().width(), buttons});
    resize(width,
           layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height());
    scroll->setMinimumSize(0, 0);
}

} // namespace kestrova
