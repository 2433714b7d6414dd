#include "ui/transaction_detail_dialog.h"

#include "core/receipt.h"
#include "core/shop_settings.h"
#include "core/translation.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrova {

TransactionDetailDialog::TransactionDetailDialog(const ShopSettings& settings, const TransactionRow& tx,
                                                 const std::vector<TransactionItemRow>& items, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("transaction_detail_dialog"));
    // The title stays English whatever the interface language, like the receipt itself.
    setWindowTitle(t(QStringLiteral("rep_detail_title"), {{"id", QString::number(tx.id)}}));
    setMinimumWidth(380);
    std::vector<ReceiptItem> receipt_items;
    receipt_items.reserve(items.size());
    for (const TransactionItemRow& item : items)
        receipt_items.push_back(ReceiptItem{item.name, item.quantity, item.unit_price, item.subtotal});
    _build_ui(build_receipt_text(settings, ReceiptSale::from(tx), receipt_items, QDateTime::currentDateTime()));
}

void TransactionDetailDialog::_build_ui(const QString& receipt)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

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
    receipt_label->setStyleSheet(QStringLiteral(
        "background: #f9f9f9; padding: 10px; font-family: \"Courier New\"; font-size: 10pt;"));
    receipt_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(receipt_label);
    layout->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* print_btn = buttons->addButton(t(QStringLiteral("rep_print")), QDialogButtonBox::ActionRole);
    print_btn->setObjectName(QStringLiteral("print_btn"));
    connect(print_btn, &QPushButton::clicked, this, &TransactionDetailDialog::print_requested);
    buttons->button(QDialogButtonBox::Ok)->setText(t(QStringLiteral("btn_ok")));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok_btn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    _fit_to_receipt(scroll, receipt_label);
}

void TransactionDetailDialog::_fit_to_receipt(QScrollArea* scroll, QLabel* receipt_label)
{
    // Open large enough for the whole receipt where the screen allows; the minimum width
    // stays as it is, and a longer receipt scrolls. Measured once polished, so that the
    // label's padding and font count, and with what the layout adds around the scroll area.
    ensurePolished();
    const QSize overhead = sizeHint() - scroll->sizeHint();
    const int frame = 2 * scroll->frameWidth();
    const QSize label = receipt_label->sizeHint();
    int width = label.width() + frame + overhead.width();
    int height = label.height() + frame + overhead.height();
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (height > available.height() * 9 / 10) {
            height = available.height() * 9 / 10;
            width += scroll->verticalScrollBar()->sizeHint().width();
        }
        width = std::min(width, available.width());
    }
    resize(std::max(minimumWidth(), width), height);
}

} // namespace kestrova
